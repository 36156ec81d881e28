// Both demodulators over arbitrary recordings: the first byte picks the zero
// threshold, the rest are 16-bit samples fed in blocks of arbitrary size.
// Every frame delivered must fit the demodulator's byte buffer.
#include "AbstractDecode.h"
#include "AppleCoreDriver.h"
#include "DecodeCallbackInt.h"
#include "DecodeFactory.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
struct Check : DecodeCallbackInt {
    int cbRetResolveData(const uint8_t* d, int n) override
    {
        if (!d || n < 1 || n > AbstractDecode::kByteBufSize)
            std::abort();
        return 0;
    }
    int cbFrameResend() override { return 0; }
    int cbFrameWait() override { return 0; }
    int cbDecodeError(const uint8_t*, int n, int bits) override
    {
        if (n < 0 || n > AbstractDecode::kByteBufSize || bits < 0 || bits > 8)
            std::abort();
        return 0;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    AppleCoreDriver::setAbsZeroValue(int(data[0]) * 64);
    const uint8_t block = data[1];
    std::vector<int16_t> samples((size - 2) / 2);
    if (samples.empty())
        return 0; // nothing to feed (and no buffer to copy into)
    std::memcpy(samples.data(), data + 2, samples.size() * 2);
    for (int rate : {0, 3}) {
        // The quantised path, and the peak-based one over the raw samples.
        for (bool peaks : {false, true}) {
            Check c;
            auto d = DecodeFactory::newInstance()->createDecode(rate);
            d->initCallbackFun(&c);
            const int step = 1 + block * 64;
            for (std::size_t at = 0; at < samples.size(); at += std::size_t(step)) {
                const int n = int(std::min<std::size_t>(std::size_t(step), samples.size() - at));
                if (peaks)
                    d->feedPeaks(samples.data() + at, n);
                else
                    d->feed(samples.data() + at, n);
            }
        }
    }
    return 0;
}
