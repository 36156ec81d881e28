/*
 * Suspends input app-wide with one event filter on the application object, made on the first
 * suspension and parented to the application; begin and end only flip its flag, so once made it
 * stays installed and, while inactive, lets every event through.
 */
#include "InteractionEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace pos {

namespace {
class InputSwallower : public QObject {
public:
    bool active = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (!active)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
            return true;
        default:
            return false;
        }
    }
};

// A QPointer, so end and the query see null, not a dangling filter, once the application object
// that owns it is destroyed.
QPointer<InputSwallower>& swallower()
{
    static QPointer<InputSwallower> s;
    return s;
}

InputSwallower* ensureSwallower()
{
    auto& s = swallower();
    // With no application object there is nothing to install on, so begin does nothing and the
    // query stays false.
    if (!s && QCoreApplication::instance()) {
        s = new InputSwallower;
        s->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(s);
    }
    return s;
}
} // namespace

void beginIgnoringInteractionEvents()
{
    if (auto* s = ensureSwallower())
        s->active = true;
}

void endIgnoringInteractionEvents()
{
    if (auto& s = swallower())
        s->active = false;
}

bool isIgnoringInteractionEvents()
{
    auto& s = swallower();
    return s && s->active;
}

} // namespace pos
