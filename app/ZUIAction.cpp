/*
 * Drives one process-wide overlay that shows a busy spinner, a progress ring, or a timed success,
 * failure or information notice, and it also shows the app's alerts. The static ZUIAction methods
 * change a shared count and the last busy state held in hud(), then present through hudOverlay(),
 * which parents the overlay to the current window. A notice replaces the busy display for
 * noticeDuration seconds. When its timer fires, the busy display comes back if shows are still
 * outstanding; otherwise the overlay hides. The alert methods either show a ZAlertView or present
 * a ZAlertController on a chosen or top screen, and they delete whichever could not be shown.
 */
#include "ZUIAction.h"
#include "AppDelegate.h"
#include "Clock.h"
#include "NavigationController.h"
#include "PeerText.h"
#include "Window.h"
#include "ZAlertView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

enum class HudMode { Busy, Progress, Success, Fail, Info };

// The overlay: a centred dark box with a spinner, ring or mark and a text;
// over a gradient mask that swallows touches when masked.
class ZHudView : public QWidget {
public:
    ZHudView()
    {
        setObjectName(QStringLiteral("zHudOverlay"));
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("zHudText"));
        m_text->setAlignment(Qt::AlignCenter);
        m_text->setWordWrap(true);
        m_text->setStyleSheet(QStringLiteral("color:white;background:transparent;font-size:16px"));
        m_spin = new QTimer(this);
        // Animation frame rate, not a duration of the app: never faster than the screen.
        m_spin->setInterval(static_cast<int>(std::max<qint64>(16, pos::Clock::instance().toRealMs(1.0 / 12))));
        // Each tick turns the spinner by one of its twelve 30-degree spokes and repaints.
        connect(m_spin, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

    void present(HudMode mode, bool masked, const QString& text, double progress = 0)
    {
        m_mode = mode;
        m_masked = masked;
        // Progress is clamped to 0..1 so the ring never draws past a full turn.
        m_progress = std::clamp(progress, 0.0, 1.0);
        // Without a mask the overlay lets mouse input through to the screen beneath; with one, the
        // press handlers below swallow it.
        setAttribute(Qt::WA_TransparentForMouseEvents, !masked);
        m_text->setText(peertext::cut(text));
        // An empty text hides the label, which makes layoutBox fall back to a 100 by 100 box.
        m_text->setVisible(!text.isEmpty());
        // Only the busy spinner animates; the other modes stop the timer, so a notice shows a
        // still mark.
        if (mode == HudMode::Busy)
            m_spin->start();
        else
            m_spin->stop();
        layoutBox();
        show();
        // Raised so it stays above anything added to the window since it was created.
        raise();
        update();
    }
    void dismiss()
    {
        // Stopping the timer keeps a hidden overlay from repainting.
        m_spin->stop();
        hide();
    }
    HudMode mode() const { return m_mode; }
    bool masked() const { return m_masked; }

protected:
    void resizeEvent(QResizeEvent*) override { layoutBox(); }
    // A masked overlay takes every touch and does nothing with it.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_masked) {
            // The mask darkens from clear at the centre to alpha 191 at a radius equal to the
            // shorter side.
            QRadialGradient g(rect().center(), std::min(width(), height()));
            g.setColorAt(0, QColor(0, 0, 0, 0));
            g.setColorAt(1, QColor(0, 0, 0, 191));
            p.fillRect(rect(), g);
        }
        p.setPen(Qt::NoPen);
        // Opaque: no label of the screen beneath shows through the box.
        p.setBrush(QColor(24, 24, 24));
        p.drawRoundedRect(m_box, 14, 14);
        p.setBrush(Qt::NoBrush);
        // The icon is a 36-point square, centred horizontally and 16 points below the box top.
        const QRectF icon(m_box.center().x() - 18, m_box.top() + 16, 36, 36);
        QPen pen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        switch (m_mode) {
        case HudMode::Busy:
            for (int i = 0; i < 12; ++i) {
                const double a = (m_angle + i * 30) * M_PI / 180.0;
                QColor c = Qt::white;
                // Spoke alpha rises 40, 58 ... 238 as i goes from 0 to 11; as m_angle advances 30
                // degrees a tick, the brightest spoke moves round the circle.
                c.setAlpha(40 + i * 18);
                p.setPen(QPen(c, 3.5, Qt::SolidLine, Qt::RoundCap));
                const QPointF ctr = icon.center();
                p.drawLine(ctr + QPointF(std::cos(a) * 9, std::sin(a) * 9), ctr + QPointF(std::cos(a) * 17, std::sin(a) * 17));
            }
            break;
        case HudMode::Progress:
            p.setPen(QPen(QColor(255, 255, 255, 70), 4));
            p.drawEllipse(icon);
            p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
            // Qt arc angles are in sixteenths of a degree and run counter-clockwise from 3
            // o'clock. Start 90*16 is 12 o'clock and the negative span runs clockwise, so progress
            // 0.25 gives a span of -1440, a quarter turn.
            p.drawArc(icon, 90 * 16, -static_cast<int>(m_progress * 360 * 16));
            break;
        case HudMode::Success:
            p.setPen(pen);
            p.drawPolyline(QPolygonF({icon.topLeft() + QPointF(4, 19), icon.topLeft() + QPointF(14, 29),
                                      icon.topLeft() + QPointF(33, 8)}));
            break;
        case HudMode::Fail:
            p.setPen(pen);
            p.drawLine(icon.topLeft() + QPointF(7, 7), icon.bottomRight() - QPointF(7, 7));
            p.drawLine(icon.topRight() + QPointF(-7, 7), icon.bottomLeft() + QPointF(7, -7));
            break;
        case HudMode::Info:
            p.setPen(QPen(Qt::white, 3));
            p.drawEllipse(icon.adjusted(2, 2, -2, -2));
            p.setPen(pen);
            p.drawPoint(QPointF(icon.center().x(), icon.top() + 11));
            p.drawLine(QPointF(icon.center().x(), icon.top() + 17), QPointF(icon.center().x(), icon.bottom() - 9));
            break;
        }
    }

