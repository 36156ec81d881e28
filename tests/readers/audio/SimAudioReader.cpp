/*
 * Stands in for an audio-jack reader: it decodes the phone's PCM output into frames, checks each
 * frame's CRC, asks a script for a reply and turns that reply back into PCM that an input thread
 * hands to the phone. enqueueOutput piles the phone's samples into m_heard and runs readPhoneFrame
 * over all of them until a complete frame comes out, then clears them. queueReply appends silence
 * and rendered half-bits to m_input, and run drains m_input in 0.1 s blocks of 44100 Hz mono. The
 * phone's thread and the input thread share all state under m_mutex, and startInput stops any
 * earlier thread before starting its own.
 */
#include "SimAudioReader.h"

#include <Clock.h>

#include <cmath>

namespace audiopeer {

std::optional<std::vector<uint8_t>> readPhoneFrame(const std::vector<int16_t>& pcm, double samplesPerHalf)
{
    // Runs of one sign, counted in half-bits.
    std::vector<int> h;
    int sign = 0;
    int run = 0;
    // Turns one run of same-sign samples into whole half-bits, rounded and never fewer than one:
    // with 3 samples a half, a run of 7 samples gives lround(2.33) = 2 half-bits, and a run of 1
    // gives 1.
    auto flush = [&] {
        if (sign == 0 || run == 0)
            return;
        const int n = std::max(1, int(std::lround(run / samplesPerHalf)));
        for (int k = 0; k < n; ++k)
            h.push_back(sign);
    };
    for (int16_t s : pcm) {
        // Samples between -1000 and 1000 keep the current sign, so a slow zero crossing does not
        // cut a run in two; leading quiet samples leave the sign at 0 and flush drops them.
        const int sg = s > 1000 ? 1 : s < -1000 ? -1 : sign;
        if (sg != sign) {
            flush();
            sign = sg;
            run = 0;
        }
        ++run;
    }
    flush();
    // Sync: a violation then a 0 bit; the preamble alternates every half-bit.
    std::size_t k = 1;
    // The pattern sought is two equal half-bits followed by two that each flip: a violation and
    // then, by the bit rule used below, a 0 bit.
    while (k + 3 < h.size() && !(h[k] == h[k + 1] && h[k + 2] == -h[k + 1] && h[k + 3] == -h[k + 2]))
        ++k;
    // No sync yet: the caller keeps the samples and tries again after its next buffer.
    if (k + 3 >= h.size())
        return std::nullopt;
    std::size_t pos = k + 4;
    std::vector<uint8_t> bytes;
    int bits = 0;
    uint8_t cur = 0;
    int inGroup = 0;
    for (;;) {
        // Running out of half-bits before the end marker means the frame is still playing.
        if (pos + 1 >= h.size())
            return std::nullopt;
        if (h[pos] == h[pos + 1]) {
            // A violation: a sync (then a 0 bit) or the end (three violations).
            if (bits != 0)
                return std::vector<uint8_t>{}; // broken off mid-byte
            if (pos + 3 >= h.size())
                return std::nullopt;
            // Three violations back to back end the frame; a second violation without a third
            // gives nullopt, whether the third pair is not yet heard or is not equal.
            if (h[pos + 2] == h[pos + 3]) {
                if (pos + 5 >= h.size() || h[pos + 4] != h[pos + 5])
                    return std::nullopt;
                return bytes;
            }
            // A single violation is an inner sync: its four half-bits are skipped and a new group
            // of up to four bytes begins.
            pos += 4;
            inGroup = 0;
            continue;
        }
        if (inGroup == 4)
            return std::vector<uint8_t>{}; // a fifth byte without a sync
        // Each bit has a mid-bit flip, since a pair of equal halves was taken as a violation
        // above. A 1 is a bit whose first half repeats the half before it, and a 0 is one that
        // flips at the boundary.
        const int bit = h[pos] == h[pos - 1] ? 1 : 0;
        // Bits fill each byte from the least significant end.
        cur |= uint8_t(bit << bits);
        pos += 2;
        if (++bits == 8) {
            bytes.push_back(cur);
            cur = 0;
            bits = 0;
            ++inGroup;
        }
    }
}

// Rate 0 gives 12 samples per half-bit and any other rate gives 3, so rate 0 runs four times
// slower on the line.
SimAudioReader::SimAudioReader(int baudRate)
    : m_half(baudRate == 0 ? 12.0 : 3.0)
{
    // tailSamples is held at zero here and in setChannel, whatever channel the caller passes.
    m_channel.tailSamples = 0;
}

SimAudioReader::~SimAudioReader()
{
    stopInput();
}

void SimAudioReader::setScript(Script script)
{
    std::lock_guard l(m_mutex);
    m_script = std::move(script);
}

void SimAudioReader::setChannel(const Channel& c)
{
    std::lock_guard l(m_mutex);
    m_channel = c;
    m_channel.tailSamples = 0;
}

void SimAudioReader::setEcho(double gain)
{
    std::lock_guard l(m_mutex);
    m_echo = gain;
}

void SimAudioReader::setRoute(const QString& route)
{
    RouteListener listener;
    {
        std::lock_guard l(m_mutex);
        m_route = route;
        // The listener is copied under the lock and called after the lock is released, so a
        // listener that calls routeName or setRouteListener does not deadlock on the non-recursive
        // mutex.
        listener = m_routeListener;
    }
    if (listener)
        listener(route);
}

QString SimAudioReader::routeName() const
{
    std::lock_guard l(m_mutex);
    return m_route;
}

void SimAudioReader::setRouteListener(RouteListener listener)
{
    std::lock_guard l(m_mutex);
    m_routeListener = std::move(listener);
}

std::vector<std::vector<uint8_t>> SimAudioReader::frames() const
{
    std::lock_guard l(m_mutex);
    return m_frames;
}

std::vector<double> SimAudioReader::playTimes() const
{
    std::lock_guard l(m_mutex);
    return m_playTimes;
}

std::vector<int> SimAudioReader::bufferBytes() const
{
    std::lock_guard l(m_mutex);
    return m_bufferBytes;
}

int SimAudioReader::badCrcFrames() const
{
    std::lock_guard l(m_mutex);
    return m_badCrc;
}

void SimAudioReader::enqueueOutput(std::vector<int16_t> buffer)
{
    std::lock_guard l(m_mutex);
    // Recorded in bytes, two per 16-bit sample.
    m_bufferBytes.push_back(int(buffer.size() * 2));
    // Only the first buffer after a decoded frame, or the very first buffer, is timed, so
    // playTimes holds one entry per frame the phone starts, resends included.
    if (m_newFrame) {
        m_playTimes.push_back(pos::Clock::instance().monotonicSeconds());
        m_newFrame = false;
    }
    // With an echo gain, the phone's own buffer also goes back into its input, so it can hear its
    // own frame instead of an answer.
    if (m_echo > 0) {
        Channel echo;
        echo.gain = m_echo;
        echo.tailSamples = 0;
        const auto back = transmit(buffer, echo);
        m_input.insert(m_input.end(), back.begin(), back.end());
    }
    m_heard.insert(m_heard.end(), buffer.begin(), buffer.end());
    // Decoding restarts from the first heard sample on every call, because a frame can span
    // several buffers.
    const auto frame = readPhoneFrame(m_heard, m_half);
    if (!frame)
        return;
    m_heard.clear();
    m_newFrame = true;
    // The last two bytes are the CRC, low byte first, taken over everything before them. A frame
    // under 3 bytes, including the empty result of a broken frame, counts as bad.
    if (frame->size() < 3 || crc16(frame->data(), frame->size() - 2)
            != uint16_t((*frame)[frame->size() - 2] | (*frame)[frame->size() - 1] << 8)) {
        ++m_badCrc;
        return;
    }
    std::vector<uint8_t> body(frame->begin(), frame->end() - 2);
    m_frames.push_back(body);
    // The script runs with the lock held, so it must not call this object's locking methods.
    if (m_script)
        queueReply(m_script(body));
}

void SimAudioReader::queueReply(const Reply& r)
{
    // Called with the lock held.
    m_input.insert(m_input.end(), std::size_t(r.delaySeconds * 44100), int16_t(0));
    std::vector<int> halves;
    // Only Answer, Wait and Resend render a frame. A Silent reply adds just its delay silence (0.2
    // s gives 8820 zero samples) and its chained replies.
    if (r.kind == Reply::Answer) {
        std::vector<uint8_t> framed = r.bytes;
        const uint16_t crc = crc16(framed.data(), framed.size());
        framed.push_back(uint8_t(crc & 0xFF));
        // badCrc flips bits of the high CRC byte, so the sent CRC no longer matches the bytes.
        framed.push_back(uint8_t((crc >> 8) ^ (r.badCrc ? 0x5A : 0)));
        halves = readerFrame(framed);
    } else if (r.kind == Reply::Wait || r.kind == Reply::Resend) {
        halves = readerControlFrame(r.kind == Reply::Resend ? 1 : 0);
    }
    if (!halves.empty()) {
        Channel c = m_channel;
        // Each rendered reply gets its own seed, counting up from 1.
        c.seed = m_seed++;
        const auto pcm = render(halves, m_half, c);
        m_input.insert(m_input.end(), pcm.begin(), pcm.end());
    }
    // Chained replies follow in order, and each one's delay counts from the end of the one before.
    for (const Reply& next : r.then)
        queueReply(next);
}

void SimAudioReader::stopOutput()
{
}

bool SimAudioReader::startInput(InputSink sink)
{
    // Stopping first joins any earlier thread, so only one run loop feeds the sink.
    stopInput();
    std::lock_guard l(m_mutex);
    m_sink = std::move(sink);
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void SimAudioReader::run()
{
    constexpr int kBlock = 4410; // 0.1 s
    std::vector<int16_t> block(kBlock);
    // Blocks on the audio clock: a late delivery does not slow the next one.
    const double start = pos::Clock::instance().monotonicSeconds();
    for (int k = 1;; ++k) {
        // Each wait aims at the absolute deadline start + 0.1 k, so a late block is followed by a
        // shorter wait instead of a drift.
        const double wait = start + 0.1 * k - pos::Clock::instance().monotonicSeconds();
        if (wait > 0)
            pos::sleepSeconds(wait);
        InputSink sink;
        {
            std::lock_guard l(m_mutex);
            if (!m_running)
                return;
            for (int i = 0; i < kBlock; ++i) {
                // When the queue runs dry the block is padded with silence, so the sink gets a
                // full block every 0.1 s.
                if (m_input.empty()) {
                    block[std::size_t(i)] = 0;
                } else {
                    block[std::size_t(i)] = m_input.front();
                    m_input.pop_front();
                }
            }
            // The sink is copied under the lock and called outside it, so it may call
            // enqueueOutput without deadlocking.
            sink = m_sink;
        }
        if (sink)
            sink(block.data(), kBlock, 44100, 1);
    }
}

void SimAudioReader::stopInput()
{
    std::thread t;
    {
        std::lock_guard l(m_mutex);
        m_running = false;
        // The flag is set and the thread taken under the lock, but the join happens outside it,
        // because run needs the lock to see the flag. The sink is cleared only after the thread
        // has ended.
        t = std::move(m_thread);
    }
    if (t.joinable())
        t.join();
    std::lock_guard l(m_mutex);
    m_sink = nullptr;
}

} // namespace audiopeer
