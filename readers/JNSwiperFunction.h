/*
 * Declares the reader interface that JNSwiper and the concrete readers override. Each virtual has
 * an empty default body, and isConnected answers false. Operations hand their results back through
 * a JNSwiperCompletion taking a shared JNSwiperResult.
 */
#pragma once
// The reader interface: every operation is optional, and each one that takes a
// completion ends in exactly one call of it with a JNSwiperResult, on the main
// thread.
#include "JNSwiperResult.h"

#include <QString>
#include <functional>
#include <memory>

namespace pos {
// Declared only, because the interface uses it by reference alone.
class SecretText;
}

class QImage;
class SwipeInfo;

using JNSwiperCompletion = std::function<void(JNSwiperResultPtr)>;

class JNSwiperFunction {
public:
    virtual ~JNSwiperFunction() = default;

    virtual void automaticConnect(JNSwiperCompletion complete) { Q_UNUSED(complete); }
    virtual void connect(JNSwiperCompletion complete, const QString& fromDirection) { Q_UNUSED(complete); Q_UNUSED(fromDirection); }
    virtual void swipe(const QString& amount, JNSwiperCompletion complete) { Q_UNUSED(amount); Q_UNUSED(complete); }
    virtual void encryptKeyData(const QString& data, JNSwiperCompletion complete) { Q_UNUSED(data); Q_UNUSED(complete); }
    virtual void encryptMac(const QString& macInput, JNSwiperCompletion complete) { Q_UNUSED(macInput); Q_UNUSED(complete); }
    virtual void encryptPin(const pos::SecretText& pin, JNSwiperCompletion complete) { Q_UNUSED(pin); Q_UNUSED(complete); }
    virtual void encryptAmount(const QString& amount, JNSwiperCompletion complete) { Q_UNUSED(amount); Q_UNUSED(complete); }
    virtual void emv(const std::shared_ptr<SwipeInfo>& info, JNSwiperCompletion complete) { Q_UNUSED(info); Q_UNUSED(complete); }
    virtual void secondIssuance(const QString& issuerAnswer, JNSwiperCompletion complete) { Q_UNUSED(issuerAnswer); Q_UNUSED(complete); }
    // The working keys (hexadecimal, as the host sent them) in wiped storage.
    virtual void loadWorkKey(const pos::SecretText& dataKey, const pos::SecretText& pinKey, const pos::SecretText& macKey,
                             JNSwiperCompletion complete)
    {
        Q_UNUSED(dataKey); Q_UNUSED(pinKey); Q_UNUSED(macKey); Q_UNUSED(complete);
    }
    virtual void inputPinWithAmount(const QString& amount, JNSwiperCompletion complete) { Q_UNUSED(amount); Q_UNUSED(complete); }
    // JNSwiper overrides this to cancel, drop the operation and start the quiet period.
    virtual void stopSwiper() {}
    // JNSwiper::deviceAvailable relies on this, so a reader that does not override it never counts
    // as available.
    virtual bool isConnected() { return false; }
    virtual void print(const QString& text, const QImage& img, JNSwiperCompletion complete) { Q_UNUSED(text); Q_UNUSED(img); Q_UNUSED(complete); }
    virtual void stopPBOC() {}
    // JNSwiper calls this both from stopQueues and from stopSwiper to ask the reader to give up a
    // command in progress.
    virtual void cancel() {}
};