private:
    void layoutBox()
    {
        const int textW = 200;
        int w = 100, h = 100;
        int th = 0;
        if (m_text->isVisibleTo(this) || !m_text->text().isEmpty()) {
            QFontMetrics fm(m_text->font());
            const QRect br = fm.boundingRect(QRect(0, 0, textW, 1000), Qt::TextWordWrap | Qt::AlignCenter, m_text->text());
            th = br.height() + 4;
            w = std::max(w, br.width() + 32);
            // The height stacks the top margin 16, icon 36, gap 12, text and bottom margin 16, and
            // the label sits at top+64, just under the gap. A text 150 wide and 20 high gives th
            // 24, w max(100, 182) = 182 and h 104.
            h = 16 + 36 + 12 + th + 16;
        }
        // The box is centred in the overlay; layoutBox re-runs on each resize.
        m_box = QRectF((width() - w) / 2.0, (height() - h) / 2.0, w, h);
        m_text->setGeometry(QRectF(m_box.left() + 8, m_box.top() + 64, w - 16, th).toRect());
    }

    QLabel* m_text;
    QTimer* m_spin;
    QRectF m_box;
    HudMode m_mode = HudMode::Busy;
    bool m_masked = false;
    double m_progress = 0;
    int m_angle = 0;
};

struct HudState {
    // Outstanding counted shows; the overlay hides only when this reaches zero.
    int count = 0;
    // Guarded pointers become null when the overlay or the notice timer is deleted.
    QPointer<ZHudView> view;
    QPointer<QTimer> noticeTimer;
    bool noticeShowing = false;
    // What the indicator showed last, restored when a notice ends with shows outstanding.
    HudMode busyMode = HudMode::Busy;
    bool busyMasked = true;
    QString busyText;
    double busyProgress = 0;
};

HudState& hud()
{
    // A function-local static, created on first use and shared by every caller in the process.
    static HudState s;
    return s;
}

// The overlay on the key window, made on first use and again when the key window changes.
ZHudView* hudOverlay()
{
    Window* w = Window::current();
    auto& s = hud();
    // With no window nothing is shown, though callers still adjust the count.
    if (!w)
        return nullptr;
    if (!s.view || s.view->parentWidget() != w) {
        if (s.view)
            s.view->deleteLater();
        s.view = new ZHudView;
        w->addOverlay(s.view);
    }
    return s.view;
}

