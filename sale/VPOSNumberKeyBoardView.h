#pragma once
// The number keyboard of the PIN and amount entry screen: twelve keys ("1" to
// "9", "0", "." and a blank key) in four rows of three, shuffled on request
// with the PIN pads' secure shuffle, and four function keys (clear, back one,
// close, OK) on the right.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPushButton;

// What the keyboard tells its owner; the view argument is always null. The
// last three have no effect unless the owner overrides them.
class VPOSNumberKeyBoardViewDelegate {
public:
    virtual ~VPOSNumberKeyBoardViewDelegate() = default;
    virtual void inputView(QWidget* view, const QString& notifyInputString) = 0;
    virtual void responseOKButtonWithInputView(QWidget* view) = 0;
    virtual void responseCancelButtonWithInputView(QWidget*) {}
    virtual void responseCorrectButtonWithInputView(QWidget*) {}
    virtual void responseCloseButtonWithInputView(QWidget*) {}
};

class VPOSNumberKeyBoardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 216;
    static constexpr double kOkPauseSeconds = 0.3;
    static inline const QString kBlankKey = QStringLiteral("  ");

    // type 0: "." and the blank key disabled, the owner's frame; 1: all keys,
    // 320 x 216 at 0,0 on the keyboard background; 2: as 1 with "." disabled.
    static VPOSNumberKeyBoardView* initKeyboardWithType(int type, VPOSNumberKeyBoardViewDelegate* delegate,
                                                        const QRect& frame, bool random, QWidget* parent = nullptr);
    // A new list with the same items in the order of a secure shuffle.
    static QStringList randomizedArray(const QStringList& list);

    int type() const { return m_type; }
    void setDelegate(VPOSNumberKeyBoardViewDelegate* delegate) { m_delegate = delegate; }
    // The twelve keys in position order, and the function keys (clear, back one, close, OK).
    QList<QPushButton*> numberKeys() const { return m_numberKeys; }
    QList<QPushButton*> functionKeys() const { return m_functionKeys; }
    QPushButton* keyWithTitle(const QString& title) const;
    bool isTouchEnabled() const { return m_touchEnabled; }

    void touchNumberButton(QPushButton* key);
    void touchCancelButton();
    void touchCorrectButton();
    void touchOKButton();
    void touchCloseButton();
    void recoverTouch();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    VPOSNumberKeyBoardView(int type, VPOSNumberKeyBoardViewDelegate* delegate, QWidget* parent);
    QPushButton* createFuncButtonWithFrame(const QRect& frame, const QString& imageName, void (VPOSNumberKeyBoardView::*action)());
    void setTouchEnabled(bool enabled);

    int m_type = 0;
    VPOSNumberKeyBoardViewDelegate* m_delegate = nullptr;
    QList<QPushButton*> m_numberKeys;
    QList<QPushButton*> m_functionKeys;
    bool m_touchEnabled = true;
    bool m_closed = false;
};
