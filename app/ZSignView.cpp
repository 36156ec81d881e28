/*
 * Collects finger or mouse strokes as chains of short straight segments, paints them, and undoes
 * them through a grouped undo stack. Mouse and touch events are reduced to touchesBegan,
 * touchesMoved and touchesEnded. A press opens an undo group. Each move appends one segment
 * through addLine, which registers that segment's removal in the group. The release closes the
 * group, so one undo removes a whole stroke. Undoing runs removeLine, whose own registration lands
 * in the redo stack, and redoing runs addLine the same way in reverse.
 */
#include "ZSignView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>

void ZUndoManager::beginUndoGrouping()
{
    // Nesting counter: only the outermost begin starts a fresh open group; inner begins just
    // deepen the level.
    if (m_level++ == 0)
        m_open.clear();
}

void ZUndoManager::endUndoGrouping()
{
    // An end with no matching begin is ignored, so the level never goes below zero; this also
    // covers endTouches arriving after undo() has already reset the level.
    if (m_level == 0)
        return;
    if (--m_level == 0)
        closeOpenGroup();
}

void ZUndoManager::closeOpenGroup()
{
    // Empty groups are not stored, so a press and release with no movement leaves no undo step.
    if (!m_open.isEmpty())
        m_undo.append(m_open);
    m_open.clear();
}

void ZUndoManager::registerUndo(std::function<void()> action)
{
    // While undoing or redoing, each registered inverse is collected for the opposite stack, and
    // the redo history is left alone.
    if (m_undoing || m_redoing) {
        m_collect.append(std::move(action));
        return;
    }
    // A new action makes the redo history meaningless.
    m_redo.clear();
    if (m_level > 0)
        m_open.append(std::move(action));
    else
        m_undo.append(Group{std::move(action)});
}

bool ZUndoManager::canUndo() const
{
    // A still-open group with actions counts, since undo() closes it before taking the last group.
    return !m_undo.isEmpty() || (m_level > 0 && !m_open.isEmpty());
}

void ZUndoManager::undo()
{
    if (m_undoing || m_redoing)
        return;
    if (m_level > 0) {
        // Undo closes a group still open.
        m_level = 0;
        closeOpenGroup();
    }
    if (m_undo.isEmpty())
        return;
    const Group group = m_undo.takeLast();
    m_undoing = true;
    m_collect.clear();
    // Actions run newest first. For a stroke of segments A then B, undo removes B then A. Each
    // removeLine registers addLine, collected as [B, A], and redo runs that list backwards,
    // restoring A then B.
    for (auto it = group.crbegin(); it != group.crend(); ++it)
        (*it)();
    m_undoing = false;
    // The collected inverses form one redo group, so a redo restores the whole stroke.
    m_redo.append(m_collect);
    m_collect.clear();
}

void ZUndoManager::redo()
{
    if (m_undoing || m_redoing || m_redo.isEmpty())
        return;
    const Group group = m_redo.takeLast();
    m_redoing = true;
    m_collect.clear();
    for (auto it = group.crbegin(); it != group.crend(); ++it)
        (*it)();
    m_redoing = false;
    // The inverses registered during redo become one undo group again, so the restored stroke can
    // be undone as a whole.
    m_undo.append(m_collect);
    m_collect.clear();
}

// Starting with an empty segment keeps currentLine non-null, since touchesMoved dereferences it.
ZSignView::ZSignView(QWidget* parent)
    : QWidget(parent)
    , m_currentLine(std::make_shared<ZLine>())
{
    // Without this attribute no touch events reach event(); StrongFocus lets the undo and redo
    // shortcuts arrive as key presses.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("signView"));
}

void ZSignView::setLinesCompleted(const QList<ZLinePtr>& lines)
{
    // Replaces the segments without registering an undo step.
    m_linesCompleted = lines;
    update();
}

void ZSignView::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // First responder once in a window, so that undo and redo requests reach the strokes.
    setFocus(Qt::OtherFocusReason);
}

void ZSignView::cleanSign()
{
    m_linesCompleted.clear();
    update();
}

