// The Bluetooth LE link and the reader command set against the simulated card
// reader: in-process, or (POS_READER_REMOTE) in its own process over the socket.
#include "ReaderRig.h"

#include "AppleDeviceInterface.h"
#include "QDMDeviceAPI.h"
#include "ReaderResultView.h"
#include "SimCrypto.h"
#include "bleDiscovery.h"
#include "bleSDK.h"

#include "Clock.h"
#include "Dispatch.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <mutex>

// The vectors of docs/reader-crypto.md.
#define PIN_BLOCK_VECTOR "19cefba4b5dae8fe"
// Test inputs for the working keys, named by their use below: setWorkingKey receives the three
// working keys wrapped under kMaster. The track-2 data decrypts with kDataKey and the PIN block
// with kPinKey.
#define MAC_VECTOR "D10B4FD4EF63C1B8"

namespace {
const QByteArray kDataKey = QByteArray::fromHex("89ABCDEF0123456776543210FEDCBA98");
const QByteArray kPinKey = QByteArray::fromHex("0F1E2D3C4B5A69788796A5B4C3D2E1F0");
const QByteArray kMacKey = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
const QByteArray kMaster = QByteArray::fromHex("0123456789ABCDEFFEDCBA9876543210");
// The PAN is the part of kTrack2 before '='. The card tests compare cardNumber with it, and
// decryptPinBlock takes it as the card for the PIN block.
const QString kPan = QStringLiteral("6222021234567890123");
const QString kTrack2 = QStringLiteral("6222021234567890123=27122010000012345");

// Wraps a clear working key under kMaster, as setWorkingKey expects it.
// every_command_sends_its_exact_bytes builds its expected bytes by calling this again, so it must
// give the same bytes for the same key on each call.
QByteArray wrapped(const QByteArray& clear) { return sim::crypto::wrapWorkingKey(kMaster, clear); }

// Delegate that records every callback so the tests can poll counts and inspect the latest result.
// The lists are appended under m, and the counters are atomics.
class Recorder : public QDMDeviceDelegate {
public:
    void onConnectedDevice(bool) override { connected++; }
    void onDisconnectedDevice(bool) override { disconnected++; }
    // onMain starts true and latches to false if a serial-number or card callback ever runs off
    // the main thread; card_read_status_words_give_their_codes_and_texts checks it.
    void onReceiveDeviceSN(const QString& sn) override { std::lock_guard l(m); sns << sn; onMain = onMain && pos::isMainThread(); }
    void onReceiveCSN(const QString& csn) override { std::lock_guard l(m); csns << csn; }
    // Results are kept as maps via asMap, so the tests test for the presence of keys such as
    // cardType or pin, not just their values.
    void onUpdateTransactionResult(const CardReadResult& r) override { std::lock_guard l(m); cards << asMap(r); onMain = onMain && pos::isMainThread(); }
    void onUpdateWorkingKeyResult(bool a, bool b, bool c) override { std::lock_guard l(m); keys << QList<bool>{a, b, c}; }
    void onReceiveTransferOnlineProcess(bool) override { online++; }
    void onUPdateMac(const QByteArray& mac) override { std::lock_guard l(m); macs << mac; }
    void onGetPinBlock(const PinBlockResult& r) override { std::lock_guard l(m); pins << asMap(r); }
    std::mutex m;
    std::atomic<int> connected{0}, disconnected{0}, online{0};
    std::atomic<bool> onMain{true};
    QList<QString> sns, csns;
    QList<QVariantMap> cards, pins;
    QList<QList<bool>> keys;
    QList<QByteArray> macs;
};

// Sends one raw command and returns transCommand's count: the reply length, or a negative code
// such as -2 or -4. It must run through runOffMain, because transCommand refuses the main thread.
// reply gets only the first n bytes, or is emptied when n is 0 or negative. cap is the caller's
// buffer size, and a reply longer than it fails with -2.
int trans(const QByteArray& cmd, QByteArray* reply, int cap = 256)
{
    return runOffMain([cmd, reply, cap] {
        QByteArray buf(cap, '\0');
        const int n = AppleDeviceInterface::transCommand(reinterpret_cast<const uint8_t*>(cmd.constData()), int(cmd.size()),
            reinterpret_cast<uint8_t*>(buf.data()), cap);
        if (reply)
            *reply = n > 0 ? buf.left(n) : QByteArray();
        return n;
    });
}

// Elapsed times are measured on the app's monotonic clock, so the timing assertions do not depend
// on wall-clock changes.
double appNow() { return pos::Clock::instance().monotonicSeconds(); }
} // namespace

// One link and one delegate serve every test, so a test that drops the link or changes the reader
// config must restore both before it ends.
class TestReaderLink : public QObject {
    Q_OBJECT
    ReaderRig rig;
    QDMDeviceAPI* api = nullptr;
    Recorder rec;

