// The phone PIN pad with the keypad-less Bluetooth reader over the simulated
// reader and peers: the six digits tapped on the shuffled keys reach the
// reader, which encrypts them into the card record's PIN block, once.
#include "ReaderWorld.h"

#include "AppDelegate.h"
#include "NavigationController.h"
#include "PasswordInputViewController.h"
#include "SaleScreenHooks.h"
#include "SaleScreens.h"
#include "SwipeInfo.h"

#include <AcquirerKeys.h>
#include <SimCrypto.h>

#include <QPushButton>
#include <SecretText.h>
#include <QtTest>

namespace {
// Work-key strings passed to loadWorkKey as secret text.
const QString kDataKey = QStringLiteral("4230EF1CB268495597F4494DD23D8A72EB7A8DF9");
const QString kPinKey = QStringLiteral("BDBE59C77CF56415BAB6EAD19B49AD8C819DB114");
const QString kMacKey = QStringLiteral("31A7364CAC91CA39C0489F69BEC54FA2FB097599");
// Used for the card on the reader and again to decrypt the PIN block.
const QString kPan = QStringLiteral("6222021234567890123");
} // namespace

class TstSalePinReader : public QObject {
    Q_OBJECT
    std::unique_ptr<ReaderWorld> world;

private slots:
    void initTestCase()
    {
        world = std::make_unique<ReaderWorld>();
        // Stops the whole run with the world's own error when the simulated setup fails.
        QVERIFY2(world->ok(), qPrintable(world->error()));
        // Registers the sale screens so the reader's PIN request opens the phone pad.
        sale::registerSaleScreens();
    }
    void cleanupTestCase()
    {
        // Clears the hooks before the world goes, so none points into torn-down screens.
        SaleScreenHooks::setPinPad(nullptr);
        SaleScreenHooks::setAlertDelegate(nullptr);
        SaleScreenHooks::setAmountScreen(nullptr);
        world.reset();
    }

    void six_taps_reach_the_reader_as_the_pin_field()
    {
        QVERIFY(world->connectReader(QStringLiteral("QDM-M35-63250")));
        auto* reader = QDMSwiper::sharedInstance();
        int keyCalls = 0;
        JNSwiperResultPtr keys;
        reader->loadWorkKey(pos::SecretText::fromString(kDataKey), pos::SecretText::fromString(kPinKey), pos::SecretText::fromString(kMacKey), [&](JNSwiperResultPtr r) {
            ++keyCalls;
            keys = r;
        });
        // Waits up to 15 seconds for the single key-load callback.
        QTRY_COMPARE_WITH_TIMEOUT(keyCalls, 1, 15000);
        QVERIFY(keys->isSuccess());
        world->reader(QStringLiteral("card"),
                      {{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), kPan},
                       {QStringLiteral("track2"), QStringLiteral("6222021234567890123=27122010000012345")}});
        // Clears the command log, so the count below covers only the swipe.
        world->reader(QStringLiteral("clearLog"));
        int calls = 0;
        JNSwiperResultPtr read;
        // The swipe must bring up the phone PIN pad before its callback fires.
        reader->swipe(QStringLiteral("000000001000"), [&](JNSwiperResultPtr r) {
            ++calls;
            read = r;
        });
        auto* nav = AppDelegate::shared()->zNaviController();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PasswordInputViewController*>(nav->topViewController()), 15000);
        auto* pad = static_cast<PasswordInputViewController*>(nav->topViewController());
        QCOMPARE(pad->title(), QStringLiteral("输入支付密码"));
        const QString typed = QStringLiteral("204817");
        for (QChar c : typed) {
            // Keys are shuffled: each digit is found in keyboardValues; index 9 sits on the
            // kLastDigitTag button, the others on the button with that index.
            const int i = pad->keyboardValues().indexOf(c.digitValue());
            pad->keyboardsArr().value(i == 9 ? PasswordInputViewController::kLastDigitTag : i)->click();
        }
        QPushButton* ok = pad->keyboardsArr().value(PasswordInputViewController::kOkTag);
        ok->click();
        ok->click(); // a second OK is ignored
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 15000);
        QVERIFY2(read->isSuccess(), qPrintable(read->message()));
        const auto info = read->value().value<SwipeInfoPtr>();
        QVERIFY(info);
        // Decrypts the PIN block with the test PIN key and the PAN; it must give back the typed
        // digits.
        const sim::Secret pin = sim::crypto::decryptPinBlock(QByteArray::fromHex(sim::AcquirerKeys::kTestPinKey),
                                                             QByteArray::fromHex(info->encPin().bytes().toByteArray()), kPan);
        QCOMPARE(pin.bytes(), typed.toLatin1());
        int pinCommands = 0;
        // Counts commands with that prefix: exactly one despite two OK clicks, and the swipe
        // callback also fires once.
        for (const QString& c : world->readerCommands())
            pinCommands += c.startsWith(QLatin1String("f08900ff"), Qt::CaseInsensitive) ? 1 : 0;
        QCOMPARE(pinCommands, 1);
        QCOMPARE(calls, 1);
    }
};

QTEST_MAIN(TstSalePinReader)
#include "tst_sale_pin_reader.moc"
