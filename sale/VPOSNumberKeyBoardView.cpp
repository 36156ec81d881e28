/*
 * Builds a number keyboard widget and routes its key taps to a delegate. initKeyboardWithType is
 * the only way to make one, since the constructor is private: it lays out twelve number keys
 * (shuffled if asked) and four function keys, disables keys by type, and connects every click to a
 * touch handler. The touch handlers call the delegate with a null view. They share one gate,
 * m_touchEnabled: OK closes it for a short pause, and close shuts it for good through m_closed,
 * which recoverTouch respects. PictureKey paints each key as background art, a press shade, an
 * optional icon and then the title.
 */
#include "VPOSNumberKeyBoardView.h"
#include "OldSaleArtwork.h"
#include "SecureShuffle.h"

#include <Clock.h>

#include <QPainter>
#include <QPushButton>

namespace {
// A key drawing its background picture (by state) under its title or icon.
class PictureKey : public QPushButton {
public:
    // The background name is always drawn; the middle image is drawn only when its name is
    // non-empty, and number keys pass an empty one.
    PictureKey(const QString& normal, const QString& middleOrNull, QWidget* parent)
        : QPushButton(parent)
        , m_background(normal)
        , m_icon(middleOrNull)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Disabled keys, such as "." and the blank key on type 0, are painted at 45% opacity, so
        // they look faded rather than hidden.
        p.setOpacity(isEnabled() ? 1.0 : 0.45);
        p.drawPixmap(rect(), OldSaleArtwork::image(m_background, size()));
        // While the key is pressed, a translucent black rounded rectangle darkens it; the
        // half-pixel inset keeps the rounded edge inside the widget.
        if (isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 40));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        if (!m_icon.isEmpty()) {
            // The icon box is 0.9 of the height wide and 0.7 of it tall, centred. For a 91 x 46
            // function key that is 41 x 32 at (25, 7).
            const QSize s(int(height() * 0.9), int(height() * 0.7));
            const QRect r(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
            p.drawPixmap(r, OldSaleArtwork::image(m_icon, s));
        }
        // The title is drawn last, over art and icon; function keys get no title, so only their
        // icon shows.
        p.setPen(Qt::black);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QString m_background;
    QString m_icon;
};
} // namespace

VPOSNumberKeyBoardView::VPOSNumberKeyBoardView(int type, VPOSNumberKeyBoardViewDelegate* delegate, QWidget* parent)
    : QWidget(parent)
    , m_type(type)
    , m_delegate(delegate)
{
}

QStringList VPOSNumberKeyBoardView::randomizedArray(const QStringList& list)
{
    // Lists of zero or one item cannot be reordered, so they come back as given without calling
    // the shuffle.
    if (list.size() < 2)
        return list;
    return sale::securelyShuffled(list);
}

VPOSNumberKeyBoardView* VPOSNumberKeyBoardView::initKeyboardWithType(int type, VPOSNumberKeyBoardViewDelegate* delegate,
                                                                     const QRect& frame, bool random, QWidget* parent)
{
    auto* kb = new VPOSNumberKeyBoardView(type, delegate, parent);
    kb->setObjectName(QStringLiteral("numberKeyboard"));
    kb->setGeometry(frame);
    QStringList keys = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                        QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                        QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("."), kBlankKey};
    // Only titles move: the art is chosen by position, so whatever title lands in slot 4 (second
    // row, centre) gets the "5" background.
    if (random)
        keys = randomizedArray(keys);
    QFont bold = kb->font();
    bold.setBold(true);
    bold.setPixelSize(24);
    for (int i = 0; i < keys.size(); ++i) {
        auto* key = new PictureKey(i == 4 ? QStringLiteral("number_5_bg.png") : QStringLiteral("number_normal_bg.png"),
                                   QString(), kb);
        key->setObjectName(QStringLiteral("numberKey%1").arg(i));
        key->setText(keys[i]);
        key->setFont(bold);
        // Three columns 70 px apart and rows 52 px apart, each key 64 x 46. For example, i = 7
        // gives column 1, row 2, at (76, 114).
        key->setGeometry(6 + 70 * (i % 3), 10 + 52 * (i / 3), 64, 46);
        const bool dot = keys[i] == QLatin1String(".");
        const bool blank = keys[i] == kBlankKey;
        // Type 1 disables nothing and type 2 only ".", so on those types a tap on the blank key
        // sends its two-space title to the delegate.
        if ((type == 0 && (dot || blank)) || (type == 2 && dot))
            key->setEnabled(false);
        // The lambda captures the key itself, so the handler knows which title to send.
        connect(key, &QPushButton::clicked, kb, [kb, key] { kb->touchNumberButton(key); });
        kb->m_numberKeys << key;
    }
    // The function keys form one column at x 223, on the same 52 px pitch as the number rows:
    // clear, back one, close, OK.
    const struct {
        int y;
        const char* icon;
        void (VPOSNumberKeyBoardView::*action)();
    } functions[] = {
        {10, "function_cancel.png", &VPOSNumberKeyBoardView::touchCancelButton},
        {62, "function_correct.png", &VPOSNumberKeyBoardView::touchCorrectButton},
        {114, "closetext", &VPOSNumberKeyBoardView::touchCloseButton},
        {166, "function_confirm.png", &VPOSNumberKeyBoardView::touchOKButton},
    };
    for (const auto& f : functions)
        kb->m_functionKeys << kb->createFuncButtonWithFrame(QRect(223, f.y, 91, 46), QString::fromLatin1(f.icon), f.action);
    // Types 1 and 2 replace the caller's frame with a fixed 320 x 216 at the origin and leave
    // background filling off, because paintEvent draws their art.
    if (type == 1 || type == 2) {
        kb->setGeometry(0, 0, kWidth, kHeight);
        kb->setAutoFillBackground(false);
    }
    return kb;
}

