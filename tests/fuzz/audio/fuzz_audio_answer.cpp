// The driver's answer parsing over arbitrary chunks: the device check's
// information, the chain trailer, the CRC check, and the chained answer
// gathered chunk by chunk as a command's exchange gathers it. The first byte
// of each piece of input says how long the next chunk is.
#include "AppleAudioDriver.h"
#include "MVAudioUtils.h"
#include "FuzzCheck.h"

#include <QString>
#include <algorithm>
#include <vector>
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exact-size, so that a write past the caller's buffer is caught.
    std::vector<uint8_t> answer(AppleAudioDriver::kCommandBufSize);
    int offset = 0;
    bool gathering = true;
    int chunks = 0;
    size_t p = 0;
    while (p < size) {
        const size_t n = std::min<size_t>(size_t(data[p]) + 1, size - p - 1);
        ++p;
        // An exact-size copy of the chunk, so that any read past it is caught.
        const std::vector<uint8_t> chunk(data + p, data + p + n);
        QString info;
        if (AppleAudioDriver::parseDeviceInfo(chunk.data(), int(n), &info))
            check(info.size() <= int(n));
        const int next = AppleAudioDriver::chainNext(chunk.data(), int(n));
        check(next <= 255 && (next < 0 || n >= 4));
        MVAudioUtils::checkCRC(chunk.data(), n);
        if (gathering && n > 0 && chunks < AppleAudioDriver::kMaxChunks) {
            ++chunks;
            uint8_t asked = 0;
            const int taken = AppleAudioDriver::takeChunk(chunk.data(), int(n), answer.data(), int(answer.size()),
                                                          &offset, &asked);
            if (taken == AppleAudioDriver::kChainMore) {
                // Only the trailer is dropped, and another chunk is asked for.
                check(next > 0 && asked == next && offset >= 0 && offset <= int(answer.size()));
            } else {
                check(taken >= -1 && taken <= int(answer.size()));
                gathering = false;
            }
        }
        p += n;
    }
    return 0;
}
