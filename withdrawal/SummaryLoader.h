#pragma once
// The account summary read by page for the screens that list the merchant's
// D0 withdrawal records: a first-page read makes every read before it stale,
// so only the latest appearance's replies reach the screen.
#include "RecordModel.h"
#include "WithdrawalRequests.h"

#include <QList>
#include <functional>

class QObject;
class ViewController;

class SummaryLoader {
public:
    // Sends the read of `page`; `done` runs with the reply unless `context`
    // has gone or a later first-page read was sent.
    void load(QObject* context, int page, std::function<void(const QByteArray& body)> done);

    // A summary reply read: on success the reply and its records.
    struct Page {
        WithdrawalRequests::Outcome outcome;
        QList<RecordModel> rows;
        bool success() const { return outcome.success; }
    };
    static Page read(const QByteArray& body);
    // The box for a failed read: no reply, "服务器连接失败"; otherwise the reply's own.
    static void showFailure(ViewController* screen, const Page& page);

private:
    int m_generation = 0;
};
