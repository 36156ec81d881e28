/*
 * A scrolling list that stacks, in one content widget, an optional pull-down label, a table
 * header, one section header, the rows, a footer and a load-more label. It keeps widgets only for
 * rows in sight. The owner supplies numberOfRows, heightForRow or rowHeight, cellForRow and
 * didSelectRow. Cells recycled per reuse identifier can be taken back through dequeueReusableCell.
 * layoutContent recomputes every row's top and height, and layoutRows then places the rows in
 * view. The header and footer refresh states set the label texts; a refresh is started here and
 * ended by the owner's endHeaderRefreshing or endRefreshing call.
 */
#include "TableView.h"
#include "Gestures.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QResizeEvent>
#include <QWheelEvent>
#include <cmath>

namespace {
// Height of the load-more label under the footer. onScrolled starts a load once the viewport
// bottom is one pixel past this label's top.
constexpr int kLoadMoreHeight = 44;

// The grey line of text of the pull-down header and the load-more footer.
QLabel* stateLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color:rgb(120,120,120);font-size:14px"));
    return label;
}
} // namespace

TableViewCell::TableViewCell(QWidget* parent)
    : QWidget(parent)
{
    // An opaque white fill lets each row cover the content widget, whose own fill is switched off.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

TableView::TableView(QWidget* parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area does not size the content widget; layoutContent does, so the content height
    // is the sum of all stacked parts. Every scroll value change goes through onScrolled.
    setWidgetResizable(false);
    setWidget(m_content);
    m_content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(p);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScrolled(); });
}

void TableView::registerCell(const QString& identifier, CellFactory factory)
{
    m_factories.insert(identifier, std::move(factory));
}

// A reused cell comes back last-in first-out from its identifier's queue, after prepareForReuse
// has run on it.
TableViewCell* TableView::dequeueReusableCell(const QString& identifier)
{
    auto& queue = m_queues[identifier];
    if (!queue.isEmpty()) {
        TableViewCell* cell = queue.takeLast();
        cell->prepareForReuse();
        return cell;
    }
    // With an empty queue and no registered factory the result is nullptr. A new cell is tagged
    // with its identifier so that recycle can file it under that identifier later.
    auto it = m_factories.constFind(identifier);
    if (it == m_factories.constEnd())
        return nullptr;
    TableViewCell* cell = (*it)();
    cell->m_reuseIdentifier = identifier;
    return cell;
}

void TableView::setTableHeaderView(QWidget* header)
{
    // The old header is scheduled for deletion. The new one is reparented into the content widget,
    // and everything below it is relaid.
    if (m_header)
        m_header->deleteLater();
    m_header = header;
    if (header)
        header->setParent(m_content);
    layoutContent();
}

void TableView::setSectionHeader(std::function<QWidget*()> make, double height)
{
    // The factory runs on each reloadData, not here, so the section header appears only after the
    // next reload.
    m_makeSectionHeader = std::move(make);
    m_sectionHeaderHeight = height;
    layoutContent();
}

void TableView::setTableFooterView(QWidget* footer)
{
    if (m_footer)
        m_footer->deleteLater();
    m_footer = footer;
    if (footer)
        footer->setParent(m_content);
    layoutContent();
}

void TableView::setLoadMoreHandler(std::function<void()> handler)
{
    m_loadMore = std::move(handler);
    // The footer label is created on the first call only; later calls swap the handler and reset
    // the state to Idle. A tap starts a load only from Idle, so further taps do nothing until
    // endRefreshing.
    if (!m_footerLabel) {
        m_footerLabel = stateLabel(m_content, QStringLiteral("loadMoreFooter"));
        pos::onTap(m_footerLabel, [this] {
            if (m_footerState == FooterState::Idle && m_loadMore) {
                m_footerState = FooterState::Refreshing;
                updateFooter();
                m_loadMore();
            }
        });
    }
    m_footerState = FooterState::Idle;
    layoutContent();
}

void TableView::setHeaderRefreshHandler(std::function<void()> handler)
{
    m_headerRefresh = std::move(handler);
    if (!m_headerLabel) {
        m_headerLabel = stateLabel(m_content, QStringLiteral("pullDownHeader"));
        // The label is shown by layoutContent only while the header state is not Idle.
        m_headerLabel->hide();
    }
}

void TableView::setRefreshHandlers(QObject* owner, std::function<void()> header, std::function<void()> footer)
{
    // Both wrappers check a guarded pointer to the owner, so a refresh that fires after the owner
    // is destroyed does nothing.
    QPointer<QObject> alive(owner);
    setHeaderRefreshHandler([alive, header = std::move(header)] {
        if (alive)
            header();
    });
    setLoadMoreHandler([alive, footer = std::move(footer)] {
        if (alive)
            footer();
    });
}

