/*
 * Declares the login screen's widgets, its chain of actions and the two screens it opens by class
 * name. The actions run in sequence: nextButtonAction validates, checkForUpdates fetches the
 * version file, networking posts the credentials, and parseData routes the reply to the agreement
 * or the home screen. m_isRememberPassword is an int flag holding 1 or 0; selectCheck toggles it,
 * and a successful login saves it.
 */
#pragma once
// The merchant's login screen, root of the launch stack. Before each attempt it
// checks the version file on the web-site host; it remembers the mobile number
// and, on request, refills the password kept in the credential store.
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "ViewController.h"

#include <QPointer>

class QLineEdit;
class QPushButton;
class ServeForVCOfTextfield;
class TelephoneView;

class LoginController : public ViewController {
    Q_OBJECT
public:
    explicit LoginController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

    QLineEdit* userIdField() const { return m_userIdField; }
    QLineEdit* userPassField() const { return m_userPassField; }
    QPushButton* selectedBtn() const { return m_selectedBtn; }
    QPushButton* loginButton() const { return m_loginButton; }
    TelephoneView* telephoneView() const { return m_telephoneView; }
    int isRememberPassword() const { return m_isRememberPassword; }
    float keyBaordHeight() const { return m_keyBaordHeight; }

    // Actions.
    void nextButtonAction();
    void checkForUpdates();
    void networking();
    void parseData(const QByteArray& body, const QString& password);
    void selectCheck();
    void forgetPasswordButtonAction();
    void tapGestureAction();
    void keyboardChange(float endFrameHeight) { m_keyBaordHeight = endFrameHeight; }

    // Text-field delegate.
    void textFieldDidBeginEditing(QLineEdit* field);
    bool textFieldShouldReturn(QLineEdit* field);
    void textFieldDidEndEditing(QLineEdit* field);

    static QString loginUrl();
    static QString versionUrl();
    // Name of the credential-store item: the password is written under it after a successful
    // login, and refill reads it back when remembering is on.
    static inline const QString kPasswordItem = QStringLiteral("password");

    // The screens the login opens by class name.
    static constexpr ScreenOpening kAgreement = ScreenOpening::of<AgreementScreen>("InterviewTwoViewController");
    static constexpr ScreenOpening kForgottenPassword = ScreenOpening::of<>("ForgetPasswordVerificateViewController");
    static constexpr ScreenOpening kOpenings[] = {kAgreement, kForgottenPassword};

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void contentView();
    void refill();
    void showBox(const QString& message, std::function<void()> okAction = {});
    void presentHome(bool afterAgreement);
    void showAgreement();

    // The last height given to keyboardChange; 0 until then.
    float m_keyBaordHeight = 0;
    QLineEdit* m_userIdField = nullptr;
    QLineEdit* m_userPassField = nullptr;
    // 1 means the password is remembered and 0 means it is not; viewDidLoad sets it to 1 again on
    // each load.
    int m_isRememberPassword = 1;
    // Obtained in viewWillAppear; textFieldDidBeginEditing does nothing while it is still null.
    ServeForVCOfTextfield* m_serve = nullptr;
    QPushButton* m_selectedBtn = nullptr;
    QPushButton* m_loginButton = nullptr;
    TelephoneView* m_telephoneView = nullptr;
};
