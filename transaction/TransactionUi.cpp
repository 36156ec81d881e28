/*
 * Forwards the engine's requests to the hooks of one process-wide instance. Each wrapper tests its
 * hook first: an empty hook does nothing, and an empty query answers false for the connection and
 * a null text for the serial and the merchant identifier.
 */
#include "TransactionUi.h"

TransactionUi& TransactionUi::shared()
{
    // Built on the first call; reset() reassigns this same instance.
    static TransactionUi ui;
    return ui;
}

void TransactionUi::callDismissHUD() const
{
    if (dismissHUD)
        dismissHUD();
}

void TransactionUi::callShowAlert(const QString& title, const QString& message, const QString& button) const
{
    if (showAlert)
        showAlert(title, message, button);
}

void TransactionUi::callPopup(const QString& title, const QString& message, const QString& button) const
{
    if (popup)
        popup(title, message, button);
}

void TransactionUi::callHideSwipe() const
{
    if (hideSwipe)
        hideSwipe();
}

bool TransactionUi::readerConnected() const
{
    return isReaderConnected ? isReaderConnected() : false;
}

QString TransactionUi::readerCsn() const
{
    return currentReaderCsn ? currentReaderCsn() : QString();
}

void TransactionUi::callDisconnectReader() const
{
    if (disconnectReader)
        disconnectReader();
}

QString TransactionUi::merchantId() const
{
    return merchantIdentifier ? merchantIdentifier() : QString();
}
