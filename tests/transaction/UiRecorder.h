/*
 * Captures what the engine asks of the shared TransactionUi as plain data a test can compare.
 * install() resets the shared hooks and points them at this object. The hooks record alerts,
 * popups, HUD and swipe dismissals and disconnects, and they answer reader state, CSN and merchant
 * id from the fields. The hooks hold this pointer, so the recorder must stay in place after
 * install().
 */
#pragma once
// Records what the engine asks of the screens and the reader layer.
#include <TransactionUi.h>

#include <QStringList>

struct UiRecorder {
    QStringList boxes;     // "alert|title|message|button" or "popup|..."
    int hudHidden = 0;
    int swipeHidden = 0;
    int disconnects = 0;
    bool readerConnected = true;
    QString csn = QStringLiteral("SN0001");
    QString merchantId = QStringLiteral("M0001");

    void install()
    {
        auto& ui = TransactionUi::shared();
        ui.reset();
        ui.dismissHUD = [this] { ++hudHidden; };
        ui.showAlert = [this](const QString& t, const QString& m, const QString& b) {
            boxes << QStringList{QStringLiteral("alert"), t, m, b}.join(QLatin1Char('|'));
        };
        ui.popup = [this](const QString& t, const QString& m, const QString& b) {
            boxes << QStringList{QStringLiteral("popup"), t, m, b}.join(QLatin1Char('|'));
        };
        ui.hideSwipe = [this] { ++swipeHidden; };
        ui.isReaderConnected = [this] { return readerConnected; };
        ui.currentReaderCsn = [this] { return csn; };
        ui.disconnectReader = [this] { ++disconnects; };
        ui.merchantIdentifier = [this] { return merchantId; };
    }
    // Resets the shared UI, so no hook keeps pointing at a destroyed recorder.
    ~UiRecorder() { TransactionUi::shared().reset(); }
};
