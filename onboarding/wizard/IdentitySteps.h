#pragma once
// "登记商户信息": the wizard's identity step, for an individual (name and
// identity number) and for an enterprise (also the enterprise's name and
// licence). The inputs are checked here, written into the record, and the back
// end is asked whether the identity number is still free before the photo step.
#include "ServeForVCOfTextfield.h"
#include "ViewController.h"
#include "WizardFlow.h"

class QPushButton;
class WizardTextField;

// What both forms share: the identity check and its reply, the field rules.
class IdentityStepViewController : public ViewController, public WizardStep {
    Q_OBJECT
public:
    void setRegisterModel(std::shared_ptr<RegisterModel> record) override { m_registerModel = std::move(record); }
    std::shared_ptr<RegisterModel> registerModel() const override { return m_registerModel; }

    WizardTextField* nameTextField() const { return m_nameTextField; }
    WizardTextField* IDTextField() const { return m_IDTextField; }
    QPushButton* nextButton() const { return m_nextButton; }
    QWidget* backView() const { return m_backView; }

    void nextButtonAction();
    // The identity check of the record's identity number.
    void networking();
    void parseData(const QByteArray& body);

    // Field delegate. false: the edit is refused.
    bool shouldChangeCharacters(WizardTextField* field, TextRange range, const QString& replacement);
    void textFieldDidBeginEditing(WizardTextField* field);
    void textFieldDidEndEditing(WizardTextField* field);
    virtual void textFieldShouldReturn(WizardTextField* field) = 0;

    // An identity number's check letter in upper case, as the back end keeps it.
    static QString normalisedIdentity(const QString& text);

protected:
    explicit IdentityStepViewController(QObject* parent = nullptr);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The enterprise's extra checks; false when one failed (its alert is up).
    virtual bool checkEnterprise() { return true; }
    virtual void fillEnterprise() {}
    // Extra rows of the form after the identity row.
    virtual void addEnterpriseRows(QWidget* panel, int y) {}
    virtual int rowCount() const { return 2; }
    // The licence field, when the form has one.
    virtual WizardTextField* licenceField() const { return nullptr; }

    void screenAlert(const QString& message, WizardTextField* refocus = nullptr);
    void plainAlert(const QString& message);
    void wireField(WizardTextField* field);

    std::shared_ptr<RegisterModel> m_registerModel;
    ServeForVCOfTextfield* m_serve = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_backView = nullptr;
    WizardTextField* m_nameTextField = nullptr;
    WizardTextField* m_IDTextField = nullptr;
    QPushButton* m_nextButton = nullptr;

private:
    void createUI();
};

class IndividualViewController : public IdentityStepViewController {
    Q_OBJECT
public:
    explicit IndividualViewController(QObject* parent = nullptr);
    // Compatibility names of the form's outlets.
    QWidget* oneBackView() const { return m_backView; }
    WizardTextField* nameTextfield() const { return m_nameTextField; }
    WizardTextField* IDTextfield() const { return m_IDTextField; }
    void textFieldShouldReturn(WizardTextField* field) override;
};

class InterviewStepThreeViewController : public IdentityStepViewController {
    Q_OBJECT
public:
    explicit InterviewStepThreeViewController(QObject* parent = nullptr);
    WizardTextField* enterpriseNameTextfield() const { return m_enterpriseNameTextfield; }
    WizardTextField* licenseTextField() const { return m_licenseTextField; }
    void textFieldShouldReturn(WizardTextField* field) override;

protected:
    bool checkEnterprise() override;
    void fillEnterprise() override;
    void addEnterpriseRows(QWidget* panel, int y) override;
    int rowCount() const override { return 4; }
    WizardTextField* licenceField() const override { return m_licenseTextField; }

private:
    WizardTextField* m_enterpriseNameTextfield = nullptr;
    WizardTextField* m_licenseTextField = nullptr;
};
