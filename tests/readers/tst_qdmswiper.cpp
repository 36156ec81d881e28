// The Bluetooth reader driver over the simulated card reader (socket backend)
// and the simulated back end, TMS and acquiring host: search, connection and
// terminal set-up, and the card side (card read, PIN, MAC, keys).
#include "ReaderWorld.h"

#include <JNSwiperProcess.h>
#include <JNSwiperService.h>
#include <QDMSwiper.h>
#include <SaleScreenHooks.h>
#include <terminals/TerminalDeviceManager.h>

#include <AcquirerPeer.h>
#include <BackendPeer.h>
#include <BackendTerminals.h>
#include <SimCrypto.h>
#include <SimHost.h>
#include <TmsPeer.h>

#include <LYTConfig.h>
#include <SwipeInfo.h>

#include <AppDelegate.h>
#include <ObjectStore.h>
#include <ZBaseViewController.h>
#include <ZUIAction.h>
#include <NavigationController.h>

#include <Clock.h>
#include <ReaderQueues.h>
#include <Settings.h>

#include <QTcpServer>
#include <SecretText.h>
#include <QtTest>

namespace {
// The documented working keys under the documented master key (20 bytes each).
const QString kDataKey = QStringLiteral("4230EF1CB268495597F4494DD23D8A72EB7A8DF9");
// Each key string is 40 hex digits, 20 bytes. kPan is also what decryptPinBlock needs to undo the
// format 0 block.
const QString kPinKey = QStringLiteral("BDBE59C77CF56415BAB6EAD19B49AD8C819DB114");
const QString kMacKey = QStringLiteral("31A7364CAC91CA39C0489F69BEC54FA2FB097599");
const QString kPan = QStringLiteral("6222021234567890123");

// Counts completions and keeps the last result. The cases wait on calls and then read result.
struct Outcome {
    int calls = 0;
    JNSwiperResultPtr result;
};

JNSwiperCompletion record(Outcome& o)
{
    // Captures the Outcome by reference, so each caller keeps its Outcome alive until it has
    // waited for the call.
    return [&o](JNSwiperResultPtr r) {
        ++o.calls;
        o.result = r;
    };
}

// The phone PIN pad as the sale screens will show it: answers with a scripted entry.
class ScriptedPinPad : public SwiperPinPad {
public:
    void present(const QString& title, const QString& amount, const QString& cardNumber,
                 std::function<void(QString)> callback) override
    {
        // Each presentation is recorded as title|amount|card number, to be compared whole.
        shown << title + QLatin1Char('|') + amount + QLatin1Char('|') + cardNumber;
        // Hands the same entry over handOvers times. With 2, the case checks that the reader still
        // gets the PIN only once.
        for (int i = 0; i < handOvers; ++i)
            callback(entry);
    }
    QStringList shown;
    QString entry;
    int handOvers = 1;
};

// The amount screen as a recorder.
class RecordingAmountScreen : public SwiperAmountScreen {
public:
    // The recorded flag is 1 when the screen passed in is the one the case pushed, and 0
    // otherwise.
    void loadData(ViewController* screen) override { calls << QStringLiteral("loadData|%1").arg(screen == expected); }
    void setReaderButtonTitle(ViewController* screen, const QString& title) override
    {
        calls << QStringLiteral("title|%1|%2").arg(screen == expected).arg(title);
    }
    ViewController* expected = nullptr;
    QStringList calls;
};

// The sale's dialog delegate as a recorder.
class RecordingAlerts : public SwiperAlertDelegate {
public:
    // Every dialog call is recorded as a "kind|message" string, in the order the sale driver makes
    // them.
    void showWaiting(const QString& m) override { calls << QStringLiteral("waiting|") + m; }
    void showAlertMsg(const QString& m) override { calls << QStringLiteral("alert|") + m; }
    void hideSwipe() override { calls << QStringLiteral("hide"); }
    void notifySwipe(JNSwiperProcess*) override { calls << QStringLiteral("notifySwipe"); }
    void notifyReSwipe(JNSwiperProcess*, JNSwiperResultPtr r) override
    {
        calls << QStringLiteral("notifyReSwipe|%1").arg(r ? r->message() : QString());
    }
    QStringList calls;
};

// The sale driver's side of the step machine: stops before encrypting.
class StopBeforeEncrypt : public JNSwiperProcessDelegate {
public:
    // Keeps the card information and returns true, so the machine goes on.
    std::optional<bool> processDidGetSwipeInfo(JNSwiperProcess*, const std::shared_ptr<SwipeInfo>& info) override
    {
        got = info;
        return true;
    }
    std::optional<bool> processWillBeginEncrypt(JNSwiperProcess*, const std::shared_ptr<SwipeInfo>&) override
    {
        ++encryptAsked;
        // Returning false here stops the machine at the encrypt step, which the reswipe case
        // checks.
        return false;
    }
    // A null result is recorded as 0.
    void processFinished(JNSwiperProcess*, JNSwiperResultPtr r) override { finished << (r ? r->code() : 0); }
    std::shared_ptr<SwipeInfo> got;
    int encryptAsked = 0;
    QList<int> finished;
};
} // namespace

