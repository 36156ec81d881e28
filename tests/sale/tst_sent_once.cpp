// Every request of the sale, its services, the terminal binding, the card-BIN
// lookup, the withdrawal and the screens that ask as they open, against a peer that handles the request and then
// closes the connection without answering: the request arrives exactly once
// (the network layer must not send it again by itself), and the screen or the
// service takes the operation's own no-reply path.
#include "SaleRig.h"
#include "SaleFixture.h"

#include "BankListViewController.h"
#include "DefaultMessage.h"
#include "MyAccountViewController.h"
#include "NewsViewController.h"
#include "Networking.h"
#include "PopupAction.h"
#include "SaleScreens.h"
#include "SuccessViewController.h"
#include "SwipeInfo.h"
#include "TerminalMgr.h"
#include "TransFaileViewController.h"
#include "UploadCardImageViewController.h"
#include "WithdrawalRequests.h"

#include <BackendPeer.h>
#include <BackendSms.h>
#include <WebPeers.h>

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QtTest>

using namespace salerig;

namespace {
// Runs every request of the sale, its image services, the terminal binding, the card-BIN lookup,
// the withdrawal calls and the screens that fetch on opening against peers scripted to handle the
// request and then close the connection without answering. Each test builds a fresh Rig and
// SaleFixture, with the real result screens and the rig's signature and card read installed, and
// one data-driven test lists each operation with the "peer path" pairs to close. The operation is
// then driven through its screen or service and its no-reply path checked. The test then waits
// until the shared network manager holds no replies and counts each closed path's requests.
const QString kNoServer = QStringLiteral("哟~，服务器开小差了，请您稍后再试吧");
const QString kBadNetwork = QStringLiteral("网络好像很差哦");
// Back-end paths closed by the terminal, card-BIN and withdrawal rows.
const QString kBinding = QStringLiteral("/small_agent/appBundlingController.htm");
const QString kCardBin = QStringLiteral("/web_cardbin/cardbin/get.lyt");
const QString kWithdraw = QStringLiteral("/small_agent/recordAppController/t0withdraw.htm");
const QString kCard = QStringLiteral("6222021234567890123");
} // namespace

class TstSentOnce : public QObject {
    Q_OBJECT
    std::unique_ptr<Rig> rig;
    std::unique_ptr<SaleFixture> fx;

    // The top of the fixture's stack cast to T, or null when it is another type; used both to wait
    // for a screen and to read it.
    template <class T> T* top() const { return qobject_cast<T*>(fx->nav->topViewController()); }
    sim::BackendPeer* backend() const { return rig->host->peerOf<sim::BackendPeer>(); }
    // Maps the first word of a "peer path" entry to its peer; any name other than picture,
    // reconfirm or cardbin falls through to the back end.
    sim::HttpPeer* peerNamed(const QString& name) const
    {
        if (name == QLatin1String("picture"))
            return rig->picture;
        if (name == QLatin1String("reconfirm"))
            return rig->reconfirm;
        if (name == QLatin1String("cardbin"))
            return rig->host->peerOf<sim::CardBinPeer>();
        return backend();
    }
    // The box on screen ("" when none), closed.
    QString takePopup() { return fx->takePopup(); }
    // Waits up to 20 s for a box and closes it; the "<no box>" text makes a QCOMPARE report a
    // missing box instead of an empty string.
    QString waitForPopup()
    {
        if (!QTest::qWaitFor([this] { return fx->popup() != nullptr; }, 20000))
            return QStringLiteral("<no box>");
        return takePopup();
    }
    // Pushes a receipt with one data row plus the batch, trace, merchant and terminal values the
    // SMS request uses; termianl_no is the key as the controller reads it.
    SuccessViewController* pushReceipt()
    {
        auto* receipt = new SuccessViewController(QStringLiteral("电子签购单"));
        receipt->setDataList({QStringList{QStringLiteral("卡号"), QStringLiteral("622202*****0123")}});
        receipt->setBatchNumber(QStringLiteral("100001"));
        receipt->setDicParams({{QStringLiteral("tran_num"), QStringLiteral("100007")},
                               {QStringLiteral("merchant_no"), QStringLiteral("898310000000001")},
                               {QStringLiteral("termianl_no"), QStringLiteral("10000001")}});
        fx->nav->pushViewController(receipt, false);
        return receipt;
    }
    // Looks for the first row titled with the reason-code label and compares its value; returns
    // false when the failure screen lists no such row.
    bool resultCodeIs(const ResultRows& rows, const QString& code) const
    {
        for (const auto& row : rows)
            if (row.value(0) == QStringLiteral("失败原因码"))
                return row.value(1) == code;
        return false;
    }

private slots:
    // A new rig and fixture per test, so peers, scripts and counts never carry over between rows.
    void init()
    {
        rig = std::make_unique<Rig>();
        fx = std::make_unique<SaleFixture>();
        // The real result screens and image service; the rig's signature and card read.
        SaleFixture::useRealResultScreens([this] { rig->installScreens(); });
        auto* dm = DefaultMessage::shareDefaultMessage();
        dm->setMerchantKey(QStringLiteral("DEMOKEY0000000000000000000000001"));
    }
    // The box is closed before the fixture, and the fixture is dropped before the rig whose peers
    // it talks to.
    void cleanup()
    {
        takePopup();
        fx.reset();
        rig.reset();
    }

