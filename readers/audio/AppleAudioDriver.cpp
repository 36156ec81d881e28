/*
 * Drives a card reader over the audio jack as process-wide state. initAudioDriver sets the link's
 * amplitude settings for the phone model and keeps the parameter map. InitAudioRouteListener
 * clears the jack flag and re-arms it from route changes, and checkDevice asks the reader for its
 * information and then sends the parameters. transCommand passes a command to AppleCoreDriver and,
 * while the reader answers in chained chunks, asks for each next chunk and gathers them into the
 * caller's buffer. The flags are atomics; the device text, parameters and listener share one
 * mutex, and each state change is posted to the listener.
 */
#include "AppleAudioDriver.h"

#include "AppleCoreDriver.h"
#include "AudioSession.h"
#include "UIDeviceHardware.h"

#include <QDebug>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

// State texts posted to the listener when a reader passes the device check and when it is removed;
// a failed check posts a third text.
const QString AppleAudioDriver::kDeviceInState = QStringLiteral("plugged");
const QString AppleAudioDriver::kDeviceOutState = QStringLiteral("removed");

namespace {
constexpr double kCommandTimeOut = 3.0;
constexpr int kChunkBufSize = 300;

// An exchange needs all three flags: initialised (set by initAudioDriver), jack ready (headset
// route up) and present (device check passed); transCommand returns -5 or -4 when one is missing.
std::atomic<bool> g_initialised{false};
std::atomic<bool> g_jackReady{false};
std::atomic<bool> g_present{false};
// Rate passed to each exchange; setCurrentBaudRate accepts only 0 or 3.
std::atomic<int> g_baudRate{3};
std::mutex g_mutex;
QString g_devInfo;
QMap<QString, QString> g_params;
// Set when the first parameter map is stored, so later initAudioDriver calls keep that first map
// until resetForTest.
bool g_haveParams = false;
std::function<void(const QString&)> g_listener;

void postState(const QString& state)
{
    // The listener is copied under the lock and called outside it, so a listener may call
    // getDevInfo or setStateListener without blocking on the non-recursive g_mutex.
    std::function<void(const QString&)> listener;
    {
        std::lock_guard l(g_mutex);
        listener = g_listener;
    }
    if (listener)
        listener(state);
}

// Per-model table read by AppleAudioManager::parseXML; the Default row comes last, so a model with
// no row of its own falls back to it.
const char* kMobileConfig =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<configs><version version=\"1.0.0.0\"/>"
    "<mobile>iPhone 5s<ResponseDelay>0</ResponseDelay><ResponsePreLength>10</ResponsePreLength>"
    "<PreLength>10</PreLength><ChannelAmplitude>32767</ChannelAmplitude><AbsZeroValue>3000</AbsZeroValue></mobile>"
    "<mobile>iPhone 5<ResponseDelay>0</ResponseDelay><ResponsePreLength>10</ResponsePreLength>"
    "<PreLength>10</PreLength><ChannelAmplitude>32767</ChannelAmplitude><AbsZeroValue>3000</AbsZeroValue></mobile>"
    "<mobile>iPhone 4s<ResponseDelay>0</ResponseDelay><ResponsePreLength>10</ResponsePreLength>"
    "<PreLength>10</PreLength><ChannelAmplitude>32767</ChannelAmplitude><AbsZeroValue>9000</AbsZeroValue></mobile>"
    "<mobile>iPhone 4<ResponseDelay>0</ResponseDelay><ResponsePreLength>10</ResponsePreLength>"
    "<PreLength>10</PreLength><ChannelAmplitude>6553</ChannelAmplitude><AbsZeroValue>9000</AbsZeroValue></mobile>"
    "<mobile>iPhone 3GS<ResponseDelay>0</ResponseDelay><ResponsePreLength>10</ResponsePreLength>"
    "<PreLength>10</PreLength><ChannelAmplitude>6553</ChannelAmplitude><AbsZeroValue>9000</AbsZeroValue></mobile>"
    "<mobile>Default<ResponseDelay>0</ResponseDelay><ResponsePreLength>10</ResponsePreLength>"
    "<PreLength>10</PreLength><ChannelAmplitude>32767</ChannelAmplitude><AbsZeroValue>9000</AbsZeroValue></mobile>"
    "</configs>";
} // namespace

QString AppleAudioDriver::getAADVersion()
{
    return QStringLiteral("V1.00.00.%1").arg(QStringLiteral("R4963"));
}

QString AppleAudioDriver::getVersion()
{
    return QStringLiteral("V4.00.00R982");
}

QString AppleAudioDriver::getMobileConfig()
{
    return QString::fromUtf8(kMobileConfig);
}

