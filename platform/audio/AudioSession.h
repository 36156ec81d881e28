#pragma once
// The phone's audio session and queues as the audio-jack transport sees
// them: the route name, whether there is an input, PCM out and PCM in.
// A desktop has no headset jack wired to a card reader, so the process
// uses a simulated session (tests, the demo) unless one is installed.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AudioSession {
public:
    // Recorded samples: `frames` frames of `channels` interleaved samples at `rate`.
    using InputSink = std::function<void(const int16_t* samples, int frames, int rate, int channels)>;
    using RouteListener = std::function<void(const QString& route)>;

    virtual ~AudioSession() = default;
    virtual QString routeName() const = 0;
    virtual bool inputAvailable() const = 0;
    // One output queue buffer of 44.1 kHz mono samples; the session owns it.
    virtual void enqueueOutput(std::vector<int16_t> buffer) = 0;
    virtual void stopOutput() = 0;
    // Delivers recorded blocks on the session's own thread until stopInput.
    virtual bool startInput(InputSink sink) = 0;
    virtual void stopInput() = 0;
    virtual void setRouteListener(RouteListener listener) = 0;

    static std::shared_ptr<AudioSession> current();
    static void setCurrent(std::shared_ptr<AudioSession> session);
    // The session the settings choose: the simulated route to the reader at
    // "device/audioReader" (host:port), or the sound card when "device/audio"
    // is "qt" and this build has it.
    static std::shared_ptr<AudioSession> fromSettings();
};

// Recorded input at any rate or channel count, as the demodulators take it:
// 44.1 kHz mono (channels averaged, linear interpolation).
std::vector<int16_t> toMono44k(const int16_t* samples, int frames, int rate, int channels);
