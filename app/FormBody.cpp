#include "FormBody.h"
#include "Encrypt.h"

#include <QUrl>

FormBody::FormBody(std::initializer_list<QPair<QString, QString>> pairs)
    : m_pairs(pairs)
{
}

FormBody& FormBody::add(const QString& name, const QString& value)
{
    m_pairs.append({name, value});
    return *this;
}

bool FormBody::contains(const QString& name) const
{
    for (const auto& p : m_pairs)
        if (p.first == name)
            return true;
    return false;
}

QString FormBody::value(const QString& name) const
{
    for (const auto& p : m_pairs)
        if (p.first == name)
            return p.second;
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
    for (const auto& p : m_pairs)
        parts << p.first + QLatin1Char('=') + encodeValue(p.second);
    return parts.join(QLatin1Char('&'));
}

QString FormBody::plainText() const
{
    QStringList parts;
    for (const auto& p : m_pairs)
        parts << p.first + QLatin1Char('=') + p.second;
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
    const QString text = order.isEmpty() ? signingText(key) : signingText(order, key);
    return add(QStringLiteral("mac"), Encrypt::md5FromString(text));
}
