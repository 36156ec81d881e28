/*
 * Sends paged account summary reads, reads their replies into records and shows a box when a read
 * fails. A counter that rises on every first-page load tags each request. A reply is dropped
 * before `done` runs when its tag is older or its context object has been destroyed.
 */
#include "SummaryLoader.h"
#include "WithdrawalLook.h"

#include <QJsonArray>
#include <QPointer>

void SummaryLoader::load(QObject* context, int page, std::function<void(const QByteArray&)> done)
{
    if (page == 1)
        ++m_generation;
    // Example: page 1 and then page 2 both carry generation 1. A new page 1 raises the counter to
    // 2, so a page 2 reply still in flight is then discarded.
    const int generation = m_generation;
    QPointer<QObject> guard(context);
    // The loader lives in the screen: once the screen has gone it is not touched.
    WithdrawalRequests::sendAccountSummary(page, [this, guard, generation, done = std::move(done)](const QByteArray& body) {
        if (!guard || generation != m_generation)
            return;
        done(body);
    });
}

SummaryLoader::Page SummaryLoader::read(const QByteArray& body)
{
    Page page;
    page.outcome = WithdrawalRequests::readReply(WithdrawalRequests::Operation::AccountSummary, body);
    if (!page.outcome.success)
        return page;
    // A missing or non-array recordList gives no rows, while success stays true.
    for (const QJsonValue& item : page.outcome.reply.object.value(QStringLiteral("recordList")).toArray())
        page.rows << RecordModel::fromReplyItem(item.toObject());
    return page;
}

void SummaryLoader::showFailure(ViewController* screen, const Page& page)
{
    if (page.outcome.noReply)
        withdrawal_look::showBox(screen, WithdrawalRequests::kWarmTitle, QStringLiteral("服务器连接失败"));
    else
        withdrawal_look::showBox(screen, page.outcome.title, page.outcome.message);
}
