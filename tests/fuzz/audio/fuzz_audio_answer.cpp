// The driver's answer parsing over arbitrary chunks: the device check's
// information, the chain trailer, the CRC check. The first byte of each piece
// of input says how long the next chunk is.
#include "AppleAudioDriver.h"
#include "MVAudioUtils.h"

#include <QString>
#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t p = 0;
    while (p < size) {
        const size_t n = std::min<size_t>(size_t(data[p]) + 1, size - p - 1);
        ++p;
        const uint8_t* chunk = data + p;
        QString info;
        if (AppleAudioDriver::parseDeviceInfo(chunk, int(n), &info) && info.size() > int(n))
            std::abort();
        const int next = AppleAudioDriver::chainNext(chunk, int(n));
        if (next > 255 || (next >= 0 && n < 4))
            std::abort();
        MVAudioUtils::checkCRC(chunk, n);
        p += n;
    }
    return 0;
}
