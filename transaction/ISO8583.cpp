/*
 * Packs and unpacks ISO 8583 fields and frames using a 65-row table that gives each field its
 * encoding and length rule. FieldVal turns one field's text into its wire bytes (createWithIndex)
 * or reads one from a byte run (parseWithIndex), and keeps both the text and the bytes. For secret
 * texts the bytes live in a secure buffer, and fields marked in kSecretFields wipe their plain
 * buffers when destroyed. ISO8583 joins fields into a body ordered by field number, builds the
 * bitmap and the length-prefixed frame, and reads an answer back by walking its primary bitmap
 * field by field.
 */
#include "ISO8583.h"

#include <Hex.h>
#include <SecretText.h>

#include <algorithm>
#include <array>
#include <openssl/crypto.h>

namespace {

using T = FieldDef;
// Row i defines field i.
constexpr std::array<FieldDef, 65> kFields = {{
    {0, T::Numeric, 0, 0},       {1, T::Numeric, 0, 0},       {2, T::Numeric, 2, 19},
    {3, T::Numeric, 0, 6},       {4, T::Numeric, 0, 12},      {5, T::Numeric, 0, 12},
    {6, T::Numeric, 0, 12},      {7, T::Numeric, 0, 10},      {8, T::Numeric, 0, 8},
    {9, T::Numeric, 0, 8},       {10, T::Numeric, 0, 8},      {11, T::Numeric, 0, 6},
    {12, T::Numeric, 0, 6},      {13, T::Numeric, 0, 4},      {14, T::Numeric, 0, 4},
    {15, T::Numeric, 0, 4},      {16, T::Numeric, 0, 4},      {17, T::Numeric, 0, 4},
    {18, T::Numeric, 0, 4},      {19, T::Numeric, 0, 3},      {20, T::Numeric, 0, 3},
    {21, T::Numeric, 0, 3},      {22, T::Numeric, 0, 3},      {23, T::NumericRight, 0, 3},
    {24, T::Numeric, 0, 3},      {25, T::Numeric, 0, 2},      {26, T::Numeric, 0, 2},
    {27, T::Numeric, 0, 1},      {28, T::Numeric, 0, 6},      {29, T::Numeric, 0, 3},
    {30, T::Binary, 0, 5},       {31, T::Numeric, 0, 8},      {32, T::Numeric, 2, 11},
    {33, T::Numeric, 2, 11},     {34, T::Numeric, 2, 28},     {35, T::Binary, 2, 37},
    {36, T::Numeric, 3, 104},    {37, T::Ascii, 0, 12},       {38, T::Ascii, 0, 6},
    {39, T::Ascii, 0, 2},        {40, T::Ascii, 0, 3},        {41, T::Ascii, 0, 8},
    {42, T::Ascii, 0, 15},       {43, T::Ascii, 0, 40},       {44, T::Ascii, 2, 99},
    {45, T::Numeric, 2, 76},     {46, T::Ascii, 3, 999},      {47, T::Numeric, 3, 999},
    {48, T::Ascii, 3, 999},      {49, T::Ascii, 0, 3},        {50, T::Numeric, 0, 3},
    {51, T::Numeric, 0, 3},      {52, T::Binary, 0, 8},       {53, T::Binary, 0, 8},
    {54, T::Ascii, 3, 120},      {55, T::Binary, 3, 255},     {56, T::Numeric, 0, 20},
    {57, T::Ascii, 0, 3},        {58, T::Ascii, 2, 11},       {59, T::Numeric, 3, 999},
    {60, T::Ascii, 3, 999},      {61, T::Numeric, 3, 999},    {62, T::Ascii, 3, 999},
    {63, T::Ascii, 3, 999},      {64, T::Ascii, 0, 8},
}};

// Fields that carry track data, PIN blocks or keys: their buffers are wiped
// when the last holder lets go.
constexpr std::uint64_t kSecretFields = (1ull << 35) | (1ull << 36) | (1ull << 45) | (1ull << 48) | (1ull << 52);

using pos::hex::nibble;

// Writes the message only when the caller gave a place for it; offsets are absolute, because
// readFields passes each field its base offset plus its position.
void setError(QString* error, int index, const char* what, qsizetype offset)
{
    if (error)
        *error = QStringLiteral("field %1: %2 at offset %3").arg(index).arg(QLatin1String(what)).arg(offset);
}

// Hex digits of `n` bytes appended as QChars, no allocation beyond the target.
inline void appendHex(QChar*& out, const unsigned char* p, qsizetype n)
{
    pos::hex::appendDigits(out, p, n, pos::hex::Case::Upper);
}

// Packs hexadecimal digits (n of them, padded to even by one '0' before or
// after) into `out`; false on a non-hexadecimal character.
inline bool packDigits(const QChar* s, qsizetype n, bool padFront, unsigned char* out)
{
    return pos::hex::packDigits(s, n, padFront ? pos::hex::OddLength::PadFront : pos::hex::OddLength::PadBack, out);
}

// Wipes a buffer only when this is its last holder: a shared buffer belongs
// to someone else as well.
void wipeIfSole(QByteArray& b)
{
    // isDetached means this object holds the only reference, so a copy handed elsewhere keeps its
    // bytes; an empty buffer has nothing to wipe.
    if (!b.isEmpty() && b.isDetached())
        OPENSSL_cleanse(b.data(), std::size_t(b.size()));
}
void wipeIfSole(QString& s)
{
    if (!s.isEmpty() && s.isDetached())
        OPENSSL_cleanse(s.data(), std::size_t(s.size()) * sizeof(QChar));
}

} // namespace

