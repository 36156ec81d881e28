#include "WizardFlow.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "ViewController.h"

#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcWizard, "pos.onboarding.wizard")

namespace wizard {

ViewController* pushNext(ViewController* from, const QString& className, const Record& record)
{
    NavigationController* nav = from ? from->navigationController() : nullptr;
    if (!nav || nav->topViewController() != from)
        return nullptr;
    ViewController* next = ScreenRegistry::create(className);
    if (!next) {
        qCWarning(lcWizard) << "no screen registered as" << className;
        return nullptr;
    }
    return pushNext(from, next, record);
}

ViewController* pushNext(ViewController* from, ViewController* next, const Record& record)
{
    NavigationController* nav = from ? from->navigationController() : nullptr;
    if (!next)
        return nullptr;
    if (!nav || nav->topViewController() != from) {
        delete next;
        return nullptr;
    }
    if (auto* step = dynamic_cast<WizardStepScreen*>(next))
        step->setRegisterModel(record);
    nav->pushViewController(next, true);
    return next;
}

namespace {
QString s(const QVariant& row, const char* key) { return row.toMap().value(QLatin1String(key)).toString(); }

QString onAppHost(const char* path)
{
    return QStringLiteral("http://%1%2").arg(pos::Settings::shared().hostAndPort(pos::HostRole::App), QLatin1String(path));
}
} // namespace

QList<Bank> banks(const RegisterModel& record)
{
    QList<Bank> out;
    for (const QVariant& v : record.bankListArray())
        out.append({s(v, "dict"), s(v, "dictcls"), s(v, "dictclsid"), s(v, "dictid"), s(v, "b2cDictId"), s(v, "gbid")});
    return out;
}

void setBanks(RegisterModel& record, const QList<Bank>& rows)
{
    QVariantList list;
    for (const Bank& b : rows)
        list << QVariantMap{{QStringLiteral("dict"), b.dict},           {QStringLiteral("dictcls"), b.dictcls},
                            {QStringLiteral("dictclsid"), b.dictclsid}, {QStringLiteral("dictid"), b.dictid},
                            {QStringLiteral("b2cDictId"), b.b2cDictId}, {QStringLiteral("gbid"), b.gbid}};
    record.setBankListArray(list);
}

QList<Provincial> provinces(const RegisterModel& record)
{
    QList<Provincial> out;
    for (const QVariant& v : record.provincialListArray())
        out.append({s(v, "provincial"), s(v, "provincialname")});
    return out;
}

void setProvinces(RegisterModel& record, const QList<Provincial>& rows)
{
    QVariantList list;
    for (const Provincial& p : rows)
        list << QVariantMap{{QStringLiteral("provincial"), p.provincial}, {QStringLiteral("provincialname"), p.provincialname}};
    record.setProvincialListArray(list);
}

QList<City> cities(const RegisterModel& record)
{
    QList<City> out;
    for (const QVariant& v : record.cityListArray())
        out.append({s(v, "areaid"), s(v, "city"), s(v, "cityname"), s(v, "provincial"), s(v, "provincialname")});
    return out;
}

void setCities(RegisterModel& record, const QList<City>& rows)
{
    QVariantList list;
    for (const City& c : rows)
        list << QVariantMap{{QStringLiteral("areaid"), c.areaid},         {QStringLiteral("city"), c.city},
                            {QStringLiteral("cityname"), c.cityname},     {QStringLiteral("provincial"), c.provincial},
                            {QStringLiteral("provincialname"), c.provincialname}};
    record.setCityListArray(list);
}

// The path is written as the back end's documents give it, lower-case "c" included.
QString querymerchantUrl() { return onAppHost("/small_agent/appmerchantcontroller.htm?method=querymerchant"); }
QString ajaxsidUrl() { return onAppHost("/small_agent/appLogin.htm?method=ajaxsid"); }
QString merchantregUrl() { return onAppHost("/small_agent/appmerchantController.htm?method=merchantreg"); }

} // namespace wizard