class TstQdmSwiper : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void reader_names_data();
    void reader_names();
    void search_lists_the_product_readers_once();
    void set_up_binds_downloads_signs_in_and_stores_the_tariff();
    void set_up_failures_data();
    void set_up_failures();
    void card_reads_data();
    void card_reads();
    void refused_second_read_keeps_the_card_information();
    void phone_pin_reaches_the_reader_once();
    void phone_pin_pad_cancel_ends_with_code_7();
    void failed_read_offers_the_reswipe();
    void mac_is_the_documented_one();
    void short_key_is_refused();
    void amount_screen_hears_of_the_reader_data();
    void amount_screen_hears_of_the_reader();
    void second_serial_within_a_second_starts_no_second_set_up();
    void terminal_device_manager_starts_the_search();
    void connection_right_after_a_reload_is_not_cut_data();
    void connection_right_after_a_reload_is_not_cut();
    void stale_search_lists_reach_no_new_search();
    void saved_reader_data();
    void saved_reader();
    void automatic_reconnection_data();
    void automatic_reconnection();

private:
    bool loadTestKeys();
    // The simulated acquiring host, TMS and back end, each taken from the world's simulator for
    // every call.
    sim::AcquirerPeer* acquirer() const { return m_world->env().sim()->peerOf<sim::AcquirerPeer>(); }
    sim::TmsPeer* tms() const { return m_world->env().sim()->peerOf<sim::TmsPeer>(); }
    sim::BackendPeer* backend() const { return m_world->env().sim()->peerOf<sim::BackendPeer>(); }

    std::unique_ptr<ReaderWorld> m_world;
    // The back end's fixtures as they were at the start. init puts them back, so bindings made by
    // one case do not reach the next.
    QJsonObject m_fixtures;
    // Registered once with the sale screens. init reassigns it rather than replacing it, so the
    // registered address stays valid.
    ScriptedPinPad m_pinPad;
};

void TstQdmSwiper::initTestCase()
{
    m_world = std::make_unique<ReaderWorld>();
    // If the world cannot start, its error explains why.
    QVERIFY2(m_world->ok(), qPrintable(m_world->error()));
    m_fixtures = backend()->fixtures();
    SaleScreenHooks::setPinPad(&m_pinPad);
}

void TstQdmSwiper::cleanupTestCase()
{
    // Unhooked before the world goes, so no sale screen is left pointing at the pad.
    SaleScreenHooks::setPinPad(nullptr);
    m_world.reset();
}

void TstQdmSwiper::init()
{
    // Drops any link first, then resets the simulated reader and reapplies the scale, because a
    // reset could clear the earlier config.
    m_world->disconnectReader();
    m_world->reader(QStringLiteral("reset"));
    m_world->reader(QStringLiteral("config"), {{QStringLiteral("timeScale"), ReaderWorld::scale()}});
    backend()->setFixtures(m_fixtures);
    sim::TmsRecord demo;
    demo.merchantID = QStringLiteral("898310000000001");
    demo.terminalID = QStringLiteral("10000001");
    demo.merchantName = QStringLiteral("维塔便利店");
    demo.fee = QStringLiteral("0.60");
    tms()->clearRecords();
    // One demo record that answers for any merchant and any serial ("*").
    tms()->setRecords(QStringLiteral("*"), QStringLiteral("*"), {demo});
    acquirer()->clearSignInKeys();
    // Sign-in is answered "00" again, after cases that set another response code or other keys.
    acquirer()->setSignInResponseCode(QStringLiteral("00"));
    m_pinPad = ScriptedPinPad();
    // Discards any dialog a previous case left behind, so set-up cases see only their own.
    m_world->takeBox();
    // The driver is a singleton, so its serial, scan state and callbacks are reset for each case.
    QDMSwiper::sharedInstance()->resetForTests();
}

void TstQdmSwiper::reader_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    // A reader name contains "ZT" all in capitals or "zt" all in small letters, anywhere. Mixed
    // case, an empty name and other devices are not listed.
    QTest::newRow("capital ZT") << "ZT-M60" << true;
    QTest::newRow("small zt") << "zt01" << true;
    QTest::newRow("inside") << "QDM_ZT_2" << true;
    QTest::newRow("mixed case") << "Zt-01" << false;
    QTest::newRow("unnamed") << "" << false;
    QTest::newRow("other device") << "Phone" << false;
}

void TstQdmSwiper::reader_names()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    QCOMPARE(QDMSwiper::isReaderName(name), listed);
}

void TstQdmSwiper::search_lists_the_product_readers_once()
{
    // Four decoys sit next to the simulated reader. Only the small-letter name passes the name
    // check, so exactly two readers are listed.
    m_world->reader(QStringLiteral("config"), {{QStringLiteral("decoys"), QJsonArray{
        QJsonArray{QStringLiteral("D1"), QStringLiteral("Zt-MIXED")}, QJsonArray{QStringLiteral("D2"), QString()},
        QJsonArray{QStringLiteral("D3"), QStringLiteral("zt-lower")}, QJsonArray{QStringLiteral("D4"), QStringLiteral("PHONE")}}}});
    auto* q = QDMSwiper::sharedInstance();
    QList<QList<pos::ble::Peripheral>> lists;
    q->setDeviceUpdatedBlock([&lists](const QList<pos::ble::Peripheral>& l) { lists << l; });
    // The indicator is shown before the search starts. hudCount 0 at the end shows that the search
    // closed it.
    ZUIAction::showDarkHUD(); // the selection screen's indicator for the search
    auto* service = JNSwiperService::sharedInstance();
    service->reloadSwiper(1);
    // Lets the radio's first report settle before the connect, so the connect starts the search
    // instead of waiting.
    ReaderWorld::settleBluetooth();
    service->connectSwiper([](JNSwiperResultPtr) {});
    QTRY_VERIFY_WITH_TIMEOUT(!lists.isEmpty() && lists.last().size() == 2, 10000);
    QStringList names;
    for (const auto& p : lists.last())
        names << p.name;
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("ZT-M60-SIM"), QStringLiteral("zt-lower")}));
    // The search goes on every second; the same readers are no news.
    const int calls = lists.size();
    // 3.5 app seconds of search ticks that see the same two readers. The list is not published
    // again, and scanning goes on.
    QTest::qWait(int(pos::Clock::instance().toRealMs(3.5)));
    QVERIFY(q->scanning());
    QCOMPARE(lists.size(), calls);
    QCOMPARE(ZUIAction::hudCount(), 0);
    q->setDeviceUpdatedBlock(nullptr);
}