void TableView::setHeaderState(HeaderState state)
{
    // On a list without pull-down refresh every state change is ignored. Each change relays
    // everything, because a shown label adds kRefreshHeaderHeight above the whole stack.
    if (!m_headerLabel)
        return;
    m_headerState = state;
    switch (state) {
    case HeaderState::Idle: m_headerLabel->clear(); break;
    case HeaderState::Pulling: m_headerLabel->setText(kHeaderIdleText); break;
    case HeaderState::ReadyToRefresh: m_headerLabel->setText(kHeaderReadyText); break;
    case HeaderState::Refreshing: m_headerLabel->setText(kHeaderRefreshingText); break;
    }
    layoutContent();
}

void TableView::beginHeaderRefreshing()
{
    // A second call while Refreshing does nothing, so wheel turns or releases cannot start
    // overlapping reloads. The state is set and the list is scrolled to 0 before the handler runs.
    if (!m_headerLabel || m_headerState == HeaderState::Refreshing)
        return;
    m_pulling = false;
    setHeaderState(HeaderState::Refreshing);
    // The header shows above the first row while the list reloads.
    setContentOffset(0);
    if (m_headerRefresh)
        m_headerRefresh();
}

void TableView::endHeaderRefreshing()
{
    if (m_headerState == HeaderState::Refreshing)
        setHeaderState(HeaderState::Idle);
}

void TableView::mousePressEvent(QMouseEvent* e)
{
    // Only a press while the list is at its top can become a pull.
    m_pulling = m_headerLabel && m_headerState == HeaderState::Idle && contentOffset() <= 0;
    m_pressY = e->globalPosition().y();
    // Anything else goes on to the widgets under the list, as before.
    e->setAccepted(m_pulling);
}

void TableView::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pulling || !(e->buttons() & Qt::LeftButton)) {
        e->ignore();
        return;
    }
    // The drag distance picks the state: at least kRefreshHeaderHeight gives ReadyToRefresh, any
    // smaller positive distance gives Pulling, and dragging back to or above the press point gives
    // Idle.
    const double dy = e->globalPosition().y() - m_pressY;
    const HeaderState state = dy >= kRefreshHeaderHeight ? HeaderState::ReadyToRefresh
        : dy > 0                                         ? HeaderState::Pulling
                                                         : HeaderState::Idle;
    if (state != m_headerState)
        setHeaderState(state);
    e->accept();
}

void TableView::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_pulling) {
        e->ignore();
        return;
    }
    m_pulling = false;
    // A release from ReadyToRefresh starts the refresh, and a release from Pulling falls back to
    // Idle.
    if (m_headerState == HeaderState::ReadyToRefresh)
        beginHeaderRefreshing();
    else if (m_headerState == HeaderState::Pulling)
        setHeaderState(HeaderState::Idle);
    e->accept();
}

void TableView::wheelEvent(QWheelEvent* e)
{
    // A turn up at the top pulls the list down.
    if (m_headerLabel && e->angleDelta().y() > 0 && contentOffset() <= 0) {
        // A single upward wheel turn at the top refreshes at once, with no ready stage in between.
        beginHeaderRefreshing();
        e->accept();
        return;
    }
    QScrollArea::wheelEvent(e);
}

void TableView::endRefreshing()
{
    // Only Refreshing returns to Idle. NoMoreData and Hidden stay as they are, so ending a load
    // does not reopen a list that has reported its end.
    if (m_footerState == FooterState::Refreshing)
        m_footerState = FooterState::Idle;
    updateFooter();
}

void TableView::endRefreshingWithNoMoreData()
{
    // Without a footer label the state is left untouched, and updateFooter returns at once.
    if (m_footerLabel)
        m_footerState = FooterState::NoMoreData;
    updateFooter();
}

void TableView::resetNoMoreData()
{
    if (m_footerLabel)
        m_footerState = FooterState::Idle;
    updateFooter();
}

void TableView::updateFooter()
{
    if (!m_footerLabel)
        return;
    switch (m_footerState) {
    case FooterState::Idle: m_footerLabel->setText(kFooterIdleText); break;
    case FooterState::Refreshing: m_footerLabel->setText(kFooterRefreshingText); break;
    case FooterState::NoMoreData: m_footerLabel->setText(kFooterNoMoreText); break;
    case FooterState::Hidden: m_footerLabel->clear(); break;
    }
}

void TableView::recycle(int row)
{
    TableViewCell* cell = m_visible.take(row);
    if (!cell)
        return;
    // The cell stays a child of the content widget, hidden, until it is dequeued again.
    cell->hide();
    m_queues[cell->reuseIdentifier()].append(cell);
}

void TableView::reloadData()
{
    // Every cell in view is recycled, so cellForRow is asked afresh for each row in sight. The
    // section header is rebuilt by its factory on each reload.
    const QList<int> rows = m_visible.keys();
    for (int row : rows)
        recycle(row);
    if (m_sectionHeader)
        m_sectionHeader->deleteLater();
    m_sectionHeader = nullptr;
    if (m_makeSectionHeader) {
        m_sectionHeader = m_makeSectionHeader();
        if (m_sectionHeader) {
            m_sectionHeader->setParent(m_content);
            m_sectionHeader->show();
        }
    }
    layoutContent();
}

