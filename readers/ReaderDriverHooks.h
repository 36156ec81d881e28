#pragma once
// What the Bluetooth reader driver (QDMSwiper) asks of the layers above the
// reader layer: the terminal set-up that runs once a reader has told its
// serial number (binding check and binding at the back end, parameter
// download, tariff and sign-in), the card-BIN lookup of a card read, the busy
// indicator with a text and the amount keypad on the main stack.
//
// The reader layer links neither the engine nor the screens: the app installs
// the real steps at start-up (terminals::wireReaderDriver, from app/main.cpp),
// tests install the same. Until then a set-up step fails, the lookup is
// skipped and the rest does nothing. Everything here runs on the main thread.
#include <QString>
#include <functional>

class QObject;
class ViewController;

class ReaderDriverHooks {
public:
    using Done = std::function<void(bool ok)>;

    static ReaderDriverHooks& shared();

    // YES when the merchant's terminal list holds the serial number.
    std::function<void(const QString& serial, const QString& tel, std::function<void(bool bound)>)> isTerminal;
    // Status 0 once bound; any other status has been shown to the merchant.
    std::function<void(const QString& serial, const QString& tel, std::function<void(int status)>)> addTerminal;
    // The parameter download and the tariff step; the work belongs to `owner`
    // (it goes with it) and a second start drops the first.
    std::function<void(QObject* owner, Done)> downloadParameters;
    std::function<void(QObject* owner, Done)> settingFee;
    // The card-BIN lookup of the card being read; `done` runs whatever its outcome.
    std::function<void(const QString& cardNumber, std::function<void()> done)> queryCardInfo;
    // The counted busy indicator: every show meets one dismiss.
    std::function<void(const QString& text)> showHud;
    std::function<void()> dismissHud;
    // The amount keypad when it is the second screen of the main stack; null otherwise.
    std::function<ViewController*()> amountScreen;

    // Calls that tolerate empty hooks.
    void callIsTerminal(const QString& serial, const QString& tel, std::function<void(bool)> done) const;
    void callAddTerminal(const QString& serial, const QString& tel, std::function<void(int)> done) const;
    void callDownloadParameters(QObject* owner, Done done) const;
    void callSettingFee(QObject* owner, Done done) const;
    void callQueryCardInfo(const QString& cardNumber, std::function<void()> done) const;
    void callShowHud(const QString& text) const;
    void callDismissHud() const;
    ViewController* currentAmountScreen() const;

    void reset() { *this = ReaderDriverHooks(); }
};