void TstQdmSwiper::set_up_binds_downloads_signs_in_and_stores_the_tariff()
{
    const auto p = m_world->search();
    QCOMPARE(p.name, QStringLiteral("ZT-M60-SIM"));
    // 1 means that connecting and the whole set-up succeeded.
    QCOMPARE(m_world->connectAndSetUp(p), 1);
    auto* q = QDMSwiper::sharedInstance();
    QCOMPARE(q->csn(), ReaderWorld::kSerial);
    QCOMPARE(q->name(), QStringLiteral("ZT-M60-SIM"));
    QCOMPARE(q->deviceType(), 1);
    QVERIFY(q->deviceAvailable());
    // Found unbound, then bound to the merchant.
    QCOMPARE(backend()->requestsTo(QStringLiteral("/small_agent/appBundlingController.htm")).size(), 2);
    // The back end keeps bindings under "terminals", keyed by the mobile number, each with its
    // TERMNO.
    const QJsonArray bound = backend()->fixtures().value(QStringLiteral("terminals")).toObject().value(ReaderWorld::kMobile).toArray();
    QCOMPARE(bound.size(), 1);
    QCOMPARE(bound.first().toObject().value(QStringLiteral("TERMNO")).toString(), ReaderWorld::kSerial);
    // The parameters were asked for this merchant and reader.
    QCOMPARE(tms()->requests().last().csn, ReaderWorld::kSerial);
    QCOMPARE(tms()->requests().last().merchantId, QStringLiteral("100000000000001"));
    // The sign-in loaded three keys the reader checked against their check values.
    const QJsonObject log = m_world->reader(QStringLiteral("log"));
    QVERIFY(log.value(QStringLiteral("dataKey")).toBool());
    QVERIFY(log.value(QStringLiteral("pinKey")).toBool());
    QVERIFY(log.value(QStringLiteral("macKey")).toBool());
    // The last message to the acquiring host is the sign-in, of type 0800.
    QCOMPARE(acquirer()->requests().last().message.type, QStringLiteral("0800"));
    // The tariff row and the reader it was set for.
    const auto rows = AppDelegate::shared()->managedObjectContext()->fetch(AppDelegate::kTariffEntity);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("terminalID")), QStringLiteral("10000001"));
    QCOMPARE(rows.first().value(QStringLiteral("fee")), QStringLiteral("0.60"));
    // The serial is stored only once the set-up has finished.
    QCOMPARE(pos::Settings::shared().string(QStringLiteral("csn")), ReaderWorld::kSerial);
    QCOMPARE(LYTConfig::getServerType(), 1);
    QCOMPARE(ZUIAction::hudCount(), 0);
    // A successful set-up shows no dialog.
    QCOMPARE(m_world->takeBox(), QString());

    // A second reader connection finds the reader bound and binds nothing.
    m_world->disconnectReader();
    backend()->clearRequests();
    QCOMPARE(m_world->connectAndSetUp(m_world->search()), 1);
    // Only the lookup is sent this time, because the reader is already bound.
    QCOMPARE(backend()->requestsTo(QStringLiteral("/small_agent/appBundlingController.htm")).size(), 1);
}

void TstQdmSwiper::set_up_failures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("box");
    // Each failure maps to the dialog the set-up should show, as title|message|button. An empty
    // box means no dialog at all.
    QTest::newRow("binding refused") << "bound elsewhere" << "温馨提示|设备号已存在|确定";
    QTest::newRow("TMS src 03") << "tms 03" << "温馨提示|此终端未被您绑定|确定";
    QTest::newRow("host down") << "host down" << "温馨提示|费率设置超时|知道了";
    QTest::newRow("bad key check value") << "bad check value" << "温馨提示|密钥安装失败|知道了";
    QTest::newRow("sign-in declined") << "declined" << "温馨提示|签到失败|知道了";
    QTest::newRow("link refused") << "link refused" << "";
    QTest::newRow("empty serial number") << "empty serial" << "";
    QTest::newRow("serial number never told") << "silent serial" << "";
}