double TableView::contentHeight() const
{
    return m_content->height();
}

double TableView::contentOffset() const
{
    return verticalScrollBar()->value();
}

void TableView::setContentOffset(double y)
{
    // The scroll bar holds integers, so any fraction of y is cut off.
    verticalScrollBar()->setValue(int(y));
}

void TableView::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TableView::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    layoutContent();
}

void TableView::layoutContent()
{
    const int w = viewport()->width();
    // Running y through the stack. With a 50-high table header, no pull label, no section header
    // and three rows of 44, the row tops are 50, 94 and 138, and m_rowsBottom is 182.
    double y = 0;
    if (m_headerLabel) {
        // The pull-down header sits above everything else while it is pulled or refreshing.
        const bool shown = m_headerState != HeaderState::Idle;
        m_headerLabel->setVisible(shown);
        if (shown) {
            m_headerLabel->setGeometry(0, 0, w, kRefreshHeaderHeight);
            y += kRefreshHeaderHeight;
        }
    }
    if (m_header) {
        m_header->setGeometry(0, int(y), w, m_header->height());
        m_header->show();
        y += m_header->height();
    }
    if (m_sectionHeader) {
        m_sectionHeader->setGeometry(0, int(y), w, int(m_sectionHeaderHeight));
        y += m_sectionHeaderHeight;
    }
    m_rowsTop = y;
    m_rowTops.clear();
    m_rowHeights.clear();
    const int n = numberOfRows ? numberOfRows() : 0;
    for (int r = 0; r < n; ++r) {
        // Without heightForRow every row takes the fixed rowHeight.
        const double h = heightForRow ? heightForRow(r) : rowHeight;
        m_rowTops << y;
        m_rowHeights << h;
        y += h;
    }
    m_rowsBottom = y;
    if (m_footer) {
        m_footer->setGeometry(0, int(y), w, m_footer->height());
        m_footer->show();
        y += m_footer->height();
    }
    if (m_footerLabel) {
        // The load-more label is hidden in the Hidden state and whenever there are no rows.
        const bool shown = m_footerState != FooterState::Hidden && n > 0;
        m_footerLabel->setVisible(shown);
        if (shown) {
            m_footerLabel->setGeometry(0, int(y), w, kLoadMoreHeight);
            y += kLoadMoreHeight;
        }
        updateFooter();
    }
    // The height is rounded up, so fractional row heights still fit inside the content widget.
    m_content->resize(w, int(std::ceil(y)));
    layoutRows();
}

void TableView::layoutRows()
{
    const double top = contentOffset();
    const double bottom = top + viewport()->height();
    const int w = viewport()->width();
    // Out of sight: back to the queue.
    const QList<int> rows = m_visible.keys();
    for (int row : rows) {
        // A cell is recycled when its row no longer exists or lies wholly outside the span from
        // top to bottom.
        if (row >= m_rowTops.size() || m_rowTops[row] + m_rowHeights[row] <= top || m_rowTops[row] >= bottom)
            recycle(row);
    }
    for (int row = 0; row < m_rowTops.size(); ++row) {
        const double rt = m_rowTops[row];
        const double rh = m_rowHeights[row];
        if (rt + rh <= top)
            continue;
        // Row tops only increase, so the loop stops at the first row that begins at or below the
        // viewport bottom.
        if (rt >= bottom)
            break;
        TableViewCell* cell = m_visible.value(row);
        if (!cell) {
            cell = cellForRow ? cellForRow(row) : nullptr;
            // A null cell leaves the row blank.
            if (!cell)
                continue;
            cell->setParent(m_content);
            m_visible.insert(row, cell);
            // The tap hook is attached once per cell widget and marked by a property, because
            // recycled cells come back through cellForRow. The row is looked up at tap time,
            // because the same cell can serve different rows.
            if (didSelectRow && !cell->property("posTapHooked").toBool()) {
                cell->setProperty("posTapHooked", true);
                pos::onTap(cell, [this, cell] {
                    const int r = m_visible.key(cell, -1);
                    if (r >= 0 && didSelectRow)
                        didSelectRow(r);
                });
            }
        }
        cell->setGeometry(0, int(rt), w, int(rh));
        cell->show();
    }
}

void TableView::onScrolled()
{
    layoutRows();
    emit didScroll(contentOffset());
    // The state becomes Refreshing before the handler runs, so further scroll events do not call
    // the handler again until endRefreshing.
    if (m_footerLabel && m_footerLabel->isVisible() && m_footerState == FooterState::Idle && m_loadMore) {
        const double bottom = contentOffset() + viewport()->height();
        if (bottom >= m_footerLabel->y() + 1) {
            m_footerState = FooterState::Refreshing;
            updateFooter();
            m_loadMore();
        }
    }
}
