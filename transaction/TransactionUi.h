#pragma once
// What the payment engine asks of the screens and of the reader layer: the
// busy indicator, the alert and message box, the reader dialog and the
// current reader. The engine links no screens: the app wires the screen hooks
// at start-up (app/main.cpp); tests record them.
// An empty hook does nothing (a reader test: not connected, no serial).
#include <QString>
#include <functional>

class TransactionUi {
public:
    using Box = std::function<void(const QString& title, const QString& message, const QString& button)>;

    static TransactionUi& shared();

    std::function<void()> dismissHUD;              // hide the busy indicator
    Box showAlert;                                 // the alert with one button
    Box popup;                                     // the standard message box with one button
    std::function<void()> hideSwipe;               // close the reader dialog of a sale
    std::function<bool()> isReaderConnected;       // the current reader reports connected
    std::function<QString()> currentReaderCsn;     // its serial number; empty when none
    std::function<void()> disconnectReader;        // through the connection service
    std::function<QString()> merchantIdentifier;   // the logged-in merchant's identifier

    // Calls that tolerate empty hooks.
    void callDismissHUD() const;
    void callShowAlert(const QString& title, const QString& message, const QString& button) const;
    void callPopup(const QString& title, const QString& message, const QString& button) const;
    void callHideSwipe() const;
    bool readerConnected() const;
    QString readerCsn() const;
    void callDisconnectReader() const;
    QString merchantId() const;

    void reset() { *this = TransactionUi(); }

    // Wires the reader hooks to the connection service and hideSwipe to the
    // reader layer's dialog delegate. The screen hooks (busy indicator, boxes,
    // merchant data) are the app's.
    static void installReaderDefaults();
};
