// One sale end to end: the Bluetooth reader driver against the simulated card
// reader, signed in at the simulated acquiring host (working keys loaded into
// the reader), the reader's step machine, the sale driver, the picture and
// re-confirmation services. The screens are recorded.
#include "ReaderWorld.h"
#include "SaleRig.h"

#include <ErrMsgMgr.h>

#include <QtTest>

using namespace salerig;

namespace {

// Returns the second cell of the first row whose first cell equals label. A missing label gives
// the marker "<absent>" rather than an empty string, so a test can tell a missing row from a row
// whose value is empty.
QString rowValue(const ResultRows& rows, const QString& label)
{
    for (const auto& r : rows)
        if (r.value(0) == label)
            return r.value(1);
    return QStringLiteral("<absent>");
}

// Both card fixtures use this card number. initTestCase registers PIN "123456" for it at the
// acquirer, and sale() types the same PIN on the keypad. The two must agree for the host to find
// pinOk.
const QString kCardPan = QStringLiteral("6222021234567890123");

// A magnetic-stripe card for the simulated reader. track2 starts with the same card number
// followed by '=', and the stripe test expects the host to report track2Ok for it.
QJsonObject stripeCard()
{
    return {{"kind", "stripe"}, {"pan", kCardPan}, {"track2", kCardPan + "=27122010000012345"}, {"expiry", "2712"}};
}

// The chip variant adds a card sequence and IC data. chip_sale_is_approved checks that the
// purchase request then carries fields 23 and 55.
QJsonObject chipCard()
{
    return {{"kind", "chip"},       {"pan", kCardPan},  {"track2", kCardPan + "=27122010000012345"},
            {"expiry", "2712"},     {"cardSeq", "01"},  {"icData", "9F2608AABBCCDDEEFF00119F2701809F3602000A"}};
}

} // namespace

// Every slot shares one reader world, created and signed in once in initTestCase. init and cleanup
// reset only the recorded screens, the UI, the HTTP scripts and the request logs. State such as
// the batch number and the trace counter therefore carries over from one test to the next, in
// declaration order.
class TstSaleE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void sign_in_loads_the_working_keys();
    void stripe_sale_with_pin_is_approved_with_a_correct_mac_pin_block_and_track();
    void chip_sale_is_approved();
    void outcomes_data();
    void outcomes();
    void third_refused_upload_ends_the_sale();
    void counters_move_once_per_sign_in_and_per_request();

private:
    // Queues the card, and by default a keypad PIN, on the reader before the sale starts. The
    // returned pointer is owned by m_sales and lives until cleanup clears it.
    PurchaseProcess* sale(const QString& amount, const QJsonObject& card, bool keypadPin = true);
    // Each of these peer accessors looks its peer up in m_world's simulator on every call, so they
    // can be used only between initTestCase and cleanupTestCase.
    sim::AcquirerPeer* acquirer() const { return m_world->env().sim()->peerOf<sim::AcquirerPeer>(); }
    sim::ReconfirmPeer* reconfirm() const { return m_world->env().sim()->peerOf<sim::ReconfirmPeer>(); }
    sim::PicturePeer* picture() const { return m_world->env().sim()->peerOf<sim::PicturePeer>(); }
    sim::SaleServices* services() const { return sim::SaleServices::of(*m_world->env().sim()); }

    std::unique_ptr<ReaderWorld> m_world;
    Screens m_screens;
    // Holds the batch number as read before connectReader signs in. The counters test compares
    // against it to show that the set-up sign-in moved the number by exactly one.
    QString m_batchBefore;
    // Keeps each PurchaseProcess alive while it runs asynchronously. Tests keep raw pointers into
    // it, which stay valid until cleanup clears the vector.
    std::vector<std::unique_ptr<PurchaseProcess>> m_sales;
};

void TstSaleE2E::initTestCase()
{
    // One reader, connected and signed in once, for every sale of this program.
    m_world = std::make_unique<ReaderWorld>();
    QVERIFY2(m_world->ok(), qPrintable(m_world->error()));
    // This has to be read before connectReader, because the sign-in done while connecting moves
    // the batch number.
    m_batchBefore = LYTConfig::getPici();
    QVERIFY(m_world->connectReader());
    // With the card photo turned off, sales do not wait for a picture. The re-confirmation service
    // is given the same key the app reads from settings, and outcomes() later expects badMacs() to
    // stay at 0.
    services()->setCardPhotoRequired(false);
    services()->setReconfirmKey(pos::Settings::shared().reconfirmKey());
    // The host's PIN for kCardPan matches the PIN that sale() types on the keypad.
    acquirer()->purchases().setCardPin(kCardPan, QStringLiteral("123456"));
    auto* dm = DefaultMessage::shareDefaultMessage();
    dm->setScompany(QStringLiteral("维塔便利店"));
    dm->setFixamount(QStringLiteral("5000"));
}

