#pragma once
// A PIN pad screen ("密码输入"): ten digit buttons labelled in the order of the
// PIN pads' secure shuffle, delete and OK, the sale amount, the merchant and
// the card number. OK hands exactly six digits (or, after cancelling,
// "cancel") to the callback set with sendCallback; once the PIN is handed
// over the back arrow cancels nothing. From a complete PIN until the callback
// has returned the application takes no touches. The digits are kept out of
// lasting strings, shown only masked and wiped once handed over or when the
// screen goes.
#include "ViewController.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <SecureBuffer.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ServeForVCOfTextfield;

class MyKeybordViewController : public ViewController {
    Q_OBJECT
public:
    static inline const QString kCancel = QStringLiteral("cancel");
    static constexpr int kPinLength = 6;
    // More can be typed than OK accepts, up to this many (kept in a wiped buffer).
    static constexpr int kMaxTyped = 32;

    explicit MyKeybordViewController(QObject* parent = nullptr);
    ~MyKeybordViewController() override;

    using Callback = std::function<void(const QString& value)>;
    void sendCallback(Callback callback) { m_callbackValue = std::move(callback); }
    // The amount as a text of cents (zero-filled or not).
    QString amount() const { return m_amount; }
    void setAmount(const QString& amount) { m_amount = amount; }
    QString cardNumber() const { return m_cardNumber; }
    void setCardNumber(const QString& cardNumber) { m_cardNumber = cardNumber; }

    void numberButtonAction(QPushButton* button);
    void deleteButtonAction();
    void okButtonAction();
    void cancelButtonAction();
    void invokeBackButton() {}

    // "￥1234.56" from a text of cents, exact to the cent.
    static QString amountText(const QString& cents);

    QStringList titleArray() const { return m_titleArray; }
    // zeroButton ... nineButton in that order.
    QList<QPushButton*> digitButtons() const { return m_digitButtons; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* okButton() const { return m_okButton; }
    QLabel* amountLabel() const { return m_amountLabel; }
    QLabel* merchantNameLabel() const { return m_merchantNameLabel; }
    QLabel* cardNumberLabel() const { return m_cardNumberLabel; }
    QLineEdit* passwordTextfield() const { return m_passwordTextfield; }
    int enteredLength() const { return m_length; }

    bool shouldAutorotate() const override { return false; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void createUI();
    void setButtonLayer();
    void setButtonTitle();
    void showMasked();
    void wipe();
    void endTouchBlock();

    Callback m_callbackValue;
    QString m_amount;
    QString m_cardNumber;
    QStringList m_titleArray;
    // passwordString: the digits typed so far, in a buffer that is wiped when
    // handed over, cancelled or the screen goes.
    pos::SecureBuffer m_password{std::size_t(kMaxTyped)};
    int m_length = 0;
    bool m_handedOver = false;
    bool m_blockingTouches = false;
    ServeForVCOfTextfield* m_serve = nullptr;

    QList<QPushButton*> m_digitButtons;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QLabel* m_amountLabel = nullptr;
    QLabel* m_merchantNameLabel = nullptr;
    QLabel* m_cardNumberLabel = nullptr;
    QLineEdit* m_passwordTextfield = nullptr;
    QWidget* m_oneBackView = nullptr;
    QScrollArea* m_scrollView = nullptr;
};
