// The receive side of the reader link over arbitrary notifications: the first
// byte of each chunk of input says how long the next notification is.
#include "BleReplyFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BleReceiveBuffer rx;
    size_t p = 0;
    while (p < size) {
        const size_t n = std::min<size_t>(size_t(data[p]) + 1, size - p - 1);
        ++p;
        rx.append(data + p, int(n));
        p += n;
        if (rx.count() > BleReceiveBuffer::kCapacity)
            std::abort();
        switch (rx.verdict()) {
        case BleReceiveBuffer::Verdict::Complete:
            if (int(rx.length()) + BleReceiveBuffer::kHeader != rx.count())
                std::abort();
            rx.clear();
            break;
        case BleReceiveBuffer::Verdict::WaitFrame:
        case BleReceiveBuffer::Verdict::Broken:
            rx.clear();
            break;
        case BleReceiveBuffer::Verdict::Incomplete:
            break;
        }
    }
    return 0;
}
