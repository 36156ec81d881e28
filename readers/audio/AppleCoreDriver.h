#pragma once
// Process-wide settings of the audio-jack link and the entry that runs one
// exchange at a time. Every setting is read from the link's and the
// demodulator's threads, so each one is atomic.
#include <QString>
#include <cstdint>

class AppleCoreDriver {
public:
    static QString getACDVersion();

    static bool setPreambleTime(int time, int baudRate);
    static bool setPreambleBit(int bits, int baudRate);
    static int preambleFor(int baudRate);
    // Preamble bits of the running exchange (read by the encoder).
    static int getPreambleBit();
    static void setRunningPreambleBit(int bits);

    static void setChannelAmplitude(int16_t amplitude);
    static int16_t getChannelAmplitude();
    static void setAbsZeroValue(int value);
    static int getAbsZeroValue();
    static void setFrameID(bool on);
    static bool isSetFrameID();
    static void setSmoothWav(bool on);
    static bool getSmoothWav();
    static void setRecordWav(int mode);
    static int isRecordWav();
    static void debugEnable(bool on);
    static bool getDebugValue();
    static void setWriteCmdLog(bool on);
    static bool WriteCmdLog();
    static void setMaxResendTimes();
    static int maxResendTimes();
    // Back to the values a process starts with (tests).
    static void resetSettings();

    // One exchange: frames the command, plays it, waits for the answer.
    // Blocks; never call it on the main thread. Exchanges never overlap.
    static int transCommand(const uint8_t* cmd, int cmdLen, uint8_t* resBuf, int baudRate, double timeOut);
    // Ends the running exchange at once (any thread).
    static void transCommandStop();
};
