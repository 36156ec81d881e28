/*
 * Computes the upper-case hex MD5 of a text's UTF-8 bytes; empty input skips hashing.
 */
#include "Encrypt.h"

#include <QCryptographicHash>

QString Encrypt::md5FromString(const QString& text)
{
    if (text.isEmpty())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()).toUpper();
}
