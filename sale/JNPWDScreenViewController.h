#pragma once
// A full screen taking the cardholder's six-digit PIN or a sale amount in
// cents on its own number keyboard, handing the text to its delegate once;
// after that neither the close key nor back reports a cancel.
// PIN mode shuffles the keys and shows progress only as six hold marks; the
// digits are kept out of any lasting string and wiped once handed over or when
// the screen goes. A refused entry is told in a notice that leaves the entry
// open.
#include "VPOSNumberKeyBoardView.h"
#include "ViewController.h"

#include <QList>
#include <SecureBuffer.h>

class QLabel;
class QLineEdit;
class QPushButton;

// What the screen hands over: the typed text, or that the cardholder gave up.
class JNPWDScreenDelegate {
public:
    virtual ~JNPWDScreenDelegate() = default;
    virtual void inputOver(const QString& text) = 0;
    virtual void inputCancel() = 0;
};

class JNPWDScreenViewController : public ViewController, public VPOSNumberKeyBoardViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPinLength = 6;
    static constexpr int kMaxLength = 12;
    static constexpr int kHoldTagBase = 10000;
    static constexpr qint64 kMinAmountCents = 100;

    explicit JNPWDScreenViewController(QObject* parent = nullptr);
    ~JNPWDScreenViewController() override;

    QString amount() const { return m_amount; }
    void setAmount(const QString& amount) { m_amount = amount; }
    bool forAmount() const { return m_forAmount; }
    void setForAmount(bool forAmount) { m_forAmount = forAmount; }
    // Not held: it must outlive the screen.
    void setDelegate(JNPWDScreenDelegate* delegate) { m_delegate = delegate; }

    void showAmount(const QString& text);
    void reloadPwdHoldImageView();
    void btnOK();
    void goBack();

    // The keyboard's events.
    void inputView(QWidget* view, const QString& notifyInputString) override;
    void responseOKButtonWithInputView(QWidget* view) override;
    void responseCancelButtonWithInputView(QWidget* view) override;
    void responseCorrectButtonWithInputView(QWidget* view) override;
    void responseCloseButtonWithInputView(QWidget* view) override;

    // For tests and pictures: how many characters are typed, never which.
    int enteredLength() const { return m_length; }
    bool isOver() const { return m_over; }
    VPOSNumberKeyBoardView* keyboard() const { return m_keyboard; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* pwdBackButton() const { return m_pwdBackButton; }
    QLabel* msgLabel() const { return m_msgLabel; }
    QLabel* amountLabel2() const { return m_amountLabel2; }
    QWidget* amountView() const { return m_amountView; }
    QLineEdit* amountField() const { return m_amountField; }
    // Hold mark N (1 to 6), tagged 10000 + N.
    QLabel* holdImage(int n) const;
    bool isHoldHighlighted(int n) const;

    bool shouldAutorotate() const override { return false; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    QString takeText();
    void wipe();
    void refuse(const QString& message);

    QString m_amount;
    bool m_forAmount = false;
    JNPWDScreenDelegate* m_delegate = nullptr;
    bool m_over = false;
    // The working value of both modes: digits only, never in a lasting string.
    pos::SecureBuffer m_text{std::size_t(kMaxLength)};
    int m_length = 0;

    VPOSNumberKeyBoardView* m_keyboard = nullptr;
    QPushButton* m_okButton = nullptr;
    QLabel* m_pwdLabel = nullptr;
    QPushButton* m_pwdBackButton = nullptr;
    QLabel* m_amountLabel1 = nullptr;
    QLabel* m_amountLabel2 = nullptr;
    QWidget* m_line = nullptr;
    QLabel* m_msgLabel = nullptr;
    QWidget* m_amountView = nullptr;
    QLineEdit* m_amountField = nullptr;
    QList<QLabel*> m_holds;
};
