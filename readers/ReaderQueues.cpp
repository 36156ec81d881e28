#include "ReaderQueues.h"

#include <QThreadPool>

namespace readers {
namespace {
QThreadPool* pool(bool background)
{
    static QThreadPool* def = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(6);
        p->setExpiryTimeout(5000);
        return p;
    }();
    static QThreadPool* bg = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(3);
        p->setExpiryTimeout(5000);
        return p;
    }();
    return background ? bg : def;
}
} // namespace

void defaultQueue(std::function<void()> fn) { pool(false)->start(std::move(fn)); }
void backgroundQueue(std::function<void()> fn) { pool(true)->start(std::move(fn)); }
} // namespace readers
