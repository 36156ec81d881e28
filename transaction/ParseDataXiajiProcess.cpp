/*
 * Splits a host reply into fixed-size tariff records and fills one Tariff per record by walking a
 * table of byte offsets, lengths, decodings and setters. parseReply cuts the reply into whole
 * records and hands each to parseData, which decodes every table entry and passes the text to that
 * entry's setter. The two decoders return a null string when the bytes fail to decode, and an
 * empty but non-null string for valid input that decodes to nothing, so later steps can tell the
 * two apart. deleteBlankSpace trims the fixed-width padding.
 */
#include "ParseDataXiajiProcess.h"

#include <QStringDecoder>
#include <QTextCodec>
#include <array>

namespace {

enum class Decoding { Utf8Trimmed, Gb18030Trimmed, Utf8NoBlanks, Utf8AsIs };

// One table row: where a field sits in the record, how its bytes become text, and which Tariff
// setter receives that text.
struct RecordField {
    int offset;
    int size;
    Decoding decoding;
    void (Tariff::*set)(const QString&);
};

const std::array<RecordField, 9> kRecord = {{
    {22, 20, Decoding::Utf8Trimmed, &Tariff::setMerchantID},
    {42, 20, Decoding::Utf8Trimmed, &Tariff::setTerminalID},
    {62, 256, Decoding::Gb18030Trimmed, &Tariff::setMerchantName},
    {318, 20, Decoding::Utf8Trimmed, &Tariff::setT1IP},
    {338, 10, Decoding::Utf8Trimmed, &Tariff::setT1Port},
    {348, 20, Decoding::Utf8Trimmed, &Tariff::setT0IP},
    {368, 10, Decoding::Utf8Trimmed, &Tariff::setT0Port},
    {378, 12, Decoding::Utf8NoBlanks, &Tariff::setFee},
    {390, 2, Decoding::Utf8AsIs, &Tariff::setSrc},
}};

QString decodeUtf8(const char* p, int n)
{
    // Stateless, so each field decodes on its own and no partial sequence carries over from the
    // previous field.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = decoder.decode(QByteArrayView(p, n));
    if (decoder.hasError())
        return {};
    // Valid input that decodes to nothing becomes "" so that only a decoding error yields null.
    if (s.isNull())
        s = QLatin1String("");
    return s;
}

QString decodeGb18030(const char* p, int n)
{
    // Looked up once and kept; if the codec is unavailable, every merchant name comes out null.
    static QTextCodec* codec = QTextCodec::codecForName("GB18030");
    if (!codec)
        return {};
    // The codec replaces a bad sequence with U+FFFD and drops a cut one at the
    // end without saying so; bytes that do not come back unchanged from the
    // decoded text did not decode.
    QString s = codec->toUnicode(p, n);
    // Round trip check: for example, one invalid byte turns into U+FFFD, re-encodes to different
    // bytes and fails the comparison.
    if (codec->fromUnicode(s) != QByteArrayView(p, n))
        return {};
    if (s.isNull())
        s = QLatin1String("");
    return s;
}

} // namespace

QString ParseDataXiajiProcess::deleteBlankSpace(const QString& text)
{
    // A null or one-character input gives null. "  ab " keeps moving from to 2 and to to 4 and
    // gives "ab". "   " stops when one character is left and gives " ".
    if (text.size() < 2)
        return {};
    qsizetype from = 0, to = text.size();
    while (to - from > 1 && text[from] == u' ')
        ++from;
    while (to - from > 1 && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from);
}

TariffPtr ParseDataXiajiProcess::parseData(const QByteArray& record)
{
    // A short record is refused outright. parseReply always passes exactly kRecordSize bytes.
    if (record.size() < kRecordSize)
        return nullptr;
    auto tariff = std::make_shared<Tariff>();
    for (const auto& f : kRecord) {
        const char* p = record.constData() + f.offset;
        QString v;
        switch (f.decoding) {
        case Decoding::Utf8Trimmed:
            v = deleteBlankSpace(decodeUtf8(p, f.size));
            break;
        case Decoding::Gb18030Trimmed:
            v = deleteBlankSpace(decodeGb18030(p, f.size));
            break;
        case Decoding::Utf8NoBlanks:
            v = decodeUtf8(p, f.size);
            // Null is kept null, so an undecodable fee stays distinguishable from a blank one.
            // Only spaces are removed, including those inside the digits.
            if (!v.isNull())
                v.remove(QLatin1Char(' '));
            break;
        case Decoding::Utf8AsIs:
            v = decodeUtf8(p, f.size);
            break;
        }
        ((*tariff).*f.set)(v);
    }
    // Runs after every setter, so the value string copies the fee with its blanks already
    // stripped.
    tariff->setValueString(tariff->fee());
    return tariff;
}

QList<TariffPtr> ParseDataXiajiProcess::parseReply(const QByteArray& reply)
{
    QList<TariffPtr> out;
    // For example, 800 bytes give records at offsets 0 and 394. The test at+394<=800 fails at 788,
    // so the last 12 bytes are skipped.
    for (qsizetype at = 0; at + kRecordSize <= reply.size(); at += kRecordSize)
        out << parseData(reply.mid(at, kRecordSize));
    return out;
}
