// The ISO 8583 codec: packing and reading by the field table, bitmaps, length
// prefixes, the host frame, and answers that must fail to read without harm.
#include <ISO8583.h>

#include "PurchaseFixture.h"

#include <IsoFrame.h>
#include <SecretText.h>

#include <QtTest>

namespace {
// Turns spaced hex such as "90 00 00" into bytes; the spaces are removed first, so the rows can
// group bytes for easy reading.
QByteArray hex(const char* h)
{
    return QByteArray::fromHex(QByteArray(h).replace(' ', ""));
}
} // namespace

class TstIso8583 : public QObject {
    Q_OBJECT
private slots:
    void field_packs_and_reads_back_data();
    void field_packs_and_reads_back();
    void unencodable_values_make_no_field_data();
    void unencodable_values_make_no_field();
    void numeric_field_reads_its_own_digits_when_more_follow();
    void bitmap_from_fields_and_back();
    void fields_are_assembled_in_number_order();
    void length_prefix_and_header_numbers();
    void hex_and_binary_digit_texts();
    void sign_in_frame_is_the_hosts_frame();
    void purchase_round_trip_reads_every_field();
    void purchase_frame_reads_the_same_in_the_simulator();
    void bad_answers_fail_naming_field_and_offset_data();
    void bad_answers_fail_naming_field_and_offset();
    void prefix_with_non_decimal_digit_reads_leading_digits();
};

void TstIso8583::field_packs_and_reads_back_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("data");
    // Numeric fields are BCD, two digits a byte.
    QTest::newRow("3 processing code") << 3 << "900000" << hex("90 00 00");
    // An odd digit count gets a pad nibble: after the digits for field 22, before them for field
    // 23, so 001 becomes 00 01.
    QTest::newRow("22 odd digits pad after") << 22 << "021" << hex("02 10");
    QTest::newRow("22 chip entry") << 22 << "052" << hex("05 20");
    QTest::newRow("23 right-aligned pads before") << 23 << "001" << hex("00 01");
    // An LLLVAR prefix is two BCD bytes: 00 04 means four ASCII characters follow.
    QTest::newRow("60 ascii LLLVAR") << 60 << "3101" << hex("00 04 33 31 30 31");
    // An LLVAR prefix is one BCD byte; 19 digits take 10 bytes, with the last nibble padded.
    QTest::newRow("2 sixteen digits LLVAR") << 2 << "6222021234567890" << hex("16 62 22 02 12 34 56 78 90");
    QTest::newRow("2 nineteen digits last byte padded") << 2 << "6222021234567890123"
                                                        << hex("19 62 22 02 12 34 56 78 90 12 30");
    // A binary field's prefix counts bytes, not hex digits: 20 digits make 10 bytes and prefix 00
    // 10, and ABC pads to AB C0 with prefix 02.
    QTest::newRow("55 binary LLLVAR counts bytes") << 55 << "00112233445566778899"
                                                   << hex("00 10 00 11 22 33 44 55 66 77 88 99");
    QTest::newRow("35 binary odd digits pad after") << 35 << "ABC" << hex("02 AB C0");
    QTest::newRow("52 binary lower case") << 52 << "0123456789abcdef" << hex("01 23 45 67 89 AB CD EF");
    QTest::newRow("41 ascii fixed") << 41 << "10000001" << QByteArray("10000001");
    // 120 characters give the prefix 01 20.
    QTest::newRow("48 LLLVAR of 120") << 48 << QString(120, QLatin1Char('K'))
                                      << (hex("01 20") + QByteArray(120, 'K'));
}

void TstIso8583::field_packs_and_reads_back()
{
    QFETCH(int, index);
    QFETCH(QString, value);
    QFETCH(QByteArray, data);
    auto f = FieldVal::createWithIndex(index, value);
    QVERIFY(f);
    QCOMPARE(f->index(), index);
    QCOMPARE(f->def().index, index);
    QCOMPARE(f->data(), data);
    QCOMPARE(f->bytes(), QByteArrayView(data));
    QVERIFY(!f->isSecret());

    // From a secret text the same bytes, held apart from any text; a copy of
    // the field shares them, and the message assembles them as any other.
    auto s = FieldVal::createWithIndex(index, pos::SecretText::fromString(value));
    QVERIFY(s);
    QVERIFY(s->isSecret());
    QCOMPARE(s->bytes(), QByteArrayView(data));
    QVERIFY(s->value().isEmpty());
    QVERIFY(s->data().isEmpty());
    const FieldVal copy = *s;
    QVERIFY(copy.bytes().data() == s->bytes().data()); // shared, not copied
    QCOMPARE(ISO8583::dataWithFields({*s}), data);

    // Reading takes exactly the field's bytes, also when others follow.
    auto r = FieldVal::parseWithIndex(index, data + hex("FF EE"));
    QVERIFY(r);
    QCOMPARE(r->data(), data);
    // A binary value reads back in upper case and keeps its pad nibble, so ABC reads as ABC0.
    const bool binary = f->def().type == FieldDef::Binary;
    QString expected = binary ? value.toUpper() : value;
    if (binary && expected.size() % 2)
        expected += QLatin1Char('0');
    QCOMPARE(r->value(), expected);
}