void AppleAudioDriver::initAudioDriver(const QMap<QString, QString>& params)
{
    // Every init puts the rate back to 3, undoing an earlier setCurrentBaudRate.
    g_baudRate = 3;
    AppleCoreDriver::setFrameID(true);
    AppleCoreDriver::debugEnable(false);
    const QString model = MV_UIDeviceHardware::platformString();
    // Same amplitude and zero values as the table's rows; a model not named here, such as iPhone
    // 4s, gets 32767 and 9000.
    if (model == QLatin1String("iPhone 4") || model == QLatin1String("iPhone 3GS")) {
        AppleCoreDriver::setChannelAmplitude(6553);
        AppleCoreDriver::setAbsZeroValue(9000);
    } else if (model == QLatin1String("iPhone 5") || model == QLatin1String("iPhone 5s")) {
        AppleCoreDriver::setChannelAmplitude(32767);
        AppleCoreDriver::setAbsZeroValue(3000);
    } else {
        AppleCoreDriver::setChannelAmplitude(32767);
        AppleCoreDriver::setAbsZeroValue(9000);
    }
    {
        std::lock_guard l(g_mutex);
        if (!g_haveParams) {
            g_params = params;
            g_haveParams = true;
        }
    }
    // The jack counts as ready and no reader as present until checkDevice succeeds.
    g_initialised = true;
    g_present = false;
    g_jackReady = true;
    setMaxVolume();
}

bool AppleAudioDriver::InitAudioRouteListener()
{
    // No exchange runs until the session reports a HeadsetInOut route; any other route is handled
    // as removal of the reader.
    g_jackReady = false;
    auto session = AudioSession::current();
    if (!session) {
        qInfo("ERROR INITIALIZING AUDIO SESSION! %d\n", -1);
        return false;
    }
    session->setRouteListener([](const QString& route) {
        if (route == QLatin1String("HeadsetInOut"))
            g_jackReady = true;
        else
            deviceOut();
    });
    return true;
}

bool AppleAudioDriver::checkDevice()
{
    if (!g_jackReady)
        return false;
    // The device check is framed without the frame ID; the frame ID is switched back on only when
    // the check succeeds, and otherwise stays off.
    AppleCoreDriver::setFrameID(false);
    const uint8_t cmd[] = {0xFE, 0x01, 0x01, 0x03, 0x00};
    std::array<uint8_t, kChunkBufSize> answer{};
    // Goes to the core link directly at rate 3, because g_present is still false here and
    // transCommand would return -4.
    const int n = AppleCoreDriver::transCommand(cmd, 5, answer.data(), 3, kCommandTimeOut);
    QString info;
    if (parseDeviceInfo(answer.data(), n, &info)) {
        {
            std::lock_guard l(g_mutex);
            g_devInfo = info;
        }
        g_present = true;
        AppleCoreDriver::setFrameID(true);
        // Runs after g_present is set, since its commands go through transCommand, which refuses
        // them while no reader is present.
        configPram();
        postState(kDeviceInState);
        return true;
    }
    g_present = false;
    postState(QStringLiteral("unknow Device"));
    return false;
}

void AppleAudioDriver::configPram()
{
    if (!g_jackReady)
        return;
    QMap<QString, QString> params;
    {
        std::lock_guard l(g_mutex);
        params = g_params;
    }
    auto send = [](uint8_t p2, int value) {
        // Each value is sent as two big-endian bytes after F0 p2 00 00 02: a ResponsePreLength of
        // 10 becomes F0 C7 00 00 02 00 0A.
        const uint8_t cmd[] = {0xF0, p2, 0x00, 0x00, 0x02, uint8_t((value >> 8) & 0xFF), uint8_t(value & 0xFF)};
        std::array<uint8_t, kChunkBufSize> answer{};
        transCommand(cmd, 7, answer.data(), int(answer.size()));
    };
    // A key missing from the map reads as empty text and is sent as 0.
    send(0xC6, params.value(QStringLiteral("ResponseDelay")).toInt());
    send(0xC7, params.value(QStringLiteral("ResponsePreLength")).toInt());
    // PreLength sets the rate-3 preamble as a percentage of 735 bits: the table's 10 gives 73.
    AppleCoreDriver::setPreambleTime(params.value(QStringLiteral("PreLength")).toInt(), 3);
}

