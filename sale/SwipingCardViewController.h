#pragma once
// The card prompt: the sale's amount, one instruction for swiping and one for
// inserting a card, each with a picture, while the reader waits for the card.
// Its back button asks before it cancels the reader's wait and returns home.
#include "BaseViewController.h"

class QLabel;

class SwipingCardViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit SwipingCardViewController(const QString& title, QObject* parent = nullptr);

    QString strAmount() const { return m_strAmount; }
    void setStrAmount(const QString& v) { m_strAmount = v; }

    QLabel* amountLabel() const { return m_amount; }
    QLabel* swipeText() const { return m_swipeText; }
    QLabel* insertText() const { return m_insertText; }
    QWidget* insertPicture() const { return m_insertPicture; }

    void leftButtonTouchEvent() override;
    // The card prompts' back button: asks, and on "取消交易" ends the reader's
    // wait and returns to the home tab.
    static void askToCancelTrade(ViewController* host);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

    static inline const QString kSwipeText =
        QStringLiteral("刷卡时自左向右平稳、匀速刷卡，磁条面向自己，将卡片紧贴卡条底部，刷卡时不要提起或翘起卡片。");
    static inline const QString kInsertText =
        QStringLiteral("插卡时将芯片紧贴感应面垂直插入，交易过程中勿拔卡，直至交易完成看到拔卡提示后方可移出卡片。");

protected:
    void viewDidLoad() override;

private:
    QString m_strAmount;
    QLabel* m_amount = nullptr;
    QLabel* m_swipeText = nullptr;
    QLabel* m_insertText = nullptr;
    QWidget* m_insertPicture = nullptr;
};
