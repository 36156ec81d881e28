#pragma once
// The wizard's side chain: "填写手机号" takes an 11-digit mobile number and
// starts a new record with it; "输入验证码" follows, its buttons without action.
#include "ServeForVCOfTextfield.h"
#include "ViewController.h"
#include "WizardFlow.h"

class QPushButton;
class WizardTextField;

class ChangeMobileNumberViewController : public ViewController, public WizardStep {
    Q_OBJECT
public:
    explicit ChangeMobileNumberViewController(QObject* parent = nullptr);

    // Held, not read: the screen starts a record of its own.
    void setRegisterModel(std::shared_ptr<RegisterModel> record) override { m_registerModel = std::move(record); }
    std::shared_ptr<RegisterModel> registerModel() const override { return m_registerModel; }

    QWidget* backView() const { return m_backView; }
    WizardTextField* mobileTextField() const { return m_mobileTextField; }
    QPushButton* nextButton() const { return m_nextButton; }

    void nextButtonAction();
    // The field's filter: digits only, at most 11 characters; a deletion always passes.
    static bool shouldChangeCharacters(const QString& current, TextRange range, const QString& replacement);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createUI();
    std::shared_ptr<RegisterModel> m_registerModel;
    QWidget* m_backView = nullptr;
    WizardTextField* m_mobileTextField = nullptr;
    QPushButton* m_nextButton = nullptr;
};

class PersonalIdentificationNumberViewController : public ViewController, public WizardStep {
    Q_OBJECT
public:
    explicit PersonalIdentificationNumberViewController(QObject* parent = nullptr);

    void setRegisterModel(std::shared_ptr<RegisterModel> record) override { m_registerModel = std::move(record); }
    std::shared_ptr<RegisterModel> registerModel() const override { return m_registerModel; }

    QWidget* backview() const { return m_backview; }
    WizardTextField* inputTextField() const { return m_inputTextField; }
    QPushButton* PersonalIdentificationNumberButton() const { return m_codeButton; }
    QPushButton* overButton() const { return m_overButton; }

    // Nothing follows the code screen: both buttons do nothing.
    void personlIdentificationNumberButtonAction() {}
    void overButtonAction() {}

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createUI();
    std::shared_ptr<RegisterModel> m_registerModel;
    QWidget* m_backview = nullptr;
    WizardTextField* m_inputTextField = nullptr;
    QPushButton* m_codeButton = nullptr;
    QPushButton* m_overButton = nullptr;
};
