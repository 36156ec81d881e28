#pragma once
// The four requests of the same-day (D0) withdrawal on the app host, built
// from the logged-in merchant's data at the moment they are sent, and the
// meaning of their replies. Every body goes through FormBody; the signed ones
// carry "mac" over their fixed signing text, the key itself is never sent.
#include "FormBody.h"
#include "JsonText.h"

#include <QByteArray>
#include <QString>
#include <functional>

class AcountModel;

class WithdrawalRequests {
public:
    enum class Operation { AccountSummary, AvailableAmount, Commission, Withdraw };
    using BackData = std::function<void(const QByteArray& body)>;

    static inline const QString kAccountSummaryPath = QStringLiteral("/small_agent/recordAppController/immediatelyMoney.htm");
    static inline const QString kAvailableAmountPath = QStringLiteral("/small_agent/recordAppController/balance.htm");
    static inline const QString kCommissionPath = QStringLiteral("/small_agent/appCommissionCotroller.htm?method=d0Commission");
    static inline const QString kWithdrawPath = QStringLiteral("/small_agent/recordAppController/t0withdraw.htm");
    static constexpr int kPageSize = 20;

    // "LS" and the local time "yyyyMMddHHmmss" of the app clock.
    static QString traceNo();
    // 100 -> 100.00, 100.5 -> 100.50, 100.55 unchanged (a text that passed the amount pattern).
    static QString completeAmount(const QString& amount);

    // The bodies (without the version suffix that Networking appends).
    static FormBody accountSummaryBody(int page);
    static FormBody availableAmountBody(const QString& traceNo);
    static FormBody commissionBody(const QString& amount);
    static FormBody withdrawBody(const QString& completedAmount, const QString& traceNo);
    static QString url(const QString& path);

    // Senders. The account summary shows no busy indicator; the other three
    // show it just before sending and hide it (once) when the reply arrives,
    // before the reply reaches `back`, on the main thread.
    static void sendAccountSummary(int page, BackData back);
    static void sendAvailableAmount(BackData back);
    static void sendCommission(const QString& amount, BackData back);
    static void sendWithdraw(const QString& completedAmount, BackData back);

    // What a reply means and what the screen shows for it.
    struct Outcome {
        bool success = false;   // "rspCode" "0000"
        bool noReply = false;   // empty body
        // A withdrawal whose answer was lost or unreadable: it may have been applied.
        bool unknown = false;
        // The box to show; an empty title shows nothing.
        QString title;
        QString message;
        // The availability alert of the withdrawable amount closes by itself after this many seconds.
        double alertSeconds = 0;
        json::Reply reply;
    };
    static Outcome readReply(Operation op, const QByteArray& body);

    // The checks before a withdrawal is sent, in their order: a withdrawable
    // amount of zero (or none read yet), an amount that is not a number with
    // at most two decimals, an amount above the withdrawable amount (equal
    // passes, and so does 0.00). Compared exactly: the withdrawable amount is
    // never rounded up to the cent.
    enum class AmountCheck { Ok, NothingAvailable, BadAmount, OverLimit };
    static AmountCheck checkAmount(const QString& balance, const QString& amount);
    static inline const QString kNothingAvailable = QStringLiteral("可提现额度为零, 无法进行提现");
    static inline const QString kBadAmount = QStringLiteral("请输入正确金额(最多保留两位小数)");
    static inline const QString kOverLimit = QStringLiteral("输入金额超限");

    // Fills the four amounts of a successful account summary reply ("%@" of each value).
    static void fillAccount(AcountModel& model, const json::Reply& reply);

    static inline const QString kWarmTitle = QStringLiteral("温馨提示");
    static inline const QString kTitle = QStringLiteral("提示");
    static inline const QString kServerError = QStringLiteral("服务器连接异常, 请稍后重试");
    static inline const QString kUnknownOutcome = QStringLiteral("提现结果未知, 请查询提现记录后再操作");
};
