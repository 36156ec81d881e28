/*
 * Builds an ordered list of name/value pairs that becomes both the "&"-joined, percent-encoded
 * body text and the raw-valued signing text. Pairs are appended in call order and duplicate names
 * are kept, while contains and value look only at the first pair with a name. Image fields are
 * escaped once when they are added and flagged, so encoded passes them through, while ordinary
 * values are escaped only when the body is built. Call sign after every other add, because "mac"
 * covers only the pairs present at that moment.
 */
#include "FormBody.h"
#include "Encrypt.h"
#include "JpegEncode.h"

#include <QImage>
#include <QUrl>
#include <algorithm>
#include <cmath>

FormBody::FormBody(std::initializer_list<QPair<QString, QString>> pairs)
{
    for (const auto& p : pairs)
        m_pairs.append({p.first, p.second});
}

FormBody& FormBody::add(const QString& name, const QString& value)
{
    m_pairs.append({name, value});
    return *this;
}

FormBody& FormBody::addImage(const QString& name, const QImage& image, double quality)
{
    return addJpeg(name, jpeg(image, quality));
}

FormBody& FormBody::addJpeg(const QString& name, const QByteArray& jpeg)
{
    // Stored already escaped, so encoded() does not escape it a second time; plainText shows this
    // escaped text, not the raw JPEG bytes.
    m_pairs.append({name, imageFormField(jpeg), true});
    return *this;
}

QByteArray FormBody::jpeg(const QImage& image, double quality)
{
    // Quality is clamped and scaled to 0..100, so 0.734 gives 73 and 1.5 gives 100.
    return pos::jpegOnWhite(image, int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
}

QString FormBody::imageFormField(const QByteArray& jpeg)
{
    // Everything but letters, digits and "-._~" is escaped, which covers the
    // reserved set; of Base64's own characters that is "+", "/" and "=".
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(jpeg.toBase64())));
}

bool FormBody::contains(const QString& name) const
{
    for (const auto& p : m_pairs)
        if (p.name == name)
            return true;
    return false;
}

// Returns the first pair with the name; an absent name gives a null QString, so plainText(order)
// writes "name=" for it.
QString FormBody::value(const QString& name) const
{
    for (const auto& p : m_pairs)
        if (p.name == name)
            return p.value;
    return {};
}

QString FormBody::encodeValue(const QString& value)
{
    // Characters a URL query may hold stay as they are (ordinary values go out
    // byte for byte as before); the separators "&", "=", "+", "#" and "%" and
    // everything outside ASCII are escaped.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("!$'()*,;:@/?")));
}

QString FormBody::encoded() const
{
    QStringList parts;
    // A raw pair ("a", "x&y") goes out as "a=x%26y", so the "&" cannot start a new parameter.
    for (const auto& p : m_pairs)
        parts << p.name + QLatin1Char('=') + (p.escaped ? p.value : encodeValue(p.value));
    return parts.join(QLatin1Char('&'));
}

QString FormBody::plainText() const
{
    QStringList parts;
    for (const auto& p : m_pairs)
        parts << p.name + QLatin1Char('=') + p.value;
    return parts.join(QLatin1Char('&'));
}

QString FormBody::plainText(const QStringList& order) const
{
    QStringList parts;
    for (const auto& name : order)
        parts << name + QLatin1Char('=') + value(name);
    return parts.join(QLatin1Char('&'));
}

QString FormBody::signingText(const QString& key) const
{
    return plainText() + QStringLiteral("&merchantKey=") + key;
}

QString FormBody::signingText(const QStringList& order, const QString& key) const
{
    return plainText(order) + QStringLiteral("&merchantKey=") + key;
}

FormBody& FormBody::sign(const QString& key, const QStringList& order)
{
    // The "mac" pair is appended after the text is hashed, so it never signs itself.
    const QString text = order.isEmpty() ? signingText(key) : signingText(order, key);
    return add(QStringLiteral("mac"), Encrypt::md5FromString(text));
}
