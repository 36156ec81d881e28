#pragma once
// The payment engine's screen hooks as app/main.cpp wires them (wireEngine),
// for tests that drive the engine under the real screens. Header only: a test
// that includes it links pos_app and pos_transaction itself.
#include <AppDelegate.h>
#include <AutoSettingFee.h>
#include <DefaultMessage.h>
#include <PopupAction.h>
#include <TransactionUi.h>
#include <ZUIAction.h>

namespace testsupport {
inline void wireEngine()
{
    auto& ui = TransactionUi::shared();
    ui.dismissHUD = [] { ZUIAction::dismissHUD(); };
    ui.showAlert = [](const QString& title, const QString& message, const QString& button) {
        ZUIAction::showAlertWithTitle(title, message, QString(), button);
    };
    ui.popup = [](const QString& title, const QString& message, const QString& button) {
        PopupAction::popupWithTitle(title, message, button, QString(), nullptr, nullptr, nullptr);
    };
    ui.merchantIdentifier = [] { return DefaultMessage::shareDefaultMessage()->shopperid(); };
    TransactionUi::installReaderDefaults();
    AutoSettingFee::setTariffContext([] { return AppDelegate::shared()->managedObjectContext(); });
}
} // namespace testsupport
