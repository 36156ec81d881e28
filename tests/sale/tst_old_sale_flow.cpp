// The balance inquiry and the trade type choice against the Bluetooth reader
// and the simulated acquiring host: a sign-in that continues into a balance
// inquiry, read, signed and answered with field 54, ends on the balance screen
// (a debit balance shown negative, a short field as a failure); choosing a
// trade type signs in only when the host changes, stores the new type only
// after a sign-in that succeeded, and one tap is one sale.
#include "ReaderWorld.h"

#include "AlertDelegate.h"
#include "AppDelegate.h"
#include "SaleUiApp.h"
#include "BalanceViewController.h"
#include "DefaultMessage.h"
#include "InteractionEvents.h"
#include "NavigationController.h"
#include "PopupAction.h"
#include "SaleScreenHooks.h"
#include "SaleScreens.h"
#include "SaleUi.h"
#include "Settings.h"
#include "TradeSelectingViewController.h"
#include "TransFaileViewController.h"
#include "Window.h"
#include "ZSignView.h"
#include "ZSignatureController.h"
#include "ZUIAction.h"

#include <AcquirerPeer.h>
#include <LYTConfig.h>
#include <PurchaseProcess.h>
#include <SignProcess.h>
#include <SimHost.h>

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
// Counts the sales started, without reading a card.
struct SaleLog {
    QStringList amounts;
};
SaleLog g_sales;

class CountedCardRead : public SaleCardRead {
public:
    explicit CountedCardRead(PurchaseProcess& p) { g_sales.amounts << p.amount(); }
    void start() override {}
    void stop() override {}
};
} // namespace

class TstOldSaleFlow : public QObject {
    Q_OBJECT
    std::unique_ptr<ReaderWorld> world;
    const QString pan = QStringLiteral("6222021234567890123");
    sim::AcquirerPeer* acquirer() const { return world->env().sim()->peerOf<sim::AcquirerPeer>(); }
    NavigationController* nav() const { return AppDelegate::shared()->zNaviController(); }
    int signIns() const
    {
        int n = 0;
        for (const auto& r : acquirer()->requests())
            n += r.message.type == QLatin1String("0800");
        return n;
    }
    TradeSelectingViewController* openChoice(const QString& amount)
    {
        auto* s = new TradeSelectingViewController;
        s->setAmount(amount);
        nav()->pushViewController(s, false);
        [&] { QTRY_VERIFY(s->isAppeared()); }();
        return s;
    }

private slots:
    void initTestCase()
    {
        world = std::make_unique<ReaderWorld>();
        QVERIFY2(world->ok(), qPrintable(world->error()));
        app::wireSaleUi();
        sale::registerSaleScreens();
        auto* dm = DefaultMessage::shareDefaultMessage();
        dm->setFlag(DefaultMessage::Approved);
        dm->setScompany(QStringLiteral("维塔便利店"));
        dm->setShopperid(QStringLiteral("100000000000001"));
        dm->setFixamount(QStringLiteral("5000"));
        QVERIFY(world->connectReader());
        world->takeBox();
        QTRY_COMPARE(ZUIAction::hudCount(), 0);
    }
    void cleanupTestCase()
    {
        PurchaseProcess::setCardReadFactory({});
        SaleScreenHooks::setPinPad(nullptr);
        SaleScreenHooks::setAlertDelegate(nullptr);
        SaleScreenHooks::setAmountScreen(nullptr);
        SaleUi::shared().reset();
        SignProcess::setPurchaseStarter(nullptr);
        world.reset();
    }
    void cleanup()
    {
        PurchaseProcess::setCardReadFactory({});
        acquirer()->setSignInResponseCode(QStringLiteral("00"));
        world->takeBox();
        if (auto* n = nav()) {
            if (n->presentedViewController())
                n->dismissViewControllerAnimated(false);
            n->popToRootViewControllerAnimated(false);
        }
        QTRY_COMPARE_WITH_TIMEOUT(ZUIAction::hudCount(), 0, 15000);
        QVERIFY(!pos::isIgnoringInteractionEvents());
    }

    void balance_inquiry_ends_on_the_balance_screen_data()
    {
        QTest::addColumn<QString>("raw54");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("shown");
        QTest::newRow("credit balance") << "" << qint64(123456) << "￥1234.56";
        QTest::newRow("debit balance shown negative") << "" << qint64(-1230) << "-￥12.30";
        QTest::newRow("short field: a failure, no amount") << "156C00001230" << qint64(0) << "";
    }
    void balance_inquiry_ends_on_the_balance_screen()
    {
        QFETCH(QString, raw54);
        QFETCH(qint64, cents);
        QFETCH(QString, shown);
        if (raw54.isEmpty())
            acquirer()->purchases().balances().setBalance(pan, cents);
        else
            acquirer()->purchases().balances().setRawField(pan, raw54);
        world->reader(QStringLiteral("card"),
                      {{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), pan},
                       {QStringLiteral("track2"), QStringLiteral("6222021234567890123=27122010000012345")}});
        world->reader(QStringLiteral("pin"), {{QStringLiteral("pin"), QStringLiteral("123456")}});
        acquirer()->purchases().clear();
        acquirer()->clearRequests();

        // The sign-in whose continuation is a balance inquiry.
        SignProcess sign;
        sign.setFromDirection(QStringLiteral("balance"));
        sign.start();

        ZSignatureController* signature = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((signature = qobject_cast<ZSignatureController*>(AppDelegate::shared()->signatureVC()))
                                     && signature->isAppeared() && nav()->presentedViewController(),
                                 30000);
        signature->signView()->touchesBegan({{40, 60}});
        signature->signView()->touchesMoved({{90, 30}, {140, 90}, {200, 40}});
        signature->signView()->touchesEnded();
        signature->submitBtn()->click();

