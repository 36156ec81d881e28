// The link settings of AppleCoreDriver (the exchange itself is in AppleCoreDriver.cpp).
#include "AppleCoreDriver.h"

#include <QDebug>
#include <atomic>

namespace {
// Default preamble lengths for rates 0 and 3; g_running holds the preamble of the exchange in
// progress, set by AppleCoreDriver::transCommand.
constexpr int kPreamble0 = 184;
constexpr int kPreamble3 = 735;
std::atomic<int> g_preamble0{kPreamble0};
std::atomic<int> g_preamble3{kPreamble3};
std::atomic<int> g_running{0};
std::atomic<int16_t> g_amplitude{32767};
std::atomic<int> g_absZero{0};
std::atomic<bool> g_frameId{false};
std::atomic<bool> g_smooth{true};
std::atomic<int> g_recordWav{0};
std::atomic<bool> g_debug{false};
std::atomic<bool> g_cmdLog{false};
std::atomic<int> g_maxResend{0};

// Any out-of-range result puts both rates back to their defaults, not just the one being set, and
// reports failure.
bool restorePreambles()
{
    qInfo("setPreambleBit failed!");
    g_preamble0 = kPreamble0;
    g_preamble3 = kPreamble3;
    return false;
}
} // namespace

QString AppleCoreDriver::getACDVersion()
{
    return QStringLiteral("V4.00.00.%1").arg(QStringLiteral("R4962"));
}

bool AppleCoreDriver::setPreambleTime(int time, int baudRate)
{
    // time is a percentage of the default: 10 at rate 3 gives 10 * 735 / 100 = 73, and at rate 0
    // gives 18. Any other rate changes nothing but still runs the check.
    if (baudRate == 3)
        g_preamble3 = time * kPreamble3 / 100;
    else if (baudRate == 0)
        g_preamble0 = time * kPreamble0 / 100;
    // A result of zero or less fails, so time 0 restores both defaults.
    if (g_preamble0 < 1 || g_preamble3 < 1)
        return restorePreambles();
    return true;
}

bool AppleCoreDriver::setPreambleBit(int bits, int baudRate)
{
    // bits shortens both preambles at once, weighted four to one between rate 3 and rate 0: bits
    // 18 at rate 0 and bits 72 at rate 3 both give 184 and 737.
    if (baudRate == 0) {
        g_preamble0 = 202 - bits;
        g_preamble3 = 809 - 4 * bits;
    } else if (baudRate == 3) {
        g_preamble0 = 202 - bits / 4;
        g_preamble3 = 809 - bits;
    }
    // Unlike setPreambleTime, zero is accepted here; only a negative result fails.
    if (g_preamble0 < 0 || g_preamble3 < 0)
        return restorePreambles();
    return true;
}

int AppleCoreDriver::preambleFor(int baudRate)
{
    // Any rate other than 0 reads the rate-3 value.
    return baudRate == 0 ? g_preamble0.load() : g_preamble3.load();
}

int AppleCoreDriver::getPreambleBit() { return g_running; }
void AppleCoreDriver::setRunningPreambleBit(int bits) { g_running = bits; }
void AppleCoreDriver::setChannelAmplitude(int16_t amplitude) { g_amplitude = amplitude; }
int16_t AppleCoreDriver::getChannelAmplitude() { return g_amplitude; }
void AppleCoreDriver::setAbsZeroValue(int value) { g_absZero = value; }
int AppleCoreDriver::getAbsZeroValue() { return g_absZero; }
void AppleCoreDriver::setFrameID(bool on) { g_frameId = on; }
bool AppleCoreDriver::isSetFrameID() { return g_frameId; }
void AppleCoreDriver::setSmoothWav(bool on) { g_smooth = on; }
bool AppleCoreDriver::getSmoothWav() { return g_smooth; }
void AppleCoreDriver::setRecordWav(int mode) { g_recordWav = mode; }
int AppleCoreDriver::isRecordWav() { return g_recordWav; }
void AppleCoreDriver::debugEnable(bool on) { g_debug = on; }
bool AppleCoreDriver::getDebugValue() { return g_debug; }
void AppleCoreDriver::setWriteCmdLog(bool on) { g_cmdLog = on; }
bool AppleCoreDriver::WriteCmdLog() { return g_cmdLog; }
// Takes no value and always sets three resends.
void AppleCoreDriver::setMaxResendTimes() { g_maxResend = 3; }
int AppleCoreDriver::maxResendTimes() { return g_maxResend; }

// Puts back the same values the atomics above start with.
void AppleCoreDriver::resetSettings()
{
    g_preamble0 = kPreamble0;
    g_preamble3 = kPreamble3;
    g_running = 0;
    g_amplitude = 32767;
    g_absZero = 0;
    g_frameId = false;
    g_smooth = true;
    g_recordWav = 0;
    g_debug = false;
    g_cmdLog = false;
    g_maxResend = 0;
}
