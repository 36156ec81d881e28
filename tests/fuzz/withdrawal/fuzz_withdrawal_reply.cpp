// The withdrawal operations' reply readers over arbitrary bytes. The first
// byte chooses the reader: 0 account summary (with the account it fills),
// 1 withdrawable amount, 2 commission, 3 withdrawal, 4 the account summary's
// record list; the rest is the reply body.
#include "AcountModel.h"
#include "SummaryLoader.h"
#include "WithdrawalRequests.h"
#include "FuzzCheck.h"
#include "FuzzSelect.h"

#include <cstdint>
using fuzz::check;

namespace {

using Op = WithdrawalRequests::Operation;

// A box's text is never a stand-in for a missing value.
void checkShownText(const QString& text)
{
    check(!text.contains(QLatin1String("(null)")));
}

void checkOutcome(Op op, const QByteArray& body, const WithdrawalRequests::Outcome& o)
{
    check(o.noReply == body.isEmpty());
    check(!(o.success && o.noReply));
    if (o.success) {
        check(o.title.isEmpty() && !o.unknown);
        return;
    }
    checkShownText(o.message);
    if (!o.title.isEmpty())
        check(!o.message.isEmpty());
    switch (op) {
    case Op::AccountSummary:
        check(o.noReply || !o.title.isEmpty());
        break;
    case Op::Withdraw:
        // A failed withdrawal always says something; an unknown one says so.
        check(!o.title.isEmpty());
        if (o.unknown)
            check(o.message == WithdrawalRequests::kUnknownOutcome);
        break;
    default:
        check(!o.unknown);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto in = fuzz::select(data, size, 5, 64 * 1024);
    if (!in)
        return 0;
    const QByteArray& body = in->rest;
    if (in->choice < 4) {
        const Op op = Op(in->choice);
        const WithdrawalRequests::Outcome o = WithdrawalRequests::readReply(op, body);
        checkOutcome(op, body, o);
        if (op == Op::AccountSummary && o.success) {
            AcountModel account;
            WithdrawalRequests::fillAccount(account, o.reply);
            for (const QString* v : {&account.availableAmount, &account.balanceAmount, &account.limitAmount,
                                     &account.pendingAmount})
                checkShownText(*v);
        }
        return 0;
    }
    const SummaryLoader::Page page = SummaryLoader::read(body);
    checkOutcome(Op::AccountSummary, body, page.outcome);
    if (!page.success())
        check(page.rows.isEmpty());
    for (const RecordModel& r : page.rows) {
        // A record's date shows only when its timestamp reads as one.
        check(r.date().isEmpty() || r.date().size() == 19);
        checkShownText(r.status());
        checkShownText(r.amount());
    }
    return 0;
}
