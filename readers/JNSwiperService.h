#pragma once
// The connection service: the current reader, the transport watch (Bluetooth
// state, or the audio route of an audio-jack reader), the transport check before
// every connection, and the notification "JNSwiperStateChangeNotificationKey"
// with its "state" numbers. Everything here runs on the main thread.
#include "JNSwiper.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

#include <QTimer>
namespace pos::ble {
class Central;
enum class ManagerState : int;
}

// Swiper connect states (the notification's "state").
enum JNSwiperConnectState : unsigned {
    JNSwiperStateDetected = 1,
    JNSwiperStateDisconnected = 2,
    JNSwiperStateConnecting = 3,
    JNSwiperStateConnected = 4,
    JNSwiperStateConnectFailed = 5,
};

class JNSwiperService : public QObject, public JNSwiperConnectObserver {
    Q_OBJECT
public:
    static constexpr const char* kStateChangeNotification = "JNSwiperStateChangeNotificationKey";

    static JNSwiperService* sharedInstance();

    // The reader of a type comes from its driver, which registers the class
    // operation that answers its single instance.
    static void registerSwiperType(unsigned type, std::function<JNSwiper*()> sharedInstance);
    static QList<unsigned> supportedSwiperTypes();

    void reloadSwiper(unsigned type);
    void connectSwiper(JNSwiperCompletion complete);
    void automaticConnectSwiper(JNSwiperCompletion complete);
    void disConnectSwiper();
    void connectStateChanged(unsigned state) override;

    JNSwiper* currentSwiper() const { return m_currentSwiper; }
    unsigned swiperType() const { return m_swiperType; }
    int bleState() const { return m_bleState; }
    bool isAudioAvailable() const { return m_audioAvailable; }
    QString fromDirection() const { return m_fromDirection; }
    void setFromDirection(const QString& d) { m_fromDirection = d; }
    JNSwiperCompletion checkConnectBlock() const { return m_checkConnectBlock; }
    void setCheckConnectBlock(JNSwiperCompletion b) { m_checkConnectBlock = std::move(b); }
    QTimer* checkConnectTimer() const { return m_checkConnectTimer; }
    bool observingBLE() const { return m_observingBLE; }

    // Platform entry of the audio route watch (reason 1: new device, 2: old
    // device gone).
    void audioRouteChanged(int reason, bool headsetPresent);

    // Operations without caller: the XML packaging of a MAC'd enquiry.
    void packageXML(JNSwiperCompletion complete);
    void removeCard(const QString& text, JNSwiperCompletion complete);

    // Tests: a fresh service.
    static void resetForTests();

signals:
    // Posted on the main thread; userInfo holds "state".
    void stateChangeNotification(const QVariantMap& userInfo);

private:
    explicit JNSwiperService(QObject* parent = nullptr);
    void configBlueTooth();
    void configAudio();
    void checkConnect(JNSwiperCompletion callback);
    void centralManagerDidUpdateState(pos::ble::ManagerState state);
    void bleConnectTimeout();
    int checkConnectResult() const;
    void connectWith(bool automatic, JNSwiperCompletion complete);
    void packageWith(const QString& serviceInfo, JNSwiperCompletion complete);

    JNSwiper* m_currentSwiper = nullptr;
    unsigned m_swiperType = 0;
    QPointer<pos::ble::Central> m_centralManager;
    int m_bleState = 0;
    bool m_observingBLE = false;
    bool m_observingAudio = false;
    bool m_audioAvailable = false;
    QString m_fromDirection;
    JNSwiperCompletion m_checkConnectBlock;
    QPointer<QTimer> m_checkConnectTimer;
};