void TstSaleE2E::init()
{
    // The screens are rebuilt for each test, so results(), receipts, alerts and home all count
    // from zero. Every QTRY comparison against a count relies on this.
    m_screens = Screens();
    // A drawn signature is kept ready for the signature screen. third_refused_upload_ends_the_sale
    // also passes it back by hand.
    m_screens.signature = drawnSignature();
    app::wireSaleUi();
    installRecordingScreens(m_screens);
}

void TstSaleE2E::cleanup()
{
    // The sales are dropped first, then the UI is reset, then the scripts and request logs are
    // cleared. This way requestsTo(...) and requests() in the next test see only that test's
    // traffic. The signed-in reader and its keys stay in place.
    m_sales.clear();
    SaleUi::shared().reset();
    picture()->clearScripts();
    reconfirm()->clearScripts();
    picture()->clearRequests();
    reconfirm()->clearRequests();
    acquirer()->clearRequests();
}

void TstSaleE2E::cleanupTestCase()
{
    // The reader is disconnected while m_world still exists; only then is the world destroyed.
    m_world->disconnectReader();
    m_world.reset();
}

PurchaseProcess* TstSaleE2E::sale(const QString& amount, const QJsonObject& card, bool keypadPin)
{
    // The card is queued before the PIN, and both are queued before start(), so the reader has
    // them ready when the sale's step machine asks.
    m_world->reader(QStringLiteral("card"), card);
    if (keypadPin)
        m_world->reader(QStringLiteral("pin"), {{"pin", "123456"}});
    // The sale is stored before start() so it is already owned when its asynchronous steps begin.
    m_sales.push_back(std::make_unique<PurchaseProcess>());
    PurchaseProcess* p = m_sales.back().get();
    p->setAmount(amount);
    p->start();
    return p;
}

void TstSaleE2E::sign_in_loads_the_working_keys()
{
    // This test depends on running first. cleanup clears the acquirer's request log after every
    // test, so the 0800 from the set-up sign-in is still logged only until the first cleanup.
    const auto requests = acquirer()->requests();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().message.type, QStringLiteral("0800"));
    // The reader took the keys: a MAC it computes checks at the host.
    sale(QStringLiteral("000000001000"), stripeCard());
    QTRY_COMPARE_WITH_TIMEOUT(m_screens.results(), 1, 30000);
    // A correct MAC at the host is the evidence that the working keys from the sign-in reached the
    // reader.
    QVERIFY(acquirer()->purchases().records().last().macOk);
}

void TstSaleE2E::stripe_sale_with_pin_is_approved_with_a_correct_mac_pin_block_and_track()
{
    auto* p = sale(QStringLiteral("000000012345"), stripeCard());
    QTRY_COMPARE_WITH_TIMEOUT(m_screens.results(), 1, 30000);
    QCOMPARE(m_screens.receipts.size(), 1);
    const sim::PurchaseRecord r = acquirer()->purchases().records().last();
    QVERIFY(r.macOk);
    QVERIFY(r.pinPresent);
    QVERIFY(r.pinOk);
    QVERIFY(r.track2Ok);
    QCOMPARE(r.entryMode, QStringLiteral("021"));
    QCOMPARE(r.pan, kCardPan);
    QCOMPARE(r.amount, QStringLiteral("000000012345"));
    // The masked form keeps the first 6 and the last 4 digits with five asterisks between them:
    // 622202 + ***** + 0123.
    QCOMPARE(rowValue(m_screens.receipts.first().dataList, "卡号"), QStringLiteral("622202*****0123"));
    QVERIFY(!m_screens.receipts.first().imgSign.isNull());
    // The approved sale reports through isSaveImage() that its signature image was saved.
    QVERIFY(p->isSaveImage());
}

void TstSaleE2E::chip_sale_is_approved()
{
    sale(QStringLiteral("000000002000"), chipCard());
    QTRY_COMPARE_WITH_TIMEOUT(m_screens.results(), 1, 30000);
    QCOMPARE(m_screens.receipts.size(), 1);
    const sim::PurchaseRecord r = acquirer()->purchases().records().last();
    QVERIFY(r.macOk);
    QVERIFY(r.track2Ok);
    QVERIFY(r.entryMode.startsWith(QLatin1String("05")));
    // requests() answers a copy: the message is kept, not a reference into it.
    const sim::IsoMessage m = acquirer()->requests().last().message;
    // Fields 55 and 23 carry the chip card's icData and cardSeq. A stripe sale does not send them.
    QVERIFY(m.text.contains(55));
    QVERIFY(m.text.contains(23));
}