const FieldDef& FieldDef::forIndex(int index)
{
    // An index outside 0..64 falls back to row 0 rather than reading past the table.
    return kFields[std::size_t(index >= 0 && index <= 64 ? index : 0)];
}

FieldVal::~FieldVal()
{
    // Only fields whose bit is set in kSecretFields are wiped; the index < 64 test keeps the shift
    // inside the 64-bit mask.
    if (m_def && m_def->index < 64 && (kSecretFields >> m_def->index) & 1) {
        wipeIfSole(m_data);
        wipeIfSole(m_value);
    }
}

namespace {

inline char16_t code(QChar c) { return c.unicode(); }
inline char16_t code(char c) { return char16_t(static_cast<unsigned char>(c)); }

// Hexadecimal digits packed two to a byte, an odd count padded with a 0
// digit before or after; false on a character that is no digit.
template <class Ch>
bool packHex(const Ch* s, qsizetype n, bool padFront, unsigned char* out)
{
    // Example with "123": padded in front it packs to 0x01 0x23, padded after to 0x12 0x30; the
    // front-padded branch reads every character one place earlier.
    const bool odd = n & 1;
    for (qsizetype b = 0; b < (n + 1) / 2; ++b) {
        int hi, lo;
        if (odd && padFront) {
            hi = b == 0 ? 0 : nibble(code(s[2 * b - 1]));
            lo = nibble(code(s[2 * b]));
        } else {
            hi = nibble(code(s[2 * b]));
            lo = 2 * b + 1 < n ? nibble(code(s[2 * b + 1])) : 0;
        }
        // A negative nibble marks a character that is not a hexadecimal digit, and the whole field
        // is refused.
        if (hi < 0 || lo < 0)
            return false;
        out[b] = static_cast<unsigned char>((hi << 4) | lo);
    }
    return true;
}

// The size of a field's bytes (prefix included) for n characters and its
// length count; -1 when the length does not fit its prefix.
qsizetype packedSize(const FieldDef& d, qsizetype n, qsizetype* units)
{
    qsizetype bodyBytes = 0;
    // The length count is in characters for numeric and ASCII types but in bytes for binary ones,
    // whose text has two hex digits per byte: 7 hex characters count as 4.
    switch (d.type) {
    case FieldDef::Numeric:
    case FieldDef::NumericRight:
        *units = n;
        bodyBytes = (n + 1) / 2;
        break;
    case FieldDef::Ascii:
        *units = bodyBytes = n;
        break;
    case FieldDef::Binary:
        *units = bodyBytes = (n + 1) / 2;
        break;
    default:
        return -1;
    }
    const int prefix = d.prefixBytes();
    // A one-byte prefix holds two decimal digits and a two-byte prefix holds four, hence the
    // limits 99 and 9999; fields without a prefix get no limit here.
    if (prefix && *units > (prefix == 1 ? 99 : 9999))
        return -1;
    return prefix + bodyBytes;
}

// Writes a field's bytes by its table row into `out` (packedSize bytes);
// false on a character its type cannot encode.
template <class Ch>
bool packField(const FieldDef& d, const Ch* s, qsizetype n, qsizetype units, unsigned char* out)
{
    const int prefix = d.prefixBytes();
    if (prefix == 1) {
        // The count is written as BCD digits: 37 in one byte is 0x37, and 123 in two bytes is 0x01
        // 0x23.
        out[0] = static_cast<unsigned char>(((units / 10) << 4) | (units % 10));
    } else if (prefix == 2) {
        out[0] = static_cast<unsigned char>(((units / 1000) << 4) | ((units / 100) % 10));
        out[1] = static_cast<unsigned char>((((units / 10) % 10) << 4) | (units % 10));
    }
    unsigned char* body = out + prefix;
    switch (d.type) {
    case FieldDef::Numeric:
    case FieldDef::Binary:
        // Binary text is packed like numeric text, two hex digits per byte, padded after;
        // NumericRight pads in front.
        return packHex(s, n, false, body);
    case FieldDef::NumericRight:
        return packHex(s, n, true, body);
    case FieldDef::Ascii:
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = code(s[i]);
            // ASCII fields accept only characters up to 0x7F, and each becomes one byte.
            if (c > 0x7F)
                return false;
            body[i] = static_cast<unsigned char>(c);
        }
        return true;
    }
    return false;
}

} // namespace

