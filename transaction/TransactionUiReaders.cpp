// The reader hooks of the engine, answered by the connection service.
#include "TransactionUi.h"
#include "JNSwiper.h"
#include "JNSwiperService.h"
#include "SaleScreenHooks.h"

void TransactionUi::installReaderDefaults()
{
    auto& ui = shared();
    ui.isReaderConnected = [] {
        JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
        return reader && reader->isConnected();
    };
    ui.currentReaderCsn = [] {
        JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
        return reader ? reader->csn() : QString();
    };
    ui.disconnectReader = [] { JNSwiperService::sharedInstance()->disConnectSwiper(); };
    // The sale's reader dialog is the reader layer's dialog delegate.
    ui.hideSwipe = [] { SaleScreenHooks::alertDelegate().hideSwipe(); };
}
