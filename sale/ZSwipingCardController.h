#pragma once
// A card prompt for a sale under the title "消费": a framed notice asking for
// the card on the reader and a five-frame animation of the motion. Its back
// button asks whether to cancel the sale; "取消交易" cancels the reader's
// running operation and returns home. The back button is there with or
// without a connected reader (without one the check's alert has already said
// so), so the screen never strands the merchant. Inside a tab shell it hides
// the tab bar when it loads.
#include "ZBaseViewController.h"

#include <QPointer>

class QLabel;
class QTimer;

class ZSwipingCardController : public ZBaseViewController {
    Q_OBJECT
public:
    static constexpr int kFrames = 5;
    static constexpr double kCycleSeconds = 2.5;
    static constexpr double kAnimationHeight = 134.74;

    explicit ZSwipingCardController(QObject* parent = nullptr);

    void setUI();
    void setUIColor() {}
    void leftBarButtonAction();

    QWidget* backView() const { return m_backView; }
    QLabel* announcementLabel() const { return m_announcementLabel; }
    QLabel* swipingCardAnimation() const { return m_swipingCardAnimation; }
    // The frame names in order ("s01" ... "s05") and the one on show (0-based).
    QStringList animationImages() const { return m_frames; }
    int currentFrame() const { return m_frame; }
    bool isAnimating() const;
    QTimer* animationTimer() const;
    bool hasBackButton() const { return m_hasBack; }

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

protected:
    void viewDidLoad() override;

private:
    void showFrame(int frame);

    QWidget* m_backView = nullptr;
    QLabel* m_announcementLabel = nullptr;
    QLabel* m_swipingCardAnimation = nullptr;
    QStringList m_frames;
    int m_frame = 0;
    QPointer<QTimer> m_timer;
    bool m_hasBack = false;
};