void TstIso8583::unencodable_values_make_no_field_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::newRow("null text") << 3 << QString();
    QTest::newRow("empty text") << 3 << QStringLiteral("");
    QTest::newRow("letter in numeric") << 3 << QStringLiteral("90000X");
    QTest::newRow("non-ascii in ascii") << 42 << QStringLiteral("商户00000000000");
    QTest::newRow("non-hex in binary") << 52 << QStringLiteral("0123456789ABCDEG");
    // Field 44's one-byte prefix cannot count 100 units.
    QTest::newRow("LLVAR over 99 units") << 44 << QString(100, QLatin1Char('a'));
    // Field numbers 0 and 65 are refused, like the bad values above.
    QTest::newRow("field 0") << 0 << QStringLiteral("1");
    QTest::newRow("field 65") << 65 << QStringLiteral("1");
}

void TstIso8583::unencodable_values_make_no_field()
{
    QFETCH(int, index);
    QFETCH(QString, value);
    QVERIFY(!FieldVal::createWithIndex(index, value));
    // The secret-text path must refuse the same values.
    QVERIFY(!FieldVal::createWithIndex(index, pos::SecretText::fromString(value)));
}

void TstIso8583::numeric_field_reads_its_own_digits_when_more_follow()
{
    // Field 23 then field 41: the pad digit of 23 is dropped, 41 stays whole.
    const auto fields = fieldsOf({{23, QStringLiteral("001")}, {41, QStringLiteral("10000001")}});
    // Field 23 packs as 00 01 and field 41 as eight ASCII bytes. Reading field 23 must take
    // exactly two bytes, or field 41 would start in the wrong place.
    const QByteArray data = ISO8583::dataWithFields(fields);
    QCOMPARE(data, hex("00 01") + QByteArray("10000001"));
    auto read = ISO8583::fieldsFromBitMap(ISO8583::bitMapFromFields(fields), data);
    QVERIFY(read);
    QCOMPARE(read->size(), std::size_t(2));
    QCOMPARE(read->at(0).value(), QStringLiteral("001"));
    QCOMPARE(read->at(1).value(), QStringLiteral("10000001"));
}

void TstIso8583::bitmap_from_fields_and_back()
{
    const auto fields = fieldsOf({{60, QStringLiteral("3101")},
                                  {3, QStringLiteral("900000")},
                                  {42, QStringLiteral("898310000000001")},
                                  {41, QStringLiteral("10000001")}});
    const QString bitmap = ISO8583::bitMapFromFields(fields);
    // Bit n stands for field n, counted from the high bit of the first byte. 20 sets bit 3, C0 in
    // byte 6 sets bits 41 and 42, and 10 in byte 8 sets bit 60.
    QCOMPARE(bitmap, QStringLiteral("2000000000C00010"));
    QCOMPARE(ISO8583::indexsFromBitMap(bitmap), (QStringList{"3", "41", "42", "60"}));
    // 80 in the first byte is bit 1, and 01 in the last byte is bit 64.
    QCOMPARE(ISO8583::indexsFromBitMap(QStringLiteral("8000000000000001")), (QStringList{"1", "64"}));
}

void TstIso8583::fields_are_assembled_in_number_order()
{
    const auto a = fieldsOf({{60, QStringLiteral("3101")}, {3, QStringLiteral("900000")}});
    const auto b = fieldsOf({{3, QStringLiteral("900000")}, {60, QStringLiteral("3101")}});
    // Input order does not matter: both lists put field 3 before field 60 and give the same
    // bitmap.
    QCOMPARE(ISO8583::dataWithFields(a), hex("90 00 00 00 04 33 31 30 31"));
    QCOMPARE(ISO8583::dataWithFields(a), ISO8583::dataWithFields(b));
    QCOMPARE(ISO8583::bitMapFromFields(a), ISO8583::bitMapFromFields(b));
}