// The value and bytes of a field packed from a secret text.
struct FieldVal::Secret {
    pos::SecretText value;
    pos::SecureBuffer data;
};

QByteArrayView FieldVal::bytes() const
{
    // A field made from a secret text has no m_data; its bytes are read from the secure buffer
    // instead.
    if (m_secret)
        return QByteArrayView(reinterpret_cast<const char*>(m_secret->data.data()), qsizetype(m_secret->data.size()));
    return QByteArrayView(m_data);
}

namespace {
// The row and packed size of a value of `length` characters for field
// `index`; a negative size for no field or a length its prefix cannot hold.
qsizetype fieldLayout(int index, qsizetype length, const FieldDef** def, qsizetype* units)
{
    // An empty value, or a field number outside 1..64, has no layout, so both createWithIndex
    // overloads refuse them.
    if (length < 1 || index < 1 || index > 64)
        return -1;
    *def = &kFields[std::size_t(index)];
    return packedSize(**def, length, units);
}
} // namespace

std::optional<FieldVal> FieldVal::createWithIndex(int index, const QString& value)
{
    const FieldDef* row = nullptr;
    qsizetype units = 0;
    const qsizetype size = fieldLayout(index, value.size(), &row, &units);
    if (size < 0)
        return std::nullopt;
    const FieldDef& d = *row;
    QByteArray data(size, Qt::Uninitialized);
    // The buffer is sized by packedSize, which is exactly what packField writes (prefix plus
    // body), so Qt::Uninitialized leaves no byte unwritten.
    if (!packField(d, value.constData(), value.size(), units, reinterpret_cast<unsigned char*>(data.data())))
        return std::nullopt;
    FieldVal f;
    f.m_def = &d;
    f.m_value = value;
    f.m_data = std::move(data);
    return f;
}

std::optional<FieldVal> FieldVal::createWithIndex(int index, const pos::SecretText& value)
{
    const FieldDef* row = nullptr;
    qsizetype units = 0;
    const qsizetype size = fieldLayout(index, value.size(), &row, &units);
    if (size < 0)
        return std::nullopt;
    const FieldDef& d = *row;
    auto secret = std::make_shared<Secret>();
    secret->data = pos::SecureBuffer(std::size_t(size));
    if (!packField(d, value.constData(), value.size(), units, secret->data.data()))
        return std::nullopt; // the half-packed buffer is wiped with `secret`
    // The text is cloned only after packing succeeded; m_value and m_data stay unset for secret
    // fields.
    secret->value = value.clone();
    FieldVal f;
    f.m_def = &d;
    f.m_secret = std::move(secret);
    return f;
}

std::optional<FieldVal> FieldVal::parseWithIndex(int index, const QByteArray& data, QString* error,
                                                 qsizetype baseOffset)
{
    return parseWithIndex(index, data.constData(), data.size(), error, baseOffset);
}

