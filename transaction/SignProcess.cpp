/*
 * Signs the terminal in at the payment host and, on approval, loads the three working keys into
 * the current reader. start() builds the 0800 frame and hands it to a TcpSender whose callback
 * leads to didReceiveData(). didReceiveData() checks the response code, splits field 48 and asks
 * the reader to load the keys. keysLoaded() then advances the batch and runs the continuation.
 * Every outcome reaches the caller through report(), except a started sale or inquiry.
 */
#include "SignProcess.h"

#include "LYTConfig.h"
#include "TcpSender.h"
#include "TransactionLog.h"
#include "TransactionUi.h"

#include <JNSwiper.h>
#include <JNSwiperService.h>
#include <JNSwiperUtil.h>

#include <SecretText.h>
#include <SecureBuffer.h>
#include <Settings.h>

namespace {
// Field 48 must carry at least three of these, 120 characters, or key loading is reported as
// failed.
constexpr int kKeyTextLength = 40;

// A function-local static: one starter shared by every sign-in, created on first use.
SignProcess::PurchaseStarter& purchaseStarter()
{
    static SignProcess::PurchaseStarter s;
    return s;
}

const QString kTitle = QStringLiteral("温馨提示");
const QString kKnown = QStringLiteral("知道了");
} // namespace

SignProcess::SignProcess(QObject* parent)
    : QObject(parent)
{
}

SignProcess::~SignProcess()
{
    delete m_sender.data();
}

void SignProcess::setPurchaseStarter(PurchaseStarter starter)
{
    purchaseStarter() = std::move(starter);
}

TcpSender* SignProcess::sender() const
{
    return m_sender.data();
}

FieldList SignProcess::requestFields(const QString& terminalID, const QString& merchantID)
{
    // A null or empty value leaves its field out.
    FieldList fields;
    const std::pair<int, QString> values[] = {
        {3, QStringLiteral("900000")}, {41, terminalID}, {42, merchantID}, {60, QStringLiteral("3101")}};
    for (const auto& [index, value] : values)
        if (auto f = FieldVal::createWithIndex(index, value))
            fields.push_back(std::move(*f));
    return fields;
}

QByteArray SignProcess::requestFrame(const QString& terminalID, const QString& merchantID)
{
    return ISO8583::frameWithFields(QStringLiteral("0800"), requestFields(terminalID, merchantID));
}

void SignProcess::start()
{
    LYTConfig* config = LYTConfig::getInstance();
    m_swiper = JNSwiperService::sharedInstance()->currentSwiper();
    const QString terminalID = config ? config->terminalID() : QString();
    const QString merchantID = config ? config->merchantID() : QString();
    m_fields = requestFields(terminalID, merchantID);
    const QByteArray frame = ISO8583::frameWithFields(QStringLiteral("0800"), m_fields);

    // A repeated start() drops the previous sender first; deleting a null QPointer does nothing.
    delete m_sender.data();
    QPointer<SignProcess> self(this);
    // The QPointer lets an answer that arrives after the sign-in is gone be ignored. A missing or
    // failed result counts as a timeout.
    m_sender = new TcpSender(frame, [self](JNSwiperResultPtr result) {
        if (!self)
            return;
        if (!result || !result->isSuccess()) {
            qCInfo(lcTransaction) << "sign-in: no answer from the payment host";
            self->failWithBox(QStringLiteral("费率设置超时"));
            return;
        }
        self->didReceiveData(result->value().toByteArray());
    }, this);
    // A host type set through setHostType wins: setHostType(1) uses the T+1 address,
    // setHostType(2) the T+0 one. Unset, the stored host is used.
    if (config && m_hostType) {
        m_sender->setIp(*m_hostType == 1 ? config->t1IP() : config->t0IP());
        m_sender->setPort(*m_hostType == 1 ? config->t1Port() : config->t0Port());
    } else {
        m_sender->setIp(config ? config->hostIp() : QString());
        m_sender->setPort(config ? config->hostPort() : QString());
    }
    m_sender->begin();
}

void SignProcess::didReceiveData(const QByteArray& answer)
{
    const IsoAnswer read = ISO8583::readAnswer(answer);
    if (!read.ok)
        qCInfo(lcTransaction) << "sign-in answer unreadable:" << read.error;
    // An unreadable answer yields an empty code and so takes the refusal path.
    const QString code = read.ok ? read.value(39) : QString();
    if (code != QLatin1String("00")) {
        qCInfo(lcTransaction) << "sign-in refused, response code" << code;
        failWithBox(QStringLiteral("签到失败"));
        return;
    }
    QString text = read.value(48);
    const pos::SecretText keys = pos::SecretText::take(text);
    JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
    // A short key text, or no current reader, goes through keysLoaded(false), which shows the key
    // failure box and stores "tariff" as "no".
    if (keys.size() < 3 * kKeyTextLength || !reader) {
        keysLoaded(false);
        return;
    }
    const pos::SecretText pinKey = keys.mid(0, kKeyTextLength);
    const pos::SecretText macKey = keys.mid(kKeyTextLength, kKeyTextLength);
    const pos::SecretText dataKey = keys.mid(2 * kKeyTextLength, kKeyTextLength);
    QPointer<SignProcess> self(this);
    // The reader call takes the keys in data, PIN, MAC order, while field 48 carries them as PIN,
    // MAC, data. A null or failed result counts as failure.
    reader->loadWorkKey(dataKey, pinKey, macKey, [self](JNSwiperResultPtr r) {
        if (self)
            self->keysLoaded(r && r->isSuccess());
    });
}

void SignProcess::keysLoaded(bool ok)
{
    auto& settings = pos::Settings::shared();
    if (!ok) {
        settings.setValue(QStringLiteral("tariff"), QStringLiteral("no"));
        failWithBox(QStringLiteral("密钥安装失败"));
        return;
    }
    LYTConfig::updatePici();
    // The callback is moved out and cleared before it runs, so it runs at most once per set.
    if (m_signedIn) {
        auto signedIn = std::move(m_signedIn);
        m_signedIn = nullptr;
        signedIn();
    }
    // A sale continuation passes the stored amount; "balance" passes empty text, which starts a
    // balance inquiry. The returned object is kept, and no outcome is reported in this case.
    if (m_fromDirection == QLatin1String("tradeSelect") || m_fromDirection == QLatin1String("balance")) {
        const QString amount = m_fromDirection == QLatin1String("tradeSelect") ? m_amount : QString();
        if (purchaseStarter())
            m_purcaseProcess = purchaseStarter()(amount);
        else
            qCWarning(lcTransaction) << "sign-in: no sale driver to continue with";
        return;
    }
    settings.setValue(QStringLiteral("isSettingTariff"), QStringLiteral("yes"));
    JNSwiperUtil::showToast(kTitle, QStringLiteral("费率设置成功"));
    settings.setValue(QStringLiteral("isSign"), true);
    // Last: the callback may release this sign-in.
    report(kSuccess);
}

// The box is shown before the outcome, since the callback may release the sign-in.
void SignProcess::failWithBox(const QString& message)
{
    TransactionUi::shared().callPopup(kTitle, message, kKnown);
    report(kFailure);
}

void SignProcess::report(const QString& outcome)
{
    if (m_backValue) {
        auto cb = m_backValue; // the callback may release this sign-in
        cb(outcome);
    }
}
