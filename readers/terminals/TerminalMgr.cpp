/*
 * Wraps TerminalWeb requests. Each method forwards the request, shows any non-success status
 * through WebErrProcessor with a short call name for the log, and passes the outcome to the
 * caller's block when one is given. The lambdas capture a copy of the shared TerminalWeb, so it
 * lives until the reply even if the manager is destroyed first. isTerminal is built on
 * getTerminalListForTel, and queryCardInfo also updates SwipDataCache.
 */
#include "TerminalMgr.h"

#include <SwipeInfo.h>
#include <WebErrProcessor.h>

#include <Log.h>

namespace {
void showFailure(const char* call, int status, const QString& message)
{
    WebErrProcessor p;
    p.setStrLog(QString::fromLatin1(call));
    p.handleErrStatus(status, message);
}
} // namespace

TerminalMgr::TerminalMgr()
    : m_tw(std::make_shared<TerminalWeb>())
{
}

void TerminalMgr::getTerminalListForTel(const QString& tel, TerminalWeb::ListBlock returnBlock)
{
    auto keep = m_tw; // the request outlives a manager released early
    m_tw->getTerminalListForTel(tel, [keep, returnBlock](int status, const QList<DeviceModel>& list) {
        // On failure the list is replaced by an empty one, so callers never get a partial list.
        if (status != WebErrSuccess) {
            showFailure("terminal list", status, QString());
            if (returnBlock)
                returnBlock(status, {});
            return;
        }
        if (returnBlock)
            returnBlock(status, list);
    });
}

void TerminalMgr::isTerminal(const QString& serial, const QString& tel, std::function<void(bool)> returnBlock)
{
    // An exact whole-string comparison with TERMNO, unlike the six-character tail match of the
    // selection screen. A failed fetch answers false, after the failure has been shown.
    getTerminalListForTel(tel, [serial, returnBlock](int status, const QList<DeviceModel>& list) {
        bool bound = false;
        if (status == WebErrSuccess)
            for (const auto& d : list)
                if (d.TERMNO() == serial) {
                    bound = true;
                    break;
                }
        if (returnBlock)
            returnBlock(bound);
    });
}

void TerminalMgr::addTerminal(const QString& serial, const QString& tel, std::function<void(int)> returnBlock)
{
    auto keep = m_tw;
    m_tw->addTerminal(serial, tel, [keep, returnBlock](int status, const QString& message) {
        if (status != WebErrSuccess)
            showFailure("binding", status, message);
        if (returnBlock)
            returnBlock(status);
    });
}

void TerminalMgr::queryCardInfo(const QString& cardNo, TerminalWeb::CardBlock returnBlock)
{
    auto keep = m_tw;
    m_tw->queryCardInfo(cardNo, [keep, returnBlock](int status, std::shared_ptr<CardInfo> info) {
        if (status != WebErrSuccess) {
            // The failure is recorded in the cache before it is shown. On success with a null
            // info, the stored card info is left as it was.
            SwipDataCache::sharedSwipData()->cardBinLookupFailed();
            showFailure("card BIN", status, QString());
            if (returnBlock)
                returnBlock(status, nullptr);
            return;
        }
        if (info)
            SwipDataCache::sharedSwipData()->setCardInfo(info);
        if (returnBlock)
            returnBlock(status, info);
    });
}
