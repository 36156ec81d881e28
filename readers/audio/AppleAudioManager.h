#pragma once
// The entry of the audio-jack transport: chooses the driver and the per-phone
// audio parameters (built-in table, or the cache written from it) and
// forwards the device interface's calls. Until a driver is chosen every call
// does nothing.
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>

class AppleAudioManager {
public:
    using Config = QMap<QString, QString>;

    static QString getAAMVersion();
    static AppleAudioManager* getAudioManagerInstance();

    static void initAudio();
    static bool connectDevice();
    static int disConnectDevice();
    static int transCommand(const uint8_t* cmd, int cmdLen, uint8_t* resBuf, int resCap = 300);
    static void transCommandStop();

    // The chosen driver class ("" before a successful initAudio) and its parameters.
    static QString driverClass();
    static Config configuration();

    // Where the cache file lives: the app's cache folder unless a test moves it.
    static void setCacheFolder(const QString& folder);
    static QString cachePath();
    // Forgets the choice (tests: a new start of the process).
    static void resetForTest();

    // Parses the table for `platform` into keyArray/valueArray.
    void parseXML(const QString& xml);
    bool getAudioConfig();

    QString platform;
    QStringList keyArray;
    QStringList valueArray;
    bool findComparedDevice = false;
    bool findComparedElement = false;

private:
    AppleAudioManager() = default;
};
