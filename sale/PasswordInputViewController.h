#pragma once
// The PIN pad on the phone, for a reader without a keypad: what is paid and to
// whom, six masked boxes, a keypad whose digits are shuffled each time the
// screen is built, and the hand-over of the six digits (or "cancel") through
// the result block. The entry is handed over once: after that the keys and OK
// are locked. The digits are wiped from memory once handed over and when the
// screen goes; they are never logged or shown.
#include "BaseViewController.h"

#include <QList>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class LocationUtil;

class PasswordInputViewController : public BaseViewController {
    Q_OBJECT
public:
    static inline const QString kCancel = QStringLiteral("cancel");
    static constexpr int kPinLength = 6;
    // Key tags.
    static constexpr int kDeleteTag = 9;
    static constexpr int kLastDigitTag = 10;
    static constexpr int kOkTag = 11;

    explicit PasswordInputViewController(const QString& title, QObject* parent = nullptr);
    ~PasswordInputViewController() override;

    QString strAmount() const { return m_strAmount; }
    void setStrAmount(const QString& v) { m_strAmount = v; }
    QString strCardNumber() const { return m_strCardNumber; }
    void setStrCardNumber(const QString& v) { m_strCardNumber = v; }
    using Callback = std::function<void(const QString& result)>;
    void sendCallback(Callback callback) { setCallbackValue(std::move(callback)); }
    void setCallbackValue(Callback callback) { m_callbackValue = std::move(callback); }
    const Callback& callbackValue() const { return m_callbackValue; }

    // The card-BIN lookup (the terminal layer's): answers status 0 with the
    // issuer and product names, any other status after it has shown its error.
    using CardInfoLookup =
        std::function<void(const QString& cardNo, std::function<void(int status, const QString& issName, const QString& cardName)>)>;
    static void setCardInfoLookup(CardInfoLookup lookup);

    void pressKeyboard(int tag);
    void leftButtonTouchEvent() override;
    static QString formatCardNo(const QString& cardNo);

    QList<int> keyboardValues() const { return m_keyboardValues; }
    QList<QPushButton*> keyboardsArr() const { return m_keyboardsArr; }
    QList<QLabel*> pwdLabelsArr() const { return m_pwdLabelsArr; }
    int enteredCount() const { return m_pinLength; }
    bool isHandedOver() const { return m_handedOver; }
    QLabel* lblCard() const { return m_lblCard; }
    QLabel* lblCardTypeName() const { return m_lblCardTypeName; }
    QLabel* lblCustomName() const { return m_lblCustomName; }
    QLabel* amountLabel() const { return m_amountLabel; }
    QLabel* locationLabel() const { return m_locationLabel; }

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

protected:
    void viewDidLoad() override;

private:
    void buildHeader();
    void buildKeypad();
    void shuffleDigits();
    void showBox(int index, bool filled);
    void handOver();
    void wipeDigits();

    QString m_strAmount;
    QString m_strCardNumber;
    Callback m_callbackValue;
    // The digits entered so far: kept out of any string until handed over.
    std::array<char, kPinLength> m_pin{};
    int m_pinLength = 0;
    bool m_handedOver = false;
    QList<int> m_keyboardValues;
    QList<QPushButton*> m_keyboardsArr;
    QList<QLabel*> m_pwdLabelsArr;
    QLabel* m_amountLabel = nullptr;
    QLabel* m_lblCard = nullptr;
    QLabel* m_lblCardTypeName = nullptr;
    QLabel* m_lblCustomName = nullptr;
    QLabel* m_locationLabel = nullptr;
    QPointer<LocationUtil> m_locUtil;
    QScrollArea* m_scrollView = nullptr;
};
