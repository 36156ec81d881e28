// The replies some screens read themselves, over arbitrary bytes. The first
// byte chooses the reader: 0 the bank list, 1 the region lists, 2 the card
// check, 3 the store's version lookup; the rest is the reply body.
#include "BankListViewController.h"
#include "RegisterPhaseTwoViewController.h"
#include "VersionController.h"
#include "FuzzCheck.h"
#include "FuzzSelect.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
using fuzz::check;

namespace {

// A value shown from a reply is the reply's string or number, never a stand-in
// for a missing, null or wrong-typed one.
void checkShown(const QString& shown, const QJsonObject& from, const char* key)
{
    check(!shown.contains(QLatin1String("(null)")));
    if (!shown.isEmpty()) {
        const QJsonValue v = from.value(QLatin1String(key));
        check(v.isString() || v.isDouble());
    }
}

// The objects of the reply's list `key`, as the screen should have read them.
QJsonArray listOf(const QByteArray& body, const char* key)
{
    return QJsonDocument::fromJson(body).object().value(QLatin1String(key)).toArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto in = fuzz::select(data, size, 4, 64 * 1024);
    if (!in)
        return 0;
    const QByteArray& body = in->rest;
    switch (in->choice) {
    case 0: {
        const QList<Bank> banks = BankListViewController::readBanks(body);
        const QJsonArray list = listOf(body, "bank");
        check(banks.size() == list.size());
        for (int i = 0; i < banks.size(); ++i) {
            const QJsonObject o = list.at(i).toObject();
            checkShown(banks[i].dict, o, "dict");
            checkShown(banks[i].b2cDictId, o, "b2cDictId");
            checkShown(banks[i].gbid, o, "gbid");
        }
        break;
    }
    case 1: {
        QList<Provincial> provinces;
        QList<City> cities;
        const bool read = RegisterPhaseTwoViewController::readCityAndProvince(body, &provinces, &cities);
        check(read == (!body.isEmpty() && QJsonDocument::fromJson(body).isObject()));
        const QJsonArray provinceList = listOf(body, "ProvincialList");
        const QJsonArray cityList = listOf(body, "cityList");
        check(provinces.size() == (read ? provinceList.size() : 0));
        check(cities.size() == (read ? cityList.size() : 0));
        for (int i = 0; i < provinces.size(); ++i) {
            const QJsonObject o = provinceList.at(i).toObject();
            checkShown(provinces[i].provincial, o, "provincial");
            checkShown(provinces[i].provincialname, o, "provincialname");
        }
        for (int i = 0; i < cities.size(); ++i) {
            const QJsonObject o = cityList.at(i).toObject();
            checkShown(cities[i].cityname, o, "cityname");
            checkShown(cities[i].city, o, "city");
            checkShown(cities[i].areaid, o, "areaid");
        }
        break;
    }
    case 2: {
        using Check = RegisterPhaseTwoViewController::CardCheck;
        const Check c = RegisterPhaseTwoViewController::readCardCheck(body);
        check((c == Check::NoReply) == body.isEmpty());
        // A debit card is taken only from a reply that says so.
        if (c == Check::Debit) {
            const QJsonObject o = QJsonDocument::fromJson(body).object();
            check(o.value(QLatin1String("retCode")).toString() == QLatin1String("Y"));
        }
        break;
    }
    default: {
        const VersionController::StoreRelease r = VersionController::readStoreReply(body);
        if (body.isEmpty() || !QJsonDocument::fromJson(body).isObject())
            check(r.version.isEmpty() && r.trackUrl.isEmpty());
        const QJsonObject first = listOf(body, "results").at(0).toObject();
        checkShown(r.version, first, "version");
        checkShown(r.trackUrl, first, "trackViewUrl");
        break;
    }
    }
    return 0;
}