    // op: the operation; closed: "peer path" pairs whose requests are handled
    // and then closed unanswered; each of them must arrive exactly once.
    void closedUnansweredArrivesOnce_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("closed");
        using S = sim::SaleServices;
        // The SMS route without its query part, as requests are counted by path.
        const QString sms = sim::kSmsReceiptRoute.section(QLatin1Char('?'), 0, 0);
        // Each row gives the operation and the paths closed for it; the row tag names the path the
        // operation must take.
        QTest::newRow("signature upload: the signature re-confirmation decides")
            << "signature upload" << QStringList{"picture " + S::kSaveSignature};
        QTest::newRow("signature upload and its re-confirmation: sign again")
            << "signature re-confirmation" << QStringList{"picture " + S::kSaveSignature, "reconfirm " + S::kImageValidate};
        QTest::newRow("transaction re-confirmation after a decline: failure screen")
            << "transaction re-confirmation" << QStringList{"reconfirm " + S::kTransValidate};
        QTest::newRow("card-photograph check: failure screen 1000")
            << "card-photograph check" << QStringList{"reconfirm " + S::kFixedValidate};
        QTest::newRow("signature download: receipt without the signature")
            << "signature download" << QStringList{"picture " + S::kGetSignature};
        QTest::newRow("card photograph upload: stays for another try")
            << "card photograph upload" << QStringList{"picture " + S::kSaveCardPhoto};
        QTest::newRow("SMS receipt: server busy box") << "SMS receipt" << QStringList{"backend " + sms};
        QTest::newRow("terminal list") << "terminal list" << QStringList{"backend " + kBinding};
        QTest::newRow("terminal binding (15 s POST)") << "terminal binding" << QStringList{"backend " + kBinding};
        QTest::newRow("card-BIN lookup (GET)") << "card-BIN lookup" << QStringList{"cardbin " + kCardBin};
        QTest::newRow("withdrawal: unknown outcome") << "withdrawal" << QStringList{"backend " + kWithdraw};
        QTest::newRow("withdrawable amount") << "withdrawable amount"
                                             << QStringList{"backend " + WithdrawalRequests::kAvailableAmountPath};
        QTest::newRow("withdrawal fee") << "withdrawal fee"
                                        << QStringList{"backend " + WithdrawalRequests::kCommissionPath.section(QLatin1Char('?'), 0, 0)};
        QTest::newRow("account hub's summary") << "account hub"
                                               << QStringList{"backend " + WithdrawalRequests::kAccountSummaryPath};
        QTest::newRow("message centre") << "message centre" << QStringList{"backend /small_agent/appInformation.htm"};
        QTest::newRow("bank list (GET)") << "bank list" << QStringList{"backend /small_agent/bankController.htm"};
    }
    void closedUnansweredArrivesOnce()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, closed);
        // Each entry splits at the space into peer name and path; handleThenClose makes that peer
        // act on the request and drop the connection unanswered.
        for (const QString& c : closed) {
            sim::HttpScript s;
            s.handleThenClose = true;
            peerNamed(c.section(QLatin1Char(' '), 0, 0))->script(c.section(QLatin1Char(' '), 1), s);
        }
        // Amounts are 12 digits in cents: 100.00 stays below the card-photograph threshold,
        // 5000.00 reaches it.
        const QString small = QStringLiteral("000000010000"); // 100.00, below the threshold
        const QString large = QStringLiteral("000000500000"); // 5000.00, at the threshold

        // Only the signature upload is closed, and the re-confirmation is answered, so the sale
        // reaches the receipt with one acquirer request and one signature screen.
        if (op == QLatin1String("signature upload")) {
            // The image service kept the signature: the re-confirmation says so
            // and the sale goes on as after an accepted upload.
            rig->startSale(small, cardRecord(small, false, true));
            QTRY_VERIFY_WITH_TIMEOUT(top<SuccessViewController>(), 20000);
            QCOMPARE(rig->reconfirm->requestsTo(sim::SaleServices::kImageValidate).size(), 1);
            QCOMPARE(rig->acquirer->requests().size(), 1);
            QCOMPARE(rig->screens.signaturesPresented, 1);
        } else if (op == QLatin1String("signature re-confirmation")) {
            // With both the upload and its re-confirmation closed, the sale stops at an alert:
            // nothing reaches the acquirer, no result screen opens, and every HUD shown was
            // hidden.
            rig->startSale(small, cardRecord(small, false, true));
            QTRY_VERIFY_WITH_TIMEOUT(!rig->screens.alerts.isEmpty(), 20000);
            QCOMPARE(rig->screens.alerts, QStringList{QStringLiteral("温馨提示|服务器连接失败, 请稍后重试")});
            QCOMPARE(rig->acquirer->requests().size(), 0);
            QCOMPARE(rig->screens.results(), 0);
            QCOMPARE(rig->screens.hudShown, rig->screens.hudHidden);
        } else if (op == QLatin1String("transaction re-confirmation")) {
            // A declined amount; the failure screen must carry reason code 51 even though the
            // re-confirmation after the decline got no answer.
            const QString declined = QStringLiteral("000000000151");
            rig->startSale(declined, cardRecord(declined, false, true));
            QTRY_VERIFY_WITH_TIMEOUT(top<TransFaileViewController>(), 20000);
            QVERIFY(resultCodeIs(top<TransFaileViewController>()->dataList(), QStringLiteral("51")));
        } else if (op == QLatin1String("card-photograph check")) {
            // No box: the failure screen says it.
            rig->startSale(large, cardRecord(large, false, true));
            QTRY_VERIFY_WITH_TIMEOUT(top<TransFaileViewController>(), 20000);
            QVERIFY(!fx->popup());
            QVERIFY(resultCodeIs(top<TransFaileViewController>()->dataList(), QStringLiteral("1000")));
            QCOMPARE(rig->screens.signaturesPresented, 0);
        } else if (op == QLatin1String("signature download")) {
            // The receipt still opens after the server-busy box, without a signature image.
            rig->startSale(small, cardRecord(small, false, true));
            QCOMPARE(waitForPopup(), kNoServer);
            QTRY_VERIFY_WITH_TIMEOUT(top<SuccessViewController>(), 20000);
            QVERIFY(top<SuccessViewController>()->imgSign().isNull());
        } else if (op == QLatin1String("card photograph upload")) {
            // Same setup as the results test; an unanswered upload reports false, shows the
            // server-busy box and keeps the screen with its button on for another try.
            auto* screen = new UploadCardImageViewController(QStringLiteral("大额交易安全保障"));
            CardImageInfo info;
            info.batchNumber = QStringLiteral("100001");
            info.posTraceNo = QStringLiteral("100007");
            info.merchantNo = QStringLiteral("898310000000001");
            info.terminalNo = QStringLiteral("10000001");
            screen->setImgInfo(info);
            screen->setStrCardNo(kCard);
            QList<bool> answers;
            screen->setDidUploadCardImgSuccessHandler([&answers](bool ok) { answers << ok; });
            fx->nav->pushViewController(screen, false);
            QTRY_VERIFY(screen->isAppeared());
            screen->pressSelImageButton();
            QTRY_VERIFY(!screen->photo().isNull());
            screen->pressUploadButton();
            QTRY_COMPARE_WITH_TIMEOUT(answers, QList<bool>{false}, 20000);
            QCOMPARE(takePopup(), kNoServer);
            QVERIFY(screen->uploadButton()->isEnabled());
            QCOMPARE(top<UploadCardImageViewController>(), screen);
        } else if (op == QLatin1String("SMS receipt")) {
            // An unanswered SMS shows the busy box, re-enables the button and keeps the typed
            // number.
            auto* receipt = pushReceipt();
            QTRY_VERIFY(receipt->isAppeared());
            receipt->phoneField()->setText(QStringLiteral("13912345678"));
            receipt->pressSendMsgButton();
            QCOMPARE(waitForPopup(), kNoServer);
            QVERIFY(receipt->sendMsgCell()->btnSend()->isEnabled());
            QCOMPARE(receipt->phoneField()->text(), QStringLiteral("13912345678"));
        } else if (op == QLatin1String("terminal list")) {
            // status starts at 1 so that -1 proves the callback ran with its no-reply status; the
            // bad-network box follows.
            int status = 1;
            TerminalMgr().getTerminalListForTel(QStringLiteral("13800000000"),
                                                [&status](int s, const QList<DeviceModel>&) { status = s; });
            QTRY_COMPARE_WITH_TIMEOUT(status, -1, 20000);
            QCOMPARE(takePopup(), kBadNetwork);
        } else if (op == QLatin1String("terminal binding")) {
            int status = 1;
            TerminalMgr().addTerminal(QStringLiteral("SN0001"), QStringLiteral("13800000000"),
                                      [&status](int s) { status = s; });
            QTRY_COMPARE_WITH_TIMEOUT(status, -1, 20000);
            QCOMPARE(takePopup(), kBadNetwork);
        } else if (op == QLatin1String("card-BIN lookup")) {
            int status = 1;
            TerminalMgr().queryCardInfo(kCard, [&status](int s, std::shared_ptr<CardInfo>) { status = s; });
            QTRY_COMPARE_WITH_TIMEOUT(status, -1, 20000);
            QCOMPARE(takePopup(), kBadNetwork);
        } else if (op == QLatin1String("withdrawal")) {
            // The raw body, empty here, is read as a withdrawal reply; with no answer the outcome
            // is unknown, not failed, with its own message.
            std::optional<WithdrawalRequests::Outcome> outcome;
            WithdrawalRequests::sendWithdraw(QStringLiteral("100.00"), [&outcome](const QByteArray& body) {
                outcome = WithdrawalRequests::readReply(WithdrawalRequests::Operation::Withdraw, body);
            });
            QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
            QVERIFY(outcome->unknown);
            QCOMPARE(outcome->message, WithdrawalRequests::kUnknownOutcome);
        } else if (op == QLatin1String("withdrawable amount") || op == QLatin1String("withdrawal fee")) {
            // Both queries report noReply, each with its own text.
            const bool amount = op == QLatin1String("withdrawable amount");
            std::optional<WithdrawalRequests::Outcome> outcome;
            auto read = [&outcome, amount](const QByteArray& body) {
                outcome = WithdrawalRequests::readReply(amount ? WithdrawalRequests::Operation::AvailableAmount
                                                               : WithdrawalRequests::Operation::Commission,
                                                        body);
            };
            if (amount)
                WithdrawalRequests::sendAvailableAmount(read);
            else
                WithdrawalRequests::sendCommission(QStringLiteral("100.00"), read);
            QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
            QVERIFY(outcome->noReply);
            QCOMPARE(outcome->message, amount ? QStringLiteral("服务器连接异常!!!") : WithdrawalRequests::kServerError);
        } else if (op == QLatin1String("account hub") || op == QLatin1String("message centre")
                   || op == QLatin1String("bank list")) {
            // Screens that ask as they open, each with its own connection-failure text.
            ViewController* screen = nullptr;
            QString text;
            if (op == QLatin1String("account hub")) {
                screen = new MyAccountViewController;
                text = QStringLiteral("服务器连接失败");
            } else if (op == QLatin1String("message centre")) {
                screen = new NewsViewController;
                text = QStringLiteral("服务器连接失败， 请稍后重试");
            } else {
                screen = new BankListViewController;
                text = QStringLiteral("网络异常, 请稍后重试!");
            }
            fx->nav->pushViewController(screen, false);
            QCOMPARE(waitForPopup(), text);
        } else {
            QFAIL("unknown operation");
        }

        // Every reply object gone: a request sent again would have arrived by now.
        QTRY_VERIFY_WITH_TIMEOUT(Networking::manager()->findChildren<QNetworkReply*>().isEmpty(), 20000);
        QCoreApplication::processEvents();
        for (const QString& c : closed) {
            const QString path = c.section(QLatin1Char(' '), 1);
            // The photograph check sends its validate request twice, so two arrivals are expected
            // for that path and one for every other.
            const int expected = path == sim::SaleServices::kFixedValidate ? 2 : 1; // the check asks twice by design
            QCOMPARE(peerNamed(c.section(QLatin1Char(' '), 0, 0))->requestsTo(path).size(), expected);
        }
        // No HUD may be left over after any no-reply path.
        QCOMPARE(ZUIAction::hudCount(), 0);
    }
};

QTEST_MAIN(TstSentOnce)
#include "tst_sent_once.moc"
