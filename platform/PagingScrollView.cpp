/*
 * Implements horizontal paging by moving one content child to minus the offset. An event filter on
 * the content follows presses: a drag of more than 8 pixels moves the content, and its release
 * snaps to a page.
 */
#include "PagingScrollView.h"

#include <QMouseEvent>

PagingScrollView::PagingScrollView(QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
{
    m_content->installEventFilter(this);
}

void PagingScrollView::setContentSize(QSize size)
{
    m_content->resize(size);
    // The offset is clamped again because a new content size can shrink the allowed range.
    setContentOffsetX(m_offset);
}

int PagingScrollView::clamp(int x) const
{
    // Content 750 wide in a view 375 wide allows offsets from 0 to 375.
    const int maxX = qMax(0, m_content->width() - width());
    return qBound(0, x, maxX);
}

void PagingScrollView::setContentOffsetX(int x, bool)
{
    m_offset = clamp(x);
    m_content->move(-m_offset, 0);
    emit didScroll();
}

bool PagingScrollView::eventFilter(QObject* o, QEvent* e)
{
    // Drags anywhere on the content (children included) move the pages; a press
    // and release without movement stays a tap for the child under it.
    Q_UNUSED(o);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        m_dragging = true;
        m_moved = false;
        m_pressX = int(me->globalPosition().x());
        // The drag is measured from the press position and offset, not step by step.
        m_pressOffset = m_offset;
        break;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            break;
        auto* me = static_cast<QMouseEvent*>(e);
        const int dx = int(me->globalPosition().x()) - m_pressX;
        if (!m_moved && qAbs(dx) > 8) {
            m_moved = true;
            emit willBeginDragging();
        }
        if (m_moved)
            setContentOffsetX(m_pressOffset - dx);
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragging)
            break;
        m_dragging = false;
        if (m_moved) {
            emit didEndDragging(false);
            if (m_paging && width() > 0) {
                const int dx = m_pressOffset - m_offset;
                // The page is counted from the offset at press. Dragging more than a fifth of the
                // width changes it by one: width 375 needs 75, so offset 0 dragged to 100 snaps to
                // 375.
                int page = m_pressOffset / width();
                if (dx < -width() / 5)
                    ++page;
                else if (dx > width() / 5)
                    --page;
                setContentOffsetX(page * width());
            }
            // Consuming the release keeps a moved drag from acting as a tap on the child.
            return true; // a drag is no tap
        }
        break;
    }
    default:
        break;
    }
    return false;
}
