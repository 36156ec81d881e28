/*
 * Helpers for the reader code: money text from a count of cents, hexadecimal conversion, a UTC
 * time stamp, notices and a busy indicator passed to hooks, byte layouts and command strings for a
 * reader, XML field lookups, a stored batch number, and a log-safe rendering of values. The
 * notice, indicator and audio-probe hooks are stored once by the screen or platform layer and read
 * under one mutex from any thread. Toast and indicator calls made off the main thread are
 * re-posted to it before the hook runs. The other helpers keep no state, apart from the batch
 * number kept in the shared settings.
 */
#include "JNSwiperUtil.h"
#include "ReadersLog.h"

#include "Clock.h"
#include "Dispatch.h"
#include "Hex.h"
#include "Log.h"
#include "Settings.h"

#include <QRandomGenerator>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

Q_LOGGING_CATEGORY(lcReaders, "pos.readers")

namespace {
// Guards all three hooks and the probe. A std::mutex is not recursive, so no code may take it
// twice on one thread.
std::mutex g_hookMutex;
JNSwiperUtil::ToastHandler g_toast;
JNSwiperUtil::HudHandler g_hud;
std::function<bool()> g_audioProbe;

// The leading decimal number of a text, as a C string-to-number reading does.
double leadingNumber(const QString& t)
{
    const QByteArray s = t.trimmed().toLatin1();
    int i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const int start = i;
    while (i < s.size() && (std::isdigit(uchar(s[i])) || s[i] == '.'))
        ++i;
    if (i == start)
        return 0;
    bool ok = false;
    double v = s.left(i).toDouble(&ok);
    // "1.2.3" fails the first parse. The second point sits at index 3, so left(3) = "1.2" is
    // parsed instead.
    if (!ok) {
        // "1.2.3": the part up to the second point.
        const int second = s.indexOf('.', s.indexOf('.', start) + 1);
        v = s.left(second).toDouble(&ok);
    }
    return ok ? v : 0;
}

QByteArray zeroPad8(QByteArray b)
{
    // An empty array is already a multiple of 8 and stays empty. For example, 5 bytes become 8 and
    // 9 bytes become 16.
    while (b.size() % 8 != 0)
        b.append('\0');
    return b;
}

bool isSecretKey(const QString& key)
{
    static const QStringList secret = {QStringLiteral("pin"), QStringLiteral("encriptedPin"), QStringLiteral("encTrack2"),
        QStringLiteral("encTrack3"), QStringLiteral("encTrack2Ex"), QStringLiteral("icData"), QStringLiteral("track2"),
        QStringLiteral("pinBlock"), QStringLiteral("key")};
    return secret.contains(key);
}
} // namespace

// Cents go to two decimals, so "1234" becomes "12.34", or "￥12.34" with the symbol. Empty input
// returns "0.00" with no symbol, even when symbol is true.
QString JNSwiperUtil::formatMoney(const QString& cents, bool symbol)
{
    if (cents.isEmpty())
        return QStringLiteral("0.00");
    const QString v = QString::asprintf("%0.2f", leadingNumber(cents) / 100.0);
    return symbol ? QStringLiteral("￥%1").arg(v) : v;
}

QString JNSwiperUtil::getFormatMoneyAndSymbol(const QString& cents)
{
    // Unlike formatMoney, empty input goes through the parse and gives "￥0.00".
    return QString::asprintf("￥%0.2f", leadingNumber(cents) / 100.0);
}

QString JNSwiperUtil::hexEncode(const QByteArray& bytes)
{
    return pos::hex::encode(bytes, pos::hex::Case::Upper);
}

QByteArray JNSwiperUtil::hexDecode(const QString& text)
{
    return pos::hex::decode(text, pos::hex::OddLength::PadFront);
}

QString JNSwiperUtil::getNowDateTime()
{
    return pos::Clock::instance().now().toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
}

bool JNSwiperUtil::isAudioPlugged()
{
    // The probe runs while the lock is held, so it must not call any of the set…Handler or
    // setAudioPluggedProbe functions.
    std::lock_guard lock(g_hookMutex);
    return g_audioProbe ? g_audioProbe() : false;
}

void JNSwiperUtil::setAudioPluggedProbe(std::function<bool()> probe)
{
    std::lock_guard lock(g_hookMutex);
    g_audioProbe = std::move(probe);
}