QPushButton* VPOSNumberKeyBoardView::createFuncButtonWithFrame(const QRect& frame, const QString& imageName,
                                                             void (VPOSNumberKeyBoardView::*action)())
{
    auto* key = new PictureKey(QStringLiteral("function_normal_bg.png"), imageName, this);
    key->setObjectName(imageName.isEmpty() ? QStringLiteral("functionKey") : imageName);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(24);
    key->setFont(bold);
    key->setGeometry(frame);
    // A null action leaves the key disabled; each entry in the table above supplies one.
    if (action)
        connect(key, &QPushButton::clicked, this, action);
    else
        key->setEnabled(false);
    return key;
}

void VPOSNumberKeyBoardView::paintEvent(QPaintEvent*)
{
    // Type 0 draws no background of its own; only types 1 and 2 paint the keyboard art.
    if (m_type != 1 && m_type != 2)
        return;
    QPainter p(this);
    p.drawPixmap(rect(), OldSaleArtwork::image(QStringLiteral("keyboard_bg.png"), size()));
}

QPushButton* VPOSNumberKeyBoardView::keyWithTitle(const QString& title) const
{
    // Search by title, because after a shuffle positions no longer match titles; gives the first
    // match, or null.
    for (auto* k : m_numberKeys)
        if (k->text() == title)
            return k;
    return nullptr;
}

void VPOSNumberKeyBoardView::setTouchEnabled(bool enabled)
{
    m_touchEnabled = enabled;
    // Besides the flag, which the touch handlers check even on direct calls, this makes the whole
    // keyboard let clicks pass through while disabled.
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void VPOSNumberKeyBoardView::touchNumberButton(QPushButton* key)
{
    // Disabled keys are ignored here too, so a direct call cannot send "." on a type that disabled
    // it.
    if (!m_touchEnabled || !key || !key->isEnabled())
        return;
    if (m_delegate)
        m_delegate->inputView(nullptr, key->text());
}

void VPOSNumberKeyBoardView::touchCancelButton()
{
    if (m_touchEnabled && m_delegate)
        m_delegate->responseCancelButtonWithInputView(nullptr);
}

void VPOSNumberKeyBoardView::touchCorrectButton()
{
    if (m_touchEnabled && m_delegate)
        m_delegate->responseCorrectButtonWithInputView(nullptr);
}

void VPOSNumberKeyBoardView::touchOKButton()
{
    if (!m_touchEnabled)
        return;
    // A short pause against a double tap; it ends only after the owner's
    // answer has returned, and never lifts the close key's block.
    setTouchEnabled(false);
    // The delegate may destroy the keyboard during its call; the guard then skips setting the
    // timer.
    QPointer<VPOSNumberKeyBoardView> self(this);
    if (m_delegate)
        m_delegate->responseOKButtonWithInputView(nullptr);
    if (self)
        pos::afterSeconds(kOkPauseSeconds, this, [self] {
            // Checked again because the keyboard may be gone before the pause ends.
            if (self)
                self->recoverTouch();
        });
}

void VPOSNumberKeyBoardView::touchCloseButton()
{
    if (!m_touchEnabled)
        return;
    // For good: the keyboard takes no more touches.
    m_closed = true;
    setTouchEnabled(false);
    if (m_delegate)
        m_delegate->responseCloseButtonWithInputView(nullptr);
}

void VPOSNumberKeyBoardView::recoverTouch()
{
    // Close wins: a pause still pending from OK ends without opening touches again.
    if (!m_closed)
        setTouchEnabled(true);
}
