/*
 * Builds a blue card panel that places its children by hand, and a balance screen that puts one
 * panel under the navigation bar with the sample card number. ZCardView creates its pictures and
 * labels once in initUI. updateLayout then works out every geometry from the current width, and it
 * runs at construction, on each resize and after each setCardNumber, because the number label's
 * width follows its text. The controller creates the panel in createUI, sizes it by heightForWidth
 * (always 180) and fills the number in loadData.
 */
#include "ZQueryBalanceController.h"
#include "NavigationController.h"
#include "OldSaleArtwork.h"

#include <QFontMetrics>
#include <QLabel>

namespace {
// Makes a child label with white 16px text on a transparent background; a bold label gets
// font-weight in its style sheet, which textWidth later searches for.
QLabel* whiteText(QWidget* parent, const QString& name, const QString& text, bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color:white;font-size:16px;background:transparent;%1")
                         .arg(bold ? QStringLiteral("font-weight:bold") : QString()));
    return l;
}

// An empty named label; updateLayout gives it a pixmap scaled to its geometry.
QLabel* picture(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

// The label's natural width for its text.
int textWidth(QLabel* l)
{
    // The font is rebuilt from the style sheet's settings instead of being read as the style sheet
    // leaves it, so the measured width matches what the label paints; the extra 2 pixels are a
    // margin.
    QFont f = l->font();
    f.setPixelSize(16);
    // Boldness is read back from the style sheet text, so any sheet containing "bold" is measured
    // as bold.
    f.setBold(l->styleSheet().contains(QLatin1String("bold")));
    return QFontMetrics(f).horizontalAdvance(l->text()) + 2;
}
} // namespace

ZCardView::ZCardView(QWidget* parent)
    : QWidget(parent)
{
    // initUI must run first, because updateLayout dereferences every child pointer.
    initUI();
    updateLayout();
}

void ZCardView::initUI()
{
    // The edges and the blue part are children of the panel; icons and texts are children of
    // contentView, so their coordinates start at the top of the blue part.
    m_topEdge = picture(this, QStringLiteral("topEdge"));
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    // A plain QWidget paints a style sheet background only with this attribute set.
    m_contentView->setAttribute(Qt::WA_StyledBackground, true);
    m_contentView->setStyleSheet(QStringLiteral("#contentView{background:rgb(46,165,218)}"));
    m_bottomEdge = picture(this, QStringLiteral("bottomEdge"));
    m_cardIcon = picture(m_contentView, QStringLiteral("cardIcon"));
    m_cardTitle = whiteText(m_contentView, QStringLiteral("cardTitle"), QStringLiteral("卡号 :"), true);
    m_cardLabel = whiteText(m_contentView, QStringLiteral("cardLabel"), QString(), false);
    m_tipIcon = picture(m_contentView, QStringLiteral("tipIcon"));
    m_tipTitle = whiteText(m_contentView, QStringLiteral("tipTitle"), QStringLiteral("提示 :"), true);
    m_tipText = whiteText(m_contentView, QStringLiteral("tipText"),
                          QStringLiteral("请在mpos密码键盘中输入交易密码,并按ok健确认!"), false);
    // Word wrap lets updateLayout grow the tip's height through heightForWidth.
    m_tipText->setWordWrap(true);
    m_tipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ZCardView::setCardNumber(const QString& cardNumber)
{
    m_cardNumber = cardNumber;
    m_cardLabel->setText(cardNumber);
    // Relayout is needed because the number label's width comes from its text.
    updateLayout();
}

void ZCardView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    updateLayout();
}

void ZCardView::updateLayout()
{
    const int w = width();
    // Vertical stack: 10px top edge, 160px blue part, 10px bottom edge, 180 in all, matching
    // heightForWidth; each edge pixmap is rescaled to its new size.
    m_topEdge->setGeometry(0, 0, w, kEdgeHeight);
    m_topEdge->setPixmap(OldSaleArtwork::image(QStringLiteral("shanghuabian"), m_topEdge->size()));
    m_contentView->setGeometry(0, kEdgeHeight, w, kContentHeight);
    m_bottomEdge->setGeometry(0, kEdgeHeight + kContentHeight, w, kEdgeHeight);
    m_bottomEdge->setPixmap(OldSaleArtwork::image(QStringLiteral("xiahuabian"), m_bottomEdge->size()));

    const QSize icon(24, 24);
    // The icon covers x 20..43, y 30..53, so its centre y is (30+53)/2 = 41.
    m_cardIcon->setGeometry(QRect(QPoint(20, 30), icon));
    m_cardIcon->setPixmap(OldSaleArtwork::image(QStringLiteral("cardicon"), icon));
    const int lineH = 22;
    const int iconMid = m_cardIcon->geometry().center().y();
    // right()+1 is the first column past the icon, so the title starts at 43+1+5 = 49, and y =
    // 41-11 = 30 centres the 22px line on the icon.
    m_cardTitle->setGeometry(m_cardIcon->geometry().right() + 1 + 5, iconMid - lineH / 2, textWidth(m_cardTitle), lineH);
    // A longer number only widens the label to the right.
    const int cardX = m_cardTitle->geometry().right() + 1 + 10;
    m_cardLabel->setGeometry(cardX, iconMid - lineH / 2, textWidth(m_cardLabel), lineH);

    // The tip row starts 30 below the card icon: 53+1+30 = 84.
    const int tipY = m_cardIcon->geometry().bottom() + 1 + 30;
    // The tip icon is centred on the card icon's centre: (20+43)/2 - 12 + 1 = 20, the same left
    // edge as the card icon.
    m_tipIcon->setGeometry(QRect(QPoint(m_cardIcon->geometry().center().x() - icon.width() / 2 + 1, tipY), icon));
    m_tipIcon->setPixmap(OldSaleArtwork::image(QStringLiteral("tishi"), icon));
    const int tipMid = m_tipIcon->geometry().center().y();
    const int tipTitleW = textWidth(m_tipTitle);
    // The tip title is centred under the card title, whose width is the same for equal-length
    // captions.
    m_tipTitle->setGeometry(m_cardTitle->geometry().center().x() - tipTitleW / 2 + 1, tipMid - lineH / 2, tipTitleW, lineH);
    const int textX = m_tipTitle->geometry().right() + 1 + 10;
    // The tip text stops 20 from the right edge; on a panel too narrow for this the width clamps
    // to 0.
    const int textW = std::max(0, w - 20 - textX);
    // At least one line high, otherwise as tall as the wrapped text needs at that width.
    m_tipText->setGeometry(textX, m_tipTitle->y(), textW, std::max(lineH, m_tipText->heightForWidth(textW)));
}

ZQueryBalanceController::ZQueryBalanceController(QObject* parent)
    : ZBaseViewController(parent)
{
}

void ZQueryBalanceController::viewDidLoad()
{
    ZBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("余额查询"));
}

void ZQueryBalanceController::createUI()
{
    m_cardView = new ZCardView(view());
    m_cardView->setObjectName(QStringLiteral("cardView"));
    updateViewConstraints();
}

void ZQueryBalanceController::updateViewConstraints()
{
    // The panel exists only after createUI; until then there is nothing to place.
    if (!m_cardView)
        return;
    // Full width, 30 below the top of the content (under the bar).
    const int W = ViewController::screenSize().width();
    m_cardView->setGeometry(0, NavigationController::kBarHeight + 30, W, m_cardView->heightForWidth(W));
}

void ZQueryBalanceController::loadData()
{
    // With no panel yet, the number is not stored anywhere.
    if (m_cardView)
        m_cardView->setCardNumber(kSampleCard);
}
