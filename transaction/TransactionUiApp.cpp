// The app's own services behind the engine's hooks.
#include "TransactionUi.h"
#include "JNSwiper.h"
#include "JNSwiperService.h"

#include <DefaultMessage.h>
#include <PopupAction.h>
#include <ZUIAction.h>

// Assigns every hook except hideSwipe, which keeps whatever installReaderDefaults or a test set.
// Each assignment replaces any earlier hook, so the last installer wins for the three reader
// hooks.
void TransactionUi::installAppDefaults()
{
    auto& ui = shared();
    ui.dismissHUD = [] { ZUIAction::dismissHUD(); };
    ui.showAlert = [](const QString& title, const QString& message, const QString& button) {
        ZUIAction::showAlertWithTitle(title, message, QString(), button);
    };
    ui.popup = [](const QString& title, const QString& message, const QString& button) {
        PopupAction::popupWithTitle(title, message, button, QString(), nullptr, nullptr, nullptr);
    };
    ui.merchantIdentifier = [] { return DefaultMessage::shareDefaultMessage()->shopperid(); };
    // The service may have no current reader: none reads as not connected here and as a null
    // serial below.
    ui.isReaderConnected = [] {
        JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
        return reader && reader->isConnected();
    };
    ui.currentReaderCsn = [] {
        JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
        return reader ? reader->csn() : QString();
    };
    ui.disconnectReader = [] { JNSwiperService::sharedInstance()->disConnectSwiper(); };
}
