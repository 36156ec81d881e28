#include "QDMDeviceAPI.h"
#include "serviceUtils.h"

#include "SecretText.h"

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

// Where each record tag goes, for a chip card and for a stripe.
enum class Slot { CardSeqNum, CardNumber, IcData, EncTrack2, EncTrack2Ex, EncTrack3, ValidDate, ServiceCode, EncriptedPin };
struct TagRow {
    uint8_t tag;
    Slot chip;
    Slot stripe;
};
const TagRow kTags[] = {
    {1, Slot::CardSeqNum, Slot::CardNumber},
    {2, Slot::CardNumber, Slot::EncTrack2},
    {3, Slot::IcData, Slot::EncTrack3},
    {4, Slot::EncTrack2Ex, Slot::ValidDate},
    {5, Slot::ValidDate, Slot::ServiceCode},
    {6, Slot::EncriptedPin, Slot::EncriptedPin},
};

// The card number without the reader's filler digits.
pos::SecretText cardNumberRule(pos::SecretText t)
{
    if (t.endsWith('f'))
        t = t.without('f');
    if (t.endsWith('F'))
        t = t.without('F');
    return t;
}

QString expiryRule(const QString& t)
{
    return t.size() >= 5 ? t.left(4) : t;
}

// One record's value into its slot: secrets straight from the reply bytes
// into secret texts, the rest as plain texts.
void store(CardReadResult& r, Slot slot, const uint8_t* p, int len)
{
    auto secret = [p, len] { return pos::SecretText::hexOf(p, std::size_t(len)); };
    auto plain = [p, len] { return serviceUtils::bytesToHexString(p, len); };
    switch (slot) {
    case Slot::CardSeqNum: r.cardSeqNum = plain(); break;
    case Slot::CardNumber: r.cardNumber = cardNumberRule(secret()); break;
    case Slot::IcData: r.icData = secret(); break;
    case Slot::EncTrack2: r.encTrack2 = secret(); break;
    case Slot::EncTrack2Ex: r.encTrack2Ex = secret(); break;
    case Slot::EncTrack3: r.encTrack3 = secret(); break;
    case Slot::ValidDate: r.validDate = expiryRule(plain()); break;
    case Slot::ServiceCode: r.serviceCode = plain(); break;
    case Slot::EncriptedPin: r.encriptedPin = secret(); break;
    }
}

} // namespace

bool QDMDeviceAPI::endsWithOk(const uint8_t* answer, int n)
{
    return answer && n >= 2 && answer[n - 2] == 0x90 && answer[n - 1] == 0x00;
}

const QDMStatusRow& QDMDeviceAPI::noAnswerText() { return kStatusTable[0]; }
const QDMStatusRow& QDMDeviceAPI::otherStatusText() { return kStatusTable[sizeof kStatusTable / sizeof kStatusTable[0] - 1]; }

// ---- Decoding ---------------------------------------------------------------------

CardReadResult QDMDeviceAPI::decodeCardRead(const uint8_t* answer, int n)
{
    CardReadResult r;
    if (!answer || n < 2) {
        setFailure(r, kStatusTable[0].card);
        return r;
    }
    if (!endsWithOk(answer, n)) {
        setFailure(r, rowFor(answer, n).card);
        return r;
    }
    const uint8_t type = answer[0];
    if (type != 0 && type != 1) {
        // A card of no known type is a failed read, not an empty success.
        setFailure(r, kStatusTable[0].card);
        return r;
    }
    const bool chip = type == 1;
    r.cardType = chip ? QStringLiteral("1") : QStringLiteral("0");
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
        store(r, chip ? row.chip : row.stripe, answer + off + 2, len);
        off += 2 + len;
    }
    r.errorCode = QStringLiteral("0000");
    return r;
}

PinBlockResult QDMDeviceAPI::decodePin(const uint8_t* answer, int n, bool fromPhone)
{
    PinBlockResult r;
    if (answer && endsWithOk(answer, n)) {
        r.errorCode = QStringLiteral("0000");
        r.pin = pos::SecretText::hexOf(answer, std::size_t(n - 2));
        return r;
    }
    const QDMStatusRow& row = rowFor(answer, answer ? n : 0);
    setFailure(r, fromPhone ? row.phonePin : row.keypadPin);
    return r;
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

int QDMDeviceAPI::chunkSize(const uint8_t* answer, int n)
{
    if (!endsWithOk(answer, n))
        return 0;
    // Read until the size passes 4096: leading zero bytes are allowed.
    qint64 size = 0;
    for (int i = 1; i < n - 2; ++i) {
        size = (size << 8) | answer[i];
        if (size > 4096)
            return 0;
    }
    return int(size);
}

QString QDMDeviceAPI::macAddress(const uint8_t* answer, int n)
{
    if (!endsWithOk(answer, n))
        return QString();
    return serviceUtils::bytesToHexString(answer, n - 2).toUpper();
}

QString QDMDeviceAPI::serialNumber(const uint8_t* answer, int n)
{
    if (!answer || !endsWithOk(answer, n) || n - 2 < 2)
        return QString();
    const int count = std::min<int>(answer[1], n - 2 - 2);
    const QString sn = serviceUtils::bytesToHexString(answer + 2, count);
    return sn.isNull() ? QStringLiteral("") : sn;
}