void TstQdmSwiper::set_up_failures()
{
    QFETCH(QString, failure);
    QFETCH(QString, box);
    if (failure == QLatin1String("bound elsewhere")) {
        // The serial is already bound to another mobile number, so the binding is refused.
        sim::bindTerminal(*backend(), QStringLiteral("13800000002"), ReaderWorld::kSerial);
    } else if (failure == QLatin1String("tms 03")) {
        sim::TmsRecord notBound;
        // The TMS answers with src "03" and no merchant data.
        notBound.src = QStringLiteral("03");
        tms()->clearRecords();
        tms()->setRecords(QStringLiteral("*"), QStringLiteral("*"), {notBound});
    } else if (failure == QLatin1String("host down")) {
        // Takes a free local port and closes it at once, so the host addresses the TMS hands out
        // refuse every connection.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        sim::TmsRecord r;
        r.merchantID = QStringLiteral("898310000000001");
        r.terminalID = QStringLiteral("10000001");
        r.merchantName = QStringLiteral("维塔便利店");
        r.fee = QStringLiteral("0.60");
        r.t1IP = r.t0IP = QStringLiteral("127.0.0.1");
        r.t1Port = r.t0Port = QString::number(probe.serverPort());
        probe.close();
        tms()->clearRecords();
        tms()->setRecords(QStringLiteral("*"), QStringLiteral("*"), {r});
    } else if (failure == QLatin1String("bad check value")) {
        // The PIN key keeps its first 32 hex digits, but its last 8 are zeroed, so the reader's
        // check of that key fails.
        acquirer()->setSignInKeys(kPinKey.left(32) + QStringLiteral("00000000") + kMacKey + kDataKey);
    } else if (failure == QLatin1String("declined")) {
        // Any response code but the "00" set in init makes the sign-in fail.
        acquirer()->setSignInResponseCode(QStringLiteral("96"));
    }
    if (failure == QLatin1String("empty serial"))
        m_world->reader(QStringLiteral("config"), {{QStringLiteral("serial"), QString()}});
    else if (failure == QLatin1String("silent serial"))
        m_world->reader(QStringLiteral("reply"), {{QStringLiteral("match"), QStringLiteral("fe010106")}, {QStringLiteral("silence"), true}});
    const auto p = m_world->search();
    QVERIFY(!p.isNull());
    pos::ble::Peripheral target = p;
    if (failure == QLatin1String("link refused"))
        target.identifier = QStringLiteral("NO-SUCH-READER");
    // Every failure ends the set-up with 0.
    QCOMPARE(m_world->connectAndSetUp(target), 0);
    QString shown;
    // What was shown, if anything, is compared just below.
    (void)QTest::qWaitFor([&] { return !(shown = m_world->takeBox()).isEmpty(); }, box.isEmpty() ? 300 : 5000);
    QCOMPARE(shown, box);
    auto* q = QDMSwiper::sharedInstance();
    // After any failure, the link is dropped and the serial forgotten.
    QTRY_VERIFY_WITH_TIMEOUT(!q->isConnected(), 5000);
    QVERIFY(q->csn().isEmpty());
    QCOMPARE(ZUIAction::hudCount(), 0);
}

void TstQdmSwiper::card_reads_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QJsonObject>("card");
    QTest::addColumn<bool>("chip");
    // An empty amount is a balance inquiry. Its command carries twelve zeros as the amount.
    QTest::addColumn<QString>("commandData"); // amount BCD ... trade type

    // A stripe card with a service code. The reader reports it with a leading 0, as "0201".
    const QJsonObject stripe{{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), kPan},
                             {QStringLiteral("track2"), QStringLiteral("6222021234567890123=27122010000012345")},
                             {QStringLiteral("expiry"), QStringLiteral("2712")}, {QStringLiteral("serviceCode"), QStringLiteral("201")}};
    const QJsonObject chip{{QStringLiteral("kind"), QStringLiteral("chip")}, {QStringLiteral("pan"), kPan},
                           {QStringLiteral("track2"), QStringLiteral("6222021234567890123=27122010000012345")},
                           {QStringLiteral("expiry"), QStringLiteral("2712")}, {QStringLiteral("cardSeq"), QStringLiteral("01")},
                           {QStringLiteral("icData"), QStringLiteral("9F2608A1B2C3D4E5F60718")}};
    QTest::newRow("stripe, sale of 10 yuan") << "000000001000" << stripe << false << "000000001000";
    QTest::newRow("chip, sale") << "000000012345" << chip << true << "000000012345";
    QTest::newRow("stripe, balance inquiry") << "" << stripe << false << "000000000000";
}

