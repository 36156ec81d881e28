/*
 * Converts the back end's province, city and bank lists between three shapes: rows of QVariantMap
 * as the wizard's record stores them, the pickers' structs, and JSON arrays from a reply. The
 * *From functions read stored maps, rowsOf writes them back under the same keys, and the *Of
 * functions read a reply's JSON objects. Each function keeps row order and yields exactly one
 * output row per input row.
 */
#include "WizardLists.h"
#include "OnboardingText.h"

#include <QJsonObject>
#include <QVariantMap>

namespace onboarding {

namespace {
// A missing key gives an invalid QVariant, whose toString() is empty, so an absent field becomes
// an empty string; a row that is not a map yields a struct with every field empty.
QString s(const QVariantMap& m, const char* key) { return m.value(QLatin1String(key)).toString(); }
// JSON counterpart of s(); the value goes through text() from OnboardingText.h instead of
// QJsonValue::toString().
QString j(const QJsonObject& o, const char* key) { return text(o, QLatin1String(key)); }
} // namespace

QList<Provincial> provincialsFrom(const QVariantList& rows)
{
    QList<Provincial> out;
    for (const QVariant& v : rows) {
        const QVariantMap m = v.toMap();
        // Brace initialisation: the values must follow Provincial's member order, which the key
        // names do not enforce.
        out.append({s(m, "provincial"), s(m, "provincialname")});
    }
    return out;
}

QList<City> citiesFrom(const QVariantList& rows)
{
    QList<City> out;
    for (const QVariant& v : rows) {
        const QVariantMap m = v.toMap();
        // City's member order is areaid, city, cityname, provincial, provincialname; reordering
        // the struct silently swaps fields here.
        out.append({s(m, "areaid"), s(m, "city"), s(m, "cityname"), s(m, "provincial"), s(m, "provincialname")});
    }
    return out;
}

QList<Bank> banksFrom(const QVariantList& rows)
{
    QList<Bank> out;
    for (const QVariant& v : rows) {
        const QVariantMap m = v.toMap();
        // The sixth Bank member is filled empty, and rowsOf writes only the five keys read here,
        // so a round trip through the record leaves it empty.
        out.append({s(m, "dict"), s(m, "dictcls"), s(m, "dictclsid"), s(m, "dictid"), s(m, "b2cDictId"), QString()});
    }
    return out;
}

// Uses the same keys banksFrom, citiesFrom and provincialsFrom read, so reading back what is
// written here rebuilds the same rows.
QVariantList rowsOf(const QList<Provincial>& rows)
{
    QVariantList out;
    for (const Provincial& p : rows)
        out << QVariantMap{{QStringLiteral("provincial"), p.provincial}, {QStringLiteral("provincialname"), p.provincialname}};
    return out;
}

QVariantList rowsOf(const QList<City>& rows)
{
    QVariantList out;
    for (const City& c : rows)
        out << QVariantMap{{QStringLiteral("areaid"), c.areaid},
                           {QStringLiteral("city"), c.city},
                           {QStringLiteral("cityname"), c.cityname},
                           {QStringLiteral("provincial"), c.provincial},
                           {QStringLiteral("provincialname"), c.provincialname}};
    return out;
}

QVariantList rowsOf(const QList<Bank>& rows)
{
    QVariantList out;
    for (const Bank& b : rows)
        out << QVariantMap{{QStringLiteral("dict"), b.dict},
                           {QStringLiteral("dictcls"), b.dictcls},
                           {QStringLiteral("dictclsid"), b.dictclsid},
                           {QStringLiteral("dictid"), b.dictid},
                           {QStringLiteral("b2cDictId"), b.b2cDictId}};
    return out;
}

QList<Provincial> provincialsOf(const QJsonArray& rows)
{
    QList<Provincial> out;
    for (const auto& v : rows) {
        // A non-object element gives an empty QJsonObject, so it still produces a row with every
        // field read from that empty object.
        const QJsonObject o = v.toObject();
        out.append({j(o, "provincial"), j(o, "provincialname")});
    }
    return out;
}

QList<City> citiesOf(const QJsonArray& rows)
{
    QList<City> out;
    for (const auto& v : rows) {
        const QJsonObject o = v.toObject();
        out.append({j(o, "areaid"), j(o, "city"), j(o, "cityname"), j(o, "provincial"), j(o, "provincialname")});
    }
    return out;
}

QList<Bank> banksOf(const QJsonArray& rows)
{
    QList<Bank> out;
    for (const auto& v : rows) {
        const QJsonObject o = v.toObject();
        out.append({j(o, "dict"), j(o, "dictcls"), j(o, "dictclsid"), j(o, "dictid"), j(o, "b2cDictId"), QString()});
    }
    return out;
}

} // namespace onboarding
