// The exchange entry of AppleCoreDriver: one exchange at a time in the process.
#include "AppleCoreDriver.h"

#include "DiffManchester.h"

#include <Dispatch.h>

#include <mutex>

namespace {
// g_exchangeMutex serialises whole exchanges; g_runningMutex guards only the pointer to the
// running link, so transCommandStop can reach it without waiting for the exchange to end.
std::mutex g_exchangeMutex;
std::mutex g_runningMutex;
DiffManchester* g_running = nullptr;
constexpr int kAnswerCapacity = 300;
constexpr int kFullPreambleLength = 17;
constexpr int kFullPreamble = 735;
} // namespace

int AppleCoreDriver::transCommand(const uint8_t* cmd, int cmdLen, uint8_t* resBuf, int baudRate, double timeOut)
{
    if (!pos::requireWorkerThread("audio-jack exchange"))
        return -1;
    std::lock_guard exchange(g_exchangeMutex);
    if (!cmd || !resBuf || cmdLen <= 0)
        return -1;
    // A 17-byte command at rate 3 is sent with the full 735-bit preamble instead of the configured
    // one; the configured rate-3 preamble is restored after it.
    const bool full = cmdLen == kFullPreambleLength && baudRate == 3;
    setRunningPreambleBit(full ? kFullPreamble : preambleFor(baudRate == 0 ? 0 : 3));
    DiffManchester link(baudRate);
    {
        std::lock_guard l(g_runningMutex);
        g_running = &link;
    }
    // The link is told the answer buffer holds 300 bytes, whatever size the caller's buffer has.
    const int result = link.sendCommand(cmd, cmdLen, resBuf, kAnswerCapacity, timeOut);
    {
        std::lock_guard l(g_runningMutex);
        g_running = nullptr;
    }
    if (full)
        setRunningPreambleBit(preambleFor(3));
    return result;
}

void AppleCoreDriver::transCommandStop()
{
    std::lock_guard l(g_runningMutex);
    if (g_running)
        g_running->stopDecode();
}