void TstSaleE2E::outcomes_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("forcePositive");
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<QString>("reasonCode");
    QTest::newRow("51 declined, re-confirmed negative") << "000000000151" << false << false << "51";
    QTest::newRow("51 declined, re-confirmed positive: an approval") << "000000000151" << true << true << "";
    QTest::newRow("never answered after the write: re-confirmed") << "000000000198" << false << true << "";
}

void TstSaleE2E::outcomes()
{
    QFETCH(QString, amount);
    QFETCH(bool, forcePositive);
    QFETCH(bool, receipt);
    QFETCH(QString, reasonCode);
    // Only the forcePositive rows script a re-confirmation reply. The other rows get the service's
    // default reply, which the first row expects to be negative.
    if (forcePositive) {
        sim::HttpScript s;
        s.reply = sim::HttpReply::json(R"({"returnCode":"0000"})");
        reconfirm()->script(sim::SaleServices::kTransValidate, s);
    }
    sale(amount, stripeCard());
    QTRY_COMPARE_WITH_TIMEOUT(m_screens.results(), 1, 30000);
    // Every row sends exactly one re-confirmation, including the plain decline. badMacs() at 0
    // means every MAC the service received checked out.
    QCOMPARE(reconfirm()->requestsTo(sim::SaleServices::kTransValidate).size(), 1);
    QCOMPARE(services()->badMacs(), 0);
    QCOMPARE(m_screens.receipts.size(), receipt ? 1 : 0);
    // Exactly one 0200 is counted in every row, so re-confirming a sale never sends the purchase a
    // second time.
    int purchases = 0;
    for (const auto& r : acquirer()->requests())
        purchases += r.message.type == QLatin1String("0200");
    QCOMPARE(purchases, 1);
    if (!receipt) {
        // The failure screen's code and reason text must match the app's own response-code
        // dictionary entry for that code.
        QCOMPARE(rowValue(m_screens.failures.first(), "失败原因码"), reasonCode);
        QCOMPARE(rowValue(m_screens.failures.first(), "失败原因"),
                 ErrMsgMgr::sharedErrMsgMgr()->transErrDictionary().value(reasonCode));
    }
}

void TstSaleE2E::third_refused_upload_ends_the_sale()
{
    sim::HttpScript refuse;
    // The picture service refuses every signature save with this reply, not just the first one.
    refuse.reply = sim::HttpReply::json(R"({"rspCode":"1111","rspMsg":"签名保存失败"})");
    picture()->script(sim::SaleServices::kSaveSignature, refuse);
    // With autoSign off, the signature screen waits, and the test hands the signature over itself.
    m_screens.autoSign = false;
    auto* p = sale(QStringLiteral("000000001000"), stripeCard());
    QTRY_COMPARE_WITH_TIMEOUT(m_screens.signaturesPresented, 1, 30000);
    ViewController* screen = m_screens.screens.back().get();
    // Each attempt must raise its alert before the next attempt is made. The third refusal brings
    // up the limit alert checked below.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        p->didGetSignature(m_screens.signature, screen);
        QTRY_COMPARE_WITH_TIMEOUT(m_screens.alerts.size(), attempt, 30000);
    }
    QCOMPARE(m_screens.alerts.last(), QStringLiteral("提示|图片保存失败次数过限, 请联系客服"));
    // After the third refusal the sale returns to the home screen exactly once. No 0200 was ever
    // sent, so the sale ended before the purchase request.
    QCOMPARE(m_screens.home, 1);
    for (const auto& r : acquirer()->requests())
        QVERIFY(r.message.type != QLatin1String("0200"));
}

void TstSaleE2E::counters_move_once_per_sign_in_and_per_request()
{
    // The sign-in of the set-up moved the batch number by one.
    QCOMPARE(LYTConfig::getPici().toInt(), m_batchBefore.toInt() + 1);
    const QString batch = LYTConfig::getPici();
    // The first sale is declined (amount ending 151) and the second is approved. The two must
    // still get consecutive trace numbers.
    auto* first = sale(QStringLiteral("000000000151"), stripeCard());
    QTRY_COMPARE_WITH_TIMEOUT(m_screens.results(), 1, 30000);
    auto* second = sale(QStringLiteral("000000001000"), stripeCard());
    QTRY_COMPARE_WITH_TIMEOUT(m_screens.results(), 2, 30000);
    QCOMPARE(first->batchNumber(), batch);
    QCOMPARE(second->batchNumber(), batch);
    QCOMPARE(second->traceNum().toInt(), first->traceNum().toInt() + 1); // a declined sale uses its number too
    // Neither sale moves the batch number. Only a sign-in does.
    QCOMPARE(LYTConfig::getPici(), batch);
}

QTEST_MAIN(TstSaleE2E)
#include "tst_sale_e2e.moc"
