#include "Gestures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWidget>

namespace pos {

namespace {
class TapFilter : public QObject {
public:
    TapFilter(QWidget* w, std::function<void()> fn)
        : QObject(w)
        , m_widget(w)
        , m_fn(std::move(fn))
    {
        w->installEventFilter(this);
    }

protected:
    // Watches only its parent, which it never outlives: the widget is the one
    // it was made for, not a cast of the watched object (which may be half
    // destroyed while ~QWidget still sends events).
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            m_pressed = true;
            m_pressAt = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            return false;
        }
        if (e->type() == QEvent::MouseButtonRelease && m_pressed) {
            m_pressed = false;
            auto* me = static_cast<QMouseEvent*>(e);
            // A finger that travelled was a drag, not a tap.
            const bool still = (me->globalPosition().toPoint() - m_pressAt).manhattanLength() <= 10;
            if (still && m_widget->rect().contains(me->position().toPoint()) && m_fn)
                m_fn();
        }
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()> m_fn;
    bool m_pressed = false;
    QPoint m_pressAt;
};

class ResizeFilter : public QObject {
public:
    ResizeFilter(QWidget* w, std::function<void(QSize)> fn) : QObject(w), m_fn(std::move(fn)) { w->installEventFilter(this); }

protected:
    // Watches only its parent; the size comes from the event, not a cast of the watched object.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && m_fn)
            m_fn(static_cast<QResizeEvent*>(e)->size());
        return false;
    }

private:
    std::function<void(QSize)> m_fn;
};
} // namespace

void onResize(QWidget* widget, std::function<void(QSize)> fn)
{
    new ResizeFilter(widget, std::move(fn));
}

void onTap(QWidget* widget, std::function<void()> fn)
{
    new TapFilter(widget, std::move(fn));
}

void tap(QWidget* widget, QPoint at)
{
    if (!widget)
        return;
    if (at.x() < 0)
        at = widget->rect().center();
    // Deliver to the deepest child at that point, as a real touch would.
    QWidget* target = widget->childAt(at);
    QPoint local = at;
    if (target) {
        local = target->mapFrom(widget, at);
    } else {
        target = widget;
    }
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void typeText(QWidget* widget, const QString& text)
{
    if (!widget)
        return;
    widget->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void retypeText(QLineEdit* field, const QString& text)
{
    if (!field)
        return;
    field->clear();
    typeText(field, text);
}

QAbstractButton* findButton(QWidget* root, const QString& text)
{
    if (!root)
        return nullptr;
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(root) && b->text().trimmed() == text)
            return b;
    return nullptr;
}

QWidget* findByName(QWidget* root, const QString& objectName)
{
    if (!root)
        return nullptr;
    for (auto* w : root->findChildren<QWidget*>(objectName))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

} // namespace pos