std::optional<FieldVal> FieldVal::parseWithIndex(int index, const char* data, qsizetype size, QString* error,
                                                 qsizetype baseOffset)
{
    if (index < 0 || index > 64) {
        setError(error, index, "no such field", baseOffset);
        return std::nullopt;
    }
    // A null pointer, or no bytes at all, is reported as "no bytes left" at the field's own
    // offset.
    if (!data || size <= 0) {
        setError(error, index, "no bytes left", baseOffset);
        return std::nullopt;
    }
    const FieldDef& d = kFields[std::size_t(index)];
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const int prefix = d.prefixBytes();
    qsizetype units = d.dataLen;
    if (prefix) {
        if (size < prefix) {
            setError(error, index, "length prefix past end", baseOffset);
            return std::nullopt;
        }
        // The prefix's digits as a decimal number; reading stops at the first
        // nibble that is not a decimal digit.
        units = 0;
        // Two digits per prefix byte, high nibble first: 0x01 0x23 reads 123; a nibble above 9
        // ends the count early, so 0x1F reads 1.
        for (int i = 0; i < prefix * 2; ++i) {
            const int dgt = (i & 1) ? (p[i / 2] & 0xF) : (p[i / 2] >> 4);
            if (dgt > 9)
                break;
            units = units * 10 + dgt;
        }
    }
    const bool numeric = d.type == FieldDef::Numeric || d.type == FieldDef::NumericRight;
    // Numeric bodies hold two digits per byte (5 digits take 3 bytes); ASCII and binary counts are
    // already in bytes.
    const qsizetype bodyBytes = numeric ? (units + 1) / 2 : units;
    // Comparing against size - prefix keeps the read inside the given bytes; the error names the
    // offset where the body would start.
    if (bodyBytes > size - prefix) {
        if (error)
            *error = QStringLiteral("field %1: length %2 past end at offset %3")
                         .arg(index).arg(units).arg(baseOffset + prefix);
        return std::nullopt;
    }
    const unsigned char* body = p + prefix;

    FieldVal f;
    f.m_def = &d;
    // m_data keeps the field's own bytes, prefix included; readFields uses their size to step to
    // the next field.
    f.m_data = QByteArray(data, prefix + bodyBytes);
    switch (d.type) {
    case FieldDef::Ascii:
        f.m_value = QString::fromLatin1(reinterpret_cast<const char*>(body), bodyBytes);
        break;
    case FieldDef::Binary: {
        // Each byte becomes two upper-case hex digits, so 3 bytes give 6 characters.
        f.m_value = QString(bodyBytes * 2, Qt::Uninitialized);
        QChar* out = f.m_value.data();
        appendHex(out, body, bodyBytes);
        break;
    }
    default: {
        // Numeric: the first n digits (pad after) or the last n (pad before).
        f.m_value = QString(units, Qt::Uninitialized);
        QChar* out = f.m_value.data();
        // Example: NumericRight with 3 digits in bytes 0x01 0x23 gives a skip of 1, so nibbles 1
        // to 3 are taken and give "123"; an even count, or plain Numeric, starts at nibble 0.
        const qsizetype skip = (d.type == FieldDef::NumericRight && (units & 1)) ? 1 : 0;
        for (qsizetype i = skip; i < units + skip; ++i) {
            const unsigned char b = body[i / 2];
            *out++ = QLatin1Char(pos::hex::digit((i & 1) ? (b & 0xF) : (b >> 4)));
        }
        break;
    }
    }
    return f;
}

const FieldVal* IsoAnswer::field(int index) const
{
    // Linear search that returns the first field with this number, or null.
    for (const auto& f : fields)
        if (f.index() == index)
            return &f;
    return nullptr;
}

QString IsoAnswer::value(int index) const
{
    const FieldVal* f = field(index);
    return f ? f->value() : QString();
}

QString ISO8583::hexEncode(const QByteArray& bytes)
{
    return pos::hex::encode(bytes, pos::hex::Case::Upper);
}

QByteArray ISO8583::hexDecode(const QString& text)
{
    return pos::hex::decode(text, pos::hex::OddLength::Refuse);
}

QString ISO8583::binFromHex(const QString& hex)
{
    // Each hex digit becomes four bits, most significant first: "A3" gives "10100011"; any other
    // character gives a null string.
    QString out;
    out.reserve(hex.size() * 4);
    for (QChar c : hex) {
        const int v = nibble(c.unicode());
        if (v < 0)
            return {};
        for (int bit = 3; bit >= 0; --bit)
            out += QLatin1Char((v >> bit) & 1 ? '1' : '0');
    }
    // An empty input returns an empty but non-null string, so it can be told apart from the null
    // string returned on failure.
    if (out.isNull())
        out = QLatin1String("");
    return out;
}

