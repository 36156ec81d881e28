#pragma once
// A single-section table in the manner of the phone platform: a header view,
// an optional section header, rows drawn by reusable cells, a footer view, an
// optional pull-down refresh header and an optional load-more footer. Only the rows in sight have a cell; a cell
// that scrolls out goes back to the reuse queue of its identifier and is
// handed out again by dequeueReusableCell, so a long list never builds a
// widget per row.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <functional>

class QLabel;

class TableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit TableViewCell(QWidget* parent = nullptr);
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // Called when the cell is handed out again; the cell's texts are left as they were.
    virtual void prepareForReuse() {}

private:
    friend class TableView;
    QString m_reuseIdentifier;
};

class TableView : public QScrollArea {
    Q_OBJECT
public:
    using CellFactory = std::function<TableViewCell*()>;
    enum class FooterState { Hidden, Idle, Refreshing, NoMoreData };
    enum class HeaderState { Idle, Pulling, ReadyToRefresh, Refreshing };

    explicit TableView(QWidget* parent = nullptr);

    // Data source and delegate.
    std::function<int()> numberOfRows;
    std::function<double(int row)> heightForRow; // default: rowHeight
    std::function<TableViewCell*(int row)> cellForRow;
    std::function<void(int row)> didSelectRow;
    double rowHeight = 44;

    void registerCell(const QString& identifier, CellFactory factory);
    // A cell from the queue of that identifier, or a new one from its factory
    // (null when nothing is registered under it).
    TableViewCell* dequeueReusableCell(const QString& identifier);

    // Views that scroll with the rows; the table owns them.
    void setTableHeaderView(QWidget* header);
    QWidget* tableHeaderView() const { return m_header; }
    // Asked anew on every reload, placed between the header view and the rows.
    void setSectionHeader(std::function<QWidget*()> make, double height);
    QWidget* sectionHeaderView() const { return m_sectionHeader; }
    void setTableFooterView(QWidget* footer);

    // The pull-down header: a drag down from the top of the list past the
    // header's height, or a wheel turn up there, runs the handler once; the
    // header then stays "refreshing" (shown above the rows) until
    // endHeaderRefreshing. beginHeaderRefreshing starts it as a pull would.
    void setHeaderRefreshHandler(std::function<void()> handler);
    // Both pulls at once, each run only while `owner` lives.
    void setRefreshHandlers(QObject* owner, std::function<void()> header, std::function<void()> footer);
    void beginHeaderRefreshing();
    void endHeaderRefreshing();
    HeaderState headerState() const { return m_headerState; }
    bool isHeaderRefreshing() const { return m_headerState == HeaderState::Refreshing; }
    QLabel* headerLabel() const { return m_headerLabel; }

    // The load-more footer: fires once when the merchant scrolls it into view,
    // then stays "refreshing" until endRefreshing or endRefreshingWithNoMoreData.
    void setLoadMoreHandler(std::function<void()> handler);
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    FooterState footerState() const { return m_footerState; }
    QLabel* footerLabel() const { return m_footerLabel; }

    void reloadData();
    int rowCount() const { return m_rowTops.size(); }
    // The cell now showing the row (null when the row is out of sight).
    TableViewCell* cellForRowAt(int row) const { return m_visible.value(row); }
    QList<TableViewCell*> visibleCells() const { return m_visible.values(); }
    // Top of the row in the content's coordinates.
    double rowTop(int row) const { return row >= 0 && row < m_rowTops.size() ? m_rowTops[row] : 0; }
    double contentHeight() const;
    double contentOffset() const;
    void setContentOffset(double y);
    // Scrolls so that the end of the content lies at the bottom of the view.
    void scrollToBottom();

    static inline const QString kFooterIdleText = QStringLiteral("点击或上拉加载更多");
    static inline const QString kFooterRefreshingText = QStringLiteral("正在加载更多的数据...");
    static inline const QString kFooterNoMoreText = QStringLiteral("已经全部加载完毕");
    static inline const QString kHeaderIdleText = QStringLiteral("下拉可以刷新");
    static inline const QString kHeaderReadyText = QStringLiteral("松开立即刷新");
    static inline const QString kHeaderRefreshingText = QStringLiteral("正在刷新数据中...");
    static constexpr int kRefreshHeaderHeight = 54;

signals:
    void didScroll(double offset);

protected:
    void resizeEvent(QResizeEvent* e) override;
    // Drags and wheel turns that reach the list itself (the rows pass them on).
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void layoutContent();
    void layoutRows();
    void recycle(int row);
    void onScrolled();
    void updateFooter();
    void setHeaderState(HeaderState state);

    QWidget* m_content;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_sectionHeader;
    std::function<QWidget*()> m_makeSectionHeader;
    double m_sectionHeaderHeight = 0;
    QPointer<QWidget> m_footer;
    QLabel* m_footerLabel = nullptr;
    QLabel* m_headerLabel = nullptr;
    std::function<void()> m_headerRefresh;
    HeaderState m_headerState = HeaderState::Idle;
    bool m_pulling = false; // a press at the top that may become a pull
    double m_pressY = 0;
    std::function<void()> m_loadMore;
    FooterState m_footerState = FooterState::Hidden;
    QHash<QString, CellFactory> m_factories;
    QHash<QString, QList<TableViewCell*>> m_queues;
    QHash<int, TableViewCell*> m_visible;
    QList<double> m_rowTops;
    QList<double> m_rowHeights;
    double m_rowsTop = 0;
    double m_rowsBottom = 0;
};