        QTRY_VERIFY_WITH_TIMEOUT(!acquirer()->purchases().records().isEmpty(), 30000);
        const sim::PurchaseRecord asked = acquirer()->purchases().records().first();
        QCOMPARE(asked.processingCode, QStringLiteral("310000"));
        QVERIFY(asked.amount.isEmpty());
        QVERIFY(asked.macOk);
        QCOMPARE(asked.responseCode, QStringLiteral("00"));
        QCOMPARE(signIns(), 1);

        if (shown.isEmpty()) {
            TransFaileViewController* failure = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                (failure = qobject_cast<TransFaileViewController*>(nav()->topViewController())), 15000);
            QVERIFY(failure->dataList().contains(QStringList{QStringLiteral("失败原因"), QStringLiteral("余额信息无法识别")}));
            for (auto* vc : nav()->viewControllers())
                QVERIFY(!qobject_cast<BalanceViewController*>(vc));
        } else {
            BalanceViewController* balance = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((balance = qobject_cast<BalanceViewController*>(nav()->topViewController()))
                                         && balance->isAppeared(),
                                     15000);
            QCOMPARE(balance->cardNo(), pan);
            QCOMPARE(balance->amount(), shown);
            QVERIFY(balance->cellForRow(1));
            QCOMPARE(balance->cellForRow(1)->contentLabel()->text(), shown);
            QCOMPARE(balance->amount().startsWith(QLatin1Char('-')), cents < 0);
        }
        // The driver dismisses the signature screen; nothing is left counted.
        QTRY_VERIFY_WITH_TIMEOUT(!nav()->presentedViewController(), 15000);
        QTRY_VERIFY(!AlertDelegate::sharedInstance()->currentAlert());
    }

    void same_trade_type_twice_signs_in_once()
    {
        PurchaseProcess::setCardReadFactory([](PurchaseProcess& p) { return std::make_unique<CountedCardRead>(p); });
        g_sales = {};
        pos::Settings::shared().remove(LYTConfig::kServerKey);
        acquirer()->clearRequests();

        // First ever choice: the stored type counts as 0, so T+1 signs in first.
        auto* first = openChoice(QStringLiteral("000000002058"));
        first->t1Button()->click();
        QVERIFY(!first->t1Button()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(g_sales.amounts.size(), 1, 15000);
        QCOMPARE(g_sales.amounts.first(), QStringLiteral("000000002058"));
        QCOMPARE(signIns(), 1);
        QCOMPARE(LYTConfig::getServerType(), 1);

        // The second T+1 goes to the sale at once.
        auto* second = openChoice(QStringLiteral("000000001000"));
        second->t1Button()->click();
        QCOMPARE(g_sales.amounts, (QStringList{QStringLiteral("000000002058"), QStringLiteral("000000001000")}));
        QCOMPARE(signIns(), 1);
    }

    void a_double_tap_is_one_sale()
    {
        PurchaseProcess::setCardReadFactory([](PurchaseProcess& p) { return std::make_unique<CountedCardRead>(p); });
        g_sales = {};
        LYTConfig::setServerType(1);
        acquirer()->clearRequests();

        auto* s = openChoice(QStringLiteral("000000003000"));
        s->tradeTypeT0Action();
        s->tradeTypeT0Action();
        s->tradeTypeT1Action();
        QVERIFY(s->isBusy());
        QTRY_COMPARE_WITH_TIMEOUT(g_sales.amounts.size(), 1, 15000);
        QCOMPARE(LYTConfig::getServerType(), TradeSelectingViewController::kT0ServerType);
        // Whatever else arrives later, it is still one sign-in and one sale.
        s->tradeTypeT0Action();
        QTRY_COMPARE_WITH_TIMEOUT(ZUIAction::hudCount(), 0, 5000);
        QCOMPARE(signIns(), 1);
        QCOMPARE(g_sales.amounts.size(), 1);

        // On a host already chosen: two taps, one sale.
        g_sales = {};
        auto* again = openChoice(QStringLiteral("000000004000"));
        again->t0Button()->click();
        again->t0Button()->click();
        QCOMPARE(g_sales.amounts, QStringList{QStringLiteral("000000004000")});
    }

    void a_failed_sign_in_keeps_the_stored_type()
    {
        PurchaseProcess::setCardReadFactory([](PurchaseProcess& p) { return std::make_unique<CountedCardRead>(p); });
        g_sales = {};
        LYTConfig::setServerType(1);
        acquirer()->setSignInResponseCode(QStringLiteral("96"));
        acquirer()->clearRequests();

        auto* s = openChoice(QStringLiteral("000000002058"));
        s->t0Button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!s->isBusy(), 15000);
        QCOMPARE(world->takeBox(), QStringLiteral("温馨提示|签到失败|知道了"));
        QCOMPARE(signIns(), 1);
        QCOMPARE(LYTConfig::getServerType(), 1);
        QVERIFY(g_sales.amounts.isEmpty());
        QVERIFY(s->t0Button()->isEnabled() && s->t1Button()->isEnabled());

        // The host answers again: the same choice now signs in there and sells.
        acquirer()->setSignInResponseCode(QStringLiteral("00"));
        s->t0Button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(g_sales.amounts.size(), 1, 15000);
        QCOMPARE(signIns(), 2);
        QCOMPARE(LYTConfig::getServerType(), TradeSelectingViewController::kT0ServerType);
    }
};

QTEST_MAIN(TstOldSaleFlow)
#include "tst_old_sale_flow.moc"
