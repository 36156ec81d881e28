/*
 * The screen holds the mobile and code fields, the send-code and next buttons, and a timer with a
 * seconds counter. Requests and their reply parsers come in pairs: gainVerification with
 * parseGainVerificationBackData, and verifyVerificationCodeIsRight with
 * parseVerifyVerificationCodeBackData. timerAction is the timer's step, and pauseTimer stops it.
 */
#pragma once
// "获取验证码": step 1 of the reset of a forgotten password, on the login
// screen's stack: proves the mobile number with an SMS code (60-second
// countdown on the app clock), then opens step 2.
#include "ViewController.h"

#include <QPointer>

class FilteredField;
class QPushButton;
class QTimer;
class ServeForVCOfTextfield;

class ForgetPasswordVerificateViewController : public ViewController {
    Q_OBJECT
public:
    explicit ForgetPasswordVerificateViewController(QObject* parent = nullptr);
    ~ForgetPasswordVerificateViewController() override;

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    FilteredField* telTextfield() const { return m_telTextfield; }
    FilteredField* verificationTextfield() const { return m_verificationTextfield; }
    QPushButton* verificationButton() const { return m_verificationButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    // The countdown's seconds left, starting from 60.
    int time() const { return m_time; }
    bool countdownRunning() const;

    void verificationButtonAction();
    void nextButtonAciton();
    void timerAction();
    void gainVerification();
    void verifyVerificationCodeIsRight();
    void parseGainVerificationBackData(const QByteArray& body);
    void parseVerifyVerificationCodeBackData(const QByteArray& body);
    void OnLeftButton();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    bool checkMobile();
    void pauseTimer();
    FilteredField* m_telTextfield = nullptr;
    FilteredField* m_verificationTextfield = nullptr;
    QPushButton* m_verificationButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    // The QPointer turns null once the ServeForVCOfTextfield object is destroyed, so a stale
    // pointer is never followed.
    QPointer<ServeForVCOfTextfield> m_serve;
    QTimer* m_timer = nullptr;
    // Starts at 60, the countdown's full length in seconds.
    int m_time = 60;
};
