/*
 * Builds the message box once its view loads. loadView supplies the dark mask, and createUI places
 * the panel, title, separator, message and buttons by fixed pixel offsets inside the panel's
 * rounded frame. An event filter on the mask moves the panel whenever the mask is resized. Either
 * button goes through close(), which dismisses the box and runs that button's callback when
 * dismissal completes, and ignores every click after the first.
 */
#include "PopupViewController.h"
#include "FilledView.h"
#include "PeerText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <cmath>

namespace {

// The message shrinks its font until the wrapped text fits the label.
void shrinkToFit(QLabel* label, int maxPixelSize, int minPixelSize)
{
    QFont f = label->font();
    // Steps down one pixel at a time and stops at the first size whose wrapped text fits. When
    // none fits, the loop's last assignment leaves the font at minPixelSize.
    for (int px = maxPixelSize; px >= minPixelSize; --px) {
        f.setPixelSize(px);
        QFontMetrics fm(f);
        // A very tall measuring rectangle lets word wrap grow the height freely, so the height
        // test below is what decides the fit.
        const QRect br = fm.boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap | Qt::AlignCenter,
                                         label->text());
        if (br.height() <= label->height() && br.width() <= label->width())
            break;
    }
    label->setFont(f);
}

QPushButton* makeButton(const QString& text, QWidget* parent, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    // The platform's system button: tinted text on the box's light blue.
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:0;background:rgb(229,242,255);"
                                    "color:rgb(0,122,255);font-size:19px}"
                                    "QPushButton:pressed{color:rgba(0,122,255,90)}"));
    return b;
}

} // namespace

PopupViewController::PopupViewController(const QString& title, const QString& message, const QString& ok,
                                         const QString& cancel, std::function<void()> okAction,
                                         std::function<void()> cancelAction)
    : m_message(peertext::cut(message))
    , m_ok(ok)
    , m_cancel(cancel)
    , m_okAction(std::move(okAction))
    , m_cancelAction(std::move(cancelAction))
{
    setTitle(title);
}

QRectF PopupViewController::panelFrame(const QSizeF& view)
{
    // The free height is split 90 above to 128 below. For a 320×568 view, top = 368×90/218 ≈ 151.9
    // and x = (320 − 288.9)/2 ≈ 15.6, rounded to (16, 152, 289, 200).
    const double top = (view.height() - kPanelHeight) * 90.0 / 218.0;
    return QRectF((view.width() - kPanelWidth) / 2.0, top, kPanelWidth, kPanelHeight);
}

void PopupViewController::loadView()
{
    // Black at alpha 0.85 over the host.
    setView(new FilledView(QColor(0, 0, 0, 217)));
}

void PopupViewController::viewDidLoad()
{
    createUI();
}

void PopupViewController::createUI()
{
    QWidget* v = view();
    const QRect pf = roundedPanelFrame(v->size());
    const int pw = pf.width();
    const int ph = pf.height();

    m_panel = new FilledView(Qt::white, 4, v);
    m_panel->setObjectName(QStringLiteral("popupPanel"));
    m_panel->setGeometry(pf);

    m_titleLabel = new QLabel(title(), m_panel);
    m_titleLabel->setObjectName(QStringLiteral("popupTitle"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont tf = m_titleLabel->font();
    tf.setPixelSize(17);
    m_titleLabel->setFont(tf);
    m_titleLabel->setStyleSheet(QStringLiteral("background: rgb(238,238,238); color: black;"
                                               "border-top-left-radius:4px;border-top-right-radius:4px"));
    m_titleLabel->setGeometry(0, 0, pw, 48);

    auto* separator = new FilledView(QColor(170, 170, 170), 0, m_panel); // the platform's light grey
    separator->setObjectName(QStringLiteral("popupSeparator"));
    separator->setGeometry(0, 48, pw, 1);

    m_messageLabel = new QLabel(m_message, m_panel);
    m_messageLabel->setObjectName(QStringLiteral("popupMessage"));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setStyleSheet(QStringLiteral("color: rgb(74,74,74); background: transparent;"));
    QFont mf = m_messageLabel->font();
    mf.setPixelSize(16);
    m_messageLabel->setFont(mf);
    // The message fills the space between the one-pixel separator at y 48 and the 50-pixel button
    // row. In a 200-high panel that leaves 101 pixels.
    m_messageLabel->setGeometry(10, 49, pw - 20, ph - 50 - 49);
    shrinkToFit(m_messageLabel, 16, 8);

    const int by = ph - 50;
    m_okButton = makeButton(m_ok, m_panel, "popupOk");
    connect(m_okButton, &QPushButton::clicked, this, &PopupViewController::okButtonAction);
    if (!m_cancel.isEmpty()) {
        // Two buttons share the width with a one-point gap.
        const int half = static_cast<int>(std::lround((pw - 1) / 2.0));
        m_okButton->setGeometry(0, by, half, 50);
        m_cancelButton = makeButton(m_cancel, m_panel, "popupCancel");
        m_cancelButton->setGeometry(half + 1, by, pw - half - 1, 50);
        connect(m_cancelButton, &QPushButton::clicked, this, &PopupViewController::cancelButtonAction);
    } else {
        m_okButton->setGeometry(0, by, pw, 50);
    }
    // The mask follows the window when it turns (a landscape screen comes or
    // goes under the box): the panel keeps its place in the screen as shown.
    v->installEventFilter(this);
}

QRect PopupViewController::roundedPanelFrame(const QSize& view)
{
    const QRectF exact = panelFrame(QSizeF(view));
    return QRect(static_cast<int>(std::lround(exact.x())), static_cast<int>(std::lround(exact.y())),
                 static_cast<int>(std::lround(exact.width())), static_cast<int>(std::lround(exact.height())));
}

bool PopupViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of this box's own loaded view move the panel. The event still goes on to the
    // base filter.
    if (event->type() == QEvent::Resize && m_panel && isViewLoaded() && watched == view())
        m_panel->setGeometry(roundedPanelFrame(view()->size()));
    return ViewController::eventFilter(watched, event);
}

void PopupViewController::okButtonAction() { close(m_okAction); }

void PopupViewController::cancelButtonAction() { close(m_cancelAction); }

void PopupViewController::close(const std::function<void()>& action)
{
    // A second tap during the dismiss animation is ignored, so at most one callback runs, and it
    // runs once.
    if (m_closing)
        return;
    m_closing = true;
    // The completion lambda holds its own copy of the callback rather than a reference to the
    // member.
    auto act = action;
    dismissViewControllerAnimated(true, [act] {
        if (act)
            act();
    });
}
