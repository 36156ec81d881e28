#include "TableView.h"
#include "Gestures.h"

#include <QLabel>
#include <QScrollBar>
#include <QResizeEvent>
#include <cmath>

namespace {
constexpr int kLoadMoreHeight = 44;
}

TableViewCell::TableViewCell(QWidget* parent)
    : QWidget(parent)
{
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

TableViewCell* TableView::dequeueReusableCell(const QString& identifier)
{
    auto& queue = m_queues[identifier];
    if (!queue.isEmpty()) {
        TableViewCell* cell = queue.takeLast();
        cell->prepareForReuse();
        return cell;
    }
    auto it = m_factories.constFind(identifier);
    if (it == m_factories.constEnd())
        return nullptr;
    TableViewCell* cell = (*it)();
    cell->m_reuseIdentifier = identifier;
    return cell;
}

void TableView::setTableHeaderView(QWidget* header)
{
    if (m_header)
        m_header->deleteLater();
    m_header = header;
    if (header)
        header->setParent(m_content);
    layoutContent();
}

void TableView::setSectionHeader(std::function<QWidget*()> make, double height)
{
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
    if (!m_footerLabel) {
        m_footerLabel = new QLabel(m_content);
        m_footerLabel->setObjectName(QStringLiteral("loadMoreFooter"));
        m_footerLabel->setAlignment(Qt::AlignCenter);
        m_footerLabel->setStyleSheet(QStringLiteral("color:rgb(120,120,120);font-size:14px"));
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

void TableView::endRefreshing()
{
    if (m_footerState == FooterState::Refreshing)
        m_footerState = FooterState::Idle;
    updateFooter();
}

void TableView::endRefreshingWithNoMoreData()
{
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
    cell->hide();
    m_queues[cell->reuseIdentifier()].append(cell);
}

void TableView::reloadData()
{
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
    double y = 0;
    if (m_header) {
        m_header->setGeometry(0, 0, w, m_header->height());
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
        const bool shown = m_footerState != FooterState::Hidden && n > 0;
        m_footerLabel->setVisible(shown);
        if (shown) {
            m_footerLabel->setGeometry(0, int(y), w, kLoadMoreHeight);
            y += kLoadMoreHeight;
        }
        updateFooter();
    }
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
        if (row >= m_rowTops.size() || m_rowTops[row] + m_rowHeights[row] <= top || m_rowTops[row] >= bottom)
            recycle(row);
    }
    for (int row = 0; row < m_rowTops.size(); ++row) {
        const double rt = m_rowTops[row];
        const double rh = m_rowHeights[row];
        if (rt + rh <= top)
            continue;
        if (rt >= bottom)
            break;
        TableViewCell* cell = m_visible.value(row);
        if (!cell) {
            cell = cellForRow ? cellForRow(row) : nullptr;
            if (!cell)
                continue;
            cell->setParent(m_content);
            m_visible.insert(row, cell);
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
    if (m_footerLabel && m_footerLabel->isVisible() && m_footerState == FooterState::Idle && m_loadMore) {
        const double bottom = contentOffset() + viewport()->height();
        if (bottom >= m_footerLabel->y() + 1) {
            m_footerState = FooterState::Refreshing;
            updateFooter();
            m_loadMore();
        }
    }
}
