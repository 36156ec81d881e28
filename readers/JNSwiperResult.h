/*
 * Defines the result codes and a result object that carries one code, a message, a value, a
 * property map and extra user info, passed around as a shared pointer. isSuccess is true only for
 * code 1, so every other code counts as failure, including Busy and Timeout. isCanceled is true
 * only for code 7.
 */
#pragma once
// The outcome of every reader operation and every host exchange.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

// Swiper result codes.
enum JNSwiperResultCode : int {
    // No code here is 0. The service's checkConnectResult returns 0 to mean the transport has not
    // answered yet.
    JNSwiperResultSuccess = 1,
    JNSwiperResultBusy = 2,
    JNSwiperResultFail = 3,
    JNSwiperResultTimeout = 4,
    JNSwiperResultCancel = 7,
    JNSwiperResultNotAvailable = 8,
    JNSwiperResultBluetoothUnsupported = 9,
    JNSwiperResultBluetoothPoweredOff = 10,
    JNSwiperResultBluetoothUnauthorized = 11,
};

class JNSwiperResult {
public:
    JNSwiperResult(int code, const QString& message, const QVariant& value);

    static std::shared_ptr<JNSwiperResult> initWithCode(int code, const QString& message, const QVariant& value);
    static std::shared_ptr<JNSwiperResult> successResult(const QVariant& value);
    static std::shared_ptr<JNSwiperResult> failResult(const QVariant& value);
    static std::shared_ptr<JNSwiperResult> failResultWithMsg(const QString& message);
    static std::shared_ptr<JNSwiperResult> failResultWithCode(int code);
    static std::shared_ptr<JNSwiperResult> resultWithCode(int code);

    int code() const { return m_code; }
    QString message() const { return m_message; } // null when none
    QVariant value() const { return m_value; }
    bool isSuccess() const { return m_code == JNSwiperResultSuccess; }
    bool isCanceled() const { return m_code == JNSwiperResultCancel; }

    // A null value is ignored.
    void setProperty(const QVariant& value, const QString& key);
    QVariant propertyForKey(const QString& key) const;
    // Returns the whole map by value; a change to the returned map does not reach the result.
    QVariantMap properties() const { return m_properties; }
    void setProperties(const QVariantMap& p) { m_properties = p; }
    QVariant userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariant& v) { m_userInfo = v; }

private:
    int m_code;
    QString m_message;
    QVariant m_value;
    QVariantMap m_properties;
    QVariant m_userInfo;
};

using JNSwiperResultPtr = std::shared_ptr<JNSwiperResult>;
