#pragma once
// What the reader layer asks of the sale screens: the sale's dialog delegate
// (card prompt, re-swipe question, waiting notices), the phone PIN pad of a
// reader without keypad, and the amount screen. The sale screens install their
// own implementations at start-up; until then (and in reader tests) the
// do-nothing defaults answer.
//
// Everything here is called on the main thread.
#include "JNSwiperResult.h"

#include <QString>
#include <functional>

class JNSwiperProcess;
class ViewController;

// The sale's dialog delegate: the screen delegate of the card-read step machine.
class SwiperAlertDelegate {
public:
    virtual ~SwiperAlertDelegate() = default;
    // The sale's 12-digit zero-filled amount in cents, shown on the card prompt.
    virtual void setAmount(const QString& amount) { Q_UNUSED(amount); }
    // The machine whose reswipe() and cancel() the re-swipe buttons send (held weakly).
    virtual void setProcess(JNSwiperProcess* process) { Q_UNUSED(process); }
    // Push the card prompt "刷卡支付".
    virtual void notifySwipe(JNSwiperProcess* process) { Q_UNUSED(process); }
    // A card read failed: offer "重刷" (process->reswipe(), then notifySwipe) or
    // "取消" (process->cancel(), then back home).
    virtual void notifyReSwipe(JNSwiperProcess* process, JNSwiperResultPtr result) { Q_UNUSED(process); Q_UNUSED(result); }
    // The PIN prompt of a reader with a separate chip step; a typed PIN goes to
    // process->appDidInputPin().
    virtual void notifyInputPin(JNSwiperProcess* process, bool appInput) { Q_UNUSED(process); Q_UNUSED(appInput); }
    // An alert "提示" with the message and no buttons; replaces the current one.
    virtual void showWaiting(const QString& message) { Q_UNUSED(message); }
    // An alert "提示" with the message and "确定"; replaces the current one.
    virtual void showAlertMsg(const QString& message) { Q_UNUSED(message); }
    // Dismisses the current alert without running its buttons.
    virtual void hideSwipe() {}
};

// The phone PIN pad for readers without keypad.
class SwiperPinPad {
public:
    virtual ~SwiperPinPad() = default;
    // Push the PIN pad titled `title` on the main stack, showing the 12-digit
    // amount and the card number. `callback` receives the six digits, or
    // "cancel" when the cardholder abandons the sale, once; the pad wipes its
    // own copy of the digits after the call (pos::secureWipe).
    virtual void present(const QString& title, const QString& amount, const QString& cardNumber,
                         std::function<void(QString pin)> callback)
    {
        Q_UNUSED(title); Q_UNUSED(amount); Q_UNUSED(cardNumber); Q_UNUSED(callback);
    }
};

// The amount keypad, when it is the second screen of the main stack.
class SwiperAmountScreen {
public:
    virtual ~SwiperAmountScreen() = default;
    // The reader's serial number arrived: the screen refreshes (loadData).
    virtual void loadData(ViewController* screen) { Q_UNUSED(screen); }
    // The reader was disconnected: the title-bar button reads `title` ("设备连接").
    virtual void setReaderButtonTitle(ViewController* screen, const QString& title) { Q_UNUSED(screen); Q_UNUSED(title); }
};

// The installed implementations; null installs the do-nothing default again.
// Installed objects are not owned and must outlive their use.
class SaleScreenHooks {
public:
    static SwiperAlertDelegate& alertDelegate();
    static void setAlertDelegate(SwiperAlertDelegate* d);
    static SwiperPinPad& pinPad();
    static void setPinPad(SwiperPinPad* p);
    static SwiperAmountScreen& amountScreen();
    static void setAmountScreen(SwiperAmountScreen* s);
};