void stopNotice()
{
    auto& s = hud();
    // The timer is stopped and deleted so its callback cannot later restore or hide the overlay
    // over a newer show.
    if (s.noticeTimer)
        s.noticeTimer->stop(), s.noticeTimer->deleteLater();
    s.noticeTimer = nullptr;
    s.noticeShowing = false;
}

void presentBusy()
{
    auto& s = hud();
    // Re-presents the last stored busy state; used when a notice ends while shows remain.
    if (auto* v = hudOverlay())
        v->present(s.busyMode, s.busyMasked, s.busyText, s.busyProgress);
}

void hideOverlay()
{
    // A pending notice is cancelled too, so its timer cannot bring the overlay back.
    stopNotice();
    if (auto& s = hud(); s.view)
        s.view->dismiss();
}

void showNotice(HudMode mode, const QString& text)
{
    auto& s = hud();
    stopNotice();
    auto* v = hudOverlay();
    if (!v)
        return;
    // Notices are never masked, so touches reach the screen while they show.
    v->present(mode, false, text);
    s.noticeShowing = true;
    s.noticeTimer = pos::afterSeconds(ZUIAction::noticeDuration(text), v, [] {
        auto& st = hud();
        st.noticeTimer = nullptr;
        st.noticeShowing = false;
        // Two showDarkHUD calls and one dismissHUDWithSucess leave count 1, so after the notice
        // the spinner returns with its stored text.
        if (st.count > 0)
            presentBusy();
        else if (st.view)
            st.view->dismiss();
    });
}

void showBusy(HudMode mode, bool masked, const QString& text, double progress)
{
    auto& s = hud();
    // The state is stored before presenting so that a notice ending later can restore it.
    s.busyMode = mode;
    s.busyMasked = masked;
    s.busyText = text;
    s.busyProgress = progress;
    // A new show ends any running notice at once.
    stopNotice();
    presentBusy();
}

} // namespace

ZUIAction* ZUIAction::shareZUIAction()
{
    // Created on first call and never deleted.
    static ZUIAction* instance = new ZUIAction;
    return instance;
}

void ZUIAction::showDarkHUD(const QString& text)
{
    ++hud().count;
    showBusy(HudMode::Busy, true, text, 0);
}

void ZUIAction::showLightHUD(const QString& text)
{
    ++hud().count;
    showBusy(HudMode::Busy, false, text, 0);
}

void ZUIAction::showProgress(float fraction, const QString& message, bool light)
{
    auto& s = hud();
    // Only a visible progress ring that no notice covers is updated in place; otherwise the call
    // counts as a new show. A first call makes the count 1, and later calls while the ring shows
    // leave it at 1, so one dismissHUD hides it.
    const bool updating = s.count > 0 && s.busyMode == HudMode::Progress && s.view && s.view->isVisible()
        && !s.noticeShowing;
    if (!updating)
        ++s.count;
    showBusy(HudMode::Progress, !light, message, fraction);
}

void ZUIAction::dismissHUD()
{
    auto& s = hud();
    // The count never goes below zero, and at zero the overlay hides even when nothing was
    // counted, which also cuts short a running notice.
    if (s.count > 0)
        --s.count;
    if (s.count == 0)
        hideOverlay();
}

void ZUIAction::dismissHUDWithSucess(const QString& text)
{
    // The notice shows even if shows remain; when it ends, the busy display returns.
    if (hud().count > 0)
        --hud().count;
    showNotice(HudMode::Success, text);
}

void ZUIAction::dismissHUDWithFail(const QString& text)
{
    if (hud().count > 0)
        --hud().count;
    showNotice(HudMode::Fail, text);
}

void ZUIAction::showInfoHUD(const QString& text)
{
    // Not counted: it replaces a busy display only until its timer fires.
    showNotice(HudMode::Info, text);
}

int ZUIAction::hudCount() { return hud().count; }

double ZUIAction::noticeDuration(const QString& text)
{
    // 0.5 s plus 0.06 s per character, clamped to 1.5..5. Ten characters give 1.1, raised to 1.5;
    // fifty give 3.5; a hundred give 6.5, cut to 5.
    return std::max(1.5, std::min(5.0, 0.5 + 0.06 * text.size()));
}

