/*
 * Builds the reader's frames as half-bit levels, turns them or the phone's own samples into 16-bit
 * PCM through a channel model, and computes the frame CRC. Halves keeps a running level, and the
 * public builders chain a preamble, byte groups and an end shape onto it. render spreads the
 * levels over the sample grid, blending a sample that a level change falls inside. finish, shared
 * with transmit, adds delay and tail silence, gain, polarity, DC offset and seeded noise.
 */
#include "AudioPeer.h"

#include <algorithm>
#include <cmath>

namespace sim::audio {
namespace {

// `last` is the level of the latest half pushed, or the next one after a flip; starting at +1, the
// first 0 bit opens at -1.
struct Halves {
    std::vector<int> v;
    int last = 1;
    void push(int level) { v.push_back(level); last = level; }
    void flip() { last = -last; }
    // Every bit changes level in its middle; a 0 also changes at its start, while a 1 keeps the
    // previous level, so from last = +1, bit(0) gives -1,+1 and then bit(1) gives +1,-1.
    void bit(int b)
    {
        if (b == 0)
            flip();
        push(last);
        flip();
        push(last);
    }
    // A change followed by a whole bit at one level, which no data bit can produce, then a 0 bit.
    void sync()
    {
        flip();
        push(last);
        push(last);
        bit(0);
    }
    void preamble(int bits)
    {
        for (int i = 0; i < bits; ++i)
            bit(0);
    }
    void bytes(const std::vector<uint8_t>& data, bool readerEnd)
    {
        std::size_t i = 0;
        // The do-while gives even empty data one sync; each sync leads a group of at most 4 bytes.
        do {
            sync();
            for (int g = 0; g < 4 && i < data.size(); ++g, ++i) {
                for (int b = 0; b < 8; ++b)
                    bit((data[i] >> b) & 1);
            }
        } while (i < data.size());
        (void)readerEnd;
    }
    void readerEnd()
    {
        // Three halves at one level after a change, then four alternating halves.
        flip();
        push(last);
        push(last);
        push(last);
        for (int k = 0; k < 4; ++k) {
            flip();
            push(last);
        }
    }
    void phoneEnd()
    {
        // Three whole-bit periods, each at one level and opposite to the one before.
        for (int k = 0; k < 3; ++k) {
            flip();
            push(last);
            push(last);
        }
    }
};

} // namespace

std::vector<int> readerFrame(const std::vector<uint8_t>& bytes, int preambleBits)
{
    Halves h;
    h.preamble(preambleBits);
    h.bytes(bytes, true);
    h.readerEnd();
    return h.v;
}

std::vector<int> readerControlFrame(int bit, int preambleBits)
{
    Halves h;
    h.preamble(preambleBits);
    h.sync();
    h.bit(bit);
    h.readerEnd();
    return h.v;
}

std::vector<int> phoneShapedFrame(const std::vector<uint8_t>& bytes, int preambleBits)
{
    Halves h;
    h.preamble(preambleBits);
    h.bytes(bytes, false);
    h.phoneEnd();
    return h.v;
}

namespace {
std::vector<int16_t> finish(std::vector<double> wave, const Channel& c)
{
    // Seeded from the channel, so the same seed always gives the same noise.
    std::mt19937 rng(c.seed);
    double noiseRms = 0;
    // Noise RMS is set against the gained full scale: gain 1 at 20 dB gives 32767 / 10 = 3276.7;
    // snrDb 0 or below adds no noise.
    if (c.snrDb > 0)
        noiseRms = c.gain * 32767.0 / std::pow(10.0, c.snrDb / 20.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<int16_t> out;
    out.reserve(wave.size() + std::size_t(c.delaySamples + c.tailSamples));
    auto emit = [&](double v) {
        // The DC offset is a fraction of full scale and is not scaled by gain; the delay and tail
        // silence also get the offset and the noise.
        double s = v * c.gain * (c.invert ? -1 : 1) + c.dcOffset * 32767.0;
        if (noiseRms > 0)
            s += noise(rng) * noiseRms;
        out.push_back(int16_t(std::clamp(std::lround(s), -32768L, 32767L)));
    };
    for (int i = 0; i < c.delaySamples; ++i)
        emit(0);
    for (double v : wave)
        emit(v);
    for (int i = 0; i < c.tailSamples; ++i)
        emit(0);
    return out;
}
} // namespace

std::vector<int16_t> render(const std::vector<int>& halves, double samplesPerHalf, const Channel& c)
{
    const double perHalf = samplesPerHalf * (1.0 + c.skew);
    // Skew stretches every half-bit, so the frame lasts ceil(halves × perHalf) samples.
    const std::size_t n = std::size_t(std::ceil(double(halves.size()) * perHalf));
    std::vector<double> wave(n);
    // Each sample is the mean level over its own interval, as a band-limited
    // channel would leave an edge that falls between two samples.
    auto levelAt = [&](double t) {
        return halves[std::min(halves.size() - 1, std::size_t(t / perHalf))];
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double a = double(i);
        const double b = a + 1.0;
        // With perHalf 2.5, sample 2 spans [2,3) and the edge 2.5 lies inside, so it gets half 0 ×
        // 0.5 + half 1 × 0.5, which is 0 where the two differ.
        const double edge = std::ceil(a / perHalf) * perHalf; // next half-bit boundary
        double v;
        // The min keeps the second lookup before the end of the wave, and levelAt also clamps its
        // index to the last half.
        if (edge > a && edge < b)
            v = levelAt(a) * (edge - a) + levelAt(std::min(edge, double(n) - 1e-9)) * (b - edge);
        else
            v = levelAt(a);
        wave[i] = v * 32767.0;
    }
    return finish(std::move(wave), c);
}

std::vector<int16_t> transmit(const std::vector<int16_t>& samples, const Channel& c)
{
    std::vector<double> wave(samples.size());
    // Skew by linear interpolation of the phone's samples.
    const double step = 1.0 / (1.0 + c.skew);
    std::vector<double> resampled;
    // Skew 0.01 gives step ≈ 0.990, so about 1% more samples; the loop stops while a right
    // neighbour still exists, and fewer than two samples give nothing.
    for (double t = 0; t + 1 < double(samples.size()); t += step) {
        const std::size_t i = std::size_t(t);
        const double f = t - double(i);
        resampled.push_back(samples[i] * (1 - f) + samples[i + 1] * f);
    }
    (void)wave;
    return finish(std::move(resampled), c);
}

uint16_t crc16(const uint8_t* data, std::size_t len)
{
    // Bits are taken least significant first with no final inversion; empty input returns the
    // start value unchanged.
    uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < len; ++i) {
        for (int b = 0; b < 8; ++b) {
            const bool mix = ((crc ^ (data[i] >> b)) & 1) != 0;
            crc >>= 1;
            if (mix)
                crc ^= 0x8408;
        }
    }
    return crc;
}

} // namespace sim::audio
