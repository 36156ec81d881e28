/*
 * Builds a terminal record from a reply object and formats its four texts as multi-line text.
 */
#include "DeviceModel.h"

#include <JsonText.h>

DeviceModel DeviceModel::fromJson(const QJsonObject& o)
{
    DeviceModel d;
    // A missing or null value is an empty text.
    d.m_TERMNO = json::unchangedText(o, QStringLiteral("TERMNO"));
    d.m_FIRSTVERIFY = json::unchangedText(o, QStringLiteral("FIRSTVERIFY"));
    d.m_LASTVERIFY = json::unchangedText(o, QStringLiteral("LASTVERIFY"));
    d.m_NAME = json::unchangedText(o, QStringLiteral("NAME"));
    return d;
}

QString DeviceModel::description() const
{
    // Each field follows its key name on its own line, and an empty field still gets its line.
    return QStringLiteral("TERMNO = %1 \n FIRSTVERIFY = %2 \n LASTVERIFY = %3 \n NAME = %4")
        .arg(m_TERMNO, m_FIRSTVERIFY, m_LASTVERIFY, m_NAME);
}