void TstQdmSwiper::card_reads()
{
    QFETCH(QString, amount);
    QFETCH(QJsonObject, card);
    QFETCH(bool, chip);
    QFETCH(QString, commandData);

    QVERIFY(m_world->connectReader());
    // Keys are loaded directly, because connectReader does not run the set-up and its sign-in.
    QVERIFY(loadTestKeys());
    m_world->reader(QStringLiteral("card"), card);
    // The PIN the simulated reader's keypad enters when asked.
    m_world->reader(QStringLiteral("pin"), {{QStringLiteral("pin"), QStringLiteral("123456")}});
    Outcome o;
    auto* q = QDMSwiper::sharedInstance();
    q->swipe(amount, record(o));
    // A card read with a PIN can take several app seconds, hence 15 s.
    QTRY_COMPARE_WITH_TIMEOUT(o.calls, 1, 15000);
    QVERIFY2(o.result->isSuccess(), qPrintable(QStringLiteral("%1 %2").arg(o.result->code()).arg(o.result->message())));
    const auto info = o.result->value().value<SwipeInfoPtr>();
    QVERIFY(info);
    QCOMPARE(info->plainAccount().copyToString(), kPan);
    QCOMPARE(info->plainExpireDate(), QStringLiteral("2712"));
    QCOMPARE(info->plainAmount(), amount);
    QCOMPARE(info->isICMode(), chip);
    // Track 2 encrypted under the documented data key.
    const QString track2 = sim::crypto::decryptTrack2(QByteArray::fromHex(sim::AcquirerKeys::kTestDataKey),
                                                      QByteArray::fromHex(info->encTrack2().bytes().toByteArray()));
    QCOMPARE(track2, QStringLiteral("6222021234567890123=27122010000012345"));
    if (chip) {
        // The card sequence "01" is reported as three digits.
        QCOMPARE(info->icNumber(), QStringLiteral("001"));
        QCOMPARE(info->dcData().copyToString().toUpper(), QStringLiteral("9F2608A1B2C3D4E5F60718"));
        QVERIFY(info->serviceCode().isNull());
    } else {
        QVERIFY(info->dcData().isNull());
        QVERIFY(info->icNumber().isNull());
        QCOMPARE(info->serviceCode(), QStringLiteral("0201")); // as the reader reports it
    }
    // The PIN typed on the keypad, as a format 0 block under the PIN key.
    const sim::Secret pin = sim::crypto::decryptPinBlock(QByteArray::fromHex(sim::AcquirerKeys::kTestPinKey),
                                                         QByteArray::fromHex(info->encPin().bytes().toByteArray()), kPan);
    QCOMPARE(pin.bytes(), QByteArray("123456"));
    QCOMPARE(SwipDataCache::sharedSwipData()->strCurCardNo(), kPan);
    // The card read command: amount in BCD, then the date, the trade type (0 sale, 49 balance).
    QString read;
    // Keeps the last command that starts with the card-read prefix, lowercased for the
    // fixed-offset checks.
    for (const QString& c : m_world->readerCommands())
        if (c.startsWith(QLatin1String("f08800000e"), Qt::CaseInsensitive))
            read = c.toLower();
    // The 12 characters after the 10-character prefix are the amount field.
    QCOMPARE(read.mid(10, 12), commandData);
    // Two hex digits give the trade type: "31" for the balance inquiry's 49, "00" for a sale.
    QCOMPARE(read.mid(34, 2), amount.isEmpty() ? QStringLiteral("31") : QStringLiteral("00"));
    // The keypad path looked the card up.
    QTRY_VERIFY_WITH_TIMEOUT(SwipDataCache::sharedSwipData()->cardInfo(), 5000);
    QCOMPARE(SwipDataCache::sharedSwipData()->cardInfo()->issName(), QStringLiteral("中国工商银行"));
}

void TstQdmSwiper::refused_second_read_keeps_the_card_information()
{
    QVERIFY(m_world->connectReader());
    auto* cache = SwipDataCache::sharedSwipData();
    cache->setCardInfo(std::make_shared<CardInfo>());
    auto* q = QDMSwiper::sharedInstance();
    Outcome first, second;
    // No card is set on the simulated reader, so this read keeps waiting and holds the gate.
    q->swipe(QStringLiteral("000000001000"), record(first)); // no card comes: the read waits for one
    // Starting a read clears the previous card's information.
    QTRY_VERIFY_WITH_TIMEOUT(!cache->cardInfo(), 5000); // the read started: the last card's information goes
    const auto looked = std::make_shared<CardInfo>();
    looked->setIssName(QStringLiteral("中国工商银行"));
    cache->setCardInfo(looked); // as the lookup of the card being read would
    // A second read while the first waits is refused as busy, and leaves the card information
    // alone.
    q->swipe(QStringLiteral("000000002000"), record(second));
    QTRY_COMPARE_WITH_TIMEOUT(second.calls, 1, 5000);
    QCOMPARE(second.result->code(), int(JNSwiperResultBusy));
    QCOMPARE(cache->cardInfo(), looked);
    QCOMPARE(first.calls, 0);
    // Dropping the link is what ends the waiting first read.
    m_world->disconnectReader();
    QTRY_COMPARE_WITH_TIMEOUT(first.calls, 1, 5000);
    QCOMPARE(cache->cardInfo(), looked);
}

void TstQdmSwiper::phone_pin_reaches_the_reader_once()
{
    // A reader with this name is type 2, which takes the PIN on the phone's pad rather than the
    // reader's keypad.
    QVERIFY(m_world->connectReader(QStringLiteral("QDM-M35-63250")));
    auto* q = QDMSwiper::sharedInstance();
    QCOMPARE(q->deviceType(), 2);
    QVERIFY(loadTestKeys());
    m_pinPad.entry = QStringLiteral("123456");
    m_pinPad.handOvers = 2; // a pad that hands the same entry over twice
    m_world->reader(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), kPan},
                                             {QStringLiteral("track2"), QStringLiteral("6222021234567890123=27122010000012345")}});
    // Clears the reader's log, so the PIN commands counted later are only this read's.
    m_world->reader(QStringLiteral("clearLog"));
    Outcome o;
    q->swipe(QStringLiteral("000000001000"), record(o));
    QTRY_COMPARE_WITH_TIMEOUT(o.calls, 1, 15000);
    QVERIFY2(o.result->isSuccess(), qPrintable(o.result->message()));
    // The pad is shown once, with its title, the amount and the full card number.
    QCOMPARE(m_pinPad.shown, QStringList{QStringLiteral("输入支付密码|000000001000|%1").arg(kPan)});
    const auto info = o.result->value().value<SwipeInfoPtr>();
    const sim::Secret pin = sim::crypto::decryptPinBlock(QByteArray::fromHex(sim::AcquirerKeys::kTestPinKey),
                                                         QByteArray::fromHex(info->encPin().bytes().toByteArray()), kPan);
    QCOMPARE(pin.bytes(), QByteArray("123456"));
    int pinCommands = 0;
    for (const QString& c : m_world->readerCommands())
        pinCommands += c.startsWith(QLatin1String("f08900ff"), Qt::CaseInsensitive) ? 1 : 0;
    // The pad handed the entry over twice, but the reader got exactly one PIN command.
    QCOMPARE(pinCommands, 1);
    QTest::qWait(100);
    QCOMPARE(o.calls, 1);
}

