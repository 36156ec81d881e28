/*
 * Both alert kinds share buildPanel, which stacks an optional title, an optional message and the
 * buttons on a white 270-wide panel and reports taps by button index. ZAlertView is a screen-sized
 * dimmed overlay on the current window; a tap emits clickedButtonAtIndex, then hides and deletes
 * the alert. ZAlertController builds the same panel in a dimmed CentringView and, on a tap,
 * dismisses itself before running that action's handler. Each recentres the panel when its view is
 * resized.
 */
#include "ZAlertView.h"
#include "FilledView.h"
#include "PeerText.h"
#include "Window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int kPanelWidth = 270;
constexpr int kButtonHeight = 44;
constexpr int kPanelRadius = 4;
const QColor kDim(0, 0, 0, 102);
// The hosted alert's view keeps its panel centred when the window turns.
class CentringView : public FilledView {
public:
    CentringView()
        : FilledView(kDim)
    {
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Only a direct child named alertPanel is moved; the labels, lines and buttons inside it
        // keep their places.
        if (auto* panel = findChild<QWidget*>(QStringLiteral("alertPanel"), Qt::FindDirectChildrenOnly))
            panel->move((width() - panel->width()) / 2, (height() - panel->height()) / 2);
    }
};
} // namespace

namespace zalert {

QWidget* buildPanel(QWidget* parent, const QString& title, const QString& message, const QStringList& buttons,
                    bool cancelFirst, int boldIndex, QList<QPushButton*>* made, std::function<void(int)> onTap)
{
    // The message box's corner radius, so that boxes and alerts look alike.
    auto* panel = new FilledView(Qt::white, kPanelRadius, parent);
    panel->setObjectName(QStringLiteral("alertPanel"));

    // Content runs 16 points in from each side: 270 − 32 = 238.
    const int inner = kPanelWidth - 32;
    int y = 20;
    if (!title.isEmpty()) {
        auto* t = new QLabel(title, panel);
        t->setObjectName(QStringLiteral("alertTitle"));
        QFont f = t->font();
        f.setPixelSize(17);
        f.setBold(true);
        t->setFont(f);
        t->setStyleSheet(QStringLiteral("color:black;background:transparent"));
        t->setAlignment(Qt::AlignCenter);
        t->setWordWrap(true);
        const int h = t->heightForWidth(inner);
        // The label is at least one line tall, even when heightForWidth reports less.
        t->setGeometry(16, y, inner, qMax(h, QFontMetrics(f).height()));
        y += t->height() + 4;
    }
    if (!message.isEmpty()) {
        auto* m = new QLabel(message, panel);
        m->setObjectName(QStringLiteral("alertMessage"));
        QFont f = m->font();
        f.setPixelSize(13);
        m->setFont(f);
        m->setStyleSheet(QStringLiteral("color:black;background:transparent"));
        m->setAlignment(Qt::AlignCenter);
        m->setWordWrap(true);
        const int h = m->heightForWidth(inner);
        m->setGeometry(16, y, inner, qMax(h, QFontMetrics(f).height()));
        y += m->height();
    }
    // y now marks the top of the separator line above the buttons.
    y += 20;
    auto addLine = [panel](int x, int yy, int w, int h) {
        auto* line = new FilledView(QColor(219, 219, 223), 0, panel);
        line->setGeometry(x, yy, w, h);
    };
    if (!buttons.isEmpty())
        addLine(0, y, kPanelWidth, 1);
    // Two buttons share a row; more stand one under the other.
    const bool row = buttons.size() <= 2;
    for (int i = 0; i < buttons.size(); ++i) {
        auto* b = new QPushButton(buttons[i], panel);
        b->setObjectName(QStringLiteral("alertButton%1").arg(i));
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:rgb(0,122,255);font-size:17px;%1}"
                                        "QPushButton:pressed{background:rgb(230,230,230)}")
                             .arg(i == boldIndex ? QStringLiteral("font-weight:bold;") : QString()));
        if (row) {
            // As in the message box, the button that carries on stands left
            // and the cancel button right (its index stays 0).
            const int slot = cancelFirst && buttons.size() == 2 ? 1 - i : i;
            // With two buttons and cancelFirst the slots swap: cancel (i 0) lands in slot 1 at x
            // 135 and the other in slot 0 at x 0, each 135 wide. The last slot takes any remainder
            // of the division, so the row always spans 270.
            const int w = kPanelWidth / buttons.size();
            b->setGeometry(slot * w, y + 1, slot + 1 == buttons.size() ? kPanelWidth - slot * w : w, kButtonHeight);
            if (slot > 0)
                addLine(slot * w, y + 1, 1, kButtonHeight);
        } else {
            // Stacked buttons are 45 apart, a 44-point button plus a 1-point line; the line above
            // the first is the separator drawn before the loop.
            if (i > 0)
                addLine(0, y + i * (kButtonHeight + 1), kPanelWidth, 1);
            b->setGeometry(0, y + 1 + i * (kButtonHeight + 1), kPanelWidth, kButtonHeight);
        }
        // Each button reports its index in buttons, not its on-screen slot.
        QObject::connect(b, &QPushButton::clicked, panel, [onTap, i] { onTap(i); });
        if (made)
            made->append(b);
    }
    // For example, three stacked buttons after y 80 give 80 + 3 × 45 = 215, a row gives y + 45,
    // and no buttons end at y.
    const int height = buttons.isEmpty() ? y : (row ? y + 1 + kButtonHeight : y + buttons.size() * (kButtonHeight + 1));
    panel->resize(kPanelWidth, height);
    panel->move((parent->width() - kPanelWidth) / 2, (parent->height() - height) / 2);
    return panel;
}

} // namespace zalert

