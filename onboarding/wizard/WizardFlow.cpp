/*
 * Implements the wizard's shared plumbing: pushing a step onto the opener's stack with the record
 * attached, turning the record's QVariant lists of bank, province and city rows into typed lists
 * and back, and building the back end's URLs from the app host in Settings. Both pushStep
 * overloads push only while the opener is still on top of its stack. The overload taking an
 * opening checks this before creating anything, so a refused push makes no screen. The overload
 * taking a screen already made deletes it when refused.
 */
#include "WizardFlow.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "ViewController.h"

#include <QLoggingCategory>
#include <QVariant>

Q_LOGGING_CATEGORY(lcWizard, "pos.onboarding.wizard")

namespace wizard {

ViewController* pushStep(ViewController* from, const ScreenOpening& opening, const Record& record)
{
    NavigationController* nav = from ? from->navigationController() : nullptr;
    if (!nav || nav->topViewController() != from)
        return nullptr;
    ViewController* next = opening.create();
    if (!next) {
        qCWarning(lcWizard) << "no screen registered as" << opening.name();
        return nullptr;
    }
    return pushStep(from, next, record);
}

ViewController* pushStep(ViewController* from, ViewController* next, const Record& record)
{
    NavigationController* nav = from ? from->navigationController() : nullptr;
    // A null screen returns at once, before the stack check, so nothing is deleted.
    if (!next)
        return nullptr;
    if (!nav || nav->topViewController() != from) {
        delete next;
        return nullptr;
    }
    // Only screens deriving from WizardStep receive the record; any other screen is pushed without
    // it.
    if (auto* step = dynamic_cast<WizardStep*>(next))
        step->setRegisterModel(record);
    nav->pushViewController(next, true);
    return next;
}

namespace {
template <typename T>
QList<T> rowsOf(const QVariantList& list)
{
    QList<T> rows;
    // Entries that cannot convert to T are skipped, so a list of five holding one foreign entry
    // yields four rows.
    for (const QVariant& v : list)
        if (v.canConvert<T>())
            rows.append(v.value<T>());
    return rows;
}

template <typename T>
QVariantList listOf(const QList<T>& rows)
{
    QVariantList list;
    for (const T& row : rows)
        list.append(QVariant::fromValue(row));
    return list;
}

QString onAppHost(const char* path)
{
    return QStringLiteral("http://%1%2").arg(pos::Settings::shared().hostAndPort(pos::HostRole::App), QLatin1String(path));
}
} // namespace

QList<Bank> banks(const RegisterModel& record) { return rowsOf<Bank>(record.bankListArray()); }
void setBanks(RegisterModel& record, const QList<Bank>& rows) { record.setBankListArray(listOf(rows)); }
QList<Provincial> provinces(const RegisterModel& record) { return rowsOf<Provincial>(record.provincialListArray()); }
void setProvinces(RegisterModel& record, const QList<Provincial>& rows) { record.setProvincialListArray(listOf(rows)); }
QList<City> cities(const RegisterModel& record) { return rowsOf<City>(record.cityListArray()); }
void setCities(RegisterModel& record, const QList<City>& rows) { record.setCityListArray(listOf(rows)); }

// The path is written as the back end's documents give it, lower-case "c" included.
QString querymerchantUrl() { return onAppHost("/small_agent/appmerchantcontroller.htm?method=querymerchant"); }
QString ajaxsidUrl() { return onAppHost("/small_agent/appLogin.htm?method=ajaxsid"); }
QString merchantregUrl() { return onAppHost("/small_agent/appmerchantController.htm?method=merchantreg"); }

} // namespace wizard