void TstQdmSwiper::phone_pin_pad_cancel_ends_with_code_7()
{
    QVERIFY(m_world->connectReader(QStringLiteral("QDM-M35-63250")));
    // An entry of "cancel" stands for the user cancelling on the pad.
    m_pinPad.entry = QStringLiteral("cancel");
    m_world->reader(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), kPan},
                                             {QStringLiteral("track2"), QStringLiteral("6222021234567890123=27122010000012345")}});
    Outcome o;
    QDMSwiper::sharedInstance()->swipe(QStringLiteral("000000001000"), record(o));
    QTRY_COMPARE_WITH_TIMEOUT(o.calls, 1, 15000);
    QCOMPARE(o.result->code(), int(JNSwiperResultCancel));
    // Waits 200 ms in case the cancel also produced a second completion.
    QTest::qWait(200);
    QCOMPARE(o.calls, 1);
}

void TstQdmSwiper::failed_read_offers_the_reswipe()
{
    QVERIFY(m_world->connectReader());
    QVERIFY(loadTestKeys());
    RecordingAlerts alerts;
    StopBeforeEncrypt driver;
    JNSwiperProcess process;
    process.setAmount(QStringLiteral("000000001000"));
    process.setDelegate(&driver);
    process.setUiDelegate(&alerts);
    // The next card read fails on the reader.
    m_world->reader(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("readFailure")}});
    process.start();
    // notifySwipe when the read starts, then notifyReSwipe with the failure's message, which must
    // not be empty. The process does not finish.
    QTRY_COMPARE_WITH_TIMEOUT(alerts.calls.size(), 2, 15000);
    QCOMPARE(alerts.calls.first(), QStringLiteral("notifySwipe"));
    QVERIFY(alerts.calls.last().startsWith(QLatin1String("notifyReSwipe|")));
    QVERIFY(alerts.calls.last().size() > QStringLiteral("notifyReSwipe|").size());
    QVERIFY(driver.finished.isEmpty());
    // "重刷" with a good card this time.
    m_world->reader(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), kPan},
                                             {QStringLiteral("track2"), QStringLiteral("6222021234567890123=27122010000012345")}});
    m_world->reader(QStringLiteral("pin"), {{QStringLiteral("pin"), QStringLiteral("1234")}});
    // After the failed read the reader is in its quiet period, so the reswipe waits it out first.
    QTest::qWait(int(pos::Clock::instance().toRealMs(2.5))); // the reader's quiet period after the failed read
    process.reswipe();
    QTRY_VERIFY_WITH_TIMEOUT(driver.got, 15000);
    QCOMPARE(driver.got->plainAccount().copyToString(), kPan);
    QCOMPARE(driver.got->csn(), ReaderWorld::kSerial);
    QVERIFY(!driver.got->time().isEmpty());
    // A PIN block is there: the PIN step counts as done and the driver stops
    // the machine before encrypting.
    QCOMPARE(driver.encryptAsked, 1);
    QVERIFY(process.stopped());
    // The machine stops with the encrypt step still next, so the process could be resumed from
    // there.
    QCOMPARE(process.nextAction(), unsigned(ProcessActionEncrypt));
    QVERIFY(driver.finished.isEmpty());
}

void TstQdmSwiper::mac_is_the_documented_one()
{
    QVERIFY(m_world->connectReader());
    QVERIFY(loadTestKeys());
    Outcome o;
    // The MAC input is the hex of an ASCII message. The result is compared to a fixed value.
    QDMSwiper::sharedInstance()->encryptMac(QString::fromLatin1(QByteArray("0200 purchase 000000001234").toHex()), record(o));
    QTRY_COMPARE_WITH_TIMEOUT(o.calls, 1, 15000);
    QVERIFY(o.result->isSuccess());
    QCOMPARE(o.result->value().toString(), QStringLiteral("D10B4FD4"));
}

void TstQdmSwiper::short_key_is_refused()
{
    QVERIFY(m_world->connectReader());
    Outcome o;
    // The PIN key cut to 38 hex digits is one byte short of 20, so the load fails.
    QDMSwiper::sharedInstance()->loadWorkKey(pos::SecretText::fromString(kDataKey), pos::SecretText::fromString(kPinKey.left(38)), pos::SecretText::fromString(kMacKey), record(o));
    QTRY_COMPARE_WITH_TIMEOUT(o.calls, 1, 15000);
    QCOMPARE(o.result->code(), int(JNSwiperResultFail));
}

void TstQdmSwiper::amount_screen_hears_of_the_reader_data()
{
    QTest::addColumn<bool>("amountScreenOpen");
    QTest::addColumn<QStringList>("calls");
    // With only the home screen open, the amount screen hooks are never called.
    QTest::newRow("home only") << false << QStringList();
    // The search's reader reload disconnects first; then the serial number, then the disconnect.
    QTest::newRow("amount screen second") << true
        << QStringList{QStringLiteral("title|1|设备连接"), QStringLiteral("loadData|1"), QStringLiteral("title|1|设备连接")};
}

