#pragma once
// "商户结算账户": the wizard's last step. The settlement card number (shown in
// groups of four), its bank, province and city from drop-down lists, the
// sub-branch and the card kind; then the whole record goes to the back end.
#include "PickerModels.h"
#include "ServeForVCOfTextfield.h"
#include "ViewController.h"
#include "WizardFlow.h"

#include <QList>
#include <QPointer>

#include "DropdownListView.h"
class QPushButton;
class QScrollArea;
class WizardTextField;

class InterviewStepEightViewController : public ViewController, public WizardStep {
    Q_OBJECT
public:
    explicit InterviewStepEightViewController(QObject* parent = nullptr);

    void setRegisterModel(std::shared_ptr<RegisterModel> record) override { m_registerModel = std::move(record); }
    std::shared_ptr<RegisterModel> registerModel() const override { return m_registerModel; }

    QWidget* backView() const { return m_backView; }
    QScrollArea* scrollView() const { return m_scrollView; }
    WizardTextField* nameTextField() const { return m_nameTextField; }
    WizardTextField* cardNumberTextField() const { return m_cardNumberTextField; }
    WizardTextField* bankNameTextField() const { return m_bankNameTextField; }
    WizardTextField* provinceTextField() const { return m_provinceTextField; }
    WizardTextField* cityTextField() const { return m_cityTextField; }
    WizardTextField* countyTextField() const { return m_countyTextField; }
    WizardTextField* subbranchNameTextField() const { return m_subbranchNameTextField; }
    QPushButton* bankCardButton() const { return m_bankCardButton; }
    QPushButton* QDMButton() const { return m_QDMButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    DropdownListView* dropdownView() const { return m_dropdownView; }
    const QList<City>& cityDetailListArray() const { return m_cityDetailListArray; }
    unsigned cardtype() const { return m_cardtype; }
    QString bodyString() const { return m_bodyString; }

    void bankCardButtonAction();
    void QDMButtonAction();
    void nextButtonAction();
    void mainNetworking();
    void parseData(const QByteArray& body);

    // Field delegate. true: the field may take the keyboard (the list fields
    // answer false and open their list instead).
    bool textFieldShouldBeginEditing(WizardTextField* field);
    void textFieldDidBeginEditing(WizardTextField* field);
    void textFieldDidEndEditing(WizardTextField* field);
    // false: the edit is refused. May put the group space in front of the edit.
    bool shouldChangeCharacters(WizardTextField* field, TextRange range, const QString& replacement);
    void scrollViewDidScroll();

    // The merchantreg form of a record, in the order the back end reads it.
    static QList<QPair<QString, QString>> registrationForm(const RegisterModel& record);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createUI();
    void dropdownListWithArray(const QStringList& rows, WizardTextField* field, const QString& kind);
    void removeDropdown();
    void chooseCardKind(unsigned kind);
    void screenAlert(const QString& message, std::function<void()> back = {});
    void plainAlert(const QString& message);

    std::shared_ptr<RegisterModel> m_registerModel;
    QScrollArea* m_scrollView = nullptr;
    QWidget* m_backView = nullptr;
    WizardTextField* m_nameTextField = nullptr;
    WizardTextField* m_cardNumberTextField = nullptr;
    WizardTextField* m_bankNameTextField = nullptr;
    WizardTextField* m_provinceTextField = nullptr;
    WizardTextField* m_cityTextField = nullptr;
    WizardTextField* m_countyTextField = nullptr;
    WizardTextField* m_subbranchNameTextField = nullptr;
    QPushButton* m_QDMButton = nullptr;
    QPushButton* m_bankCardButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QList<Bank> m_bankListArray;
    QList<Provincial> m_provincialListArray;
    QList<City> m_cityListArray;
    QList<City> m_cityDetailListArray;
    ServeForVCOfTextfield* m_serve = nullptr;
    QString m_bodyString;
    unsigned m_cardtype = 1;
    QPointer<DropdownListView> m_dropdownView;
};
