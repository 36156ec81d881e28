/*
 * Builds the terminal configuration from a downloaded tariff record and keeps one shared
 * configuration in a process-wide slot. It also keeps the batch and trace counters in settings,
 * picks the payment host and checks the card reader. getInstance builds the configuration lazily
 * from the tariff held by LYTCertificate, through initWithTariff. initWithTariff and the
 * merchant-validation reply write "yes" or "no" into that certificate, and they store a
 * configuration in the slot only when it is usable. Every counter is read through readCounter,
 * which folds any stored number into the counter range.
 */
#include "LYTConfig.h"

#include "ParseDataXiajiProcess.h"
#include "TcpSender.h"
#include "TransactionLog.h"
#include "TransactionUi.h"

#include <Dispatch.h>
#include <SendOnce.h>
#include <Settings.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace {
// A function-local static slot that owns the shared configuration; the raw pointer from
// getInstance stays valid only while this slot holds that object.
std::shared_ptr<LYTConfig>& sharedConfig()
{
    static std::shared_ptr<LYTConfig> c;
    return c;
}

const QString kYes = QStringLiteral("yes");
const QString kNo = QStringLiteral("no");
} // namespace

// ---- Tariff ----

bool Tariff::isHostName(const QString& host)
{
    // A colon is accepted too, so an IPv6 literal passes; 253 is the longest text allowed.
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (QChar c : host) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'.' || u == u'-' || u == u':';
        if (!ok)
            return false;
    }
    return true;
}

bool Tariff::isUsable() const
{
    // Needs exactly `len` characters, each printable ASCII (0x20-0x7E); the terminal ID must be 8
    // and the merchant ID 15.
    auto asciiOf = [](const QString& s, int len) {
        if (s.size() != len)
            return false;
        for (QChar c : s)
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                return false;
        return true;
    };
    // Both ports must parse to a nonzero port number, and the record's status must be SrcUsable.
    return m_src == SrcUsable && asciiOf(m_terminalID, 8) && asciiOf(m_merchantID, 15) && isHostName(m_t0IP)
        && isHostName(m_t1IP) && TcpSender::portNumber(m_t0Port) != 0 && TcpSender::portNumber(m_t1Port) != 0;
}

// ---- LYTCertificate ----

LYTCertificate* LYTCertificate::shareLYTCertificate()
{
    // This instance is never freed; reset() clears its state instead.
    static LYTCertificate* instance = new LYTCertificate; // thread-safe one-time initialisation
    return instance;
}

void LYTCertificate::reset()
{
    m_totalData.clear();
    m_tariff.reset();
    m_isSuccessOfPrevious = QString();
    m_certificateData.clear();
    m_isSign = false;
}

// ---- LYTConfig ----

LYTConfig* LYTConfig::getInstance()
{
    auto& shared = sharedConfig();
    if (!shared) {
        const TariffPtr tariff = LYTCertificate::shareLYTCertificate()->tariff();
        // With no downloaded tariff there is nothing to build, so null is returned and the slot
        // stays empty.
        if (!tariff)
            return nullptr;
        // The slot takes the result even when the record is not usable, so later calls reuse it
        // without a new check.
        shared = initWithTariff(*tariff);
    }
    return shared.get();
}

void LYTConfig::resetShared()
{
    sharedConfig().reset();
}

std::shared_ptr<LYTConfig> LYTConfig::currentShared()
{
    return sharedConfig();
}

void LYTConfig::restoreShared(std::shared_ptr<LYTConfig> config)
{
    sharedConfig() = std::move(config);
}

void LYTConfig::copyFields(const Tariff& t)
{
    // The nine fields; the display text and the choice mark of the tariff
    // screen are no part of a configuration.
    static_cast<Tariff&>(*this) = t;
    // Clears the display text and the choice mark copied over from the tariff screen's record.
    setValueString(QString());
    setIsSelect(false);
}

std::shared_ptr<LYTConfig> LYTConfig::initWithTariff(const Tariff& tariff)
{
    // Built with new rather than make_shared because the constructor is private; ownership by a
    // shared_ptr is also what shared_from_this needs later.
    std::shared_ptr<LYTConfig> config(new LYTConfig);
    config->copyFields(tariff);
    auto* cert = LYTCertificate::shareLYTCertificate();
    if (tariff.isUsable()) {
        cert->setIsSuccessOfPrevious(kYes);
        sharedConfig() = config;
        return config;
    }
    cert->setIsSuccessOfPrevious(kNo);
    // A usable status with malformed identities gets no alert here.
    if (tariff.src() == Tariff::SrcUsable)
        return config; // malformed identities: the download has told the user
    // SrcNotBound shows the "already bound" text; every other status shows "not reviewed".
    const QString message = tariff.src() == Tariff::SrcNotBound ? QStringLiteral("此终端已被其他用户绑定")
                                                                : QStringLiteral("参数未审核 !");
    // The alert runs on the main thread one second later and hides the swipe view first; the
    // message is captured by value.
    pos::dispatchMainAfter(1.0, [message] {
        auto& ui = TransactionUi::shared();
        ui.callHideSwipe();
        ui.callShowAlert(QStringLiteral("提示"), message, QStringLiteral("确定"));
    });
    return config;
}