void TstIso8583::length_prefix_and_header_numbers()
{
    // 300 is 0x012C, written big-endian in the requested width; width 3 gives a null array.
    QCOMPARE(ISO8583::lenDataWithLength(300, 2), hex("01 2C"));
    QCOMPARE(ISO8583::lenDataWithLength(300, 1), hex("2C"));
    QCOMPARE(ISO8583::lenDataWithLength(300, 4), hex("00 00 01 2C"));
    QCOMPARE(ISO8583::lenDataWithLength(300, 8), hex("00 00 00 00 00 00 01 2C"));
    QVERIFY(ISO8583::lenDataWithLength(300, 3).isNull());
    QCOMPARE(ISO8583::lenWithData(hex("01 2C")), quint64(300));
    QCOMPARE(ISO8583::lenWithData(hex("00 00 01 2C")), quint64(300));
    // A 3-byte prefix reads as 0, and so does an empty one.
    QCOMPARE(ISO8583::lenWithData(hex("01 2C 00")), quint64(0));
    QCOMPARE(ISO8583::lenWithData(QByteArray()), quint64(0));
}

void TstIso8583::hex_and_binary_digit_texts()
{
    QCOMPARE(ISO8583::hexEncode(hex("00 1f a0")), QStringLiteral("001FA0"));
    QCOMPARE(ISO8583::hexDecode(QStringLiteral("001fA0")), hex("00 1F A0"));
    // 0G has a non-hex digit and 123 an odd count, so both give null.
    QVERIFY(ISO8583::hexDecode(QStringLiteral("0G")).isNull());
    QVERIFY(ISO8583::hexDecode(QStringLiteral("123")).isNull());
    QCOMPARE(ISO8583::binFromHex(QStringLiteral("a5")), QStringLiteral("10100101"));
    QVERIFY(ISO8583::binFromHex(QStringLiteral("ax")).isNull());
    QCOMPARE(ISO8583::hexFromBin(QStringLiteral("10100101")), QStringLiteral("A5"));
    // 101 is shorter than one hex digit, so the result is null.
    QVERIFY(ISO8583::hexFromBin(QStringLiteral("101")).isNull());
}

void TstIso8583::sign_in_frame_is_the_hosts_frame()
{
    const auto fields = fieldsOf({{3, QStringLiteral("900000")},
                                  {41, QStringLiteral("10000001")},
                                  {42, QStringLiteral("898310000000001")},
                                  {60, QStringLiteral("3101")}});
    const QByteArray frame = ISO8583::frameWithFields(QStringLiteral("0800"), fields);
    // 00 2F is 47: 5 TPDU bytes, 2 type bytes, 8 bitmap bytes, then 3 bytes for field 3, 8 for 41,
    // 15 for 42, and 2 plus 4 for 60.
    const QByteArray expected = hex("00 2F" "60 00 07 00 00" "08 00" "20 00 00 00 00 C0 00 10" "90 00 00")
        + QByteArray("10000001") + QByteArray("898310000000001") + hex("00 04") + QByteArray("3101");
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
    QCOMPARE(ISO8583::lenWithData(frame.left(2)), quint64(47));

    // The same frame through the text steps the drivers take.
    const QString text = QStringLiteral("60000700000800") + ISO8583::bitMapFromFields(fields)
        + ISO8583::hexEncode(ISO8583::dataWithFields(fields));
    // Half the hex text's length is the byte count, so the prefix is again 47.
    QCOMPARE(ISO8583::lenDataWithLength(quint64(text.size() / 2), 2) + ISO8583::hexDecode(text), expected);

    // 08A0 is not all decimal digits, so no frame is made.
    QVERIFY(ISO8583::frameWithFields(QStringLiteral("08A0"), fields).isNull());
}

void TstIso8583::purchase_round_trip_reads_every_field()
{
    const FieldList fields = purchaseFields();
    QCOMPARE(fields.size(), std::size_t(17));
    const QByteArray frame = ISO8583::frameWithFields(QStringLiteral("0200"), fields);
    // The two-byte prefix counts every byte after itself.
    QCOMPARE(qsizetype(ISO8583::lenWithData(frame.left(2))), frame.size() - 2);
    // readAnswer takes the frame without its length prefix.
    const IsoAnswer a = ISO8583::readAnswer(frame.mid(2));
    QVERIFY2(a.ok, qPrintable(a.error));
    QCOMPARE(a.messageType, QStringLiteral("0200"));
    QCOMPARE(a.fields.size(), fields.size());
    for (const auto& f : fields) {
        QString expected = f.value();
        if (f.def().type == FieldDef::Binary)
            expected = expected.toUpper();
        QCOMPARE(a.value(f.index()), expected);
        QCOMPARE(a.field(f.index())->data(), f.data());
    }
    // A purchase request has no field 39, so its value is null.
    QVERIFY(a.value(39).isNull());
}

