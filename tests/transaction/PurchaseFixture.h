/*
 * Supplies one fixed purchase request as ISO 8583 fields: purchaseValues holds the seventeen
 * (index, text) pairs, built once on first call and returned by reference; fieldsOf turns pairs
 * into FieldVal entries in the same order, and purchaseFields joins the two.
 */
#pragma once
// A full purchase request (0200 with fields 2, 3, 4, 11, 12, 13, 22, 23, 35,
// 41, 42, 52, 55, 60, 62, 63, 64) as the sale driver builds it; shared by the
// codec tests and the benchmark.
#include <ISO8583.h>

#include <QList>
#include <QPair>
#include <QString>

inline const QList<QPair<int, QString>>& purchaseValues()
{
    // A function-local static: built on the first call, once even under concurrent calls, and
    // alive until exit, so the returned reference stays valid.
    static const QList<QPair<int, QString>> v = {
        {2, QStringLiteral("6222021234567890123")},
        {3, QStringLiteral("000000")},
        {4, QStringLiteral("000000010000")},
        {11, QStringLiteral("100001")},
        {12, QStringLiteral("142530")},
        {13, QStringLiteral("1214")},
        {22, QStringLiteral("051")},
        {23, QStringLiteral("001")},
        {35, QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F9012345678")},
        {41, QStringLiteral("10000001")},
        {42, QStringLiteral("898310000000001")},
        {52, QStringLiteral("0123456789ABCDEF")},
        {55, QStringLiteral("9F2608AABBCCDDEEFF00119F2701809F100807010103A0A8029F3602000A950500000000009A031912149C01009F02060000000100005F2A02015682027C009F1A0201569F03060000000000009F3303E0E1C89F34033F00009F3501229F1E0831323334353637388408A0000003330101019F090200209F410400000001")},
        {60, QStringLiteral("22100001000")},
        {62, QStringLiteral("31.2304,121.4737")},
        {63, QStringLiteral("CUP")},
        {64, QStringLiteral("1A2B3C4D")},
    };
    return v;
}

inline FieldList fieldsOf(const QList<QPair<int, QString>>& values)
{
    FieldList out;
    out.reserve(std::size_t(values.size()));
    // A pair that createWithIndex rejects yields no field and is skipped without notice, so the
    // list can hold fewer than seventeen entries.
    for (const auto& [i, v] : values)
        if (auto f = FieldVal::createWithIndex(i, v))
            out.push_back(std::move(*f));
    return out;
}

inline FieldList purchaseFields()
{
    return fieldsOf(purchaseValues());
}
