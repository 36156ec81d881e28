#pragma once
#include <cstdint>

// What a demodulator reports, on its decoding thread.
class DecodeCallbackInt {
public:
    virtual ~DecodeCallbackInt() = default;
    virtual int cbRetResolveData(const uint8_t* data, int len) = 0;
    virtual int cbFrameResend() = 0;
    virtual int cbFrameWait() = 0;
    virtual int cbRunStatusNote() { return 0; }
    // A frame broke off after `len` bytes and `bitCount` more bits.
    virtual int cbDecodeError(const uint8_t* data, int len, int bitCount) { return 0; }
};
