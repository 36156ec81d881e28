/*
 * Turns bytes into differential Manchester PCM of ±amplitude samples, with each bit taking step
 * samples. Every bit changes level halfway through; a 0 also changes level at its start, and a 1
 * keeps the previous level. A frame is a preamble of 0 bits, then groups of up to four bytes, each
 * led by a sync. The frame closes with an end pattern and can be smoothed afterwards.
 */
#include "Encode.h"

#include "AppleCoreDriver.h"

#include <algorithm>

int Encode::stepFor(int baudRate)
{
    // Rate code 0 gives 24 samples a bit, 3 gives 6, and any other code gives 0, which makes
    // encode return nothing.
    return baudRate == 0 ? 24 : baudRate == 3 ? 6 : 0;
}

int16_t Encode::amplitude() const
{
    return AppleCoreDriver::getChannelAmplitude();
}

int Encode::addLowHigh(int16_t* buf, int offset, int step) const
{
    const int16_t a = amplitude();
    for (int i = 0; i < step; ++i)
        buf[offset + i] = i < step / 2 ? int16_t(-a) : a;
    return offset + step;
}

int Encode::addHighLow(int16_t* buf, int offset, int step) const
{
    const int16_t a = amplitude();
    for (int i = 0; i < step; ++i)
        buf[offset + i] = i < step / 2 ? a : int16_t(-a);
    return offset + step;
}

int Encode::addHighHigh(int16_t* buf, int offset, int step) const
{
    std::fill(buf + offset, buf + offset + step, amplitude());
    return offset + step;
}

int Encode::addLowLow(int16_t* buf, int offset, int step) const
{
    std::fill(buf + offset, buf + offset + step, int16_t(-amplitude()));
    return offset + step;
}

int Encode::addBit(int bit, int16_t* buf, int offset, int step) const
{
    // The very first bit has no previous level, so it starts low whatever its value.
    if (offset == 0)
        return addLowHigh(buf, offset, step);
    // The previous level is read back from the buffer, which is why smoothing may only run once
    // the whole frame is written.
    const bool lastHigh = buf[offset - 1] == amplitude();
    if (bit == 0)
        return lastHigh ? addLowHigh(buf, offset, step) : addHighLow(buf, offset, step);
    return lastHigh ? addHighLow(buf, offset, step) : addLowHigh(buf, offset, step);
}

int Encode::addByte(uint8_t byte, int16_t* buf, int offset, int step) const
{
    // Bits go out least significant first.
    for (int b = 0; b < 8; ++b)
        offset = addBit((byte >> b) & 1, buf, offset, step);
    return offset;
}

int Encode::addPrecursorFrame(int16_t* buf, int offset, int step) const
{
    for (int i = 0; i < AppleCoreDriver::getPreambleBit(); ++i)
        offset = addBit(0, buf, offset, step);
    return offset;
}

int Encode::addSyncFrame(int16_t* buf, int offset, int step) const
{
    const bool lastHigh = offset > 0 && buf[offset - 1] == amplitude();
    // The sync holds one level for a whole bit, opposite to the last one, which no data bit does
    // because data bits always change level halfway; a 0 bit follows it.
    offset = lastHigh ? addLowLow(buf, offset, step) : addHighHigh(buf, offset, step);
    return addBit(0, buf, offset, step);
}

int Encode::addEndFrame(int16_t* buf, int offset, int step) const
{
    // The end pattern is three whole-bit steps of alternating level, starting opposite to the last
    // level.
    const bool lastHigh = offset > 0 && buf[offset - 1] == amplitude();
    if (lastHigh) {
        offset = addLowLow(buf, offset, step);
        offset = addHighHigh(buf, offset, step);
        return addLowLow(buf, offset, step);
    }
    offset = addHighHigh(buf, offset, step);
    offset = addLowLow(buf, offset, step);
    return addHighHigh(buf, offset, step);
}

void Encode::smoothSendPCM(int16_t* buf, int len)
{
    int i = 0;
    while (i + 1 < len) {
        // Each pair of samples that differ is halved and then skipped past. For example, [a, a,
        // -a, -a] becomes [a, a/2, -a/2, -a].
        if (buf[i] != buf[i + 1]) {
            buf[i] = int16_t(buf[i] / 2);
            buf[i + 1] = int16_t(buf[i + 1] / 2);
            i += 2;
        } else {
            i += 1;
        }
    }
}

int Encode::calcCommandNeddBufferLength(int byteCount, int step)
{
    const int preamble = std::max(0, AppleCoreDriver::getPreambleBit());
    const int groups = std::max(1, (byteCount + 3) / 4);
    // The length is the preamble, plus two steps for each group's sync, plus 8 steps for each
    // byte, plus 3 end steps. For example, 7 bytes with a preamble of 10 and a step of 6 give
    // (10+4+56+3)*6 = 438 samples; zero bytes still count as one group.
    return (preamble + 2 * groups + 8 * byteCount + 3) * step;
}

std::vector<int16_t> Encode::encode(const uint8_t* data, int len, int baudRate) const
{
    const int step = stepFor(baudRate);
    // Refuses an unknown rate, a negative or oversized length, and null data when the length is
    // not zero.
    if (!step || len < 0 || len > kWorkAreaBytes || (len > 0 && !data))
        return {};
    std::vector<uint8_t> work(data, data + len);
    std::vector<int16_t> pcm(std::size_t(calcCommandNeddBufferLength(len, step)));
    int16_t* buf = pcm.data();
    int offset = addPrecursorFrame(buf, 0, step);
    int i = 0;
    // The do-while writes a sync even when there are no bytes, which matches the one group counted
    // for an empty frame.
    do {
        offset = addSyncFrame(buf, offset, step);
        for (int g = 0; g < 4 && i < len; ++g, ++i)
            offset = addByte(work[std::size_t(i)], buf, offset, step);
    } while (i < len);
    offset = addEndFrame(buf, offset, step);
    if (AppleCoreDriver::getSmoothWav())
        smoothSendPCM(buf, offset);
    return pcm;
}

std::vector<int16_t> Encode::encodeControl(int bit, int baudRate) const
{
    const int step = stepFor(baudRate);
    if (!step)
        return {};
    // The preamble, the sync's 2 steps, the one bit and the 3 end steps make preamble + 6 steps.
    std::vector<int16_t> pcm(std::size_t((std::max(0, AppleCoreDriver::getPreambleBit()) + 6) * step));
    int16_t* buf = pcm.data();
    int offset = addPrecursorFrame(buf, 0, step);
    offset = addSyncFrame(buf, offset, step);
    offset = addBit(bit, buf, offset, step);
    offset = addEndFrame(buf, offset, step);
    if (AppleCoreDriver::getSmoothWav())
        smoothSendPCM(buf, offset);
    return pcm;
}
