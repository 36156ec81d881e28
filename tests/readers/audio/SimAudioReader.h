#pragma once
// A simulated audio route with an audio-jack reader on it. The reader reads
// the phone's frames with its own reading of the line code, checks their CRC
// and answers through a script; its answers (and, on demand, an echo of the
// phone's own output) come back through the channel model in 0.1 s blocks.
#include "AudioPeer.h"

#include <AudioSession.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace audiopeer {

// What the reader does with a frame (CRC already checked and removed).
struct Reply {
    enum Kind { Silent, Answer, Wait, Resend } kind = Silent;
    std::vector<uint8_t> bytes; // Answer: frame bytes before the CRC
    double delaySeconds = 0;    // audio silence before it
    std::vector<Reply> then;    // more replies after this one
    bool badCrc = false;        // Answer: a CRC that does not match
};

// Half-bit levels of the phone's PCM read back into frame bytes (CRC
// included); nothing until the frame's end has been heard.
std::optional<std::vector<uint8_t>> readPhoneFrame(const std::vector<int16_t>& pcm, double samplesPerHalf);

class SimAudioReader : public AudioSession {
public:
    using Script = std::function<Reply(const std::vector<uint8_t>& frame)>;
    explicit SimAudioReader(int baudRate);
    ~SimAudioReader() override;

    void setScript(Script script);
    void setChannel(const Channel& c);
    void setEcho(double gain);
    void setRoute(const QString& route);

    // Frames heard (CRC removed), app times they started playing, buffer sizes.
    std::vector<std::vector<uint8_t>> frames() const;
    std::vector<double> playTimes() const;
    std::vector<int> bufferBytes() const;
    int badCrcFrames() const;

    QString routeName() const override;
    bool inputAvailable() const override { return true; }
    void enqueueOutput(std::vector<int16_t> buffer) override;
    void stopOutput() override;
    bool startInput(InputSink sink) override;
    void stopInput() override;
    void setRouteListener(RouteListener listener) override;

private:
    void queueReply(const Reply& r);
    void run();

    const double m_half;
    mutable std::mutex m_mutex;
    Script m_script;
    Channel m_channel;
    double m_echo = 0;
    QString m_route = QStringLiteral("HeadsetInOut");
    RouteListener m_routeListener;
    std::vector<int16_t> m_heard;
    bool m_newFrame = true;
    std::deque<int16_t> m_input;
    std::vector<std::vector<uint8_t>> m_frames;
    std::vector<double> m_playTimes;
    std::vector<int> m_bufferBytes;
    int m_badCrc = 0;
    unsigned m_seed = 1;
    InputSink m_sink;
    bool m_running = false;
    std::thread m_thread;
};

} // namespace audiopeer