void JNSwiperUtil::setToastHandler(ToastHandler handler)
{
    std::lock_guard lock(g_hookMutex);
    g_toast = std::move(handler);
}

void JNSwiperUtil::showToast(const QString& title, const QString& msg)
{
    showToast(title, msg, 2.0);
}

void JNSwiperUtil::showToast(const QString& title, const QString& msg, double seconds)
{
    // The hook builds widgets: it runs on the main thread, whoever asks.
    if (!pos::isMainThread()) {
        pos::dispatchMain([title, msg, seconds] { showToast(title, msg, seconds); });
        return;
    }
    // The handler is copied under the lock and called after the lock is released. A handler can
    // then install a new hook without deadlocking, and a concurrent set does not destroy the
    // handler while it runs.
    ToastHandler h;
    {
        std::lock_guard lock(g_hookMutex);
        h = g_toast;
    }
    if (h)
        h(title, msg, seconds);
    else
        qCInfo(lcReaders) << "notice:" << title << msg;
}

void JNSwiperUtil::setHudHandler(HudHandler handler)
{
    std::lock_guard lock(g_hookMutex);
    g_hud = std::move(handler);
}

void JNSwiperUtil::showHud()
{
    if (!pos::isMainThread()) {
        // The re-posted call takes this same path again on the main thread, where the check
        // passes.
        pos::dispatchMain([] { showHud(); });
        return;
    }
    HudHandler h;
    {
        std::lock_guard lock(g_hookMutex);
        h = g_hud;
    }
    if (h)
        h(true);
}

void JNSwiperUtil::hideHud()
{
    if (!pos::isMainThread()) {
        pos::dispatchMain([] { hideHud(); });
        return;
    }
    HudHandler h;
    {
        std::lock_guard lock(g_hookMutex);
        h = g_hud;
    }
    if (h)
        h(false);
}

QByteArray JNSwiperUtil::genDynamicKey()
{
    QByteArray b(8, '\0');
    // OpenSSL is tried first. Only if it reports failure are the 8 bytes refilled from the system
    // generator.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), 8) != 1)
        QRandomGenerator::system()->generate(b.begin(), b.end());
    return b;
}

QString JNSwiperUtil::randomString(int length)
{
    static const char alphabet[] = "0123456789wertyuiopasdfghjklzxcvbnm"; // 35 characters
    QString out;
    for (int i = 0; i < length; ++i)
        out.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(35)]));
    return out;
}

QByteArray JNSwiperUtil::encryptKey(const QString& text, const QString& key)
{
    QByteArray k = key.toUtf8();
    // Triple DES with three keys needs 24 key bytes, so a shorter UTF-8 key gives an empty result
    // and no ciphertext.
    if (k.size() < 24)
        return {};
    const QByteArray in = text.toUtf8();
    // EVP's default padding adds at most one 8-byte block. The extra 16 bytes therefore cover
    // Update plus Final, and 5 input bytes end as 8, while 8 end as 16.
    QByteArray out(in.size() + 16, '\0');
    int n1 = 0, n2 = 0;
    bool ok = false;
    if (EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new()) {
        ok = EVP_EncryptInit_ex(ctx, EVP_des_ede3_ecb(), nullptr, reinterpret_cast<const unsigned char*>(k.constData()), nullptr) == 1
            && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1, reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) == 1
            && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) == 1;
        EVP_CIPHER_CTX_free(ctx);
    }
    // Only this UTF-8 copy of the key is wiped. It is wiped on both the success and the failure
    // path.
    OPENSSL_cleanse(k.data(), size_t(k.size()));
    if (!ok)
        return {};
    // The output is cut to the bytes actually written by Update and Final.
    out.truncate(n1 + n2);
    return out;
}

QString JNSwiperUtil::leftPadding(const QString& text, int totalCount, const QString& pad)
{
    const int n = totalCount - int(text.size());
    // The pad text is repeated as many times as characters are missing. ("7", 3, "0") gives "007",
    // and ("7", 3, "ab") gives "abab7".
    return (n > 0 ? pad.repeated(n) : QString()) + text;
}

QByteArray JNSwiperUtil::amountData(const QString& hex) { return zeroPad8(hexDecode(hex)); }
QByteArray JNSwiperUtil::keyData(const QString& text) { return zeroPad8(text.toUtf8()); }

