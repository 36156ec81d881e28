/*
 * Keeps one process-wide current session, turns recorded PCM into 44.1 kHz mono and builds the
 * session the settings pick. The shared pointer sits behind a mutex, so any thread may read or
 * replace it. current hands out its own copy, which keeps that session alive even if setCurrent
 * installs another meanwhile.
 */
#include "AudioSession.h"
#include "SimAudioRoute.h"
#ifdef POS_HAVE_QT_MULTIMEDIA
#include "QtAudioSession.h"
#endif

#include <Settings.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
std::mutex g_mutex;
std::shared_ptr<AudioSession> g_session;
} // namespace

std::shared_ptr<AudioSession> AudioSession::current()
{
    std::lock_guard l(g_mutex);
    return g_session;
}

void AudioSession::setCurrent(std::shared_ptr<AudioSession> session)
{
    std::lock_guard l(g_mutex);
    g_session = std::move(session);
}

// Channels are averaged per frame first, with integer division: a stereo frame (100, -301) sums to
// -201 and becomes -100.
std::vector<int16_t> toMono44k(const int16_t* samples, int frames, int rate, int channels)
{
    if (!samples || frames <= 0 || rate <= 0 || channels <= 0)
        return {};
    std::vector<int16_t> mono(static_cast<std::size_t>(frames));
    for (int f = 0; f < frames; ++f) {
        long sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += samples[std::size_t(f) * std::size_t(channels) + std::size_t(c)];
        mono[std::size_t(f)] = int16_t(sum / channels);
    }
    if (rate == 44100)
        return mono;
    // At 48000 Hz the step is about 1.088, so 4800 frames give about 4410 output frames; output 1
    // reads at t of about 1.088, mixing frame 1 at about 91 % with frame 2 at about 9 %.
    const double step = double(rate) / 44100.0;
    const auto outFrames = static_cast<std::size_t>(double(frames) / step);
    std::vector<int16_t> out(outFrames);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double t = double(i) * step;
        // Clamping keeps the last outputs on the last input sample rather than reading past the
        // end.
        const auto k = std::min(static_cast<std::size_t>(t), mono.size() - 1);
        const auto k1 = std::min(k + 1, mono.size() - 1);
        const double frac = t - double(k);
        out[i] = int16_t(std::lround(mono[k] * (1.0 - frac) + mono[k1] * frac));
    }
    return out;
}

std::shared_ptr<AudioSession> AudioSession::fromSettings()
{
#ifdef POS_HAVE_QT_MULTIMEDIA
    if (pos::Settings::shared().string(QStringLiteral("device/audio")) == QLatin1String("qt"))
        return std::make_shared<QtAudioSession>();
#endif
    return std::make_shared<SimAudioRoute>(
        pos::Settings::shared().string(QStringLiteral("device/audioReader"), QStringLiteral("127.0.0.1:18742")));
}
