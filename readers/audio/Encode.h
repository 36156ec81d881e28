#pragma once
// Turns link frames into differential Manchester PCM (44.1 kHz, mono, signed
// 16-bit). Plain code over sample buffers: no audio device, no event loop.
#include <cstdint>
#include <vector>

class Encode {
public:
    // The frame work area: longer frames are refused (an empty buffer).
    static constexpr int kWorkAreaBytes = 300;

    // Samples per bit for a rate code (0 -> 24, 3 -> 6), 0 for any other.
    static int stepFor(int baudRate);

    // The frame's samples; empty for a bad rate code or a frame too long.
    std::vector<int16_t> encode(const uint8_t* data, int len, int baudRate) const;
    std::vector<int16_t> encodeWaitFrame(int baudRate) const { return encodeControl(0, baudRate); }
    std::vector<int16_t> encodeResendFrame(int baudRate) const { return encodeControl(1, baudRate); }

    // Building blocks: each writes at `offset` and answers the new offset.
    int addLowHigh(int16_t* buf, int offset, int step) const;
    int addHighLow(int16_t* buf, int offset, int step) const;
    int addHighHigh(int16_t* buf, int offset, int step) const;
    int addLowLow(int16_t* buf, int offset, int step) const;
    int addBit(int bit, int16_t* buf, int offset, int step) const;
    int addByte(uint8_t byte, int16_t* buf, int offset, int step) const;
    int addPrecursorFrame(int16_t* buf, int offset, int step) const;
    int addSyncFrame(int16_t* buf, int offset, int step) const;
    int addEndFrame(int16_t* buf, int offset, int step) const;
    static void smoothSendPCM(int16_t* buf, int len);
    // Samples of a frame of `byteCount` bytes with the running preamble.
    static int calcCommandNeddBufferLength(int byteCount, int step);

private:
    std::vector<int16_t> encodeControl(int bit, int baudRate) const;
    int16_t amplitude() const;
};