ZAlertView::ZAlertView(const QString& title, const QString& message, const QString& cancelButtonTitle,
                       const QStringList& otherButtonTitles)
    : m_title(peertext::cut(title))
    , m_message(peertext::cut(message))
{
    setObjectName(QStringLiteral("alertView"));
    QStringList buttons;
    // The cancel title, when given, takes index 0 and bold text, and marks the pair to swap places
    // in a row of two.
    if (!cancelButtonTitle.isEmpty())
        buttons << cancelButtonTitle;
    buttons << otherButtonTitles;
    const QSize screen = ViewController::screenSize();
    // Sized to the whole screen so the dimming covers it.
    resize(screen);
    QPointer<ZAlertView> self(this);
    m_panel = zalert::buildPanel(this, m_title, m_message, buttons, !cancelButtonTitle.isEmpty(),
                                 cancelButtonTitle.isEmpty() ? -1 : 0, &m_buttons,
                                 [self](int index) {
                                     if (!self)
                                         return;
                                     emit self->clickedButtonAtIndex(index);
                                     // A slot on clickedButtonAtIndex may delete the alert, so
                                     // self is checked again before dismissing.
                                     if (self)
                                         self->dismissWithClickedButtonIndex(index, true);
                                 });
}

QString ZAlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index]->text() : QString();
}

QPushButton* ZAlertView::buttonAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

bool ZAlertView::showAlert()
{
    Window* w = Window::current();
    // Without a current window nothing is shown and m_shown stays false.
    if (!w)
        return false;
    w->addOverlay(this);
    show();
    m_shown = true;
    return true;
}

void ZAlertView::dismissWithClickedButtonIndex(int, bool)
{
    // Index and animation are ignored. An alert never shown, or already dismissed, is left as it
    // is, so a second call cannot schedule a second deletion.
    if (!m_shown)
        return;
    m_shown = false;
    hide();
    deleteLater();
}

void ZAlertView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), kDim);
}

void ZAlertView::resizeEvent(QResizeEvent*)
{
    if (m_panel)
        m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
}

ZAlertController::ZAlertController(const QString& title, const QString& message, QList<ZAlertAction> actions)
    : m_message(peertext::cut(message))
    , m_actions(std::move(actions))
{
    setTitle(peertext::cut(title));
}

QPushButton* ZAlertController::buttonAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void ZAlertController::loadView()
{
    auto* v = new CentringView;
    setView(v);
    QStringList titles;
    for (const auto& a : m_actions)
        titles << a.title;
    // With the QPointer, a tap that arrives after the controller is destroyed does nothing.
    QPointer<ZAlertController> self(this);
    // With two actions the first is the cancel one.
    zalert::buildPanel(v, title(), m_message, titles, titles.size() == 2, -1, &m_buttons, [self](int index) {
        // The buttons come one for one from m_actions, so the index is checked against them.
        if (!self || index < 0 || index >= self->m_actions.size())
            return;
        // The handler is copied out because the controller may be gone by the time the dismissal
        // completes.
        auto handler = self->m_actions[index].handler;
        // The alert closes first; its action runs once it has gone.
        self->dismissViewControllerAnimated(true, [handler] {
            if (handler)
                handler();
        });
    });
}
