// The byte-level pieces: hexadecimal and BCD codecs, command building, reply
// decoding, the receive buffer, the log's masking and the reader cryptography.
#include "BleReplyFrame.h"
#include "JNSwiperResult.h"
#include "JNSwiperUtil.h"
#include "LogManager.h"
#include "QDMDeviceAPI.h"
#include "ReaderResultView.h"
#include "SimCrypto.h"
#include "serviceUtils.h"

#include "Clock.h"
#include "Hex.h"
#include "SecureBuffer.h"

#include <QRandomGenerator>
#include <QTimeZone>
#include <QTest>

namespace {
// Turns a hex text into raw bytes, runs them through the card-read decoder and flattens the result
// to a QVariantMap, so reply rows can be written as hex and compared key by key.
QVariantMap decode(const char* hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    return asMap(QDMDeviceAPI::decodeCardRead(reinterpret_cast<const uint8_t*>(b.constData()), int(b.size())));
}
} // namespace

// Each slot feeds hand-built byte sequences or texts to one codec and compares against exact
// expected output; the *_data slots supply QTest rows that the same-named slot fetches column by
// column.
class TestReaderCodecs : public QObject {
    Q_OBJECT
private slots:
    // Code 1 counts as success with a null value, and code 10 keeps its code with a null message.
    // A fail result with code 7 reports canceled, and setting a null value under a key adds no
    // property.
    void result_constructors()
    {
        auto ok = JNSwiperResult::resultWithCode(1);
        QVERIFY(ok->isSuccess());
        QVERIFY(ok->value().isNull());
        auto off = JNSwiperResult::resultWithCode(10);
        QCOMPARE(off->code(), 10);
        QVERIFY(off->message().isNull());
        auto r = JNSwiperResult::failResultWithCode(7);
        QVERIFY(r->isCanceled());
        r->setProperty(QVariant(), QStringLiteral("k"));
        QVERIFY(r->properties().isEmpty());
    }

    // The empty text gives "0.00" with no currency sign even when the sign is asked for. 12-digit
    // cents such as 000000098765 lose leading zeros and read 987.65, and a non-numeric text falls
    // back to 0.00.
    void money_data()
    {
        QTest::addColumn<QString>("cents");
        QTest::addColumn<bool>("symbol");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty with symbol") << "" << true << "0.00";
        QTest::newRow("one cent") << "1" << true << QStringLiteral("￥0.01");
        QTest::newRow("12 digits") << "000000098765" << false << "987.65";
        QTest::newRow("ten yuan") << "000000001000" << true << QStringLiteral("￥10.00");
        QTest::newRow("no number") << "abc" << false << "0.00";
    }
    void money()
    {
        QFETCH(QString, cents);
        QFETCH(bool, symbol);
        QFETCH(QString, text);
        QCOMPARE(JNSwiperUtil::formatMoney(cents, symbol), text);
    }

