#include "PXBoardShowupAdapter.h"
#include "Clock.h"
#include "ViewController.h"

#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>
#include <cmath>

PXBoardShowupAdapter::PXBoardShowupAdapter(QObject* parent)
    : QObject(parent)
{
}

PXBoardShowupAdapter::~PXBoardShowupAdapter()
{
    cancelPendingMove();
}

void PXBoardShowupAdapter::cancelPendingMove()
{
    if (m_pendingMove) {
        m_pendingMove->stop();
        m_pendingMove->deleteLater();
    }
}

int PXBoardShowupAdapter::offsetFor(double screenHeight, double responderBottom, double keyboardHeight)
{
    const double offset = std::trunc(screenHeight - responderBottom - keyboardHeight);
    return offset < 0 ? int(offset) : 0;
}

void PXBoardShowupAdapter::animateGeometry(QWidget* view, const QRect& frame, double seconds, const QString& name)
{
    if (!view)
        return;
    for (auto* old : view->findChildren<QPropertyAnimation*>(name, Qt::FindDirectChildrenOnly))
        old->stop(), old->deleteLater();
    const qint64 ms = pos::Clock::instance().toRealMs(seconds);
    if (ms <= 0) {
        view->setGeometry(frame);
        return;
    }
    auto* anim = new QPropertyAnimation(view, "geometry", view);
    anim->setObjectName(name);
    anim->setDuration(int(qMin<qint64>(ms, 60000)));
    anim->setEndValue(frame);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void PXBoardShowupAdapter::animateTo(const QRect& frame, double seconds)
{
    animateGeometry(m_viewToAdapt, frame, seconds, QStringLiteral("boardShowup"));
}

void PXBoardShowupAdapter::viewWillShowInDuration(double seconds)
{
    if (!ready())
        return;
    // The frame is saved only from where the view rests: a second notice
    // while the view is moved (the keyboard changing its height) must not
    // make the moved frame the one to come back to.
    if (!m_adapted)
        m_frameBeforeAdapt = m_viewToAdapt->geometry();
    m_adapted = true;
    const QPointF bottom = m_referenceView->mapFromGlobal(m_responder->mapToGlobal(QPointF(0, m_responder->height())));
    // Where the field's bottom lies with the view at rest: the view may be
    // up (or on its way) from an earlier notice.
    const double restingBottom = bottom.y() + (m_frameBeforeAdapt.y() - m_viewToAdapt->geometry().y());
    const int offset = offsetFor(ViewController::screenSize().height(), restingBottom, m_boardFrame.height());
    const QRect target = m_frameBeforeAdapt.translated(0, offset);
    cancelPendingMove();
    QPointer<PXBoardShowupAdapter> self(this);
    m_pendingMove = pos::afterSeconds(kMoveDelaySeconds, this, [self, target, seconds] {
        if (self && self->m_adapted)
            self->animateTo(target, seconds);
    });
}

void PXBoardShowupAdapter::viewWillHideInDuration(double seconds)
{
    if (!ready())
        return;
    // A move still waiting for its delay would land after this and leave the
    // view up with the keyboard gone.
    cancelPendingMove();
    if (!m_adapted)
        return;
    m_adapted = false;
    animateTo(m_frameBeforeAdapt, seconds);
}
