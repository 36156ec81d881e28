#pragma once
// The audio-jack reader driver: route watching, the device check, the
// parameter commands and commands whose answer comes in chained chunks.
#include <QMap>
#include <QString>
#include <cstdint>
#include <functional>

class AppleAudioDriver {
public:
    static constexpr int kCommandBufSize = 300;
    // Chained chunks one command may gather at most.
    static constexpr int kMaxChunks = 64;
    static const QString kDeviceInState;
    static const QString kDeviceOutState;

    static QString getAADVersion();
    static QString getVersion();
    static void initAudioDriver(const QMap<QString, QString>& params);
    static bool InitAudioRouteListener();
    static bool checkDevice();
    static void configPram();
    // resCap: room in resBuf for the whole gathered answer.
    static int transCommand(const uint8_t* cmd, int cmdLen, uint8_t* resBuf, int resCap = kCommandBufSize);
    static void transCommandStop();
    static void deviceOut();
    static int setCurrentBaudRate(int baudRate);
    static void setMaxVolume();
    static QString getDevInfo();
    static QString getMobileConfig();
    static bool isDevicePresent();
    static bool isJackReady();
    // "deviceStateNotification": the state text of each device change.
    static void setStateListener(std::function<void(const QString&)> listener);
    static void resetForTest();

    // Answer parsing, plain over bytes.
    // The device check's answer: its information text when it ends in 90 00
    // and its length byte fits; false otherwise.
    static bool parseDeviceInfo(const uint8_t* answer, int n, QString* info);
    // A chunk's trailer A B 88 81: the next chunk number ((A << 4 | B) & 0xFF),
    // or -1 when the chunk is not chained.
    static int chainNext(const uint8_t* chunk, int n);
    // One chunk of an answer taken into `resBuf` at `*offset` (a chained
    // chunk's trailer is overwritten by the next one): the whole answer's
    // length when this chunk ends it, kChainMore with `*next` set to the chunk
    // to ask for, or -1 when `resBuf` cannot hold it.
    static constexpr int kChainMore = -100;
    static int takeChunk(const uint8_t* chunk, int n, uint8_t* resBuf, int resCap, int* offset, uint8_t* next);
};
