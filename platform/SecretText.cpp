/*
 * Builds SecretText values, which hold their bytes in a SecureBuffer and have a null state
 * separate from empty. The factories give non-null results, while null input gives a
 * default-constructed one. Conversions to QString and other temporaries pass through secureWipe.
 */
#include "SecretText.h"

#include <algorithm>

namespace pos {

SecretText SecretText::empty()
{
    SecretText t;
    t.m_null = false;
    return t;
}

SecretText SecretText::fromUtf8(QByteArrayView bytes)
{
    SecretText t;
    t.m_null = false;
    if (!bytes.isEmpty())
        t.m_bytes = SecureBuffer(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size()));
    return t;
}

SecretText SecretText::fromString(QStringView text, bool isNull)
{
    if (isNull)
        return {};
    // ASCII code units are copied straight into the buffer, with no UTF-8 temporary.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        // Rare (the secrets are digits): through a temporary that is wiped.
        QByteArray utf8 = text.toUtf8();
        SecretText t = fromUtf8(QByteArrayView(utf8));
        secureWipe(utf8);
        return t;
    }
    SecretText t = empty();
    t.m_bytes = SecureBuffer(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        t.m_bytes[std::size_t(i)] = std::uint8_t(text[i].unicode());
    return t;
}

SecretText SecretText::take(QString& text)
{
    SecretText t = fromString(text);
    secureWipe(text); // detaches first: another holder of the text keeps it
    return t;
}

SecretText SecretText::hexOf(const std::uint8_t* p, std::size_t n, bool upper)
{
    // A null pointer or zero length gives a null text, not an empty one.
    if (!p || n == 0)
        return {};
    // Each byte becomes two digits, high nibble first: 0xAB gives "ab", or "AB" with upper.
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    SecretText t = empty();
    t.m_bytes = SecureBuffer(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        t.m_bytes[2 * i] = std::uint8_t(digits[p[i] >> 4]);
        t.m_bytes[2 * i + 1] = std::uint8_t(digits[p[i] & 0xF]);
    }
    return t;
}

SecretText SecretText::clone() const
{
    if (m_null)
        return {};
    return fromUtf8(bytes());
}

QString SecretText::copyToString() const
{
    if (m_null)
        return QString();
    // An empty non-null secret gives an empty QString that is not null, keeping the two states
    // apart.
    if (isEmpty())
        return QStringLiteral("");
    return QString::fromUtf8(constData(), size());
}

void SecretText::appendTo(QString& out) const
{
    // Pure ASCII bytes are appended directly, with no QString temporary to wipe.
    const bool ascii = std::all_of(constData(), constData() + size(), [](char c) { return uchar(c) < 0x80; });
    if (ascii) {
        out += latin1();
        return;
    }
    QString tmp = copyToString();
    out += tmp;
    secureWipe(tmp);
}

SecretText SecretText::without(char c) const
{
    if (m_null)
        return {};
    // Counting first lets the new buffer be allocated at its exact size, so the copy never grows
    // it.
    const auto keep = std::size_t(std::count_if(m_bytes.data(), m_bytes.data() + m_bytes.size(),
                                                [c](std::uint8_t b) { return b != std::uint8_t(c); }));
    SecretText t = empty();
    t.m_bytes = SecureBuffer(keep);
    std::size_t o = 0;
    for (std::size_t i = 0; i < m_bytes.size(); ++i)
        if (m_bytes[i] != std::uint8_t(c))
            t.m_bytes[o++] = m_bytes[i];
    return t;
}

SecretText SecretText::mid(qsizetype from, qsizetype n) const
{
    if (m_null)
        return {};
    // Positions count bytes. With size 5, mid(3, 10) gives 2 bytes, and a start of 7 clamps to 5
    // and gives an empty, non-null text.
    from = std::clamp<qsizetype>(from, 0, size());
    const qsizetype rest = size() - from;
    n = n < 0 ? rest : std::min(n, rest);
    return fromUtf8(QByteArrayView(constData() + from, n));
}

} // namespace pos