QImage ZSignView::captureImage()
{
    // Filled with the palette background first, then rendered at a device pixel ratio of 1, so the
    // image is width by height pixels whatever the screen's pixel ratio.
    QImage image(size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    image.fill(palette().color(backgroundRole()));
    QPainter p(&image);
    render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    p.end();
    return image.copy(QRect(0, 0, width(), height()));
}

void ZSignView::undo()
{
    if (m_undoManager.canUndo())
        m_undoManager.undo();
}

void ZSignView::redo()
{
    if (m_undoManager.canRedo())
        m_undoManager.redo();
}

void ZSignView::addLine(const ZLinePtr& line)
{
    // The undo action holds the shared segment, so the segment outlives its removal from the list
    // and can be put back.
    m_linesCompleted.append(line);
    m_undoManager.registerUndo([this, line] { removeLine(line); });
    update();
}

void ZSignView::removeLine(const ZLinePtr& line)
{
    // A segment not in the list is ignored and registers nothing, so no redo entry is made for it.
    if (!m_linesCompleted.contains(line))
        return;
    m_undoManager.registerUndo([this, line] { addLine(line); });
    m_linesCompleted.removeOne(line);
    update();
}

void ZSignView::removeLineByEndPoint(QPointF p)
{
    for (int i = 0; i < m_linesCompleted.size(); ++i) {
        const QPointF e = m_linesCompleted[i]->end;
        const bool outX = e.x() <= p.x() - 1 || e.x() > p.x() + 1;
        const bool outY = e.y() <= p.y() - 1 || e.y() > p.y() + 1;
        if (outX && outY) {
            m_linesCompleted.removeAt(i);
            return;
        }
    }
}

void ZSignView::touchesBegan(const QList<QPointF>& touches)
{
    // Each press opens an undo group that endTouches closes.
    m_undoManager.beginUndoGrouping();
    m_tracking = true;
    // Only the last point becomes the start of the current segment; several pressed points do not
    // start several strokes.
    for (const QPointF& t : touches) {
        auto line = std::make_shared<ZLine>();
        line->begin = line->end = t;
        m_currentLine = line;
    }
}

void ZSignView::touchesMoved(const QList<QPointF>& touches)
{
    // Each point closes the current segment there and starts the next one at the same point: from
    // (0,0), moves to (10,0) then (20,0) add (0,0)-(10,0) and (10,0)-(20,0).
    for (const QPointF& t : touches) {
        m_currentLine->end = t;
        addLine(m_currentLine);
        auto line = std::make_shared<ZLine>();
        line->begin = line->end = t;
        m_currentLine = line;
    }
}

void ZSignView::touchesEnded() { endTouches(); }

void ZSignView::touchesCancelled() { endTouches(); }

void ZSignView::endTouches()
{
    // A release without a press that started tracking does nothing, so it never closes an undo
    // group it did not open.
    if (!m_tracking)
        return;
    m_tracking = false;
    update();
    m_undoManager.endUndoGrouping();
}

void ZSignView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const ZLinePtr& line : m_linesCompleted) {
        // Each segment is stroked separately; the round caps make consecutive segments join
        // smoothly.
        p.setPen(QPen(line->color, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(line->begin, line->end);
    }
}

void ZSignView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    touchesBegan({e->position()});
}

void ZSignView::mouseMoveEvent(QMouseEvent* e)
{
    if (m_tracking && (e->buttons() & Qt::LeftButton))
        touchesMoved({e->position()});
}

void ZSignView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        touchesEnded();
}

bool ZSignView::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* te = static_cast<QTouchEvent*>(e);
        QList<QPointF> pressed, moved;
        // Only newly pressed and moved points are used; stationary and released points add
        // nothing.
        for (const auto& pt : te->points()) {
            if (pt.state() == QEventPoint::Pressed)
                pressed << pt.position();
            else if (pt.state() == QEventPoint::Updated)
                moved << pt.position();
        }
        if (e->type() == QEvent::TouchCancel) {
            touchesCancelled();
        } else {
            // A new finger during a stroke does not open a second undo group.
            if (!pressed.isEmpty() && !m_tracking)
                touchesBegan(pressed);
            if (!moved.isEmpty())
                touchesMoved(moved);
            if (e->type() == QEvent::TouchEnd)
                touchesEnded();
        }
        // Accepting the touch event and returning true keeps Qt from also delivering it as
        // synthesized mouse events.
        e->accept();
        return true;
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        // The platform's undo and redo shortcuts arrive here because the view takes focus when
        // shown; other keys fall through to QWidget.
        if (ke->matches(QKeySequence::Undo)) {
            undo();
            return true;
        }
        if (ke->matches(QKeySequence::Redo)) {
            redo();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(e);
}
