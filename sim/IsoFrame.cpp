/*
 * Reads and writes the payment host's message bodies field by field from one table of layouts, and
 * adds the two-byte length that frames them on the wire. read walks the 64 bits of the primary
 * bitmap in order, takes each set field's length from the table or from its BCD prefix, and turns
 * the content into text. write goes the other way from such texts. Both rely on layoutOf alone, so
 * a change to a field's layout changes both directions together.
 */
#include "IsoFrame.h"

namespace sim {

namespace {
// Field layouts as the host reads them: encoding (n numeric BCD left, r
// numeric BCD right, a ASCII, b binary), prefix digits (0, 2, 3) and length.
struct Layout {
    char enc;
    int prefixDigits;
    int length;
};

// Maps a field number to its layout. The length is the fixed size, or the maximum when there is a
// prefix, counted in digits for n and r, in bytes for b and in characters for a. Field 1 and
// numbers above 64 fall to the default, which read and write both treat as unknown.
Layout layoutOf(int f)
{
    switch (f) {
    case 2: return {'n', 2, 19};
    case 3: return {'n', 0, 6};
    case 4: case 5: case 6: return {'n', 0, 12};
    case 7: return {'n', 0, 10};
    case 8: case 9: case 10: case 31: return {'n', 0, 8};
    case 11: case 12: case 28: return {'n', 0, 6};
    case 13: case 14: case 15: case 16: case 17: case 18: return {'n', 0, 4};
    case 19: case 20: case 21: case 22: case 24: case 29: case 50: case 51: return {'n', 0, 3};
    case 23: return {'r', 0, 3};
    case 25: case 26: return {'n', 0, 2};
    case 27: return {'n', 0, 1};
    case 30: return {'b', 0, 5};
    case 32: case 33: return {'n', 2, 11};
    case 34: return {'n', 2, 28};
    case 35: return {'b', 2, 37};
    case 36: return {'n', 3, 104};
    case 37: return {'a', 0, 12};
    case 38: return {'a', 0, 6};
    case 39: return {'a', 0, 2};
    case 40: case 49: case 57: return {'a', 0, 3};
    case 41: return {'a', 0, 8};
    case 42: return {'a', 0, 15};
    case 43: return {'a', 0, 40};
    case 44: return {'a', 2, 99};
    case 45: return {'n', 2, 76};
    case 46: case 48: case 60: case 62: case 63: return {'a', 3, 999};
    case 47: case 59: case 61: return {'n', 3, 999};
    case 52: case 53: return {'b', 0, 8};
    case 54: return {'a', 3, 120};
    case 55: return {'b', 3, 255};
    case 56: return {'n', 0, 20};
    case 58: return {'a', 2, 11};
    case 64: return {'a', 0, 8};
    default: return {'?', 0, 0};
    }
}

// Splits a packed BCD byte into its high or low nibble: 0x47 gives 4 or 7. Nibbles 10 to 15 come
// back unchanged, and the caller rejects them.
int bcdDigit(unsigned char b, bool high) { return high ? b >> 4 : b & 0x0F; }
} // namespace

IsoMessage IsoFrame::read(const QByteArray& body)
{
    IsoMessage m;
    // Five TPDU bytes, two type bytes and eight bitmap bytes make the 15-byte minimum, even for a
    // message with no fields.
    if (body.size() < 15) {
        m.error = QStringLiteral("short header");
        return m;
    }
    m.tpdu = body.left(5);
    // The type is kept as its hex digits, so the bytes 0x08 0x00 read as "0800".
    m.type = QString::fromLatin1(body.mid(5, 2).toHex());
    m.bitmap = body.mid(7, 8);
    int at = 15;
    for (int f = 1; f <= 64; ++f) {
        // Bits run from the high bit of bitmap byte 0. Field 1 is 0x80 of byte 0, field 3 is 0x20
        // of byte 0, and field 64 is 0x01 of byte 7. A set bit 1 has no layout, so the read stops
        // with an error just below.
        const bool set = (static_cast<unsigned char>(m.bitmap[(f - 1) / 8]) >> (7 - (f - 1) % 8)) & 1;
        if (!set)
            continue;
        const Layout l = layoutOf(f);
        if (l.enc == '?') {
            m.error = QStringLiteral("field %1 not known to the host").arg(f);
            return m;
        }
        int units = l.length;
        // Two prefix digits fit in one BCD byte. Three need two bytes, which hold four digits with
        // the first one zero.
        int prefixBytes = l.prefixDigits == 0 ? 0 : (l.prefixDigits == 2 ? 1 : 2);
        if (prefixBytes) {
            if (at + prefixBytes > body.size()) {
                m.error = QStringLiteral("field %1 prefix cut").arg(f);
                return m;
            }
            units = 0;
            for (int i = 0; i < prefixBytes; ++i) {
                const auto b = static_cast<unsigned char>(body[at + i]);
                const int hi = bcdDigit(b, true), lo = bcdDigit(b, false);
                if (hi > 9 || lo > 9) {
                    m.error = QStringLiteral("field %1 prefix not BCD").arg(f);
                    return m;
                }
                // Prefix bytes are read as decimal pairs: 0x19 gives 19, and 0x01 0x23 gives 123.
                units = units * 100 + hi * 10 + lo;
            }
            if (units > l.length) {
                m.error = QStringLiteral("field %1 longer than its maximum").arg(f);
                return m;
            }
        }
        // Numeric fields pack two digits per byte, so 19 digits take 10 bytes. The other encodings
        // count bytes directly.
        const int bytes = (l.enc == 'n' || l.enc == 'r') ? (units + 1) / 2 : units;
        if (at + prefixBytes + bytes > body.size()) {
            m.error = QStringLiteral("field %1 cut").arg(f);
            return m;
        }
        const QByteArray content = body.mid(at + prefixBytes, bytes);
        QString text;
        if (l.enc == 'a') {
            text = QString::fromLatin1(content);
        } else if (l.enc == 'b') {
            text = QString::fromLatin1(content.toHex().toUpper());
        } else {
            const QString digits = QString::fromLatin1(content.toHex().toUpper());
            // An odd digit count leaves one pad nibble. In r fields it sits on the left, so 3
            // digits stored as 0x01 0x23 read as "123". In n fields it sits on the right.
            text = (l.enc == 'r' && units % 2) ? digits.right(units) : digits.left(units);
        }
        m.text.insert(f, text);
        // raw keeps the prefix and content exactly as received, so tests can compare bytes as well
        // as text.
        m.raw.insert(f, body.mid(at, prefixBytes + bytes));
        at += prefixBytes + bytes;
    }
    // Every byte must belong to a field. Leftover bytes mean the bitmap and the body disagree.
    if (at != body.size()) {
        m.error = QStringLiteral("%1 bytes after the last field").arg(body.size() - at);
        return m;
    }
    m.ok = true;
    return m;
}

QByteArray IsoFrame::write(const QByteArray& tpdu, const QString& type, const QMap<int, QString>& fields)
{
    QByteArray out = tpdu;
    // The type text goes back to bytes: "0200" becomes 0x02 0x00.
    out += QByteArray::fromHex(type.toLatin1());
    QByteArray bitmap(8, '\0');
    QByteArray data;
    // QMap iterates in ascending field order, which is the order read expects to find the fields
    // in the data.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const int f = it.key();
        const Layout l = layoutOf(f);
        // Empty texts and fields without a layout get neither a bitmap bit nor any data.
        if (l.enc == '?' || it.value().isEmpty())
            continue;
        bitmap[(f - 1) / 8] = char(static_cast<unsigned char>(bitmap[(f - 1) / 8]) | (0x80 >> ((f - 1) % 8)));
        QString v = it.value();
        QByteArray content;
        // The prefix counts digits for numeric fields, taken before padding. It counts bytes for
        // binary fields and characters for ASCII fields.
        int units = int(v.size());
        if (l.enc == 'a') {
            content = v.toLatin1();
        } else if (l.enc == 'b') {
            if (v.size() % 2)
                v += QLatin1Char('0');
            content = QByteArray::fromHex(v.toLatin1());
            units = int(content.size());
        } else {
            if (v.size() % 2)
                v = l.enc == 'r' ? QLatin1Char('0') + v : v + QLatin1Char('0');
            content = QByteArray::fromHex(v.toLatin1());
        }
        if (l.prefixDigits == 2) {
            // The count is printed in decimal and packed as BCD. So 16 becomes 0x16, and with
            // three digits 123 becomes 0x01 0x23.
            data += QByteArray::fromHex(QString::asprintf("%02d", units).toLatin1());
        } else if (l.prefixDigits == 3) {
            data += QByteArray::fromHex(QString::asprintf("%04d", units).toLatin1());
        }
        data += content;
    }
    return out + bitmap + data;
}

QByteArray IsoFrame::framed(const QByteArray& body)
{
    // Writes the body length big-endian: 300 bytes gives 0x01 0x2C. Only the low 16 bits of the
    // size are kept.
    QByteArray out(2, '\0');
    out[0] = char((body.size() >> 8) & 0xFF);
    out[1] = char(body.size() & 0xFF);
    return out + body;
}

} // namespace sim