QString ISO8583::hexFromBin(const QString& bin)
{
    // The bit count must be a multiple of four and every character must be 0 or 1: "10100011"
    // gives "A3".
    if (bin.size() % 4)
        return {};
    QString out;
    out.reserve(bin.size() / 4);
    for (qsizetype i = 0; i < bin.size(); i += 4) {
        int v = 0;
        for (int k = 0; k < 4; ++k) {
            const QChar c = bin[i + k];
            if (c != u'0' && c != u'1')
                return {};
            v = (v << 1) | (c == u'1');
        }
        out += QLatin1Char(pos::hex::digit(v));
    }
    if (out.isNull())
        out = QLatin1String("");
    return out;
}

QStringList ISO8583::indexsFromBitMap(const QString& bitmap)
{
    QStringList out;
    // Reads a bitmap of any length, four fields per hex digit, with the first bit as field 1: "40"
    // gives field 2, and "C0" gives fields 1 and 2.
    for (qsizetype i = 0; i < bitmap.size(); ++i) {
        const int v = nibble(bitmap[i].unicode());
        if (v < 0)
            return {};
        for (int bit = 0; bit < 4; ++bit)
            if (v & (8 >> bit))
                out << QString::number(i * 4 + bit + 1);
    }
    return out;
}

QString ISO8583::bitMapFromFields(const FieldList& fields)
{
    std::uint64_t bits = 0;
    for (const auto& f : fields)
        if (f.index() >= 1 && f.index() <= 64)
            bits |= 1ull << (64 - f.index());
    QString s(16, Qt::Uninitialized);
    for (int i = 0; i < 16; ++i)
        s[i] = QLatin1Char(pos::hex::digit((bits >> (60 - 4 * i)) & 0xF));
    return s;
}

QByteArray ISO8583::dataWithFields(const FieldList& fields)
{
    // Stable order by field number without copying the fields.
    std::array<const FieldVal*, 65> byIndex{};
    // byIndex has one slot per number; with one field per number the body is written by walking
    // the slots, already in order, after reserving the total size.
    qsizetype total = 0;
    bool duplicates = false;
    for (const auto& f : fields) {
        const int i = f.index();
        // Numbers outside 0..64 have no slot and are left out of this pass.
        if (i < 0 || i > 64)
            continue;
        if (byIndex[std::size_t(i)])
            duplicates = true;
        byIndex[std::size_t(i)] = &f;
        total += f.bytes().size();
    }
    QByteArray out;
    // On a repeated number a slot would keep only the last field, so every field of the input is
    // sorted instead; stable_sort keeps input order among equal numbers.
    if (duplicates) {
        // Rare: keep every field, sorted by number, in input order per number.
        std::vector<const FieldVal*> sorted;
        for (const auto& f : fields)
            sorted.push_back(&f);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const FieldVal* a, const FieldVal* b) { return a->index() < b->index(); });
        for (const auto* f : sorted)
            out.append(f->bytes());
        return out;
    }
    out.reserve(total);
    for (const auto* f : byIndex)
        if (f)
            out.append(f->bytes());
    return out;
}

namespace {
bool bitmapBits(const QString& bitmap, std::uint64_t& bits)
{
    // A primary bitmap is exactly 16 hex digits, read most significant first into 64 bits.
    if (bitmap.size() != 16)
        return false;
    bits = 0;
    for (QChar c : bitmap) {
        const int v = nibble(c.unicode());
        if (v < 0)
            return false;
        bits = (bits << 4) | std::uint64_t(v);
    }
    return true;
}

std::optional<FieldList> readFields(std::uint64_t bits, const char* p, qsizetype size, qsizetype baseOffset,
                                    QString* error)
{
    // Bit 63 is field 1, which would announce a secondary bitmap; such messages are refused.
    if (bits >> 63) {
        setError(error, 1, "secondary bitmap not supported", baseOffset);
        return std::nullopt;
    }
    FieldList out;
    out.reserve(std::size_t(__builtin_popcountll(bits)));
    qsizetype pos = 0;
    // Fields follow each other in number order with no separators, so each one's size (its bytes,
    // prefix included) gives where the next one begins; bytes after the last field are not
    // checked.
    for (int i = 2; i <= 64; ++i) {
        if (!((bits >> (64 - i)) & 1))
            continue;
        // size - pos bytes remain; parseWithIndex refuses a field that would run past them.
        auto f = FieldVal::parseWithIndex(i, p + pos, size - pos, error, baseOffset + pos);
        if (!f)
            return std::nullopt;
        pos += f->data().size();
        out.push_back(std::move(*f));
    }
    return out;
}
} // namespace

