#pragma once
// Small helpers of the reader framework: money, hexadecimal, the UTC time
// stamp, short notices; and a group of helpers that nothing calls.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>

class JNSwiperUtil {
public:
    static QString formatMoney(const QString& cents, bool symbol);
    static QString getFormatMoneyAndSymbol(const QString& cents);
    // Upper-case digits; decoding accepts both cases and pads an odd text with a
    // leading "0". A text with a character that is no hexadecimal digit decodes
    // to nothing.
    static QString hexEncode(const QByteArray& bytes);
    static QByteArray hexDecode(const QString& text);
    // "yyyyMMddHHmmss" of now in UTC.
    static QString getNowDateTime();
    static bool isAudioPlugged();

    // Notices: shown by the screen layer through these hooks (no box exists
    // here); without a hook they only go to the console. The hooks build
    // widgets, so they always run on the main thread: a call from another
    // thread is handed to it (and shows a little later).
    using ToastHandler = std::function<void(const QString& title, const QString& msg, double seconds)>;
    static void setToastHandler(ToastHandler handler);
    static void showToast(const QString& title, const QString& msg);
    static void showToast(const QString& title, const QString& msg, double seconds);
    using HudHandler = std::function<void(bool show)>;
    static void setHudHandler(HudHandler handler);
    static void showHud();
    static void hideHud();
    // The audio-jack route test, answered by the platform layer when it has one.
    static void setAudioPluggedProbe(std::function<bool()> probe);

    // Helpers that nothing calls.
    static QByteArray genDynamicKey();
    static QString randomString(int length);
    static QByteArray encryptKey(const QString& text, const QString& key);
    static QString leftPadding(const QString& text, int totalCount, const QString& pad);
    static QByteArray amountData(const QString& hex);
    static QByteArray keyData(const QString& text);
    static QByteArray macData(const QString& text);
    static QByteArray pinData(const QString& sixDigits);
    static QString packageAmount(const QString& text);
    static QString packageDesApdu(const QString& text);
    static QString codeFromResponse(const QString& xml);
    static QString dcDataFromResponse(const QString& xml);
    static QString getPici();
    static void savePici(int pici);

    // A result value as a log line may show it: card numbers masked, secret
    // fields named but never shown.
    static QString describeForLog(const QVariant& value);
};
