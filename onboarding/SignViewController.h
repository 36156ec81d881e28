#pragma once
// The signature screen, last step of a registration and of a resubmission
// (landscape): the fee terms for ten seconds, a consent line, the signature
// pad with "清空签名" and "完 成". "完 成" uploads the photographs and the
// signature to the image service, then sends the record to the back end; the
// opener hears "success" or "failure" (RegistrationSignature.h).
//
// The opener gives exactly one record before presenting the screen inside a
// SignNavController:
//     auto* sign = new SignViewController;            // or ScreenRegistry::create("SignViewController")
//     sign->setPatchBoltModel(record);                 // resubmission; setRegisterModel for a new registration
//     sign->complete([](const QString& result) { ... });
//     presentViewController(new SignNavController(sign), true);
#include "RegistrationSignature.h"
#include "ViewController.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class PatchBoltModel;
class QLabel;
class QPushButton;
class QTimer;
class RegisterModel;
class ZSignView;

class SignViewController : public ViewController, public RegistrationSignatureScreen {
    Q_OBJECT
public:
    explicit SignViewController(QObject* parent = nullptr);
    ~SignViewController() override;

    void setRegisterModel(std::shared_ptr<RegisterModel> model) override;
    void setPatchBoltModel(std::shared_ptr<PatchBoltModel> model) override;
    void complete(std::function<void(const QString& result)> done) override;
    std::shared_ptr<RegisterModel> registerModel() const { return m_registerModel; }
    std::shared_ptr<PatchBoltModel> patchBoltModel() const { return m_patchBoltModel; }
    bool isResubmission() const { return m_patchBoltModel != nullptr; }

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Landscape; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Landscape; }

    // The fee summary's values, from the merchant's fee profile (new
    // registration) or from the stored record (resubmission).
    struct FeeTerms {
        bool resubmission = false;
        QString shopperType;
        QString fee;
        QString topAmount; // empty: no cap
        QString openT0;
        QString t0Fee;
        QString t0fixedamount;
        QString shopperLimit;
        QString t0minamount;
        QString t0maxamount;
    };
    static QString feeSummary(const FeeTerms& terms);
    FeeTerms feeTerms() const;

    // Views, for tests and walkthroughs.
    ZSignView* signatureView() const { return m_signatureView; }
    QPushButton* clearButton() const { return m_clearButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* messageButton() const { return m_messageButton; }
    QLabel* messageLabel() const { return m_messageLabel; }
    QLabel* warningLabel() const { return m_warningLabel; }
    int time() const { return m_time; }
    bool isTimerRunning() const;
    // A submission is on its way (from "完 成" until its last reply is handled).
    bool isSubmitting() const { return m_submitting; }

    // Buttons and the countdown.
    void clearButtonAction();
    void saveButtonAction();
    void messageButtonAction();
    void timerAction();

    // Submission steps.
    void sendImageNetworking();
    void updateIamgeNetworking();
    void parseSendImageData(const QByteArray& body);
    void registerNetworking();
    void patchBoltNetworking();
    void parseRegisterData(const QByteArray& body);

    // The signature as the upload sends it: the pad's strokes on white; a null
    // image while nothing is drawn.
    QImage signatureImage() const;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void createUI();
    void alert(const QString& message, std::function<void()> ok = {});
    void stopTimer();
    void finish(const QString& result);

    std::shared_ptr<RegisterModel> m_registerModel;
    std::shared_ptr<PatchBoltModel> m_patchBoltModel;
    std::function<void(const QString&)> m_signCallBack;

    ZSignView* m_signatureView = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_messageButton = nullptr;
    QLabel* m_messageLabel = nullptr;
    QLabel* m_warningLabel = nullptr;
    QTimer* m_timer = nullptr;
    int m_time = 10;
    bool m_built = false;
    bool m_submitting = false;
    bool m_finished = false;
};
