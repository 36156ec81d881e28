#pragma once
// The reader's side of the audio jack, written from its own reading of the
// line code: frames as half-bit levels, and a channel between the two ends
// (gain, polarity, DC offset, noise, clock skew, delay).
#include <cstdint>
#include <random>
#include <vector>

namespace sim::audio {

// Half-bit levels (+1 / -1) of a frame as the reader sends it: a preamble of
// 0 bits, a sync before each group of up to 4 bytes, bytes least significant
// bit first, the end (three half-bits at the level opposite to the last one,
// then a change) and a short tail of alternating half-bits.
std::vector<int> readerFrame(const std::vector<uint8_t>& bytes, int preambleBits = 8);
// A control frame: sync, one bit (1 resend, 0 wait), end.
std::vector<int> readerControlFrame(int bit, int preambleBits = 8);
// The phone's own frame shape: its end is three whole violation periods.
std::vector<int> phoneShapedFrame(const std::vector<uint8_t>& bytes, int preambleBits = 8);

struct Channel {
    double gain = 1.0;
    bool invert = false;
    double dcOffset = 0.0;   // fraction of full scale
    double snrDb = 0.0;      // 0: no noise
    double skew = 0.0;       // relative clock error of the reader
    int delaySamples = 0;
    int tailSamples = 600;   // silence after the frame
    unsigned seed = 1;
};

// 44.1 kHz samples of half-bit levels at `samplesPerHalf` through the channel.
std::vector<int16_t> render(const std::vector<int>& halves, double samplesPerHalf, const Channel& channel);

// Passes samples (e.g. the phone's PCM) through the channel.
std::vector<int16_t> transmit(const std::vector<int16_t>& samples, const Channel& channel);

// CRC-16/MCRF4XX, the reader's own.
uint16_t crc16(const uint8_t* data, std::size_t len);

} // namespace sim::audio
