/*
 * Shows a sale's card prompt: a framed notice, a looping five-frame animation and a back button
 * that asks whether to cancel the trade. viewDidLoad paints the view white, sets the title and
 * builds the widgets through setUI. It then runs the reader connection check and installs the back
 * item. setUI starts a timer owned by the controller, and each tick advances showFrame in a cycle.
 */
#include "ZSwipingCardController.h"
#include "OldSaleArtwork.h"
#include "SwipingCardViewController.h"
#include "TabBarController.h"

#include <Clock.h>
#include <LYTConfig.h>

#include <QLabel>
#include <QTimer>

ZSwipingCardController::ZSwipingCardController(QObject* parent)
    : ZBaseViewController(parent)
{
}

void ZSwipingCardController::viewDidLoad()
{
    ZBaseViewController::viewDidLoad();
    // Inside a tab shell the prompt takes the whole height.
    if (auto* tabs = TabBarController::enclosing(this))
        tabs->setTabBarHidden(true);
    QWidget* v = view();
    v->setAutoFillBackground(true);
    QPalette p = v->palette();
    p.setColor(QPalette::Window, Qt::white);
    v->setPalette(p);
    setTitle(QStringLiteral("消费"));
    setUI();
    // Without a reader the check shows "刷卡器未连接" itself; the way back stays
    // either way (its cancel has no reader operation to end then).
    LYTConfig::checkConnectSwiper();
    auto& item = navigationItem();
    item.leftImage = OldSaleArtwork::image(QStringLiteral("backArrow"), QSize(24, 24));
    item.leftAction = [this] { leftBarButtonAction(); };
    // hasBackButton reports this flag.
    m_hasBack = true;
    updateNavigationBar();
}

void ZSwipingCardController::setUI()
{
    QWidget* v = view();
    const QSize screen = ViewController::screenSize();
    const int W = screen.width(), H = screen.height();
    m_backView = new QWidget(v);
    m_backView->setObjectName(QStringLiteral("backView"));
    m_backView->setStyleSheet(QStringLiteral("#backView{background:white}"));
    m_backView->setAttribute(Qt::WA_StyledBackground, true);
    // The white backing covers the screen width and 48 more than its height.
    m_backView->setGeometry(0, 0, W, H + 48);

    m_announcementLabel = new QLabel(QStringLiteral("请在MPOS上刷卡或插IC卡"), v);
    m_announcementLabel->setObjectName(QStringLiteral("announcementLabel"));
    m_announcementLabel->setAlignment(Qt::AlignCenter);
    m_announcementLabel->setWordWrap(true);
    m_announcementLabel->setStyleSheet(QStringLiteral("#announcementLabel{font-size:19px;color:black;background:white;"
                                                      "border:2px solid grey}"));
    m_announcementLabel->setGeometry(20, 74, W - 40, 120);

    m_swipingCardAnimation = new QLabel(v);
    m_swipingCardAnimation->setObjectName(QStringLiteral("swipingCardAnimation"));
    const int labelBottom = m_announcementLabel->geometry().y() + m_announcementLabel->height();
    // With the notice at 74 and 120 high, the animation starts at 74+120+40 = 234, centred
    // horizontally; toRect rounds the 134.74 height.
    m_swipingCardAnimation->setGeometry(QRectF((W - 150) / 2.0, labelBottom + 40, 150, kAnimationHeight).toRect());

    m_frames.clear();
    for (int i = 1; i <= kFrames; ++i)
        m_frames << QString::asprintf("s0%d", i);
    // The first frame shows at once instead of after the first tick.
    showFrame(0);
    // Endless, one cycle of five frames every 2.5 s, from now on.
    m_timer = new QTimer(this);
    // 2.5 s over 5 frames is 0.5 s per frame, which the clock converts to the timer's
    // milliseconds.
    m_timer->setInterval(int(pos::Clock::instance().toRealMs(kCycleSeconds / kFrames)));
    // The modulo wraps frame 4 back to 0, so the loop never ends.
    connect(m_timer, &QTimer::timeout, this, [this] { showFrame((m_frame + 1) % kFrames); });
    m_timer->start();
}

void ZSwipingCardController::showFrame(int frame)
{
    m_frame = frame;
    if (m_swipingCardAnimation)
        m_swipingCardAnimation->setPixmap(OldSaleArtwork::image(m_frames.value(frame), m_swipingCardAnimation->size()));
}

QTimer* ZSwipingCardController::animationTimer() const
{
    return m_timer;
}

bool ZSwipingCardController::isAnimating() const
{
    // The QPointer becomes null if the timer is destroyed, which this reports as not animating.
    return m_timer && m_timer->isActive();
}

void ZSwipingCardController::leftBarButtonAction()
{
    SwipingCardViewController::askToCancelTrade(this);
}
