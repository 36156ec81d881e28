#pragma once
// "结算方式": where settled funds would go, the settlement bank card or an
// account with the maker's own payment service. Only the radio choice works;
// verifying, binding and going on send and store nothing.
#include "ViewController.h"

#include <QPointer>

class AmountTextField;
class QLabel;
class QPushButton;
class ServeForVCOfTextfield;

class ClearingFormViewController : public ViewController {
    Q_OBJECT
public:
    explicit ClearingFormViewController(QObject* parent = nullptr);

    void bankCardButtonAction();
    void QDMButtonAction();
    void verificationButtonAction() {}
    void bindingQDMButtonAction() {}
    void nextButtonAction() {}

    // 0 none yet, 1 the bank card, 2 the payment account.
    unsigned cardtype() const { return m_cardtype; }
    // The radio image each button shows now: "singleButton" or "singleButton_press".
    QString imageOf(QPushButton* button) const;

    QPushButton* bankCardButton() const { return m_bankCardButton; }
    QPushButton* QDMButton() const { return m_QDMButton; }
    AmountTextField* QDMNameTextField() const { return m_QDMNameTextField; }
    AmountTextField* QDMPasswordTextfield() const { return m_QDMPasswordTextfield; }
    AmountTextField* verificationTextfield() const { return m_verificationTextfield; }
    QPushButton* verificationButton() const { return m_verificationButton; }
    QPushButton* bindingQDMButton() const { return m_bindingQDMButton; }
    QPushButton* nextButton() const { return m_nextButton; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createUI();
    void choose(unsigned value);
    void setImage(QPushButton* button, const QString& image);
    bool textFieldShouldReturn(AmountTextField* field);
    void textFieldDidBeginEditing(AmountTextField* field);

    QWidget* m_oneBackView = nullptr;
    QWidget* m_twoBackView = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_clearingFormLabel = nullptr;
    QPushButton* m_bankCardButton = nullptr;
    QPushButton* m_QDMButton = nullptr;
    AmountTextField* m_QDMNameTextField = nullptr;
    AmountTextField* m_QDMPasswordTextfield = nullptr;
    AmountTextField* m_verificationTextfield = nullptr;
    QPushButton* m_verificationButton = nullptr;
    QPushButton* m_bindingQDMButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPointer<ServeForVCOfTextfield> m_serveOfTextfield;
    unsigned m_cardtype = 0;
};
