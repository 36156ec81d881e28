#include "AutoSettingFee.h"

#include "LYTConfig.h"
#include "SignProcess.h"
#include "TransactionLog.h"
#include "TransactionUi.h"

#include <ObjectStore.h>
#include <Settings.h>

namespace {
AutoSettingFee::ContextSource& tariffContext()
{
    static AutoSettingFee::ContextSource source;
    return source;
}
} // namespace

void AutoSettingFee::setTariffContext(ContextSource source)
{
    tariffContext() = std::move(source);
}

AutoSettingFee::AutoSettingFee(QObject* parent)
    : QObject(parent)
{
}

AutoSettingFee::~AutoSettingFee()
{
    delete m_signProc.data();
}

SignProcess* AutoSettingFee::signProc() const
{
    return m_signProc.data();
}

void AutoSettingFee::autoSettingFeeWithCompleteBlock(std::function<void(bool)> complete)
{
    const TariffPtr tariff = LYTCertificate::shareLYTCertificate()->tariff();
    LYTConfig* config = LYTConfig::getInstance();
    if (!tariff || !config) {
        qCWarning(lcTransaction) << "tariff setting without a downloaded record";
        if (complete)
            complete(false);
        return;
    }
    config->setTariff(*tariff);
    LYTConfig::setServerType(1);

    delete m_signProc.data();
    m_signProc = new SignProcess(this);
    QPointer<AutoSettingFee> self(this);
    m_signProc->sendValue([self, complete](const QString& outcome) {
        if (!self)
            return;
        const bool ok = outcome == SignProcess::kSuccess && self->storeTariff();
        if (complete)
            complete(ok); // may release this set-up
    });
    m_signProc->start();
}

bool AutoSettingFee::storeTariff()
{
    // The reader has just taken the kept tariff's working keys, so the row
    // stored before may no longer describe it. Until the new row is written,
    // "csn" names no reader: the tariff screen and the amount screen then
    // take no stored row for the one in force, and an older row kept by a
    // failed write cannot put its terminal's numbers back (nor after a
    // restart, the settings being written through).
    pos::Settings::shared().remove(QStringLiteral("csn"));
    const TariffPtr tariff = LYTCertificate::shareLYTCertificate()->tariff();
    pos::ObjectContext* context = tariffContext() ? tariffContext()() : nullptr;
    if (!tariff || !context) {
        if (!context)
            qCWarning(lcTransaction) << "no object store for the tariff";
        return false;
    }
    // One transaction: the old rows go and the new one comes, or nothing changes.
    for (const auto& row : context->fetch(kTariffEntity))
        context->remove(row);
    context->insert(kTariffEntity, {
        {QStringLiteral("merchantID"), tariff->merchantID()},
        {QStringLiteral("terminalID"), tariff->terminalID()},
        {QStringLiteral("merchantName"), tariff->merchantName()},
        {QStringLiteral("t1IP"), tariff->t1IP()},
        {QStringLiteral("t1Port"), tariff->t1Port()},
        {QStringLiteral("t0IP"), tariff->t0IP()},
        {QStringLiteral("t0Port"), tariff->t0Port()},
        {QStringLiteral("fee"), tariff->fee()},
        {QStringLiteral("src"), tariff->src()},
    });
    if (!context->save()) {
        qCWarning(lcTransaction) << "storing the tariff failed:" << context->lastError();
        context->rollback(); // not written later behind the merchant's back either
        return false;
    }
    pos::Settings::shared().setValue(QStringLiteral("csn"), TransactionUi::shared().readerCsn());
    return true;
}
