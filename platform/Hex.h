#pragma once
// The one hexadecimal text codec of the app. The reader layer and the payment
// engine keep their own named operations (each with the odd-length and case
// rules its callers expect); every one of them is this codec underneath.
#include "SecureBuffer.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace pos::hex {

enum class Case { Upper, Lower };

// What a text of odd length means.
enum class OddLength {
    Refuse,   // no bytes
    PadFront, // a "0" in front ("ABC" is 0A BC)
    PadBack,  // a "0" behind ("ABC" is AB C0)
    DropLast, // the last digit is ignored ("ABC" is AB)
};

// What a character that is no hexadecimal digit means.
enum class Digits {
    Strict, // no bytes
    // Counted as c - 'a' + 10, modulo 16 within its byte: the reader command
    // set's reading of its date texts, which only ever hold digits.
    Loose,
};

// The digit's value; -1 for a character that is none.
constexpr int nibble(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The digit of a value 0 to 15.
constexpr char digit(unsigned v, Case c = Case::Upper)
{
    return (c == Case::Upper ? "0123456789ABCDEF" : "0123456789abcdef")[v & 0xF];
}

// Two digits per byte written at `out`, which moves past them.
inline void appendDigits(QChar*& out, const unsigned char* p, qsizetype n, Case c = Case::Upper)
{
    for (qsizetype i = 0; i < n; ++i) {
        *out++ = QLatin1Char(digit(p[i] >> 4, c));
        *out++ = QLatin1Char(digit(p[i] & 0xF, c));
    }
}

// The bytes of n digits, padded to even as `odd` says, into out[(n + 1) / 2]
// (n / 2 for DropLast); false on a character that is no digit (Strict).
inline char16_t codeOf(QChar c) { return c.unicode(); }
inline char16_t codeOf(char c) { return char16_t(static_cast<unsigned char>(c)); }

template <typename Char>
inline bool packDigits(const Char* s, qsizetype n, OddLength odd, unsigned char* out, Digits digits = Digits::Strict)
{
    auto value = [digits](Char ch) {
        const int v = nibble(codeOf(ch));
        if (v >= 0 || digits == Digits::Strict)
            return v;
        return int((int(codeOf(ch)) - 'a' + 10) & 0xFF);
    };
    const bool isOdd = n & 1;
    const qsizetype bytes = isOdd && odd == OddLength::DropLast ? n / 2 : (n + 1) / 2;
    for (qsizetype b = 0; b < bytes; ++b) {
        int hi, lo;
        if (isOdd && odd == OddLength::PadFront) {
            hi = b == 0 ? 0 : value(s[2 * b - 1]);
            lo = value(s[2 * b]);
        } else {
            hi = value(s[2 * b]);
            lo = 2 * b + 1 < n ? value(s[2 * b + 1]) : 0;
        }
        if (hi < 0 || lo < 0)
            return false;
        out[b] = static_cast<unsigned char>(((hi << 4) + lo) & 0xFF);
    }
    return true;
}

inline QString encode(const unsigned char* p, qsizetype n, Case c = Case::Upper)
{
    if (!p || n < 1)
        return QStringLiteral("");
    QString s(n * 2, Qt::Uninitialized);
    QChar* out = s.data();
    appendDigits(out, p, n, c);
    return s;
}

inline QString encode(const QByteArray& bytes, Case c = Case::Upper)
{
    return encode(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), c);
}

// Null bytes for a refused text; an empty text gives empty bytes.
inline QByteArray decode(QStringView text, OddLength odd, Digits digits = Digits::Strict)
{
    const qsizetype n = text.size();
    if ((n & 1) && odd == OddLength::Refuse)
        return QByteArray();
    const qsizetype bytes = (n & 1) && odd == OddLength::DropLast ? n / 2 : (n + 1) / 2;
    QByteArray out(bytes, Qt::Uninitialized);
    if (!packDigits(text.data(), n, odd, reinterpret_cast<unsigned char*>(out.data()), digits))
        return QByteArray();
    if (out.isNull())
        out = QByteArray("");
    return out;
}

// For key and PIN-block texts: the bytes go straight into a secure buffer;
// empty for a refused text.
template <typename Char>
inline SecureBuffer decodeSecretDigits(const Char* text, qsizetype n, OddLength odd)
{
    if ((n & 1) && odd == OddLength::Refuse)
        return {};
    SecureBuffer out(std::size_t((n & 1) && odd == OddLength::DropLast ? n / 2 : (n + 1) / 2));
    if (!packDigits(text, n, odd, out.data()))
        return {};
    return out;
}

inline SecureBuffer decodeSecret(QStringView text, OddLength odd)
{
    return decodeSecretDigits(text.data(), text.size(), odd);
}

// The same from a secret text's characters (ASCII), with no text copy between.
inline SecureBuffer decodeSecret(QLatin1StringView text, OddLength odd)
{
    return decodeSecretDigits(text.data(), text.size(), odd);
}

} // namespace pos::hex
