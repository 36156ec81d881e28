#pragma once
// The finger-drawing area of the signature screens (the sale's and the
// registration's): strokes kept as chains of straight segments, drawn 5 points
// wide with round caps, undone and redone a whole stroke at a time, rendered
// into an image at one pixel per point.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <memory>

// One straight segment of a stroke.
class ZLine {
public:
    QColor color = Qt::black;
    QPointF begin;
    QPointF end;
};
using ZLinePtr = std::shared_ptr<ZLine>;

// Undo in groups, in the manner of the platform's undo manager: an action
// registered while undoing lands in the redo group, one registered otherwise
// in the open group (and drops the redo history).
class ZUndoManager {
public:
    void beginUndoGrouping();
    void endUndoGrouping();
    void registerUndo(std::function<void()> action);
    bool canUndo() const;
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();
    int groupingLevel() const { return m_level; }

private:
    using Group = QList<std::function<void()>>;
    void closeOpenGroup();
    QList<Group> m_undo;
    QList<Group> m_redo;
    Group m_open;
    int m_level = 0;
    bool m_undoing = false;
    bool m_redoing = false;
    Group m_collect;
};

class ZSignView : public QWidget {
    Q_OBJECT
public:
    explicit ZSignView(QWidget* parent = nullptr);

    const QList<ZLinePtr>& linesCompleted() const { return m_linesCompleted; }
    void setLinesCompleted(const QList<ZLinePtr>& lines);
    ZLinePtr currentLine() const { return m_currentLine; }
    void setCurrentLine(ZLinePtr line) { m_currentLine = std::move(line); }
    bool canBecomeFirstResponder() const { return true; }
    ZUndoManager* undoManager() { return &m_undoManager; }

    // Removes every segment; the undo history stays.
    void cleanSign();
    // The view as shown (background and strokes), its size in points at one pixel per point.
    QImage captureImage();
    void undo();
    void redo();
    void addLine(const ZLinePtr& line);
    void removeLine(const ZLinePtr& line);
    // Removes the first segment whose end lies outside the 2-point square around
    // the point in both coordinates; no undo, no redraw.
    void removeLineByEndPoint(QPointF point);

    // Touches, in the view's points; the mouse and the touch screen arrive here.
    void touchesBegan(const QList<QPointF>& touches);
    void touchesMoved(const QList<QPointF>& touches);
    void touchesEnded();
    void touchesCancelled();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void endTouches();
    QList<ZLinePtr> m_linesCompleted;
    ZLinePtr m_currentLine;
    ZUndoManager m_undoManager;
    bool m_tracking = false;
};
