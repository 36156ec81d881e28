#pragma once
// The facade over bleDiscovery: the link connect state, the blocking connect
// calls and the one serialised command entry.
//
// Link connect state: 0 idle or Bluetooth off, 1 scanning, 2 ready, 3 disconnected.
#include "bleDiscovery.h"

#include <QPointer>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class bleSDK : public bleDiscoveryDelegate {
public:
    static void initBLEsdk();
    static bleSDK* shareBLEsdkInstance();
    static QString getBLEVersion();
    static void scanBLEPeripheral(bool autoConnect, const QString& deviceName);
    static void stopBLEPeripheralScan();
    static QList<pos::ble::Peripheral> getDiscoveryPeripheral();
    static void disconnectBLEPeripheral();
    // One command at a time for the whole process. -2 for a null command or
    // buffer, for the disconnect command (no answer awaited) and for no reply;
    // the abort frame runs the abort exchange.
    static int transCommand(const uint8_t* cmd, int cmdDataLen, uint8_t* resBuf, int resBufSize);
    static void transCommandStop();
    static int8_t speCommStop();
    static void speCommDisconnect();

    void initDelegates();
    // Blocks the calling worker thread up to 4.0 s for the link to be ready.
    // On the main thread it never waits: it answers whether the link is ready.
    bool connectBLEPeripheral(const pos::ble::Peripheral& peripheral);
    bool connectBLEPeripheral(const QString& name, const QString& identifier);
    bool connectBLEPeripheral();
    // Blocks the calling worker thread up to 4.0 s for a ready link to go
    // down; at once when it is not ready. Never waits on the main thread.
    bool waitForDropped();
    void setConnectState(int state);
    int getConnectState() const { return m_bleState.load(); }
    int isConnect() const { return m_isConnect.load(); }

    void discoveryDidRefresh() override;
    void didConnectPeripheral() override;
    void didDisconnectPeripheral() override;
    void didDiscoverCharacteristicsForService() override;
    void discoveryStatePoweredOff() override;

private:
    bleSDK() = default;
    bool waitForReady();
    void checkConnect();

    std::atomic<int> m_bleState{0};
    std::atomic<int> m_isConnect{0};
    std::atomic<bool> m_samplingCancelled{false};
    std::mutex m_stateMutex;
    std::condition_variable m_stateCv;
};
