#pragma once
// "请填写票据信息": the wizard's bill information step. It loads the back end's
// provinces, cities and banks, takes the city of the business place from the
// city picker, the business address and the name printed on sales slips, and
// goes on to the settlement account step.
#include "PickerModels.h"
#include "ViewController.h"
#include "WizardFlow.h"

#include <QList>
#include <QPointer>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class RegisterModel;
class ServeForVCOfTextfield;

class InterviewStepSixViewController : public ViewController, public WizardStep {
    Q_OBJECT
public:
    explicit InterviewStepSixViewController(QObject* parent = nullptr);
    void setRegisterModel(std::shared_ptr<RegisterModel> model) override { m_registerModel = std::move(model); }
    std::shared_ptr<RegisterModel> registerModel() const override { return m_registerModel; }

    QLabel* oneLabel() const { return m_oneLabel; }
    QLineEdit* twoTextField() const { return m_twoTextField; }
    QLineEdit* threeTextField() const { return m_threeTextField; }
    QPushButton* nextButton() const { return m_nextButton; }
    const QList<Bank>& bankListArray() const { return m_bankListArray; }
    const QList<Provincial>& provincialListArray() const { return m_provincialListArray; }
    const QList<City>& cityListArray() const { return m_cityListArray; }
    bool loaded() const { return m_loaded; }

    void tapGestureAction();
    void nextButtonAction();
    void networking();
    void parseData(const QByteArray& body);
    // Return: from the address to the bill name; elsewhere editing ends.
    void textFieldShouldReturn(QLineEdit* field);

    static inline const QString kCityPrompt = QStringLiteral("请选择所在城市");

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createUI();
    void textFieldDidBeginEditing(QLineEdit* field);

    std::shared_ptr<RegisterModel> m_registerModel;
    ServeForVCOfTextfield* m_serve = nullptr;
    QWidget* m_backView = nullptr;
    QLabel* m_oneLabel = nullptr;
    QLabel* m_rightImageView = nullptr;
    QLineEdit* m_oneTextField = nullptr;
    QLineEdit* m_twoTextField = nullptr;
    QLineEdit* m_threeTextField = nullptr;
    QPushButton* m_nextButton = nullptr;
    QList<Bank> m_bankListArray;
    QList<Provincial> m_provincialListArray;
    QList<City> m_cityListArray;
    bool m_loaded = false;
};
