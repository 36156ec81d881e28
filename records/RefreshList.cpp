/*
 * A list widget whose refresh and load-more are driven by the mouse wheel and the scroll bar.
 * setRows rebuilds every row from a factory and, when there are rows, adds a footer row that
 * cannot be clicked and whose label shows the paging state. Each begin method sets a flag and
 * calls the installed action. It stays blocked until the matching end method clears the flag, or,
 * for the footer, until resetNoMoreData, so a repeated pull never starts a second load.
 */
#include "RefreshList.h"

#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

RefreshList::RefreshList(QWidget* parent)
    : QListWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QListWidget{background:white;border:none}QListWidget::item{border:none;padding:0}"));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // v > 0 keeps a list that cannot scroll, whose maximum is 0, from loading more from here.
        if (v > 0 && v == verticalScrollBar()->maximum())
            scrolledToEnd();
    });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int r = row(item);
        // The footer row and items outside the list are not reported as taps.
        if (item != m_footerItem && r >= 0 && onRowTapped)
            onRowTapped(r);
    });
}

int RefreshList::rowCount() const
{
    // The footer is not a data row.
    return count() - (m_footerItem ? 1 : 0);
}

void RefreshList::setRows(int n, int rowHeight, const std::function<QWidget*(int)>& make)
{
    // The scroll position is read before clear() empties the list.
    const int keep = verticalScrollBar()->value();
    clear();
    // clear() deletes the items, so the footer pointers are dropped along with them.
    m_footerItem = nullptr;
    m_footerLabel = nullptr;
    for (int i = 0; i < n; ++i) {
        auto* item = new QListWidgetItem(this);
        item->setSizeHint(QSize(viewport()->width(), rowHeight));
        setItemWidget(item, make(i));
    }
    // An empty list gets no footer, and so no paging text.
    if (n > 0) {
        m_footerItem = new QListWidgetItem(this);
        m_footerItem->setSizeHint(QSize(viewport()->width(), 44));
        m_footerItem->setFlags(Qt::NoItemFlags);
        m_footerLabel = new QLabel;
        m_footerLabel->setObjectName(QStringLiteral("footerLabel"));
        m_footerLabel->setAlignment(Qt::AlignCenter);
        m_footerLabel->setStyleSheet(QStringLiteral("color:rgb(140,140,140);font-size:13px;background:white"));
        setItemWidget(m_footerItem, m_footerLabel);
    }
    updateFooter();
    // Appended rows keep the place the merchant was reading.
    verticalScrollBar()->setValue(qMin(keep, verticalScrollBar()->maximum()));
}

void RefreshList::replaceRow(int r, QWidget* widget)
{
    if (QListWidgetItem* it = item(r))
        setItemWidget(it, widget);
}

QWidget* RefreshList::rowWidget(int r) const
{
    QListWidgetItem* it = item(r);
    return it && it != m_footerItem ? itemWidget(it) : nullptr;
}

void RefreshList::beginHeaderRefreshing()
{
    // A second pull while a refresh is running does nothing.
    if (m_headerRefreshing)
        return;
    m_headerRefreshing = true;
    if (m_headerAction)
        m_headerAction();
}

// Only the flag is cleared; no action runs.
void RefreshList::endHeaderRefreshing() { m_headerRefreshing = false; }

void RefreshList::beginFooterRefreshing()
{
    // Loading more is refused while a load is running or once the last page has been seen.
    if (m_footerRefreshing || m_noMoreData)
        return;
    m_footerRefreshing = true;
    updateFooter();
    if (m_footerAction)
        m_footerAction();
}

void RefreshList::endFooterRefreshing()
{
    m_footerRefreshing = false;
    updateFooter();
}

void RefreshList::noticeNoMoreData()
{
    m_footerRefreshing = false;
    // Marking no more data also ends the running load, so the footer shows the final text.
    m_noMoreData = true;
    updateFooter();
}

void RefreshList::resetNoMoreData()
{
    m_noMoreData = false;
    updateFooter();
}

QString RefreshList::footerText() const
{
    // No more data takes precedence over loading.
    if (m_noMoreData)
        return QStringLiteral("已经全部加载完毕");
    if (m_footerRefreshing)
        return QStringLiteral("正在加载更多的数据...");
    return QStringLiteral("上拉加载更多");
}

void RefreshList::updateFooter()
{
    if (m_footerLabel)
        m_footerLabel->setText(footerText());
}

void RefreshList::scrolledToEnd()
{
    // An empty list never loads more.
    if (rowCount() > 0)
        beginFooterRefreshing();
}

void RefreshList::wheelEvent(QWheelEvent* event)
{
    // A pull down at the top refreshes; a push at the end loads more.
    if (event->angleDelta().y() > 0 && verticalScrollBar()->value() == verticalScrollBar()->minimum()) {
        // A pull at the top starts a refresh, and the event is consumed so the list does not also
        // scroll.
        beginHeaderRefreshing();
        event->accept();
        return;
    }
    // At the bottom, where the bar cannot move any further, a downward wheel turn is the only way
    // to ask for more, including in a list too short to scroll.
    if (event->angleDelta().y() < 0 && verticalScrollBar()->value() == verticalScrollBar()->maximum()) {
        scrolledToEnd();
        event->accept();
        return;
    }
    QListWidget::wheelEvent(event);
}
