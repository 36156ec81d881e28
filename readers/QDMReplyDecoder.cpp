#include "QDMDeviceAPI.h"
#include "serviceUtils.h"

#include "SecureBuffer.h"

// The decoding of the reader's answers: plain functions over bytes, kept apart
// so that the fuzz targets build them with their instrumentation.

namespace {

// What each failing status word means to the card read, the PIN on the
// reader's keypad and the PIN from the phone.
const QDMStatusRow kStatusTable[] = {
    {-1, {"6f01", "刷卡失败，未知错误"}, {"-2", "请求超时"}, {"-2", "请求超时"}},
    {0x8005, {"8005", "用户取消刷卡"}, {"8005", "用户取消输入"}, {"8005", "用户取消输入"}},
    {0x8004, {"8004", "用户刷卡超时"}, {"6f02", "输入密码失败"}, {"6f02", "输入密码失败"}},
    {0x6F00, {"6f00", "刷卡操作异常"}, {"6f02", "输入密码失败"}, {"6f02", "输入密码失败"}},
    {0x8006, {"8006", "卡片为IC卡,请插入IC卡"}, {"6f02", "输入密码失败"}, {"6f02", "输入密码失败"}},
    {0x6985, {"6f01", "刷卡失败，未知错误"}, {"6f02", "输入密码失败"}, {"6985", "条件不满足"}},
    {0, {"6f01", "刷卡失败，未知错误"}, {"6f02", "输入密码失败"}, {"6f02", "输入密码失败"}},
};

const QDMStatusRow& rowFor(const uint8_t* answer, int n)
{
    if (n < 2)
        return kStatusTable[0];
    const int sw = (answer[n - 2] << 8) | answer[n - 1];
    for (const auto& row : kStatusTable)
        if (row.sw == sw)
            return row;
    return kStatusTable[sizeof kStatusTable / sizeof kStatusTable[0] - 1];
}

// The key of each record tag, for a chip card and for a stripe.
struct TagRow {
    uint8_t tag;
    const char* chip;
    const char* stripe;
};
const TagRow kTags[] = {
    {1, "cardSeqNum", "cardNumber"},
    {2, "cardNumber", "encTrack2"},
    {3, "icData", "encTrack3"},
    {4, "encTrack2Ex", "validDate"},
    {5, "validDate", "serviceCode"},
    {6, "encriptedPin", "encriptedPin"},
};

QString cardNumberRule(QString t)
{
    if (t.endsWith(QLatin1Char('f')))
        t.remove(QLatin1Char('f'));
    if (t.endsWith(QLatin1Char('F')))
        t.remove(QLatin1Char('F'));
    return t;
}

QString expiryRule(const QString& t)
{
    return t.size() >= 5 ? t.left(4) : t;
}

} // namespace

void QDMDeviceAPI::setFailure(QVariantMap& dict, const QDMReplyText& o)
{
    dict.insert(QStringLiteral("errorCode"), QString::fromUtf8(o.code));
    dict.insert(QStringLiteral("errorDescription"), QString::fromUtf8(o.text));
}

bool QDMDeviceAPI::endsWithOk(const uint8_t* answer, int n)
{
    return answer && n >= 2 && answer[n - 2] == 0x90 && answer[n - 1] == 0x00;
}

void QDMDeviceAPI::wipeSecretFields(QVariantMap& dict)
{
    static const char* const secret[] = {"pin", "encriptedPin", "encTrack2", "encTrack3", "encTrack2Ex", "icData"};
    for (const char* key : secret) {
        auto it = dict.find(QLatin1String(key));
        if (it == dict.end() || it->typeId() != QMetaType::QString)
            continue;
        auto* text = static_cast<QString*>(it->data());
        // A text someone else still holds is theirs to wipe.
        if (text->isDetached())
            pos::secureWipe(*text);
    }
}

const QDMStatusRow& QDMDeviceAPI::noAnswerText() { return kStatusTable[0]; }
const QDMStatusRow& QDMDeviceAPI::otherStatusText() { return kStatusTable[sizeof kStatusTable / sizeof kStatusTable[0] - 1]; }

// ---- Decoding ---------------------------------------------------------------------

QVariantMap QDMDeviceAPI::decodeCardRead(const uint8_t* answer, int n)
{
    QVariantMap dict;
    if (!answer || n < 2) {
        setFailure(dict, kStatusTable[0].card);
        return dict;
    }
    if (!endsWithOk(answer, n)) {
        setFailure(dict, rowFor(answer, n).card);
        return dict;
    }
    const uint8_t type = answer[0];
    if (type != 0 && type != 1) {
        // A card of no known type is a failed read, not an empty success.
        setFailure(dict, kStatusTable[0].card);
        return dict;
    }
    const bool chip = type == 1;
    dict.insert(QStringLiteral("cardType"), chip ? QStringLiteral("1") : QStringLiteral("0"));
    int off = 1;
    while (off < n) {
        const uint8_t tag = answer[off];
        if (off + 1 >= n)
            break;
        const int len = answer[off + 1];
        if (tag < 1 || tag > 6) {
            off += 2; // passed over by its header only
            continue;
        }
        if (off + 2 + len > n)
            break; // a record that runs past the answer is not read
        const TagRow& row = kTags[tag - 1];
        const QString key = QString::fromLatin1(chip ? row.chip : row.stripe);
        QString value = serviceUtils::bytesToHexString(answer + off + 2, len);
        if (key == QLatin1String("cardNumber"))
            value = cardNumberRule(value);
        else if (key == QLatin1String("validDate"))
            value = expiryRule(value);
        dict.insert(key, value);
        off += 2 + len;
    }
    dict.insert(QStringLiteral("errorCode"), QStringLiteral("0000"));
    return dict;
}

QVariantMap QDMDeviceAPI::decodePin(const uint8_t* answer, int n, bool fromPhone)
{
    QVariantMap dict;
    if (answer && endsWithOk(answer, n)) {
        dict.insert(QStringLiteral("errorCode"), QStringLiteral("0000"));
        dict.insert(QStringLiteral("pin"), serviceUtils::bytesToHexString(answer, n - 2));
        return dict;
    }
    const QDMStatusRow& row = rowFor(answer, answer ? n : 0);
    setFailure(dict, fromPhone ? row.phonePin : row.keypadPin);
    return dict;
}

QString QDMDeviceAPI::productNumber(const uint8_t* answer, int n)
{
    if (!answer || !endsWithOk(answer, n))
        return QString();
    const int dataLen = n - 2;
    if (dataLen < 1)
        return QStringLiteral("");
    if (answer[0] < 0x80) {
        QByteArray text;
        for (int i = 2; i < dataLen && answer[i] != 0; ++i)
            text.append(char(answer[i]));
        return QString::fromLatin1(text);
    }
    if (dataLen < 2)
        return QStringLiteral("");
    const int count = std::min<int>(answer[1], dataLen - 2);
    return serviceUtils::bytesToHexString(answer + 2, count).isNull() ? QStringLiteral("") : serviceUtils::bytesToHexString(answer + 2, count);
}

QString QDMDeviceAPI::serialNumber(const uint8_t* answer, int n)
{
    if (!answer || !endsWithOk(answer, n) || n - 2 < 2)
        return QString();
    const int count = std::min<int>(answer[1], n - 2 - 2);
    const QString sn = serviceUtils::bytesToHexString(answer + 2, count);
    return sn.isNull() ? QStringLiteral("") : sn;
}

