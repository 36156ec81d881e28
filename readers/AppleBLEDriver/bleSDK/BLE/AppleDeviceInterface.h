#pragma once
// The transport facade the reader command set talks to: audio jack (types 0
// and 1, forwarded to the audio-jack stack when one is installed) or Bluetooth
// LE (types 2 and 3); and the reader device status kept from the link's
// notifications.
//
// Reader device status: 0 nothing yet, 1 audio reader plugged in, 2 audio
// reader removed or unknown, 3 Bluetooth off, 4 Bluetooth on, 5 reader
// connected and ready, 6 reader disconnected.
#include "BleCentral.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>

// The audio-jack stack's entries; empty until that stack installs them.
struct AppleAudioManagerEntries {
    std::function<void()> initAudio;
    std::function<void()> initAudioRouteListener;
    std::function<bool()> connectDevice;
    std::function<void()> disConnectDevice;
    std::function<int(const uint8_t*, int, uint8_t*, int)> transCommand;
    std::function<void()> transCommandStop;
    std::function<QString()> getAAMVersion;
};

class AppleDeviceInterface : public QObject {
    Q_OBJECT
public:
    static AppleDeviceInterface* shareInstance();
    static void setAudioEntries(AppleAudioManagerEntries entries);

    // Type 2 answers the live list of found peripherals; others an empty one.
    static QList<pos::ble::Peripheral> initDevice(unsigned type);
    static int getDeviceStatus();
    static unsigned transportType();
    static bool connectDevice(const pos::ble::Peripheral& peripheral);
    static bool connectDevice(const QString& name, const QString& identifier);
    static void disConnectDevice();
    // Runs on a background queue and returns at once. Until it has run and the
    // link is down, a connection (connectDevice on a worker thread) waits for it.
    static void disConnectDevice(int mode);
    // A drop asked for by disConnectDevice(mode) has not finished yet.
    static bool dropPending();
    // A new search's start: the Bluetooth peripherals found so far are forgotten.
    static void forgetDiscoveredPeripherals();
    static int transCommand(const uint8_t* cmd, int cmdDataLen, uint8_t* resBuf, int resBufSize);
    static void transCommandStop();
    // Calls a class operation by name when it is one this layer knows; else 0.
    static QVariant callMethod(const QString& className, const QString& functionName, const QVariant& param);
    static QString getADIVersion();
    static void addListener(unsigned type);

    void audioDevice(const QString& state);
    void BleDevice(const QString& state);

    // Tests: back to the state of a fresh process.
    static void resetForTests();

private:
    AppleDeviceInterface() = default;
};
