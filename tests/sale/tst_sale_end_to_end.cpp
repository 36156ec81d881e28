// One sale through the sale screens with the Bluetooth reader and every
// simulated peer: the amount keypad, the card prompt, the PIN on the reader's
// keypad, the signature screen, the upload and the host's approval; the busy
// indicator meets one hide per show and nothing is left on screen.
#include "ReaderWorld.h"

#include "AlertDelegate.h"
#include "AppDelegate.h"
#include "DefaultMessage.h"
#include "InteractionEvents.h"
#include "NavigationController.h"
#include "SaleScreenHooks.h"
#include "SaleScreens.h"
#include "SaleUi.h"
#include "SaleUiApp.h"
#include "SignatureRegistration.h"
#include "SwipingCardViewController.h"
#include "Window.h"
#include "ZAlertView.h"
#include "ZCalculatorController.h"
#include "ZSignView.h"
#include "ZSignatureController.h"
#include "ZUIAction.h"

#include <AcquirerPeer.h>
#include <SimHost.h>

#include <QPushButton>
#include <QtTest>

class TstSaleEndToEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<ReaderWorld> world;
    sim::AcquirerPeer* acquirer() const { return world->env().sim()->peerOf<sim::AcquirerPeer>(); }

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
    }
    void cleanupTestCase()
    {
        SaleScreenHooks::setPinPad(nullptr);
        SaleScreenHooks::setAlertDelegate(nullptr);
        SaleScreenHooks::setAmountScreen(nullptr);
        SaleUi::shared().reset();
        world.reset();
    }

    void a_sale_from_the_keypad_to_the_approval()
    {
        QVERIFY(world->connectReader());
        world->takeBox();
        QTRY_COMPARE(ZUIAction::hudCount(), 0);
        const QString pan = QStringLiteral("6222021234567890123");
        world->reader(QStringLiteral("card"),
                      {{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), pan},
                       {QStringLiteral("track2"), QStringLiteral("6222021234567890123=27122010000012345")}});
        world->reader(QStringLiteral("pin"), {{QStringLiteral("pin"), QStringLiteral("123456")}});
        acquirer()->purchases().clear();

        auto* nav = AppDelegate::shared()->zNaviController();
        QVERIFY(nav);
        auto* keypad = new ZCalculatorController(QStringLiteral("我要收款"));
        nav->pushViewController(keypad, false);
        QTRY_VERIFY(keypad->isAppeared());
        for (int d : {2, 0, 5, 8})
            keypad->key(ZCalculatorController::kDigitTag + d)->click();
        keypad->key(ZCalculatorController::kConfirmTag)->click();

        // The card prompt while the reader reads; then the signature screen.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SwipingCardViewController*>(nav->topViewController()), 15000);
        QCOMPARE(static_cast<SwipingCardViewController*>(nav->topViewController())->strAmount(),
                 QStringLiteral("000000002058"));
        ZSignatureController* sign = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sign = qobject_cast<ZSignatureController*>(AppDelegate::shared()->signatureVC())) &&
                                     sign->isAppeared(),
                                 30000);
        sign->signView()->touchesBegan({{40, 60}});
        sign->signView()->touchesMoved({{90, 30}, {140, 90}, {200, 40}});
        sign->signView()->touchesEnded();
        sign->submitBtn()->click();
        // The application delegate keeps the sale's own upload state, read at termination.
        QVERIFY(dynamic_cast<SignatureUploadState*>(AppDelegate::shared()->saveImageProcess()));

        // Approved by the host; the driver dismisses the signature screen.
        QTRY_VERIFY_WITH_TIMEOUT(!acquirer()->purchases().approved().isEmpty(), 30000);
        const auto approved = acquirer()->purchases().approved().first();
        QCOMPARE(approved.amount, QStringLiteral("000000002058"));
        QCOMPARE(approved.pan, pan);
        QVERIFY(approved.macOk);
        QVERIFY(approved.pinPresent);
        QTRY_VERIFY_WITH_TIMEOUT(!nav->presentedViewController(), 15000);
        // Every show of the busy indicator met its hide; no notice or suspension is left.
        QTRY_COMPARE_WITH_TIMEOUT(ZUIAction::hudCount(), 0, 15000);
        QVERIFY(!ZUIAction::hudView());
        QVERIFY(!pos::isIgnoringInteractionEvents());
        QTRY_VERIFY(!AlertDelegate::sharedInstance()->currentAlert());
    }
};

QTEST_MAIN(TstSaleEndToEnd)
#include "tst_sale_end_to_end.moc"