QWidget* ZUIAction::hudView()
{
    auto& s = hud();
    // Null when the overlay is hidden, even though the overlay object stays.
    return s.view && s.view->isVisible() ? s.view.data() : nullptr;
}

ZAlertView* ZUIAction::showAlertWithTitle(const QString& title, const QString& message, double dismissAfter)
{
    auto* alert = new ZAlertView(title, message, QStringLiteral("确定"), {});
    // An alert that could not be shown is deleted and null is returned, so callers must test the
    // result.
    if (!alert->showAlert()) {
        delete alert;
        return nullptr;
    }
    if (dismissAfter > 0) {
        // A self-closing alert stays at least two seconds, to be read.
        QPointer<ZAlertView> a(alert);
        pos::afterSeconds(std::max(dismissAfter, 2.0), alert, [a] {
            // The guarded pointer skips the dismissal when the alert was deleted before the timer
            // fired.
            if (a)
                a->dismissWithClickedButtonIndex(0, true);
        });
    }
    return alert;
}

ZAlertView* ZUIAction::showAlertWithTitle(const QString& title, const QString& message, const QString& cancelTitle,
                                          const QString& okTitle)
{
    // An empty ok title leaves only the cancel button.
    auto* alert = new ZAlertView(title, message, cancelTitle, okTitle.isEmpty() ? QStringList() : QStringList{okTitle});
    if (!alert->showAlert()) {
        delete alert;
        return nullptr;
    }
    return alert;
}

ViewController* ZUIAction::presentHostedAlert(const QString& title, const QString& message, const QString& cancelTitle,
                                              const QString& okTitle, std::function<void()> cancelBack,
                                              std::function<void()> okBack, ViewController* host)
{
    if (host) {
        // Only a screen on top of its own stack shows the alert.
        auto* nav = host->navigationController();
        if (!nav || nav->topViewController() != host)
            return nullptr;
    } else {
        // No host: the top screen of the main stack (the tab shell is never made).
        if (auto* nav = AppDelegate::shared()->zNaviController())
            host = nav->topViewController();
        if (!host)
            if (auto* w = Window::current())
                host = w->topVisibleViewController();
        if (!host)
            return nullptr;
    }
    // Buttons are made only for non-empty titles; with both titles empty the alert has none.
    QList<ZAlertAction> actions;
    if (!cancelTitle.isEmpty())
        actions << ZAlertAction{cancelTitle, std::move(cancelBack)};
    if (!okTitle.isEmpty())
        actions << ZAlertAction{okTitle, std::move(okBack)};
    auto* alert = new ZAlertController(title, message, actions);
    host->presentViewController(alert, true, {}, PresentationStyle::OverCurrentContext);
    if (!alert->presentingViewController()) {
        // The host presents something already: the alert is dropped.
        delete alert;
        return nullptr;
    }
    return alert;
}

void ZUIAction::showAlerWithTitle(const QString& title, const QString& message, const QString& cancelTitle,
                                  const QString& okTitle, std::function<void()> cancelBack,
                                  std::function<void()> okBack, ViewController* host)
{
    presentHostedAlert(title, message, cancelTitle, okTitle, std::move(cancelBack), std::move(okBack), host);
}

void ZUIAction::showAlerWithTitle(const QString& title, const QString& message, const QString& cancelTitle,
                                  const QString& okTitle, std::function<void()> cancelBack,
                                  std::function<void()> okBack, ViewController* host, double dismissTime)
{
    ViewController* alert = presentHostedAlert(title, message, cancelTitle, okTitle, std::move(cancelBack),
                                               std::move(okBack), host);
    // Only zero skips the timer; alert is null when the host could not show it.
    if (!alert || dismissTime == 0)
        return;
    // The guarded pointer lets the timer see whether the alert was deleted before it fired.
    QPointer<ViewController> a(alert);
    pos::afterSeconds(dismissTime, alert, [a] {
        // Closing by time runs no callback; an alert already closed stays closed.
        if (a && a->presentingViewController())
            a->dismissViewControllerAnimated(true);
    });
}