QByteArray JNSwiperUtil::macData(const QString& text)
{
    QByteArray b = text.toLatin1();
    // The 0x80 byte goes in before zero padding. "AB" becomes 41 42 80 00 00 00 00 00, and then a
    // second 8-byte block starting with 0x80 follows, 16 bytes in all.
    b.append(char(0x80));
    b = zeroPad8(b);
    b.append(QByteArray::fromHex("8000000000000000"));
    return b;
}

QByteArray JNSwiperUtil::pinData(const QString& sixDigits)
{
    if (sixDigits.size() != 6)
        return {};
    // Six hex characters decode to 3 bytes. With the leading 0x06 and four 0xFF bytes the result
    // is 8 bytes, and any other input length returns empty.
    return QByteArray(1, char(0x06)) + hexDecode(sixDigits) + QByteArray(4, char(0xFF));
}

QString JNSwiperUtil::packageAmount(const QString& text)
{
    QString t = text;
    // Pads on the right to 16 characters, so "12" becomes "1200000000000000". A longer text is
    // kept whole after the fixed prefix.
    while (t.size() < 16)
        t.append(QLatin1Char('0'));
    return QStringLiteral("80FA000010") + t;
}

QString JNSwiperUtil::packageDesApdu(const QString& text)
{
    QByteArray data = text.toUtf8();
    // Rounds up to whole 8-byte blocks: 10 bytes give 16, and an empty text gives 0, which is
    // still packaged.
    const int len = (int(data.size()) + 7) / 8 * 8;
    if (len > 255)
        return {}; // the length byte has no room for it
    data = zeroPad8(data);
    QByteArray apdu = QByteArray::fromHex("80FA0000");
    apdu.append(char(len));
    apdu += data;
    return pos::hex::encode(apdu, pos::hex::Case::Upper);
}

QString JNSwiperUtil::codeFromResponse(const QString& xml)
{
    // A null string returns null. An empty but non-null string gets past this check and returns
    // null at the marker search.
    if (xml.isNull())
        return {};
    const QString marker = QStringLiteral("<responseCode>");
    const int i = xml.indexOf(marker);
    if (i < 0)
        return {};
    // Takes the two characters after the first marker, or fewer if the text ends first.
    return xml.mid(i + marker.size(), 2);
}

QString JNSwiperUtil::dcDataFromResponse(const QString& xml)
{
    if (xml.isNull())
        return {};
    const QString open = QStringLiteral("<DCData>");
    const int i = xml.indexOf(open);
    if (i < 0)
        return {};
    // The closing tag is searched for only after the first opening tag, so the first DCData
    // element is returned.
    const int j = xml.indexOf(QStringLiteral("</DCData>"), i + open.size());
    if (j < 0)
        return {};
    return xml.mid(i + open.size(), j - i - open.size());
}

QString JNSwiperUtil::getPici()
{
    auto& s = pos::Settings::shared();
    // Writes the default on first read, so later reads and other readers of the settings find
    // "000000".
    if (!s.contains(QStringLiteral("pici")))
        s.setValue(QStringLiteral("pici"), QStringLiteral("000000"));
    return s.string(QStringLiteral("pici"));
}

void JNSwiperUtil::savePici(int pici)
{
    // Zero-padded to six digits: 42 becomes "000042" and -42 becomes "-00042". Values above 999999
    // keep all their digits.
    pos::Settings::shared().setValue(QStringLiteral("pici"), QString::asprintf("%06d", pici));
}

QString JNSwiperUtil::describeForLog(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("(null)");
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = value.toMap();
        QStringList parts;
        for (auto it = m.begin(); it != m.end(); ++it) {
            // Secret keys show only their name. cardNumber goes through pos::maskPan, and other
            // values are printed with toString.
            if (isSecretKey(it.key()))
                parts << it.key() + QStringLiteral("=<hidden>");
            else if (it.key() == QLatin1String("cardNumber"))
                parts << it.key() + QLatin1Char('=') + pos::maskPan(it.value().toString());
            else
                parts << it.key() + QLatin1Char('=') + it.value().toString();
        }
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    if (value.canConvert<QString>()) {
        const QString s = value.toString();
        // A number long enough to be a card number is masked.
        bool digits = s.size() >= 12;
        for (QChar c : s)
            digits = digits && c.isDigit();
        return digits ? pos::maskPan(s) : s;
    }
    // Values that cannot become text show only their type name.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.typeName()));
}