void TstIso8583::purchase_frame_reads_the_same_in_the_simulator()
{
    // The simulator's independent reading must agree with the codec.
    const FieldList fields = purchaseFields();
    const QByteArray frame = ISO8583::frameWithFields(QStringLiteral("0200"), fields);
    const sim::IsoMessage m = sim::IsoFrame::read(frame.mid(2));
    QVERIFY2(m.ok, qPrintable(m.error));
    QCOMPARE(m.type, QStringLiteral("0200"));
    QCOMPARE(m.tpdu, hex("60 00 07 00 00"));
    // m.text holds one value per field, keyed by field number.
    QCOMPARE(m.text.size(), qsizetype(fields.size()));
    for (const auto& f : fields)
        QCOMPARE(m.text.value(f.index()), f.def().type == FieldDef::Binary ? f.value().toUpper() : f.value());
}

void TstIso8583::bad_answers_fail_naming_field_and_offset_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("error");
    // 5 TPDU bytes and 2 type bytes; the bitmap starts at offset 7 and the fields at offset 15.
    const QByteArray head = hex("60 00 00 00 07 08 10");
    // 9 bytes cannot hold TPDU, type and an 8-byte bitmap.
    QTest::newRow("shorter than its header") << hex("60 00 00 00 07 08 10 00 00") << "header: 9 bytes";
    // 02 in byte 5 sets bit 39 and 01 in byte 6 sets bit 48. The two bytes "00" fill field 39 at
    // offsets 15 and 16, so field 48 finds nothing at offset 17.
    QTest::newRow("bitmap lists 39 and 48, only 39 there")
        << (head + hex("00 00 00 00 02 01 00 00") + QByteArray("00")) << "field 48: no bytes left at offset 17";
    // The prefix at offset 15 reads 120, but only 4 bytes follow from offset 17.
    QTest::newRow("length prefix past the end")
        << (head + hex("00 00 00 00 00 01 00 00") + hex("01 20") + QByteArray("KEYS"))
        << "field 48: length 120 past end at offset 17";
    // Only one byte of the two-byte prefix is present.
    QTest::newRow("prefix cut in half")
        << (head + hex("00 00 00 00 00 01 00 00") + hex("01")) << "field 48: length prefix past end at offset 15";
    // A set bit 1 announces a secondary bitmap, which the reader refuses.
    QTest::newRow("secondary bitmap") << (head + hex("80 00 00 00 00 00 00 00") + QByteArray(8, '\0'))
                                      << "field 1: secondary bitmap";
    // 80 in byte 6 sets bit 41, a fixed field of 8 bytes, but only 4 are present.
    QTest::newRow("fixed field cut") << (head + hex("00 00 00 00 00 80 00 00") + QByteArray("1000"))
                                     << "field 41: length 8 past end at offset 15";
}

void TstIso8583::bad_answers_fail_naming_field_and_offset()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, error);
    const IsoAnswer a = ISO8583::readAnswer(answer);
    QVERIFY(!a.ok);
    QVERIFY(a.fields.empty());
    // Only the start of the error is fixed; any text after it is not checked.
    QVERIFY2(a.error.startsWith(error), qPrintable(a.error));
    QVERIFY(!a.error.contains(QLatin1String("KEYS"))); // never a value
    // The split alone, as the drivers call it, gives no list either.
    if (answer.size() >= 15)
        QVERIFY(!ISO8583::fieldsFromBitMap(ISO8583::hexEncode(answer.mid(7, 8)), answer.mid(15)));
}

void TstIso8583::prefix_with_non_decimal_digit_reads_leading_digits()
{
    // 0x1A reads as 1: one ASCII byte follows.
    auto f = FieldVal::parseWithIndex(44, hex("1A") + QByteArray("Zrest"));
    QVERIFY(f);
    QCOMPARE(f->value(), QStringLiteral("Z"));
    // Two bytes: the prefix and the one character; "rest" is left unread.
    QCOMPARE(f->data().size(), qsizetype(2));
    // Empty input gives no field.
    QVERIFY(!FieldVal::parseWithIndex(44, QByteArray()));
}

QTEST_GUILESS_MAIN(TstIso8583)
#include "tst_iso8583.moc"
