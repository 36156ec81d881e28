#pragma once
// A secret text (a PIN, a PIN block, track data, a card number, a working key
// in hexadecimal): its characters live in a SecureBuffer of its own, so every
// holder can be wiped, unlike a QString whose implicit sharing keeps copies a
// wipe cannot reach. Move-only; wiped when dropped, cleared or assigned over.
// Nothing converts it to a QString on its own: a copy out is asked for by name
// (copyToString) and is the caller's to wipe.
//
// The text is ASCII in practice (digits, hexadecimal); it is kept as UTF-8.
// A null text and an empty text stay apart, as with QString.
#include "SecureBuffer.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

namespace pos {

class SecretText {
public:
    SecretText() = default; // null
    ~SecretText() = default; // the buffer wipes itself
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    SecretText(SecretText&& o) noexcept : m_bytes(std::move(o.m_bytes)), m_null(o.m_null) { o.m_null = true; }
    SecretText& operator=(SecretText&& o) noexcept
    {
        if (this != &o) {
            m_bytes = std::move(o.m_bytes); // wipes what this held
            m_null = o.m_null;
            o.m_null = true;
        }
        return *this;
    }

    // An empty, not null, text.
    static SecretText empty();
    // The characters as they are (no terminating zero needed).
    static SecretText fromUtf8(QByteArrayView bytes);
    static SecretText fromUtf8(const char* text) { return fromUtf8(QByteArrayView(text)); }
    // A copy of a text; a null text gives a null secret. The caller's text is
    // left as it is: wiping it is the caller's business (or use take).
    static SecretText fromString(QStringView text, bool isNull = false);
    static SecretText fromString(const QString& text) { return fromString(QStringView(text), text.isNull()); }
    // Takes a text over: copies it, then wipes the caller's text.
    static SecretText take(QString& text);
    // Two hexadecimal digits per byte (lower or upper case); a null text for
    // no bytes.
    static SecretText hexOf(const std::uint8_t* p, std::size_t n, bool upper = false);

    bool isNull() const { return m_null; }
    bool isEmpty() const { return m_bytes.empty(); }
    qsizetype size() const { return qsizetype(m_bytes.size()); }
    const char* constData() const { return reinterpret_cast<const char*>(m_bytes.data()); }
    QByteArrayView bytes() const { return QByteArrayView(constData(), size()); }
    // Valid while this text is neither changed nor dropped; for ASCII content.
    QLatin1StringView latin1() const { return QLatin1StringView(constData(), size()); }
    char at(qsizetype i) const { return constData()[i]; }
    bool endsWith(char c) const { return !isEmpty() && at(size() - 1) == c; }

    // A second holder, with storage of its own.
    SecretText clone() const;
    // A QString copy: for a packer or a screen that cannot take bytes. The
    // caller wipes it (pos::secureWipe) once it has served.
    QString copyToString() const;
    // Appends the characters to a text (ASCII straight, anything else
    // through a temporary that is wiped).
    void appendTo(QString& out) const;
    // The text without every `c` (the reader's filler digits).
    SecretText without(char c) const;
    // Characters [from, from + n) (to the end for n < 0), clamped.
    SecretText mid(qsizetype from, qsizetype n = -1) const;

    // Wipes the characters and makes the text null.
    void clear()
    {
        m_bytes.clear();
        m_null = true;
    }

    bool operator==(QLatin1StringView other) const { return !m_null && latin1() == other; }
    bool operator==(const SecretText& other) const { return m_null == other.m_null && bytes() == other.bytes(); }

private:
    SecureBuffer m_bytes;
    bool m_null = true;
};

} // namespace pos