void LYTConfig::setTariff(const Tariff& tariff)
{
    copyFields(tariff);
    LYTCertificate::shareLYTCertificate()->setIsSuccessOfPrevious(tariff.isUsable() ? kYes : kNo);
}

int LYTConfig::readCounter(const QString& key)
{
    bool ok = false;
    const int c = pos::Settings::shared().value(key).toString().trimmed().toInt(&ok);
    if (!ok)
        return 0;
    // Folds the stored number into 0-899999: -5 gives ((-5 % 900000) + 900000) % 900000 = 899995,
    // and 1200000 gives 300000. Text that is not a number reads as 0.
    return ((c % kNumberSpan) + kNumberSpan) % kNumberSpan;
}

QString LYTConfig::getPici()
{
    // Only reads the batch number, without advancing it: a stored 0 gives "100000" and a stored
    // 899999 gives "999999".
    return QString::number(readCounter(kPiciKey) + kNumberBase);
}

void LYTConfig::updatePici()
{
    // Wraps around, so a stored 899999 becomes 0.
    const int next = (readCounter(kPiciKey) + 1) % kNumberSpan;
    pos::Settings::shared().setValue(kPiciKey, QString::number(next));
}

QString LYTConfig::getTraceNum()
{
    const int c = readCounter(kTraceNumKey);
    // Stores the next value before returning the current one: a stored 5 saves 6 and returns
    // "100005".
    pos::Settings::shared().setValue(kTraceNumKey, QString::number((c + 1) % kNumberSpan));
    return QString::number(c + kNumberBase);
}

int LYTConfig::getServerType()
{
    return pos::Settings::shared().intValue(kServerKey, 0);
}

void LYTConfig::setServerType(int type)
{
    pos::Settings::shared().setValue(kServerKey, type);
}

bool LYTConfig::checkConnectSwiper()
{
    if (TransactionUi::shared().readerConnected())
        return true;
    TransactionUi::shared().callShowAlert(QStringLiteral("提示"), QStringLiteral("刷卡器未连接"),
                                          QStringLiteral("确定"));
    return false;
}

bool LYTConfig::automateCheckConnectSwiper()
{
    return TransactionUi::shared().readerConnected();
}

QString LYTConfig::hostIp() const
{
    return getServerType() == 1 ? t1IP() : t0IP();
}

QString LYTConfig::hostPort() const
{
    return getServerType() == 1 ? t1Port() : t0Port();
}

QString LYTConfig::description() const
{
    return QStringLiteral("t0 = %1, t1 = %2, t0P = %3, t1P = %4").arg(t0IP(), t1IP(), t0Port(), t1Port());
}

QString LYTConfig::deleteBlankSpace(const QString& text)
{
    return ParseDataXiajiProcess::deleteBlankSpace(text);
}

void LYTConfig::networkingWithTerminalNo(const QString& terminalNo, const QString& merchantNo)
{
    // Created once and reused; the QPointer goes null if the manager is destroyed, so the next
    // call makes a new one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = pos::newNetworkManager();
    const QString host = pos::Settings::shared().string(QStringLiteral("hosts/merchantvalidate"),
                                                        QStringLiteral("127.0.0.1:8080"));
    QNetworkRequest request(QUrl(QStringLiteral("http://%1/moto_merchant/merchantvalidate.htm").arg(host)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // Both numbers go into the form as values, escaped, never as structure.
    const QByteArray body = "terminalno=" + QUrl::toPercentEncoding(terminalNo) + "&merchantno="
        + QUrl::toPercentEncoding(merchantNo);
    QNetworkReply* reply = pos::sendOnce(manager, request, "POST", body);
    // Holds this configuration alive until the reply is handled.
    std::shared_ptr<LYTConfig> self = shared_from_this();
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, self] {
        // The reply is deleted later, because it is still emitting its signal.
        reply->deleteLater();
        // Any network error is treated the same as an empty body.
        const QByteArray data = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        pos::dispatchMain([data, self] {
            if (data.isEmpty()) {
                TransactionUi::shared().callShowAlert(QStringLiteral("提示"),
                                                      QStringLiteral("服务器连接失败, 请稍后重试 !"),
                                                      QStringLiteral("确定"));
                return;
            }
            // The body is only checked for being empty; whether the configuration is usable comes
            // from its own fields.
            const bool usable = self->isUsable();
            LYTCertificate::shareLYTCertificate()->setIsSuccessOfPrevious(usable ? kYes : kNo);
            if (usable)
                sharedConfig() = self;
        });
    });
}
