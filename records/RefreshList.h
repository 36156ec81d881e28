#pragma once
// A list with a pull-to-refresh header and a footer that loads more by itself
// when the list is scrolled to its end. Rows are widgets of a fixed height.
#include <QListWidget>
#include <functional>

class QLabel;

class RefreshList : public QListWidget {
    Q_OBJECT
public:
    explicit RefreshList(QWidget* parent = nullptr);

    void setHeaderAction(std::function<void()> f) { m_headerAction = std::move(f); }
    void setFooterAction(std::function<void()> f) { m_footerAction = std::move(f); }

    // Rows: replaces every row by the widgets made for 0..count-1.
    void setRows(int count, int rowHeight, const std::function<QWidget*(int row)>& make);
    void replaceRow(int row, QWidget* widget);
    QWidget* rowWidget(int row) const;
    int rowCount() const;
    std::function<void(int row)> onRowTapped;

    // The header: pulled (a wheel turn or a drag down at the top), or begun by code.
    void beginHeaderRefreshing();
    void endHeaderRefreshing();
    bool isHeaderRefreshing() const { return m_headerRefreshing; }
    // The footer.
    void beginFooterRefreshing();
    void endFooterRefreshing();
    void noticeNoMoreData();
    void resetNoMoreData();
    bool isFooterRefreshing() const { return m_footerRefreshing; }
    bool hasNoMoreData() const { return m_noMoreData; }
    QString footerText() const;
    // Scrolled to the end: the footer begins loading unless it is busy or has no more data.
    void scrolledToEnd();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void updateFooter();
    std::function<void()> m_headerAction, m_footerAction;
    QListWidgetItem* m_footerItem = nullptr;
    QLabel* m_footerLabel = nullptr;
    bool m_headerRefreshing = false;
    bool m_footerRefreshing = false;
    bool m_noMoreData = false;
};
