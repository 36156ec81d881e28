/*
 * Lays out the card prompt from the portrait width, scaled by u = width / 320: the amount row, a
 * blue band with the prompt, then the swipe text and picture, a divider, and the insert text and
 * picture. Both pictures shrink by one factor k when the screen is short. setSpacedTextLater fills
 * in the two instruction texts, so their labels start empty. The back button and any host that
 * calls askToCancelTrade share the one cancel confirmation.
 */
#include "SwipingCardViewController.h"
#include "AppDelegate.h"
#include "Dispatch.h"
#include "JNSwiper.h"
#include "JNSwiperService.h"
#include "JNSwiperUtil.h"
#include "LYTConfig.h"
#include "PopupAction.h"
#include "SaleArtwork.h"
#include "TitleBarView.h"

#include <QLabel>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>

namespace sale {
// Text with extra spacing between its lines, built off the main thread and set
// on the label on the main queue; until then the label is empty.
void setSpacedTextLater(QLabel* label, const QString& text, int fontPx, int spacing)
{
    // The label may be destroyed before the main-queue step runs; the guarded pointer then reads
    // null and the text is dropped.
    QPointer<QLabel> target(label);
    QThreadPool::globalInstance()->start([target, text, fontPx, spacing] {
        // The text is HTML-escaped inside a paragraph whose line height is the font size plus the
        // spacing: 16 px and 6 give 22 px.
        const QString styled = QStringLiteral("<p style=\"line-height:%1px;margin:0\">%2</p>")
                                   .arg(fontPx + spacing)
                                   .arg(text.toHtmlEscaped());
        pos::dispatchMain([target, styled] {
            if (target)
                target->setText(styled);
        });
    });
}
} // namespace sale

namespace {
QLabel* label(QWidget* parent, const QString& text, const QString& css, double px)
{
    auto* l = new QLabel(text, parent);
    // The font size is rounded to whole pixels: 16 × 1.17 gives 19.
    l->setStyleSheet(QStringLiteral("%1;background:transparent;font-size:%2px").arg(css).arg(qRound(px)));
    return l;
}

QWidget* line(QWidget* parent, const QColor& c)
{
    auto* w = new QWidget(parent);
    // Colours a strip through its palette; children placed on it, such as the band's text, draw
    // over that fill.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    return w;
}

QLabel* picture(QWidget* parent, const QString& name, QSize size)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // The pixmap is drawn at the requested size and also stretched to whatever geometry the caller
    // sets.
    l->setPixmap(SaleArtwork::image(name, size));
    l->setScaledContents(true);
    return l;
}
} // namespace

SwipingCardViewController::SwipingCardViewController(const QString& title, QObject* parent)
    : BaseViewController(title, TitleBarButtonLeft, parent)
{
    setTitle(title);
}

void SwipingCardViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget* v = view();
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, Qt::white);
    v->setPalette(pal);

    // Portrait sizes are used in any orientation, the same as the one orientation the screen
    // supports.
    const QSize screen = ViewController::screenSize(Orientation::Portrait);
    const double W = screen.width();
    const double u = W / 320.0;
    const double top = TitleBarView::kHeight;

    auto* caption = label(v, QStringLiteral("交易金额"), QStringLiteral("color:red"), 16 * u);
    caption->setGeometry(QRectF(15 * u, top + 15 * u, 70 * u, 22 * u).toRect());
    m_amount = label(v, JNSwiperUtil::formatMoney(m_strAmount, true), QStringLiteral("color:red"), 16 * u);
    m_amount->setObjectName(QStringLiteral("amountLabel"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Starts 10u after the caption and is W − 110u wide, so it ends 15u from the right edge, the
    // same margin the caption has on the left.
    m_amount->setGeometry(QRectF(15 * u + 70 * u + 10 * u, top + 15 * u, W - 40 * u - 70 * u, 22 * u).toRect());

    double y = top + 15 * u + 22 * u + 15 * u;
    // toAlignedRect covers the half-pixel line with whole pixels, so the line keeps a visible
    // height.
    line(v, QColor(74, 74, 74))->setGeometry(QRectF(0, y, W, 0.5).toAlignedRect());
    y += 0.5;
    auto* band = line(v, QColor(237, 248, 254));
    band->setGeometry(QRectF(0, y, W, 48 * u).toRect());
    auto* bandText = label(band, QStringLiteral("请在设备上刷卡或插卡"), QStringLiteral("color:rgb(0,122,255)"), 16 * u);
    bandText->setGeometry(QRectF(15 * u, 12 * u, W - 35 * u, 24 * u).toRect());
    line(band, QColor(189, 189, 189))->setGeometry(QRectF(0, 48 * u - 0.5, W, 0.5).toAlignedRect());
    y += 48 * u;

    // The pictures give up height, keeping their proportions, when the screen
    // is too short to show both instructions and both pictures whole.
    const double fixed = 7 * u + 78 * u + 10 * u + 20 * u + 78 * u + 10 * u + 8 * u;
    const double pictures = 124 * u + 143 * u;
    const double room = screen.height() - y - fixed;
    const double k = std::clamp(room / pictures, 0.4, 1.0);

    const QString textCss = QStringLiteral("color:rgb(74,74,74)");
    m_swipeText = label(v, QString(), textCss, 16 * u);
    m_swipeText->setObjectName(QStringLiteral("swipeText"));
    m_swipeText->setWordWrap(true);
    m_swipeText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    y += 7 * u;
    m_swipeText->setGeometry(QRectF(15 * u, y, W - 30 * u, 78 * u).toRect());
    y += 78 * u + 10 * u;
    const QSizeF swipeSize(166 * u * k, 124 * u * k);
    picture(v, QStringLiteral("img_swiping"), swipeSize.toSize())
        ->setGeometry(QRectF((W - swipeSize.width()) / 2, y, swipeSize.width(), swipeSize.height()).toRect());
    y += swipeSize.height();
    // At least 1 px thick on any width.
    picture(v, QStringLiteral("img_groupLine"), QSize(int(W - 30 * u), std::max(1, int(u))))
        ->setGeometry(QRectF(15 * u, y + 10 * u, W - 30 * u, std::max(1.0, u)).toRect());
    m_insertText = label(v, QString(), textCss, 16 * u);
    m_insertText->setObjectName(QStringLiteral("insertText"));
    m_insertText->setWordWrap(true);
    m_insertText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    y += 20 * u;
    m_insertText->setGeometry(QRectF(15 * u, y, W - 30 * u, 78 * u).toRect());
    y += 78 * u + 10 * u;
    const QSizeF insertSize(104 * u * k, 143 * u * k);
    m_insertPicture = picture(v, QStringLiteral("img_insert"), insertSize.toSize());
    m_insertPicture->setGeometry(QRectF((W - insertSize.width()) / 2, y, insertSize.width(), insertSize.height()).toRect());

    // Both texts use the rounded font size plus 6 px of line spacing.
    sale::setSpacedTextLater(m_swipeText, kSwipeText, qRound(16 * u), 6);
    sale::setSpacedTextLater(m_insertText, kInsertText, qRound(16 * u), 6);

    // Raised so that the title bar stays above the widgets added after it.
    if (auto* bar = titleBarView())
        bar->raise();
    // Warns over the prompt when the reader is gone; the screen stays.
    LYTConfig::checkConnectSwiper();
}

void SwipingCardViewController::leftButtonTouchEvent()
{
    askToCancelTrade(this);
}

void SwipingCardViewController::askToCancelTrade(ViewController* host)
{
    // The confirm action cancels the current reader's operation, when there is one, and then goes
    // to the main tab; the second button has no action and leaves the prompt as it is.
    PopupAction::popupWithTitle(
        QStringLiteral("温馨提示"), QStringLiteral("是否确定取消交易?"), QStringLiteral("取消交易"),
        QStringLiteral("继续交易"),
        [] {
            if (JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper())
                reader->cancelOperation();
            AppDelegate::shared()->goToMainTab();
        },
        {}, host);
}
