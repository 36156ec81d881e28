#pragma once
// A horizontally paging scroll view: its content is a wide widget, a drag moves
// it and the release snaps to a whole page.
#include <QWidget>

class PagingScrollView : public QWidget {
    Q_OBJECT
public:
    explicit PagingScrollView(QWidget* parent = nullptr);
    QWidget* contentView() const { return m_content; }
    void setContentSize(QSize size);
    QSize contentSize() const { return m_content->size(); }
    void setPagingEnabled(bool on) { m_paging = on; }
    int contentOffsetX() const { return m_offset; }
    void setContentOffsetX(int x, bool animated = false);
    int currentPage() const { return width() > 0 ? (m_offset + width() / 2) / width() : 0; }

signals:
    void willBeginDragging();
    void didEndDragging(bool decelerate);
    void didScroll();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int clamp(int x) const;
    QWidget* m_content;
    int m_offset = 0;
    bool m_paging = true;
    bool m_dragging = false;
    bool m_moved = false;
    int m_pressX = 0;
    int m_pressOffset = 0;
};
