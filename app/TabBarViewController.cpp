#include "TabBarViewController.h"
#include "Artwork.h"
#include "MyViewController.h"
#include "NavigationController.h"
#include "PlaceholderViewController.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "SignNavController.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The drawings of the four tabs: outlined in the normal look, filled when selected.
void drawTab(QPainter& p, const QRectF& r, int tab, bool selected)
{
    const QColor c = selected ? QColor(0, 92, 162) : QColor(0, 131, 211);
    QPen pen(c, 1.8);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Selected icons are filled with the tab colour, and their inner marks switch to white so they
    // stay visible on the fill.
    p.setBrush(selected ? QBrush(c) : Qt::NoBrush);
    const QRectF a = r.adjusted(2, 2, -2, -2);
    const QColor inner = selected ? Qt::white : c;
    switch (tab) {
    case 1: { // a coin with the yuan sign
        p.drawEllipse(a);
        QPen s(inner, 1.8);
        s.setCapStyle(Qt::RoundCap);
        p.setPen(s);
        const double cx = a.center().x(), top = a.top() + a.height() * 0.25, mid = a.top() + a.height() * 0.52;
        p.drawLine(QPointF(cx - 4, top), QPointF(cx, mid));
        p.drawLine(QPointF(cx + 4, top), QPointF(cx, mid));
        p.drawLine(QPointF(cx, mid), QPointF(cx, a.bottom() - a.height() * 0.2));
        p.drawLine(QPointF(cx - 4, mid), QPointF(cx + 4, mid));
        p.drawLine(QPointF(cx - 4, mid + 3.5), QPointF(cx + 4, mid + 3.5));
        break;
    }
    case 2: { // a card with an arrow out of it
        const QRectF card(a.left(), a.top() + 4, a.width(), a.height() - 8);
        p.drawRoundedRect(card, 2.5, 2.5);
        QPen s(inner, 1.8);
        s.setCapStyle(Qt::RoundCap);
        p.setPen(s);
        p.drawLine(QPointF(card.left() + 1, card.top() + 5), QPointF(card.right() - 1, card.top() + 5));
        p.drawLine(QPointF(card.left() + 4, card.bottom() - 4), QPointF(card.left() + 9, card.bottom() - 4));
        break;
    }
    case 3: { // a person
        const double cx = a.center().x();
        p.drawEllipse(QRectF(cx - 4.5, a.top(), 9, 9));
        QPainterPath body;
        body.moveTo(a.left() + 2, a.bottom());
        body.cubicTo(a.left() + 2, a.top() + 11, a.right() - 2, a.top() + 11, a.right() - 2, a.bottom());
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    // Tab 4, and any other number, falls through to this drawing.
    default: { // three dots in a ring
        p.drawEllipse(a);
        p.setPen(Qt::NoPen);
        p.setBrush(inner);
        const double cy = a.center().y();
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(a.center().x() + i * 5.5, cy), 1.7, 1.7);
        break;
    }
    }
}
} // namespace

TabBarViewController::TabBarViewController(QObject* parent)
    : TabBarController(parent)
{
}

Orientation TabBarViewController::supportedInterfaceOrientations() const
{
    // Delegates to the selected tab's screen; portrait when nothing is selected.
    ViewController* sel = selectedViewController();
    return sel ? sel->supportedInterfaceOrientations() : Orientation::Portrait;
}

Orientation TabBarViewController::preferredInterfaceOrientationForPresentation() const
{
    ViewController* sel = selectedViewController();
    return sel ? sel->preferredInterfaceOrientationForPresentation() : Orientation::Portrait;
}

void TabBarViewController::viewDidLoad()
{
    tabBar()->setTintColor(QColor(238, 238, 238));
    // Tabs are built here, so they exist only once the view has loaded.
    setUI();
}

QPixmap TabBarViewController::tabImage(const QString& name)
{
    // Example: "03Select" gives tab 3, selected; "03" gives tab 3, normal; "05", "3" and "03x"
    // give an empty pixmap.
    if (name.size() < 2 || name[0] != QLatin1Char('0'))
        return {};
    const int tab = name[1].digitValue();
    if (tab < 1 || tab > 4)
        return {};
    const bool selected = name.mid(2) == QLatin1String("Select");
    if (!selected && name.size() != 2)
        return {};
    return pos::renderArtwork(QSize(25, 25), [tab, selected](QPainter& p, const QRectF& r) { drawTab(p, r, tab, selected); });
}

QPixmap TabBarViewController::darwTabBarItemBackGroundImageWithSize(const QSize& size)
{
    // Drawn at twice the pixel size with a ratio of 2, so its logical size is the requested one.
    QPixmap image(size * 2);
    image.setDevicePixelRatio(2);
    image.fill(QColor(199, 232, 250));
    return image;
}

void TabBarViewController::setUI()
{
    ViewController* calculator = kCollect.create();
    // kCollect asks for TitledScreen, and createOffering returns a screen only when it offers it,
    // so this cast is not null.
    if (calculator)
        dynamic_cast<TitledScreen*>(calculator)->initWithTitle(QStringLiteral("我要收款"));
    else
        calculator = new PlaceholderViewController(QStringLiteral("我要收款"), kCollect.name());
    QList<ViewController*> tabs = {
        new SignNavController(calculator),
        new NavigationController(kWithdraw.createOrStandIn(QStringLiteral("提现"))),
        new NavigationController(new MyViewController),
        new NavigationController(kMore.createOrStandIn(QStringLiteral("更多"))),
    };
    setViewControllers(tabs);
    for (int n = 1; n <= int(tabs.size()); ++n) {
        TabBarItem item;
        item.title = kTitles[n - 1];
        item.titleColor = QColor(0, 131, 211);
        item.selectedTitleColor = QColor(0, 92, 162);
        // n runs from 1, so the names are "01" … "04", matching what tabImage accepts.
        item.image = tabImage(QStringLiteral("0%1").arg(n));
        item.selectedImage = tabImage(QStringLiteral("0%1Select").arg(n));
        setTabBarItem(n - 1, item);
    }
    TabBar* bar = tabBar();
    // Guards the division when the bar has no buttons.
    const int count = qMax(1, bar->count());
    bar->setSelectionIndicatorImage(darwTabBarItemBackGroundImageWithSize(QSize(bar->width() / count, TabBarController::kTabBarHeight)));
}