std::optional<FieldList> ISO8583::fieldsFromBitMap(const QString& bitmap, const QByteArray& data, QString* error)
{
    std::uint64_t bits = 0;
    if (!bitmapBits(bitmap, bits)) {
        if (error)
            *error = QStringLiteral("bitmap: not 16 hexadecimal digits");
        return std::nullopt;
    }
    return readFields(bits, data.constData(), data.size(), 0, error);
}

QByteArray ISO8583::lenDataWithLength(quint64 length, int size)
{
    // Only widths of 1, 2, 4 or 8 bytes are built; the value is big-endian and bits above the
    // width are dropped: 300 in 2 bytes is 0x01 0x2C.
    if (size != 1 && size != 2 && size != 4 && size != 8)
        return {};
    QByteArray out(size, Qt::Uninitialized);
    for (int i = size - 1; i >= 0; --i) {
        out[i] = char(length & 0xFF);
        length >>= 8;
    }
    return out;
}

quint64 ISO8583::lenWithData(const QByteArray& data)
{
    const qsizetype n = data.size();
    // Any other width reads as 0, the same as a real length of zero.
    if (n != 1 && n != 2 && n != 4 && n != 8)
        return 0;
    quint64 v = 0;
    for (char c : data)
        v = (v << 8) | quint64(static_cast<unsigned char>(c));
    return v;
}

QByteArray ISO8583::tpdu()
{
    // The same five bytes that frameWithFields writes after the length of every frame.
    return QByteArray("\x60\x00\x07\x00\x00", 5);
}

QByteArray ISO8583::frameWithFields(const QString& messageType, const FieldList& fields)
{
    // The message type must be four decimal digits, packed into two bytes: "0200" becomes 0x02
    // 0x00.
    if (messageType.size() != 4)
        return {};
    for (QChar c : messageType)
        if (c < u'0' || c > u'9')
            return {};
    const QByteArray body = dataWithFields(fields);
    // The two-byte length counts everything after itself (TPDU 5, type 2, bitmap 8, then the
    // body); if that rest exceeds 0xFFFF it cannot be written, and the result is empty.
    const qsizetype rest = 5 + 2 + 8 + body.size();
    if (rest > 0xFFFF)
        return {};
    QByteArray frame(2 + rest, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(frame.data());
    out[0] = static_cast<unsigned char>(rest >> 8);
    out[1] = static_cast<unsigned char>(rest & 0xFF);
    std::copy_n("\x60\x00\x07\x00\x00", 5, frame.data() + 2);
    packDigits(messageType.constData(), 4, false, out + 7);
    // The bitmap is built as in bitMapFromFields and written as 8 big-endian bytes at offset 9,
    // right after the type; the body starts at offset 17.
    std::uint64_t bits = 0;
    for (const auto& f : fields)
        if (f.index() >= 1 && f.index() <= 64)
            bits |= 1ull << (64 - f.index());
    for (int i = 0; i < 8; ++i)
        out[9 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    std::copy(body.constBegin(), body.constEnd(), frame.data() + 17);
    return frame;
}

IsoAnswer ISO8583::readAnswer(const QByteArray& answer)
{
    IsoAnswer a;
    // An answer too short for the header stays not ok, with an error text and no fields.
    if (answer.size() < kAnswerFieldsOffset) {
        a.error = QStringLiteral("header: %1 bytes, shorter than the %2-byte header")
                      .arg(answer.size()).arg(kAnswerFieldsOffset);
        return a;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(answer.constData());
    a.messageType = QString(4, Qt::Uninitialized);
    QChar* out = a.messageType.data();
    appendHex(out, p + kAnswerTypeOffset, 2);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | p[kAnswerBitmapOffset + i];
    // Error offsets count from the start of the answer, since the fields' base offset is the
    // header length.
    auto fields = readFields(bits, answer.constData() + kAnswerFieldsOffset, answer.size() - kAnswerFieldsOffset,
                             kAnswerFieldsOffset, &a.error);
    if (!fields)
        return a;
    a.fields = std::move(*fields);
    // ok is set only after every field in the bitmap was read.
    a.ok = true;
    return a;
}