void TstQdmSwiper::amount_screen_hears_of_the_reader()
{
    QFETCH(bool, amountScreenOpen);
    QFETCH(QStringList, calls);
    RecordingAmountScreen screen;
    SaleScreenHooks::setAmountScreen(&screen);
    auto* nav = AppDelegate::shared()->zNaviController();
    if (amountScreenOpen) {
        screen.expected = new ZBaseViewController();
        // Pushed without animation. The stack is popped back to the root at the end of the case.
        nav->pushViewController(screen.expected, false);
    }
    QVERIFY(m_world->connectReader());
    QDMSwiper::sharedInstance()->disconnect();
    QCOMPARE(screen.calls.join(QLatin1Char(',')), calls.join(QLatin1Char(',')));
    if (amountScreenOpen)
        nav->popToRootViewControllerAnimated(false);
    SaleScreenHooks::setAmountScreen(nullptr);
}

void TstQdmSwiper::second_serial_within_a_second_starts_no_second_set_up()
{
    QVERIFY(m_world->connectReader());
    auto& s = pos::Settings::shared();
    // With no stored serial and the request log cleared, the serial below starts a set-up whose
    // requests are counted from zero.
    s.remove(QStringLiteral("csn"));
    backend()->clearRequests();
    // Waits 1.2 app seconds, so the serial reported while connecting lies more than a second back.
    // Only the two calls below fall within one second of each other.
    QTest::qWait(int(pos::Clock::instance().toRealMs(1.2)));
    auto* q = QDMSwiper::sharedInstance();
    q->onReceiveDeviceSN(ReaderWorld::kSerial);
    q->onReceiveDeviceSN(ReaderWorld::kSerial);
    QTRY_COMPARE_WITH_TIMEOUT(s.string(QStringLiteral("csn")), ReaderWorld::kSerial, 30000);
    QTest::qWait(100);
    // One binding lookup shows that only one set-up ran for the two serial notices.
    QCOMPARE(backend()->requestsTo(QStringLiteral("/small_agent/appBundlingController.htm")).size(), 1);
    QCOMPARE(ZUIAction::hudCount(), 0);
}

void TstQdmSwiper::terminal_device_manager_starts_the_search()
{
    QVERIFY(m_world->connectReader());
    auto* q = QDMSwiper::sharedInstance();
    QList<pos::ble::Peripheral> listed;
    q->setDeviceUpdatedBlock([&listed](const QList<pos::ble::Peripheral>& l) { listed = l; });
    TerminalDeviceManager manager;
    manager.setFromDirection(QStringLiteral("home"));
    // From home, connect reloads the Bluetooth reader in the service. That drops the link, so the
    // serial is cleared and a search begins.
    manager.connect();
    // The service selects the Bluetooth reader again, which drops the link,
    // and the reader searches for the selection screen.
    QTRY_VERIFY_WITH_TIMEOUT(!listed.isEmpty(), 10000);
    QVERIFY(q->scanning());
    QVERIFY(q->csn().isEmpty());
    // The direction the manager was given reaches the service.
    QCOMPARE(JNSwiperService::sharedInstance()->fromDirection(), QStringLiteral("home"));
    q->setDeviceUpdatedBlock(nullptr);
}

void TstQdmSwiper::connection_right_after_a_reload_is_not_cut_data()
{
    QTest::addColumn<bool>("wasConnected"); // a reader was connected when the service reloaded
    QTest::newRow("reader connected") << true;
    QTest::newRow("no reader connected") << false;
}

void TstQdmSwiper::connection_right_after_a_reload_is_not_cut()
{
    QFETCH(bool, wasConnected);
    const auto p = m_world->search();
    QVERIFY(!p.isNull());
    if (wasConnected)
        QCOMPARE(m_world->connectAndSetUp(p), 1);
    auto* q = QDMSwiper::sharedInstance();
    QSignalSpy states(JNSwiperService::sharedInstance(), &JNSwiperService::stateChangeNotification);
    // The reload drops the link on a background queue; the connection starts
    // at once, as a tap right after the selection screen opened does.
    JNSwiperService::sharedInstance()->reloadSwiper(1);
    QCOMPARE(m_world->connectAndSetUp(p), 1);
    QCOMPARE(q->csn(), ReaderWorld::kSerial);
    // Every drop asked for before the connection has run by now: the link is still up.
    QTRY_VERIFY_WITH_TIMEOUT(readers::queuesIdle(), 15000);
    QVERIFY(q->isConnected());
    QCOMPARE(q->csn(), ReaderWorld::kSerial);
    QVERIFY(m_world->reader(QStringLiteral("log")).value(QStringLiteral("connected")).toBool());
    // No state posted during the case may be a disconnect.
    for (const QList<QVariant>& s : std::as_const(states))
        QVERIFY2(s.value(0).toMap().value(QStringLiteral("state")).toUInt() != JNSwiperStateDisconnected,
                 "the new link was reported lost");
}