int AppleAudioDriver::transCommand(const uint8_t* cmd, int cmdLen, uint8_t* resBuf, int resCap)
{
    if (!g_present || !g_jackReady)
        return -4;
    if (!g_initialised)
        return -5;
    // cmdLen is capped at kCommandBufSize (300) because the command is copied into a buffer of
    // that size, which is then reused for the chain requests.
    if (!cmd || !resBuf || cmdLen <= 0 || cmdLen > kCommandBufSize || resCap <= 0)
        return -1;
    std::array<uint8_t, kCommandBufSize> command{};
    std::memcpy(command.data(), cmd, std::size_t(cmdLen));
    int len = cmdLen;
    int offset = 0;
    // Chain example: a 10-byte chunk ending 00 02 88 81 is copied at offset 0, so the offset
    // becomes 6 and chunk 2 is requested with F0 80 00 00 02. A 5-byte unchained reply is then
    // copied at 6 and 11 is returned.
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        std::array<uint8_t, kChunkBufSize> answer{};
        const int n = AppleCoreDriver::transCommand(command.data(), len, answer.data(), g_baudRate, kCommandTimeOut);
        // Zero or a negative code from the link ends the gathering and is returned as is; bytes
        // from earlier chunks stay in resBuf.
        if (n < 1)
            return n;
        uint8_t next = 0;
        const int taken = takeChunk(answer.data(), n, resBuf, resCap, &offset, &next);
        if (taken != kChainMore)
            return taken;
        const uint8_t more[] = {0xF0, 0x80, 0x00, 0x00, next};
        std::memcpy(command.data(), more, sizeof more);
        len = int(sizeof more);
    }
    return -1; // a reader that never ends its chain
}

bool AppleAudioDriver::parseDeviceInfo(const uint8_t* answer, int n, QString* info)
{
    // The information's length byte must fit inside the answer before 90 00.
    if (!answer || n < 2 || answer[n - 2] != 0x90 || answer[n - 1] != 0x00 || answer[1] > std::max(0, n - 4))
        return false;
    // The text is the answer[1] bytes after the two leading bytes: for an 8-byte answer with
    // answer[1] = 4 it is bytes 2 to 5, followed by 90 00.
    if (info)
        *info = QString::fromLatin1(reinterpret_cast<const char*>(answer + 2), answer[1]);
    return true;
}

int AppleAudioDriver::chainNext(const uint8_t* chunk, int n)
{
    // A chunk shorter than four bytes cannot carry the trailer and is taken as unchained.
    if (!chunk || n < 4 || chunk[n - 2] != 0x88 || chunk[n - 1] != 0x81)
        return -1;
    // Only the low byte is kept: A = 01, B = 0A gives 0x1A; A = 12, B = 03 gives 0x23.
    return uint8_t((chunk[n - 4] << 4) | chunk[n - 3]);
}

int AppleAudioDriver::takeChunk(const uint8_t* chunk, int n, uint8_t* resBuf, int resCap, int* offset, uint8_t* next)
{
    // The whole chunk, trailer included, must fit at the offset.
    if (!chunk || n < 1 || !resBuf || !offset || *offset < 0 || *offset + n > resCap)
        return -1; // the caller's buffer cannot hold the whole answer
    std::memcpy(resBuf + *offset, chunk, std::size_t(n));
    const int chained = chainNext(chunk, n);
    if (chained < 0)
        return *offset + n;
    *offset += n - 4;
    // Chunk number 0 in the trailer marks the last chunk; its trailer stays in resBuf past the
    // returned length.
    if (chained == 0)
        return *offset;
    if (next)
        *next = uint8_t(chained);
    return kChainMore;
}

void AppleAudioDriver::transCommandStop()
{
    AppleCoreDriver::transCommandStop();
}

void AppleAudioDriver::deviceOut()
{
    {
        std::lock_guard l(g_mutex);
        g_devInfo.clear();
    }
    // Clearing the jack flag too blocks every exchange until a later init or a HeadsetInOut route
    // sets it again.
    g_present = false;
    g_jackReady = false;
    postState(kDeviceOutState);
    AppleCoreDriver::setMaxResendTimes();
}

int AppleAudioDriver::setCurrentBaudRate(int baudRate)
{
    // Any rate other than 0 or 3 is refused with -10 and the current rate is kept.
    if (baudRate != 0 && baudRate != 3)
        return -10;
    g_baudRate = baudRate;
    return 0;
}

void AppleAudioDriver::setMaxVolume()
{
    // The simulated route always plays at full volume; nothing to set.
}

QString AppleAudioDriver::getDevInfo()
{
    std::lock_guard l(g_mutex);
    return g_devInfo;
}

bool AppleAudioDriver::isDevicePresent() { return g_present; }
bool AppleAudioDriver::isJackReady() { return g_jackReady; }

void AppleAudioDriver::setStateListener(std::function<void(const QString&)> listener)
{
    std::lock_guard l(g_mutex);
    g_listener = std::move(listener);
}

// Returns the driver to its start-of-process state; the listener is kept.
void AppleAudioDriver::resetForTest()
{
    g_initialised = false;
    g_jackReady = false;
    g_present = false;
    g_baudRate = 3;
    std::lock_guard l(g_mutex);
    g_devInfo.clear();
    g_params.clear();
    g_haveParams = false;
}