    // Counts from the current size, so it waits for exactly one new key result, within 10 s, and
    // requires all three keys to load. The later tests need the good keys in place after any
    // reconnect or bad load.
    void loadKeys()
    {
        const int before = rec.keys.size();
        api->setWorkingKey(wrapped(kDataKey), wrapped(kPinKey), wrapped(kMacKey));
        QTRY_COMPARE_WITH_TIMEOUT(rec.keys.size(), before + 1, 10000);
        QCOMPARE(rec.keys.last(), (QList<bool>{true, true, true}));
    }
    // Drops and reopens the link, so the reader is asked again for values such as the chunk size.
    void reconnect()
    {
        QVERIFY(rig.disconnectLink());
        QVERIFY2(rig.connectLink(), qPrintable(rig.error()));
    }

private slots:
    // The delegate is set before connectLink so the connect callback is recorded. The default
    // reader setup must give a 100-byte chunk before the working keys are loaded.
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.error()));
        api = new QDMDeviceAPI;
        api->setDelegate(&rec);
        QVERIFY2(rig.connectLink(), qPrintable(rig.error()));
        QCOMPARE(bleDiscovery::sharedInstance()->subPackageSize(), 100);
        loadKeys();
    }
    // Clearing the scripts and the log first means rig.commands() holds only this test's commands.
    // Each test also starts from status 5. disconnect_in_the_middle_of_a_card_read sees that value
    // change to 6 when the link drops.
    void init()
    {
        rig.control(QStringLiteral("clearScripts"));
        rig.control(QStringLiteral("clearLog"));
        QCOMPARE(AppleDeviceInterface::getDeviceStatus(), 5);
    }
    // Detaches rec so that no callback arriving during teardown reaches the recorder.
    void cleanupTestCase()
    {
        api->setDelegate(nullptr);
    }

    // Notification sizes split one reply differently: 1 byte each, 7 bytes (a size that splits the
    // 10-byte frame header), a notification that carries the header alone, and the whole frame at
    // once.
    void reply_split_over_notifications_is_joined_data()
    {
        QTest::addColumn<int>("notifySize");
        QTest::newRow("one byte each") << 1;
        QTest::newRow("seven") << 7;
        QTest::newRow("header alone") << 10;
        QTest::newRow("whole frame") << 200;
    }
    void reply_split_over_notifications_is_joined()
    {
        QFETCH(int, notifySize);
        rig.control(QStringLiteral("config"), {{QStringLiteral("notifySize"), notifySize}});
        QByteArray reply;
        // A 1024-byte buffer, so the reply length alone decides the result.
        const int n = trans(QDMDeviceAPI::buildCommand(QDMDeviceAPI::Command::DevicePN), &reply, 1024);
        // notifySize goes back to 100 before the assertions, because a failing QCOMPARE returns at
        // once and would leave the reader splitting replies for every later test.
        rig.control(QStringLiteral("config"), {{QStringLiteral("notifySize"), 100}});
        // Expected length: 2 bytes, then the 13 characters of "QDM-M60-10001", then the 2-byte
        // status word. The same holds whichever way the reply was split.
        QCOMPARE(n, 2 + 13 + 2);
        QCOMPARE(QDMDeviceAPI::productNumber(reinterpret_cast<const uint8_t*>(reply.constData()), n), QStringLiteral("QDM-M60-10001"));
    }

    void wait_frames_keep_a_command_alive_past_the_link_timeout()
    {
        // The card arrives after 7 s, more than twice the 3-second silence limit. The command can
        // only survive if the reader's wait frames keep restarting that limit.
        rig.control(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), kPan},
            {QStringLiteral("track2"), kTrack2}, {QStringLiteral("expiry"), QStringLiteral("2712")}, {QStringLiteral("delay"), 7.0}});
        const double t0 = appNow();
        QByteArray reply;
        const int n = trans(QDMDeviceAPI::readCardCommand(100, QStringLiteral("2026121314300080"), 0x00), &reply);
        QVERIFY2(appNow() - t0 > 6.0, "the card came after 7 s; the 3-second silence limit did not apply");
        QVERIFY(n > 2);
        QCOMPARE(reply.right(2), QByteArray::fromHex("9000"));
    }

    // A scripted silent reply: transCommand gives up with -2, but not before the 3-second silence
    // limit has passed.
    void silence_ends_a_command_with_minus_2()
    {
        rig.control(QStringLiteral("reply"), {{QStringLiteral("silence"), true}});
        const double t0 = appNow();
        QCOMPARE(trans(QDMDeviceAPI::buildCommand(QDMDeviceAPI::Command::Csn), nullptr), -2);
        QVERIFY(appNow() - t0 >= 3.0);
    }

    void a_command_on_the_main_thread_is_refused_at_once()
    {
        // It would block the screens, and its writes wait for this very thread.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^reader command refused on the main thread")));
        const QByteArray cmd = QDMDeviceAPI::buildCommand(QDMDeviceAPI::Command::Csn);
        uint8_t res[100] = {};
        QCOMPARE(AppleDeviceInterface::transCommand(reinterpret_cast<const uint8_t*>(cmd.constData()), int(cmd.size()), res, 100), -2);
        // Gives any command that was wrongly written time to reach the simulated reader before the
        // log is checked.
        QTest::qWait(20);
        QVERIFY(rig.commands().isEmpty());
    }

    // Uses a plain std::async thread rather than runOffMain, so the main thread stays free to call
    // cancel while the read is still waiting.
    void abort_ends_a_command_with_minus_4_and_no_late_reply()
    {
        // The reader waits for a card that never comes.
        auto fut = std::async(std::launch::async, [] {
            QByteArray buf(256, '\0');
            const QByteArray cmd = QDMDeviceAPI::readCardCommand(100, QStringLiteral("2026121314300080"), 0x00);
            return AppleDeviceInterface::transCommand(reinterpret_cast<const uint8_t*>(cmd.constData()), int(cmd.size()),
                reinterpret_cast<uint8_t*>(buf.data()), 256);
        });
        // Polls the reader's log until it reports a command waiting for a card. Cancelling earlier
        // would not test an abort of a running command.
        QTRY_VERIFY(rig.control(QStringLiteral("log")).value(QStringLiteral("waiting")).toBool());
        api->cancel();
        // Polls with qWait instead of blocking on the future, so the main event loop keeps
        // running; per the comment in a_command_on_the_main_thread_is_refused_at_once, writes wait
        // for this thread.
        while (fut.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QTest::qWait(1);
        QCOMPARE(fut.get(), -4);
        QVERIFY(rig.commands().contains(QStringLiteral("ABORT")));
        // A card now finds no command: nothing comes late, the next command is clean.
        rig.control(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), kPan}, {QStringLiteral("track2"), kTrack2}});
        // A short pause in which a late card result, if one were produced, would arrive before the
        // next command.
        QTest::qWait(20);
        QCOMPARE(runOffMain([this] { return api->getDevicePN(); }), QStringLiteral("QDM-M60-10001"));
    }

    // cancel with no command in flight must leave nothing pending that would end the next command
    // early.
    void stop_request_without_a_command_does_not_touch_the_next()
    {
        api->cancel();
        QCOMPARE(runOffMain([this] { return api->getDevicePN(); }), QStringLiteral("QDM-M60-10001"));
    }

    // Each row maps an op number to one API call in the switch below and lists the exact commands,
    // as hex, that the reader must log. Both PIN rows end with the same command as the "confirm"
    // row. Working keys send three commands, one per wrapped key.
    void every_command_sends_its_exact_bytes_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("card read") << 0 << QStringList{QStringLiteral("f08800000e0000000012342026121314300064")};
        QTest::newRow("PIN on the keypad") << 1 << QStringList{QStringLiteral("f089000000"), QStringLiteral("f0d4000000")};
        QTest::newRow("PIN from the phone") << 2 << QStringList{QStringLiteral("f08900ff0806123456ffffffff"), QStringLiteral("f0d4000000")};
        QTest::newRow("MAC") << 3 << QStringList{QStringLiteral("f08600000430313233")};
        QTest::newRow("working keys") << 4 << QStringList{QStringLiteral("f0a5020014") + QString::fromLatin1(wrapped(kDataKey).toHex()),
            QStringLiteral("f0a5030014") + QString::fromLatin1(wrapped(kPinKey).toHex()), QStringLiteral("f0a5040014") + QString::fromLatin1(wrapped(kMacKey).toHex())};
        QTest::newRow("serial number") << 5 << QStringList{QStringLiteral("fe01010600")};
        QTest::newRow("chip serial number") << 6 << QStringList{QStringLiteral("f0b0000000")};
        QTest::newRow("product number") << 7 << QStringList{QStringLiteral("fe01010300")};
        QTest::newRow("online result") << 8 << QStringList{QStringLiteral("f0d300000e000102030405060708090a0b0c0d")};
        QTest::newRow("confirm") << 9 << QStringList{QStringLiteral("f0d4000000")};
    }
    void every_command_sends_its_exact_bytes()
    {
        QFETCH(int, op);
        QFETCH(QStringList, expected);
        // Card and PIN are scripted to cancel, so each operation ends quickly. Only the bytes sent
        // are checked here.
        rig.control(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("cancel")}});
        rig.control(QStringLiteral("pin"), {{QStringLiteral("kind"), QStringLiteral("cancel")}});
        // Counts are taken before the call, so each case waits for exactly one new callback.
        const int cards = rec.cards.size(), macs = rec.macs.size(), keys = rec.keys.size(), sns = rec.sns.size(), csns = rec.csns.size(), online = rec.online, pins = rec.pins.size();
        static const uint8_t onlineResult[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        switch (op) {
        case 0: api->readCard(1234, QStringLiteral("2026121314300080"), 0x00, 2); QTRY_COMPARE(rec.cards.size(), cards + 1); break;
        // The keypad PIN request blocks until it has a result, so it runs off the main thread. The
        // phone PIN request in case 2 returns at once and reports through the delegate.
        case 1: runOffMain([this] { return asMap(api->requestPIN()); }); break;
        case 2: api->requestPIN(QStringLiteral("123456")); QTRY_COMPARE(rec.pins.size(), pins + 1); break;
        case 3: api->getMacWithMKIndex(0, QByteArrayLiteral("0123")); QTRY_COMPARE(rec.macs.size(), macs + 1); break;
        case 4: api->setWorkingKey(wrapped(kDataKey), wrapped(kPinKey), wrapped(kMacKey)); QTRY_COMPARE(rec.keys.size(), keys + 1); break;
        case 5: api->getDeviceSN(); QTRY_COMPARE(rec.sns.size(), sns + 1); QCOMPARE(rec.sns.last(), QStringLiteral("5a54303030313233")); break;
        case 6: api->getCSN(); QTRY_COMPARE(rec.csns.size(), csns + 1); QCOMPARE(rec.csns.last(), QStringLiteral("0102030405060708")); break;
        case 7: QCOMPARE(runOffMain([this] { return api->getDevicePN(); }), QStringLiteral("QDM-M60-10001")); break;
        case 8: api->transferOnlineProcessResult(onlineResult); QTRY_COMPARE(int(rec.online), online + 1); break;
        case 9: QVERIFY(api->confirmTransaction()); break;
        }
        // QTRY because the PIN and card paths may send a later command, such as the confirm, after
        // their callback.
        QTRY_COMPARE(rig.commands(), expected);
    }

    // Each failure is set up by a card kind, or by a raw status word given as hex. "raw" with 6985
    // and with 6a82 both give 6f01, as do an unknown card type and a silent reader. The text is
    // compared character for character.
    void card_read_status_words_give_their_codes_and_texts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("cancelled on the reader") << "cancel" << "" << "8005" << QStringLiteral("用户取消刷卡");
        QTest::newRow("no card in time") << "timeout" << "" << "8004" << QStringLiteral("用户刷卡超时");
        QTest::newRow("chip card swiped") << "chipSwiped" << "" << "8006" << QStringLiteral("卡片为IC卡,请插入IC卡");
        QTest::newRow("read failure") << "readFailure" << "" << "6f00" << QStringLiteral("刷卡操作异常");
        QTest::newRow("conditions not satisfied") << "raw" << "6985" << "6f01" << QStringLiteral("刷卡失败，未知错误");
        QTest::newRow("other status word") << "raw" << "6a82" << "6f01" << QStringLiteral("刷卡失败，未知错误");
        QTest::newRow("card of no known type") << "unknownType" << "" << "6f01" << QStringLiteral("刷卡失败，未知错误");
        QTest::newRow("reader gone silent") << "silence" << "" << "6f01" << QStringLiteral("刷卡失败，未知错误");
    }
    void card_read_status_words_give_their_codes_and_texts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, hex);
        QFETCH(QString, code);
        QFETCH(QString, text);
        rig.control(QStringLiteral("card"), {{QStringLiteral("kind"), kind}, {QStringLiteral("hex"), hex}});
        const int before = rec.cards.size();
        api->readCard(100, QStringLiteral("2026121314300080"), 0x00, 2);
        QTRY_COMPARE_WITH_TIMEOUT(rec.cards.size(), before + 1, 10000);
        const QVariantMap r = rec.cards.last();
        QCOMPARE(r.value(QStringLiteral("errorCode")).toString(), code);
        QCOMPARE(r.value(QStringLiteral("errorDescription")).toString(), text);
        // A failed read carries no cardType.
        QVERIFY(!r.contains(QStringLiteral("cardType")));
        QVERIFY(rec.onMain);
    }

    // sw is the status word scripted for the phone PIN command. 8005 and 6985 pass through as the
    // error code, and any other word becomes 6f02.
    void phone_pin_status_words_give_their_codes_and_texts_data()
    {
        QTest::addColumn<QString>("sw");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("cancelled") << "8005" << "8005" << QStringLiteral("用户取消输入");
        QTest::newRow("conditions not satisfied") << "6985" << "6985" << QStringLiteral("条件不满足");
        QTest::newRow("time-out on the reader") << "8004" << "6f02" << QStringLiteral("输入密码失败");
        QTest::newRow("other") << "6f00" << "6f02" << QStringLiteral("输入密码失败");
    }
    void phone_pin_status_words_give_their_codes_and_texts()
    {
        QFETCH(QString, sw);
        QFETCH(QString, code);
        QFETCH(QString, text);
        // The match prefix is the start of the phone PIN command seen in
        // every_command_sends_its_exact_bytes, so only that command gets the scripted status word.
        rig.control(QStringLiteral("reply"), {{QStringLiteral("match"), QStringLiteral("f08900ff")}, {QStringLiteral("hex"), sw}});
        const int before = rec.pins.size();
        api->requestPIN(QStringLiteral("1234"));
        QTRY_COMPARE(rec.pins.size(), before + 1);
        QCOMPARE(rec.pins.last().value(QStringLiteral("errorCode")).toString(), code);
        QCOMPARE(rec.pins.last().value(QStringLiteral("errorDescription")).toString(), text);
        // A failed PIN result carries no pin key.
        QVERIFY(!rec.pins.last().contains(QStringLiteral("pin")));
    }

    void keypad_pin_abandoned_or_cancelled_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::newRow("cancelled on the keypad") << "cancel" << "8005";
        // A keypad that never answers yields the code "-2", the same value transCommand returns on
        // silence, as a string.
        QTest::newRow("no answer") << "silence" << "-2";
    }
    void keypad_pin_abandoned_or_cancelled()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        rig.control(QStringLiteral("pin"), {{QStringLiteral("kind"), kind}});
        const QVariantMap r = runOffMain([this] { return asMap(api->requestPIN()); });
        QCOMPARE(r.value(QStringLiteral("errorCode")).toString(), code);
    }

    // The last readCard argument of 1 makes the read go on to a keypad PIN after the card. The PIN
    // arrives 1.5 s later, and the result then carries both the card fields and the encrypted PIN
    // block.
    void stripe_card_read_with_keypad_pin_decodes_into_the_result()
    {
        rig.control(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), kPan},
            {QStringLiteral("track2"), kTrack2}, {QStringLiteral("expiry"), QStringLiteral("2712")}, {QStringLiteral("serviceCode"), QStringLiteral("201")}});
        rig.control(QStringLiteral("pin"), {{QStringLiteral("pin"), QStringLiteral("123456")}, {QStringLiteral("delay"), 1.5}});
        const int before = rec.cards.size();
        api->readCard(1234, QStringLiteral("2026121314300080"), 0x00, 1);
        QTRY_COMPARE_WITH_TIMEOUT(rec.cards.size(), before + 1, 10000);
        const QVariantMap r = rec.cards.last();
        QCOMPARE(r.value(QStringLiteral("errorCode")).toString(), QStringLiteral("0000"));
        QCOMPARE(r.value(QStringLiteral("cardType")).toString(), QStringLiteral("0"));
        QCOMPARE(r.value(QStringLiteral("cardNumber")).toString(), kPan);
        QCOMPARE(r.value(QStringLiteral("validDate")).toString(), QStringLiteral("2712"));
        // The three-digit service code comes back padded to four digits: "201" becomes "0201".
        QCOMPARE(r.value(QStringLiteral("serviceCode")).toString(), QStringLiteral("0201"));
        // The track-2 data comes back encrypted. Decrypting it with the clear data key must give
        // back the scripted track.
        QCOMPARE(sim::crypto::decryptTrack2(kDataKey, QByteArray::fromHex(r.value(QStringLiteral("encTrack2")).toString().toLatin1())), kTrack2);
        const sim::Secret pin = sim::crypto::decryptPinBlock(kPinKey, QByteArray::fromHex(r.value(QStringLiteral("pin")).toString().toLatin1()), kPan);
        QCOMPARE(pin.bytes(), QByteArrayLiteral("123456"));
        // After the PIN the reader must receive the same confirm command as in
        // every_command_sends_its_exact_bytes.
        QTRY_VERIFY(rig.commands().contains(QStringLiteral("f0d4000000")));
    }

    // With the last readCard argument 2 no keypad PIN is asked for, so the result has no pin. For
    // chip cards the track-2 data comes in encTrack2Ex, not encTrack2.
    void chip_card_read_decodes_into_the_result()
    {
        // This local is never read; the comparisons below use kPan.
        const QString pan = QStringLiteral("622202123456789012"); // even count of digits
        rig.control(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("chip")}, {QStringLiteral("pan"), QStringLiteral("6222021234567890123")},
            {QStringLiteral("track2"), kTrack2}, {QStringLiteral("expiry"), QStringLiteral("2712")}, {QStringLiteral("cardSeq"), QStringLiteral("01")},
            {QStringLiteral("icData"), QStringLiteral("9f2608a1b2c3d4e5f60718")}});
        Q_UNUSED(pan);
        const int before = rec.cards.size();
        api->readCard(1234, QStringLiteral("2026121314300080"), 0x00, 2);
        QTRY_COMPARE_WITH_TIMEOUT(rec.cards.size(), before + 1, 10000);
        const QVariantMap r = rec.cards.last();
        QCOMPARE(r.value(QStringLiteral("errorCode")).toString(), QStringLiteral("0000"));
        QCOMPARE(r.value(QStringLiteral("cardType")).toString(), QStringLiteral("1"));
        QCOMPARE(r.value(QStringLiteral("cardSeqNum")).toString(), QStringLiteral("01"));
        QCOMPARE(r.value(QStringLiteral("cardNumber")).toString(), kPan); // the F filler dropped
        QCOMPARE(r.value(QStringLiteral("icData")).toString(), QStringLiteral("9f2608a1b2c3d4e5f60718"));
        QCOMPARE(r.value(QStringLiteral("validDate")).toString(), QStringLiteral("2712"));
        QCOMPARE(sim::crypto::decryptTrack2(kDataKey, QByteArray::fromHex(r.value(QStringLiteral("encTrack2Ex")).toString().toLatin1())), kTrack2);
        QVERIFY(!r.contains(QStringLiteral("pin")));
    }

    // A PIN cancelled on the keypad after a good card read still reports the card number, together
    // with the PIN-cancel code and text.
    void keypad_cancel_after_card_keeps_the_card_fields()
    {
        rig.control(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), kPan}, {QStringLiteral("track2"), kTrack2}});
        rig.control(QStringLiteral("pin"), {{QStringLiteral("kind"), QStringLiteral("cancel")}});
        const int before = rec.cards.size();
        api->readCard(1234, QStringLiteral("2026121314300080"), 0x00, 1);
        QTRY_COMPARE_WITH_TIMEOUT(rec.cards.size(), before + 1, 10000);
        const QVariantMap r = rec.cards.last();
        QCOMPARE(r.value(QStringLiteral("cardNumber")).toString(), kPan);
        QCOMPARE(r.value(QStringLiteral("errorCode")).toString(), QStringLiteral("8005"));
        QCOMPARE(r.value(QStringLiteral("errorDescription")).toString(), QStringLiteral("用户取消输入"));
    }

    // Each row gives the three wrapped keys, which of them must load, and how many key commands
    // must reach the reader.
    void working_keys_load_only_with_matching_check_values_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("pin");
        QTest::addColumn<QByteArray>("mac");
        QTest::addColumn<QList<bool>>("loaded");
        QTest::addColumn<int>("commandsSent");
        QByteArray badPin = wrapped(kPinKey);
        // Flips one bit in the last byte of the 20-byte wrapped PIN key, so its check value no
        // longer matches. The key is still sent: 3 commands, with the PIN key reported as not
        // loaded.
        badPin[19] = char(badPin[19] ^ 0x01);
        QTest::newRow("all good") << wrapped(kDataKey) << wrapped(kPinKey) << wrapped(kMacKey) << QList<bool>{true, true, true} << 3;
        QTest::newRow("PIN key check value wrong") << wrapped(kDataKey) << badPin << wrapped(kMacKey) << QList<bool>{true, false, true} << 3;
        // A MAC key one byte short is never sent, so only 2 commands reach the reader and the MAC
        // key reports false.
        QTest::newRow("MAC key of 19 bytes") << wrapped(kDataKey) << wrapped(kPinKey) << wrapped(kMacKey).left(19) << QList<bool>{true, true, false} << 2;
    }
    void working_keys_load_only_with_matching_check_values()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, pin);
        QFETCH(QByteArray, mac);
        QFETCH(QList<bool>, loaded);
        QFETCH(int, commandsSent);
        const int before = rec.keys.size();
        api->setWorkingKey(data, pin, mac);
        QTRY_COMPARE_WITH_TIMEOUT(rec.keys.size(), before + 1, 10000);
        QCOMPARE(rec.keys.last(), loaded);
        QCOMPARE(rig.commands().size(), commandsSent);
        loadKeys(); // the good keys again for what follows
    }

    // The card read comes first so the PIN request follows a read of kPan, the card the PIN-block
    // vector is computed with.
    void pin_block_and_mac_match_the_documented_vectors()
    {
        // docs/reader-crypto.md: the PIN 123456 with the card 6222021234567890123
        // under the PIN key, and the MAC of "0200 purchase 000000001234".
        rig.control(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("stripe")}, {QStringLiteral("pan"), kPan}, {QStringLiteral("track2"), kTrack2}});
        const int cards = rec.cards.size();
        api->readCard(1234, QStringLiteral("2026121314300080"), 0x00, 2);
        QTRY_COMPARE_WITH_TIMEOUT(rec.cards.size(), cards + 1, 10000);
        const int pins = rec.pins.size();
        api->requestPIN(QStringLiteral("123456"));
        QTRY_COMPARE(rec.pins.size(), pins + 1);
        QCOMPARE(rec.pins.last().value(QStringLiteral("errorCode")).toString(), QStringLiteral("0000"));
        QCOMPARE(rec.pins.last().value(QStringLiteral("pin")).toString(), QStringLiteral(PIN_BLOCK_VECTOR));
        const int macs = rec.macs.size();
        api->getMacWithMKIndex(0, QByteArrayLiteral("0200 purchase 000000001234"));
        QTRY_COMPARE(rec.macs.size(), macs + 1);
        // The MAC is compared as upper-case hex, the form the vector is written in.
        QCOMPARE(QString::fromLatin1(rec.macs.last().toHex().toUpper()), QStringLiteral(MAC_VECTOR));
    }

    // Each row scripts the notifications for one command reply and sets the caller's buffer size
    // and the expected transCommand result.
    void garbage_from_the_reader_fails_the_command_data()
    {
        QTest::addColumn<QStringList>("notifications");
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<int>("result");
        QTest::newRow("random bytes") << QStringList{QStringLiteral("13a7ff0042be99001122334455")} << 256 << -2;
        QTest::newRow("length past the buffer") << QStringList{QStringLiteral("8058020000000000000001020304")} << 256 << -2;
        QTest::newRow("more bytes than the length") << QStringList{QStringLiteral("80020000000000000000900000")} << 256 << -2;
        QTest::newRow("reply longer than the caller's buffer") << QStringList{QStringLiteral("806e0000000000000000") + QStringLiteral("00").repeated(108) + QStringLiteral("9000")} << 100 << -2;
        // An empty reply that is not a wait frame is a success of length 0, not a failure.
        QTest::newRow("empty reply that is no wait frame") << QStringList{QStringLiteral("80000000000000000000")} << 256 << 0;
        // 9 header bytes plus "00" make a 10-byte frame header, followed by 500 data bytes and the
        // 2-byte status word: 512 bytes in all. Split at 400 and 800 hex characters, that is
        // notifications of 200, 200 and 112 bytes, and the result is 500 + 2 = 502.
        QString big = QStringLiteral("80f601000000000000") + QStringLiteral("00");
        big += QStringLiteral("ab").repeated(500) + QStringLiteral("9000");
        QTest::newRow("reply of exactly 512 bytes") << QStringList{big.left(400), big.mid(400, 400), big.mid(800)} << 1024 << 502;
        // The first notification is a 10-byte header. The next two, 10 bytes each, are all
        // payload, even though the second looks like a wait frame, so the result is their 20
        // bytes.
        QTest::newRow("wait frame look-alike inside a reply is data")
            << QStringList{QStringLiteral("80140000000000000000"), QStringLiteral("80000000000000800000"), QStringLiteral("01020304050607089000")} << 256 << 20;
    }
    void garbage_from_the_reader_fails_the_command()
    {
        QFETCH(QStringList, notifications);
        QFETCH(int, bufferSize);
        QFETCH(int, result);
        rig.control(QStringLiteral("reply"), {{QStringLiteral("notifications"), QJsonArray::fromStringList(notifications)}});
        // Whatever the garbage, the command must end with the row's result rather than hang or
        // crash.
        QCOMPARE(trans(QDMDeviceAPI::buildCommand(QDMDeviceAPI::Command::Csn), nullptr, bufferSize), result);
        // The link is whole afterwards.
        QCOMPARE(runOffMain([this] { return api->getDevicePN(); }), QStringLiteral("QDM-M60-10001"));
    }

    // Two unsolicited notifications: one shaped like a complete reply and one of random bytes.
    // Neither may be taken as the reply to the next command.
    void stray_notifications_do_not_disturb_the_next_command()
    {
        rig.control(QStringLiteral("notify"), {{QStringLiteral("hex"), QStringLiteral("8004000000000000000011229000")}});
        rig.control(QStringLiteral("notify"), {{QStringLiteral("hex"), QStringLiteral("ffffffffffff")}});
        // Lets the stray notifications arrive before the next command starts.
        QTest::qWait(10);
        QCOMPARE(runOffMain([this] { return api->getDevicePN(); }), QStringLiteral("QDM-M60-10001"));
    }

    void disconnect_in_the_middle_of_a_card_read()
    {
        // The reader drops the link 1 s into the card read. The pending read must still finish
        // with 6f01 rather than never calling back.
        rig.control(QStringLiteral("card"), {{QStringLiteral("kind"), QStringLiteral("disconnect")}, {QStringLiteral("delay"), 1.0}});
        const int before = rec.cards.size();
        const int gone = rec.disconnected;
        api->readCard(100, QStringLiteral("2026121314300080"), 0x00, 2);
        QTRY_COMPARE_WITH_TIMEOUT(rec.cards.size(), before + 1, 10000);
        QCOMPARE(rec.cards.last().value(QStringLiteral("errorCode")).toString(), QStringLiteral("6f01"));
        QTRY_COMPARE(int(rec.disconnected), gone + 1);
        // With the link gone the status is 6, not the 5 that init expects.
        QCOMPARE(AppleDeviceInterface::getDeviceStatus(), 6);
        QVERIFY(!api->isConnected());
        // Stray notifications after the link went: nothing breaks.
        rig.control(QStringLiteral("notify"), {{QStringLiteral("hex"), QStringLiteral("80020000000000000000abcd")}, {QStringLiteral("anySession"), true}});
        // A command now has no link: -2.
        QCOMPARE(trans(QDMDeviceAPI::buildCommand(QDMDeviceAPI::Command::Csn), nullptr), -2);
        // The working keys are loaded again after the new connect, as in initTestCase, so the
        // later tests find them in place.
        QVERIFY2(rig.connectLink(), qPrintable(rig.error()));
        loadKeys();
    }

    // The reader type comes from the product number: 63250 gives type 2, and 10001 gives type 1.
    void reader_type_follows_the_product_number_data()
    {
        QTest::addColumn<QString>("productNumber");
        QTest::addColumn<int>("type");
        QTest::newRow("without keypad") << "QDM-M60-63250" << 2;
        QTest::newRow("with keypad") << "QDM-M60-10001" << 1;
    }
    void reader_type_follows_the_product_number()
    {
        QFETCH(QString, productNumber);
        QFETCH(int, type);
        rig.control(QStringLiteral("config"), {{QStringLiteral("productNumber"), productNumber}});
        QVERIFY(rig.disconnectLink());
        // Disconnecting sends this command to the reader first.
        QVERIFY(rig.commands().contains(QStringLiteral("f0cd000000")));
        // Starts a fresh discovery, and waits until the simulated reader is found before
        // connecting to it directly.
        AppleDeviceInterface::initDevice(2);
        QTRY_VERIFY(!rig.readerPeripheral().isNull());
        const int connected = rec.connected;
        const auto p = rig.readerPeripheral();
        // connectDevice runs off the main thread, and its success is counted through the
        // delegate's connect callback.
        QVERIFY(runOffMain([this, p] { return api->connectDevice(p); }));
        QTRY_COMPARE(int(rec.connected), connected + 1);
        // devicePN keeps only the last five characters of the product number.
        QCOMPARE(api->devicePN(), productNumber.right(5));
        QCOMPARE(api->getDeviceType(), type);
        QVERIFY(api->isConnected());
        // The default product number is restored, then the working keys, so later tests see the
        // keypad reader.
        rig.control(QStringLiteral("config"), {{QStringLiteral("productNumber"), QStringLiteral("QDM-M60-10001")}});
        loadKeys();
    }

    // chunkAnswer -1 means the reader gives no chunk size, so it is chosen from the address. Above
    // 7F869F under 74F8DB gives 47, exactly 7F869F gives 100, 7DFFFF gives 47 by version, above
    // E00000 under B83241 gives 100, and an unknown address falls back to 20.
    void chunk_size_follows_the_reader_or_its_address_data()
    {
        QTest::addColumn<int>("chunkAnswer");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<int>("chunk");
        QTest::newRow("reader says 20") << 20 << "74F8DB7E1234" << 20;
        QTest::newRow("reader says 47") << 47 << "74F8DB7E1234" << 47;
        QTest::newRow("reader says 100") << 100 << "74F8DB7E1234" << 100;
        QTest::newRow("address 74F8DB above 7F869F") << -1 << "74F8DB7F86A0" << 47;
        QTest::newRow("address 74F8DB exactly 7F869F") << -1 << "74F8DB7F869F" << 100;
        QTest::newRow("address 74F8DB exactly 7DFFFF, by version") << -1 << "74F8DB7DFFFF" << 47;
        QTest::newRow("address B83241 above E00000") << -1 << "B83241E00001" << 100;
        QTest::newRow("unknown address") << -1 << "001122334455" << 20;
    }
    void chunk_size_follows_the_reader_or_its_address()
    {
        QFETCH(int, chunkAnswer);
        QFETCH(QString, mac);
        QFETCH(int, chunk);
        rig.control(QStringLiteral("config"), {{QStringLiteral("chunkAnswer"), chunkAnswer}, {QStringLiteral("mac"), mac}});
        // The chunk size is only set up on connect, hence the reconnect after the config change.
        reconnect();
        QCOMPARE(bleDiscovery::sharedInstance()->subPackageSize(), chunk);
        // Clears the log so writeSizes holds only the key-loading writes.
        rig.control(QStringLiteral("clearLog"));
        // Each key command is 5 command bytes plus a 20-byte wrapped key; a frame adds the 10-byte
        // header.
        loadKeys(); // 25-byte commands: 35-byte frames
        const QJsonArray sizes = rig.control(QStringLiteral("log")).value(QStringLiteral("writeSizes")).toArray();
        QVERIFY(!sizes.isEmpty());
        int total = 0;
        for (int i = 0; i < sizes.size(); ++i) {
            total += sizes[i].toInt();
            QVERIFY(sizes[i].toInt() <= chunk);
        }
        // Three 35-byte frames make 105 bytes. The total shows that no bytes were lost or added by
        // the splitting.
        QCOMPARE(total, 3 * 35);
        // The first write is a full chunk, or the whole frame when it fits: 20 for a 20-byte
        // chunk, and 35 for chunks of 47 or 100.
        QCOMPARE(sizes.first().toInt(), qMin(chunk, 35));
    }
};

QTEST_MAIN(TestReaderLink)
#include "tst_reader_link.moc"