void TstQdmSwiper::stale_search_lists_reach_no_new_search()
{
    // A search lists the reader; the reader then goes out of range and the
    // service starts a new search for a new listener.
    QVERIFY(!m_world->search().isNull());
    // The same simulated reader now has another identifier and a name the name check refuses. The
    // reader listed before is gone from the radio.
    m_world->reader(QStringLiteral("config"), {{QStringLiteral("id"), QStringLiteral("SIM-OTHER")},
                                               {QStringLiteral("name"), QStringLiteral("PHONE-9")}});
    auto* q = QDMSwiper::sharedInstance();
    QList<QList<pos::ble::Peripheral>> lists;
    q->setDeviceUpdatedBlock([&lists](const QList<pos::ble::Peripheral>& l) { lists << l; });
    auto* service = JNSwiperService::sharedInstance();
    service->reloadSwiper(1);
    ReaderWorld::settleBluetooth();
    service->connectSwiper([](JNSwiperResultPtr) {});
    // The new search's ticks scan again and again: none of them lists the reader seen before.
    const int ticks = q->timesOfCheck();
    QTRY_VERIFY_WITH_TIMEOUT(q->timesOfCheck() >= ticks + 4, 15000);
    // If a stale list did arrive, the message names its first reader.
    QVERIFY2(lists.isEmpty(), qPrintable(lists.isEmpty() || lists.first().isEmpty() ? QString() : lists.first().first().name));
    q->setDeviceUpdatedBlock(nullptr);
}

void TstQdmSwiper::saved_reader_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("saved");
    // Coming from home, the connected reader replaces the saved one. From the selection screen (no
    // direction), the saved reader is kept.
    QTest::newRow("from home") << "home" << "SIM-READER-0001";
    QTest::newRow("selection screen") << "" << "OLD-READER";
}

void TstQdmSwiper::saved_reader()
{
    QFETCH(QString, direction);
    QFETCH(QString, saved);
    auto& s = pos::Settings::shared();
    s.setValue(QStringLiteral("Bluetooth"), QStringLiteral("OLD-READER"));
    QCOMPARE(m_world->connectAndSetUp(m_world->search(direction)), 1);
    QCOMPARE(s.string(QStringLiteral("Bluetooth")), saved);
}

void TstQdmSwiper::automatic_reconnection_data()
{
    QTest::addColumn<QString>("saved"); // the reader stored under "Bluetooth"
    QTest::addColumn<QStringList>("alerts");
    QTest::addColumn<bool>("connected");
    // With nothing saved, the waiting notice shows, then it is hidden, and then comes the failure
    // alert, with no completion.
    QTest::newRow("nothing saved") << QString()
        << QStringList{QStringLiteral("waiting|正在自动检测蓝牙设备..."), QStringLiteral("hide"), QStringLiteral("alert|自动连接设备失败 !")} << false;
    // With the saved reader found, only the waiting notice shows before success.
    QTest::newRow("saved reader found") << QStringLiteral("SIM-READER-0001")
        << QStringList{QStringLiteral("waiting|正在自动检测蓝牙设备...")} << true;
}

void TstQdmSwiper::automatic_reconnection()
{
    QFETCH(QString, saved);
    QFETCH(QStringList, alerts);
    QFETCH(bool, connected);
    auto& s = pos::Settings::shared();
    // Without a stored serial, a successful connection goes on to the full set-up. The success
    // case waits for it.
    s.remove(QStringLiteral("csn"));
    if (saved.isEmpty())
        s.remove(QStringLiteral("Bluetooth"));
    else
        s.setValue(QStringLiteral("Bluetooth"), saved);
    RecordingAlerts recorder;
    SaleScreenHooks::setAlertDelegate(&recorder);
    auto* service = JNSwiperService::sharedInstance();
    service->reloadSwiper(1);
    Outcome o;
    // App seconds at the start, so the failure case can check that the search ran for at least 3
    // of them.
    const double started = pos::Clock::instance().monotonicSeconds();
    service->automaticConnectSwiper(record(o));
    if (connected) {
        QTRY_COMPARE_WITH_TIMEOUT(o.calls, 1, 15000);
        QVERIFY(o.result->isSuccess());
        QCOMPARE(o.result->value().toString(), ReaderWorld::kSerial);
        // Let the set-up that follows every connection end before the next case.
        QTRY_COMPARE_WITH_TIMEOUT(s.string(QStringLiteral("csn")), ReaderWorld::kSerial, 30000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(recorder.calls.size(), alerts.size(), 15000);
        QVERIFY(pos::Clock::instance().monotonicSeconds() - started >= 3.0);
        // Waits 100 ms in case a completion is still posted after the alert.
        QTest::qWait(100);
        QCOMPARE(o.calls, 0);
    }
    // Only the expected number of dialog calls are compared. More may follow the success.
    QCOMPARE(recorder.calls.mid(0, alerts.size()), alerts);
    // Either way, the search has stopped when the automatic connection ends.
    QVERIFY(!QDMSwiper::sharedInstance()->scanning());
    SaleScreenHooks::setAlertDelegate(nullptr);
}

bool TstQdmSwiper::loadTestKeys()
{
    Outcome o;
    QDMSwiper::sharedInstance()->loadWorkKey(pos::SecretText::fromString(kDataKey), pos::SecretText::fromString(kPinKey), pos::SecretText::fromString(kMacKey), record(o));
    // True only if the completion came within 15 s and reported success.
    return QTest::qWaitFor([&] { return o.calls == 1; }, 15000) && o.result->isSuccess();
}

QTEST_MAIN(TstQdmSwiper)
#include "tst_qdmswiper.moc"