    // Two hex decoders differ on odd length: hexDecode pads a leading zero ("ABC" becomes 0A BC),
    // while hexStringToBytes drops the last nibble ("123" becomes 12). A "0x" prefix makes
    // hexDecode return empty, and bytesToHexString writes lowercase.
    void hex_codec()
    {
        QCOMPARE(JNSwiperUtil::hexDecode(QStringLiteral("ABC")), QByteArray::fromHex("0ABC"));
        QCOMPARE(JNSwiperUtil::hexEncode(QByteArray::fromHex("0ABC")), QStringLiteral("0ABC"));
        QCOMPARE(JNSwiperUtil::hexDecode(QStringLiteral("0abc")), QByteArray::fromHex("0ABC"));
        QVERIFY(JNSwiperUtil::hexDecode(QStringLiteral("0x12")).isEmpty());
        QCOMPARE(serviceUtils::hexStringToBytes(QStringLiteral("0aFf")), QByteArray::fromHex("0AFF"));
        QCOMPARE(serviceUtils::hexStringToBytes(QStringLiteral("123")), QByteArray::fromHex("12"));
        QCOMPARE(serviceUtils::bytesToHexString(reinterpret_cast<const uint8_t*>("\xAB\x01"), 2), QStringLiteral("ab01"));
        QVERIFY(serviceUtils::bytesToHexString(reinterpret_cast<const uint8_t*>("x"), 0).isEmpty());
        // The command set's reading of a date text: any other character c counts c - 'a' + 10.
        QCOMPARE(serviceUtils::hexStringToBytes(QStringLiteral("2g")), QByteArray::fromHex("30"));
        // Working-key texts decode straight into a secure buffer.
        const pos::SecureBuffer key = pos::hex::decodeSecret(u"0F1e2D", pos::hex::OddLength::Refuse);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size())), QByteArray::fromHex("0F1E2D"));
        // With OddLength::Refuse, an odd digit count or a non-hex character yields an empty buffer
        // rather than a partial key.
        QVERIFY(pos::hex::decodeSecret(u"0F1", pos::hex::OddLength::Refuse).empty());
        QVERIFY(pos::hex::decodeSecret(u"0G", pos::hex::OddLength::Refuse).empty());
    }

    // The secret values of a read come straight out of the reply as secret
    // texts: each holds the only copy, and dropping it zeroes its storage.
    void decoded_secrets_are_wiped_in_place()
    {
        // Stripe reply laid out as card type 00, tag 01 (10 bytes, trailing f dropped from the
        // card number), tags 02, 03 and 06 of 2 bytes each, then status 9000.
        const QByteArray stripe = QByteArray::fromHex("00 01 0a 6222021234567890123f 02 02 abcd 03 02 ef01 06 02 1234 9000");
        CardReadResult r = QDMDeviceAPI::decodeCardRead(reinterpret_cast<const uint8_t*>(stripe.constData()), int(stripe.size()));
        const QByteArray pinAnswer = QByteArray::fromHex("19cefba4b5dae8fe9000");
        // This block is the same value that crypto_vectors expects from encryptPinBlock, so the
        // two slots share one vector.
        PinBlockResult p = QDMDeviceAPI::decodePin(reinterpret_cast<const uint8_t*>(pinAnswer.constData()), int(pinAnswer.size()), true);
        QCOMPARE(r.cardNumber.latin1(), QLatin1StringView("6222021234567890123"));
        QCOMPARE(p.pin.latin1(), QLatin1StringView("19cefba4b5dae8fe"));
        pos::SecretText* secrets[] = {&r.cardNumber, &r.encTrack2, &r.encTrack3, &r.encriptedPin, &p.pin};
        for (pos::SecretText* t : secrets) {
            QVERIFY(!t->isEmpty());
            // The pointer and size are taken before clear() so the old storage can be read
            // afterwards and shown to hold n zero bytes.
            const char* storage = t->constData();
            const qsizetype n = t->size();
            t->clear();
            QCOMPARE(QByteArray(storage, n), QByteArray(n, '\0'));
        }
    }

    // Rows pair an int with an output length in bytes and the packed BCD expected, right-aligned
    // with high digits cut off.
    void bcd_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("len");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1234 cents") << 1234 << 6 << QByteArray::fromHex("000000001234");
        QTest::newRow("digits beyond the room dropped") << 123456 << 2 << QByteArray::fromHex("3456");
        QTest::newRow("zero") << 0 << 3 << QByteArray::fromHex("000000");
    }
    void bcd()
    {
        QFETCH(int, value);
        QFETCH(int, len);
        QFETCH(QByteArray, bytes);
        // Prefilling with 0x55 shows that DecToBCD writes every byte, including the leading 00
        // padding.
        QByteArray out(len, '\x55');
        serviceUtils::DecToBCD(value, reinterpret_cast<uint8_t*>(out.data()), len);
        QCOMPARE(out, bytes);
    }

    void time_stamp_is_utc_and_factor_adds_80()
    {
        // 05:30:05 on 14 December at UTC+8 is 21:30:05 on 13 December in UTC, which gives the
        // expected 14-digit text. The clock is pinned so the value is fixed and unpinned
        // afterwards so later slots see real time.
        pos::Clock::instance().pinNow(QDateTime(QDate(2026, 12, 14), QTime(5, 30, 5), QTimeZone(8 * 3600)));
        QCOMPARE(JNSwiperUtil::getNowDateTime(), QStringLiteral("20261213213005"));
        pos::Clock::instance().unpinNow();
    }

    void card_read_command_bytes()
    {
        // Only the first 38 hex characters (19 bytes) are compared. They hold a fixed header, the
        // amount 1234 as 6-byte BCD, the first 12 digits of the time text and the 0x31 argument.
        QCOMPARE(QDMDeviceAPI::readCardCommand(1234, QStringLiteral("2026121314300080"), 0x31).toHex(),
            QByteArray("f08800000e000000001234202612131430316400").left(38));
        // A time text of only 8 digits produces no command at all.
        QVERIFY(QDMDeviceAPI::readCardCommand(1, QStringLiteral("20261213"), 0).isEmpty());
    }

    // The field is a digit-count byte, then the digits packed two per byte, padded with F to 8
    // bytes. Fourteen digits fill all seven bytes, so fifteen, or any non-digit, gives an empty
    // field.
    void pin_field_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("six digits") << "123456" << QByteArray::fromHex("06123456FFFFFFFF");
        QTest::newRow("four digits") << "1234" << QByteArray::fromHex("041234FFFFFFFFFF");
        QTest::newRow("fourteen digits") << "12345678901234" << QByteArray::fromHex("0E12345678901234");
        QTest::newRow("fifteen digits refused") << "123456789012345" << QByteArray();
        QTest::newRow("not digits refused") << "12a4" << QByteArray();
    }
    void pin_field()
    {
        QFETCH(QString, pin);
        QFETCH(QByteArray, field);
        QCOMPARE(QDMDeviceAPI::pinField(pin), field);
        // The same field from the digits in a secure buffer, as the PIN pad hands them over.
        const QByteArray ascii = pin.toLatin1();
        // The SecureBuffer overload must produce byte-for-byte the same field as the QString
        // overload.
        const pos::SecureBuffer secure = QDMDeviceAPI::pinField(pos::SecureBuffer::fromBytes(ascii));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(secure.data()), qsizetype(secure.size())), field);
    }

    // Replies are card type, then tag-length-value records, then a two-byte status. Tag meaning
    // depends on the card type: on a stripe (00) tag 04 is validDate and 05 serviceCode, on a chip
    // (01) tag 01 is cardSeqNum and 05 validDate.
    void card_read_reply_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QVariantMap>("dict");
        QTest::newRow("stripe") << QByteArray("00 01 0a 6222021234567890123f 02 02 abcd 04 02 2712 05 02 0201 9000")
                                << QVariantMap{{"cardType", "0"}, {"cardNumber", "6222021234567890123"}, {"encTrack2", "abcd"},
                                       {"validDate", "2712"}, {"serviceCode", "0201"}, {"errorCode", "0000"}};
        QTest::newRow("chip, 3-byte expiry cut to 4 digits") << QByteArray("01 01 01 01 02 09 622202123456789012 05 03 271231 9000")
                                << QVariantMap{{"cardType", "1"}, {"cardSeqNum", "01"}, {"cardNumber", "622202123456789012"}, {"validDate", "2712"}, {"errorCode", "0000"}};
        // Tag 09 skips only its two header bytes, not its declared length. Its value bytes 01 01
        // 02 are then read as tag 01, length 1, value 02, giving cardNumber "02".
        QTest::newRow("unknown tag passed over by its header") << QByteArray("00 09 02 01 01 02 02 02 1234 9000")
                                << QVariantMap{{"cardType", "0"}, {"cardNumber", "02"}, {"encTrack2", "1234"}, {"errorCode", "0000"}};
        QTest::newRow("later tag replaces earlier") << QByteArray("00 04 01 11 04 01 22 9000")
                                << QVariantMap{{"cardType", "0"}, {"validDate", "22"}, {"errorCode", "0000"}};
        // Tag 02 claims 5 bytes but only aa precedes the status, so the record is dropped and no
        // cardNumber appears.
        QTest::newRow("record past the end is not read") << QByteArray("00 02 05 aa 9000")
                                << QVariantMap{{"cardType", "0"}, {"errorCode", "0000"}};
        // Card type 2 and replies too short to parse both map to error 6f01. A bare 8006 status is
        // passed through as its own error code with its own message.
        QTest::newRow("card type 2 is a failed read") << QByteArray("02 01 01 11 9000")
                                << QVariantMap{{"errorCode", "6f01"}, {"errorDescription", QStringLiteral("刷卡失败，未知错误")}};
        QTest::newRow("8006") << QByteArray("8006") << QVariantMap{{"errorCode", "8006"}, {"errorDescription", QStringLiteral("卡片为IC卡,请插入IC卡")}};
        QTest::newRow("one byte") << QByteArray("90") << QVariantMap{{"errorCode", "6f01"}, {"errorDescription", QStringLiteral("刷卡失败，未知错误")}};
    }
    void card_read_reply()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QVariantMap, dict);
        QCOMPARE(decode(answer.replace(' ', "").constData()), dict);
    }

    void product_and_serial_numbers()
    {
        // A 000d count followed by 13 ASCII characters is returned as text. An 80 count returns
        // its bytes as lowercase hex, cut to what precedes the status when the count (9) overruns
        // it.
        const QByteArray text = QByteArray::fromHex("000d") + "QDM-M60-63250" + QByteArray::fromHex("9000");
        QCOMPARE(QDMDeviceAPI::productNumber(reinterpret_cast<const uint8_t*>(text.constData()), int(text.size())), QStringLiteral("QDM-M60-63250"));
        const QByteArray counted = QByteArray::fromHex("8003a1b2c39000");
        QCOMPARE(QDMDeviceAPI::productNumber(reinterpret_cast<const uint8_t*>(counted.constData()), int(counted.size())), QStringLiteral("a1b2c3"));
        const QByteArray overlong = QByteArray::fromHex("8009a1b29000");
        QCOMPARE(QDMDeviceAPI::productNumber(reinterpret_cast<const uint8_t*>(overlong.constData()), int(overlong.size())), QStringLiteral("a1b2"));
        // Four counted bytes become "01020304", and the extra ff before the status is not
        // included.
        const QByteArray sn = QByteArray::fromHex("000401020304ff9000");
        QCOMPARE(QDMDeviceAPI::serialNumber(reinterpret_cast<const uint8_t*>(sn.constData()), int(sn.size())), QStringLiteral("01020304"));
        const QByteArray bad = QByteArray::fromHex("6f00");
        // A failing status word alone yields a null string.
        QVERIFY(QDMDeviceAPI::productNumber(reinterpret_cast<const uint8_t*>(bad.constData()), 2).isNull());
    }

    // The BLE link's set-up answers: the chunk size and the MAC address.
    void link_setup_answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QString>("mac");
        // After the leading 01, the remaining bytes before 9000 are a big-endian size: 0x64 is 100
        // and 0x0100 is 256. Sizes above 4096, zero, or too wide give 0. The MAC text is uppercase
        // hex of every byte before the status, leading 01 included.
        QTest::newRow("size in one byte") << QByteArray::fromHex("01649000") << 100 << QStringLiteral("0164");
        QTest::newRow("size in two bytes") << QByteArray::fromHex("0101009000") << 256 << QStringLiteral("010100");
        QTest::newRow("largest size") << QByteArray::fromHex("0110009000") << 4096 << QStringLiteral("011000");
        QTest::newRow("past the largest") << QByteArray::fromHex("0110019000") << 0 << QStringLiteral("011001");
        QTest::newRow("leading zero bytes") << QByteArray::fromHex("0100000000002f9000") << 47 << QStringLiteral("0100000000002F");
        QTest::newRow("many bytes") << QByteArray::fromHex("01ffffffffffffffffffffff9000") << 0 << QStringLiteral("01FFFFFFFFFFFFFFFFFFFFFF");
        QTest::newRow("size zero") << QByteArray::fromHex("01009000") << 0 << QStringLiteral("0100");
        QTest::newRow("no size after the first byte") << QByteArray::fromHex("019000") << 0 << QStringLiteral("01");
        QTest::newRow("status word alone") << QByteArray::fromHex("9000") << 0 << QString();
        // Any status other than 9000, or an answer shorter than a status word, yields chunk 0 and
        // a null MAC.
        QTest::newRow("failing status") << QByteArray::fromHex("01646f00") << 0 << QString();
        QTest::newRow("one byte") << QByteArray::fromHex("90") << 0 << QString();
        QTest::newRow("no answer") << QByteArray() << 0 << QString();
    }
    void link_setup_answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, chunk);
        QFETCH(QString, mac);
        const auto* bytes = reinterpret_cast<const uint8_t*>(answer.constData());
        QCOMPARE(QDMDeviceAPI::chunkSize(bytes, int(answer.size())), chunk);
        QCOMPARE(QDMDeviceAPI::macAddress(bytes, int(answer.size())), mac);
        // A failed exchange's negative length reads as no answer.
        QCOMPARE(QDMDeviceAPI::chunkSize(bytes, -3), 0);
        QVERIFY(QDMDeviceAPI::macAddress(bytes, -3).isNull());
    }

    void receive_buffer_data()
    {
        QTest::addColumn<QStringList>("notifications");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("waits");
        // Frames start with 0x80, and a Complete reply is its length field plus 10 bytes; here 12
        // bytes arrive in one notification or split over three. append returns how many wait
        // frames it consumed, summed into seen.
        QTest::newRow("whole reply") << QStringList{"8002000000000000000090 00"} << int(BleReceiveBuffer::Verdict::Complete) << 0;
        QTest::newRow("split reply") << QStringList{"8002000000", "00000000", "009000"} << int(BleReceiveBuffer::Verdict::Complete) << 0;
        // A 10-byte wait frame ahead of the reply in the same notification is counted once and
        // then skipped. Alone it leaves the buffer Incomplete.
        QTest::newRow("wait frame then reply") << QStringList{"80000000000000800000 8002000000000000000090 00"} << int(BleReceiveBuffer::Verdict::Complete) << 1;
        QTest::newRow("wait frame alone") << QStringList{"80000000000000800000"} << int(BleReceiveBuffer::Verdict::Incomplete) << 1;
        // Once a frame declaring 0x14 bytes has started, a following notification shaped like a
        // wait frame is taken as payload, so no wait is counted.
        QTest::newRow("look-alike inside a reply") << QStringList{"80140000000000000000", "80000000000000800000"} << int(BleReceiveBuffer::Verdict::Incomplete) << 0;
        // A first byte other than 0x80, or a declared length that cannot fit, makes the buffer
        // Broken rather than waiting forever.
        QTest::newRow("not starting with 80") << QStringList{"7002000000000000000090 00"} << int(BleReceiveBuffer::Verdict::Broken) << 0;
        QTest::newRow("length past the buffer") << QStringList{"80ff010000000000000000"} << int(BleReceiveBuffer::Verdict::Broken) << 0;
    }
    void receive_buffer()
    {
        QFETCH(QStringList, notifications);
        QFETCH(int, verdict);
        QFETCH(int, waits);
        BleReceiveBuffer rx;
        int seen = 0;
        for (const auto& n : notifications) {
            const QByteArray b = QByteArray::fromHex(n.toLatin1());
            seen += rx.append(reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()));
        }
        QCOMPARE(int(rx.verdict()), verdict);
        QCOMPARE(seen, waits);
    }

    void receive_buffer_keeps_whole_notifications_and_bounds_them()
    {
        BleReceiveBuffer rx;
        QByteArray big(250, '\x11');
        big[0] = char(0x80);
        // A 250-byte notification is kept whole, yet three of them stop at 512 bytes. The buffer
        // then reports overflow and the Broken verdict.
        rx.append(reinterpret_cast<const uint8_t*>(big.constData()), 250);
        QCOMPARE(rx.count(), 250); // no 200-byte cut
        rx.append(reinterpret_cast<const uint8_t*>(big.constData()), 250);
        rx.append(reinterpret_cast<const uint8_t*>(big.constData()), 250);
        QCOMPARE(rx.count(), 512);
        QVERIFY(rx.overflowed());
        QCOMPARE(rx.verdict(), BleReceiveBuffer::Verdict::Broken);
    }

    void garbage_never_breaks_the_decoders()
    {
        // Arbitrary bytes through the receive buffer and the reply decoders.
        QRandomGenerator gen(20261213);
        for (int round = 0; round < 3000; ++round) {
            BleReceiveBuffer rx;
            const int parts = 1 + int(gen.bounded(6));
            for (int p = 0; p < parts; ++p) {
                QByteArray b(int(gen.bounded(300)), '\0');
                for (auto& c : b)
                    c = char(gen.bounded(256));
                // One part in four is forced to start with 0x80 so the frame path, not just the
                // Broken path, gets exercised.
                if (gen.bounded(4) == 0 && b.size() > 0)
                    b[0] = char(0x80);
                rx.append(reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()));
                // Checked after every append: the count never exceeds kCapacity, a Complete
                // verdict matches length plus 10, and decodeCardRead always sets an errorCode even
                // on junk.
                QVERIFY(rx.count() <= BleReceiveBuffer::kCapacity);
                const auto v = rx.verdict();
                if (v == BleReceiveBuffer::Verdict::Complete)
                    QVERIFY(int(rx.length()) + 10 == rx.count());
                const auto d1 = QDMDeviceAPI::decodeCardRead(rx.bytes(), rx.count());
                QVERIFY(!d1.errorCode.isEmpty());
                QDMDeviceAPI::decodePin(rx.bytes(), rx.count(), p % 2);
                QDMDeviceAPI::productNumber(rx.bytes(), rx.count());
                QDMDeviceAPI::serialNumber(rx.bytes(), rx.count());
            }
        }
    }

    void log_lines_never_carry_secrets()
    {
        // A 19-digit card number keeps its first 6 and last 4 digits with 9 stars between, and a
        // 16-hex PIN block becomes <hidden>. describeForLog applies the same masking per key, in
        // the map's sorted key order.
        QCOMPARE(LogManager::sanitize(QStringLiteral("pan 6222021234567890123 end")), QStringLiteral("pan 622202*********0123 end"));
        QCOMPARE(LogManager::sanitize(QStringLiteral("pin 19cefba4b5dae8fe")), QStringLiteral("pin <hidden>"));
        QCOMPARE(JNSwiperUtil::describeForLog(QVariantMap{{"cardNumber", "6222021234567890123"}, {"pin", "19cefba4b5dae8fe"}, {"errorCode", "0000"}}),
            QStringLiteral("{cardNumber=622202*********0123, errorCode=0000, pin=<hidden>}"));
    }

    void log_manager_without_instance_drops_lines()
    {
        // With no instance, log lines are dropped and saveLog fails. Once a log is created, each
        // line passes through sanitize before storage, so only the masked number is found.
        LogManager::resetForTests();
        LogManager::log(QStringLiteral("x"));
        QVERIFY(!LogManager::saveLog(QStringLiteral("a"), QStringLiteral("MVMpos")));
        LogManager::sharedInstance()->createLogNamed(QStringLiteral("a"));
        LogManager::log(QStringLiteral("card 6222021234567890123"));
        QVERIFY(LogManager::sharedInstance()->currentLog()->content().contains(QStringLiteral("622202*********0123")));
        QVERIFY(!LogManager::sharedInstance()->currentLog()->content().contains(QStringLiteral("6222021234567890123")));
        // Resetting again keeps the shared instance from leaking into later slots.
        LogManager::resetForTests();
        QCOMPARE(LogManager::swiperName(1), QStringLiteral("MVMpos"));
        QCOMPARE(LogManager::swiperName(2), QStringLiteral("log"));
    }

    void crypto_vectors()
    {
        using namespace sim::crypto;
        // Known-answer vectors: the check value is 4 bytes and each wrapped working key 20 bytes,
        // all compared as uppercase hex.
        const QByteArray master = QByteArray::fromHex(kDefaultMasterKeyHex);
        const QByteArray pinKey = QByteArray::fromHex("0F1E2D3C4B5A69788796A5B4C3D2E1F0");
        const QByteArray macKey = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
        const QByteArray dataKey = QByteArray::fromHex("89ABCDEF0123456776543210FEDCBA98");
        QCOMPARE(checkValue(master).toHex().toUpper(), QByteArray("08D7B4FB"));
        QCOMPARE(wrapWorkingKey(master, pinKey).toHex().toUpper(), QByteArray("BDBE59C77CF56415BAB6EAD19B49AD8C819DB114"));
        QCOMPARE(wrapWorkingKey(master, dataKey).toHex().toUpper(), QByteArray("4230EF1CB268495597F4494DD23D8A72EB7A8DF9"));
        QCOMPARE(wrapWorkingKey(master, macKey).toHex().toUpper(), QByteArray("31A7364CAC91CA39C0489F69BEC54FA2FB097599"));
        QVERIFY(unwrapWorkingKey(master, wrapWorkingKey(master, pinKey)).has_value());
        QByteArray bad = wrapWorkingKey(master, pinKey);
        // Flipping one bit in the 17th byte of a wrapped key must make unwrap return no value
        // instead of a wrong key.
        bad[16] = char(bad[16] ^ 1);
        QVERIFY(!unwrapWorkingKey(master, bad).has_value());
        // The clear block mixes PIN 123456 with the card number. Encrypting it under pinKey must
        // give 19CEFBA4B5DAE8FE, and decrypting must return the six digits.
        QCOMPARE(clearPinBlock("123456", QStringLiteral("6222021234567890123")).bytes().toHex().toUpper(), QByteArray("06122662A9876FED"));
        const QByteArray block = encryptPinBlock(pinKey, "123456", QStringLiteral("6222021234567890123"));
        QCOMPARE(block.toHex().toUpper(), QByteArray("19CEFBA4B5DAE8FE"));
        QCOMPARE(decryptPinBlock(pinKey, block, QStringLiteral("6222021234567890123")).bytes(), QByteArray("123456"));
        QCOMPARE(xorBlocks("0200 purchase 000000001234").toHex().toUpper(), QByteArray("505E617375607470"));
        QCOMPARE(mac(macKey, "0200 purchase 000000001234").toHex().toUpper(), QByteArray("D10B4FD4EF63C1B8"));
        // The '=' separator becomes D and the 37 digits are padded with F up to 48 nibbles (24
        // bytes). encryptTrack2 output is the same 24 bytes long.
        QCOMPARE(packTrack2(QStringLiteral("6222021234567890123=27122010000012345")).toHex().toUpper(), QByteArray("6222021234567890123D27122010000012345FFFFFFFFFFF"));
        QCOMPARE(encryptTrack2(dataKey, QStringLiteral("6222021234567890123=27122010000012345")).toHex().toUpper(),
            QByteArray("1962CE3E5EEA2A5666F6A3B4DC1A280C7302BC72AA75B5CA"));
    }
};

QTEST_MAIN(TestReaderCodecs)
#include "tst_reader_codecs.moc"
