#pragma once
// The second login screen, root of the alternative start-up: after a login
// ("returnCode" "1111") it presents the four-tab shell; "0000" means the
// number has no account yet and its "status" tells where its registration
// stands. The live start-up never opens it.
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "ViewController.h"

class QLabel;
class QLineEdit;
class QPushButton;
class ServeForVCOfTextfield;

class LoginViewController : public ViewController {
    Q_OBJECT
public:
    explicit LoginViewController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return false; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

    QWidget* loginBackgroundView() const { return m_loginBackgroundView; }
    QLabel* mobileLabel() const { return m_mobileLabel; }
    QLabel* passwordLabel() const { return m_passwordLabel; }
    QWidget* lineView() const { return m_lineView; }
    QLineEdit* mobileTextField() const { return m_mobileTextField; }
    QLineEdit* passwordTextField() const { return m_passwordTextField; }
    QPushButton* loginButton() const { return m_loginButton; }
    QPushButton* forgetPasswordButton() const { return m_forgetButton; }
    QPushButton* serviceButton() const { return m_serviceButton; }
    ServeForVCOfTextfield* serve() const { return m_serve; }

    void loginButtonAction();
    void checkForUpdates();
    void networking();
    // The login reply; `sentPassword` is the password the request carried.
    void parseData(const QByteArray& body, const QString& sentPassword);
    void forgetPasswordButtonAction();
    void serviceButtonAction();
    void rightBarItemAction();
    bool textFieldShouldReturn(QLineEdit* field);
    void textFieldDidBeginEditing(QLineEdit*) {}

    static QString loginUrl();
    static QString versionUrl();
    static inline const QString kPasswordItem = QStringLiteral("password");
    static inline const QString kLoginFailed = QStringLiteral("服务器连接失败, 请稍后重试");
    static inline const QString kVersionFailed = QStringLiteral("服务器连接异常, 请稍后重试");
    // Shown for a refusal that carries no "msg".
    static inline const QString kRefusedWithoutText = QStringLiteral("登录失败, 请稍后重试");

    // The screens this login opens by class name.
    static constexpr ScreenOpening kRegistrationWizard = ScreenOpening::of<RegistrationWizardScreen>("InterviewViewController");
    static constexpr ScreenOpening kForgottenPassword = ScreenOpening::of<>("ForgetPasswordVerificateViewController");
    static constexpr ScreenOpening kMobileNumberStep = ScreenOpening::of<>("ChangeMobileNumberViewController");
    static constexpr ScreenOpening kOpenings[] = {kRegistrationWizard, kForgottenPassword, kMobileNumberStep};

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUI();
    void hostedAlert(const QString& message, std::function<void()> ok = {});
    void openRegistrationWizard(const QString& tel);

    QWidget* m_loginBackgroundView = nullptr;
    QLabel* m_mobileLabel = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QWidget* m_lineView = nullptr;
    QLineEdit* m_mobileTextField = nullptr;
    QLineEdit* m_passwordTextField = nullptr;
    QPushButton* m_loginButton = nullptr;
    QPushButton* m_forgetButton = nullptr;
    QPushButton* m_serviceButton = nullptr;
    ServeForVCOfTextfield* m_serve = nullptr;
};
