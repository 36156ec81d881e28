#pragma once
// The simulated audio-jack card reader on a simulated audio route. It reads
// the phone's PCM with its own reading of the line code, checks each frame's
// CRC and answers: the device check, the parameter commands F0 C6 / C7, the
// chained chunks of a long answer (F0 80), and every other command through the
// command handling of the simulated Bluetooth reader (ReaderPeripheral, as one
// more central). On demand it asks for a resend or holds the phone with wait
// frames. Its answers (and, on demand, an echo of the phone's own output) come
// back through a channel model (gain, polarity, DC offset, noise, clock skew,
// delay) in blocks of 0.1 s on the audio clock.
#include "AudioPeer.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace sim {

class ReaderPeripheral;

namespace audio {

// What the reader does with a frame (CRC already checked and removed).
struct Reply {
    enum Kind { Silent, Answer, Wait, Resend } kind = Silent;
    std::vector<uint8_t> bytes; // Answer: frame bytes before the CRC
    double delaySeconds = 0;    // audio silence before it
    std::vector<Reply> then;    // more replies after this one
    bool badCrc = false;        // Answer: a CRC that does not match
};

// Half-bit levels of the phone's PCM read back into frame bytes (CRC
// included); nothing until the frame's end has been heard. A control frame
// (one bit between sync and end) gives no bytes and its bit in `controlBit`.
std::optional<std::vector<uint8_t>> readPhoneFrame(const std::vector<int16_t>& pcm, double samplesPerHalf,
                                                   int* controlBit = nullptr);

class AudioJackReader {
public:
    using InputSink = std::function<void(const int16_t* samples, int frames, int rate, int channels)>;
    using RouteListener = std::function<void(const QString& route)>;
    // A script replaces the reader's own handling of every frame.
    using Script = std::function<Reply(const std::vector<uint8_t>& frame)>;

    // Longest answer the reader sends in one frame; longer ones are chained.
    static constexpr int kChunkBytes = 200;

    explicit AudioJackReader(int baudRate = 3);
    ~AudioJackReader();

    // The command set's handling; runs on the peripheral's thread.
    void setPeripheral(ReaderPeripheral* peripheral);
    void setScript(Script script);
    void setChannel(const Channel& c);
    void setEcho(double gain);
    void setRoute(const QString& route);
    void setRouteListener(RouteListener listener);
    void setDeviceInfo(const QByteArray& info);
    void setChunkBytes(int bytes);
    // The next `frames` frames are answered by a resend request first.
    void resendNext(int frames);
    // The next answers come after `count` wait frames, `interval` seconds apart.
    void waitBeforeAnswers(int count, double interval);
    // The audio clock (default: the steady clock at this time scale).
    void setTimeSource(std::function<double()> now, std::function<void(double)> sleep);
    void setTimeScale(double scale);

    // Frames heard (CRC removed), times they started playing, buffer sizes;
    // the parameter commands' values.
    std::vector<std::vector<uint8_t>> frames() const;
    std::vector<double> playTimes() const;
    std::vector<int> bufferBytes() const;
    int badCrcFrames() const;
    // The phone's control frames heard: 1 a resend request, 0 a wait request.
    std::vector<int> controlFrames() const;
    int responseDelay() const;
    int responsePreLength() const;

    // The phone's side of the route.
    QString routeName() const;
    void enqueueOutput(const std::vector<int16_t>& buffer);
    void startInput(InputSink sink);
    void stopInput();

private:
    Reply handle(const std::vector<uint8_t>& frame);
    void queueReply(const Reply& r);
    void answerNumbered(uint8_t seq, QByteArray data);
    void commandDone(const QByteArray& frameBytes);
    void peripheralLine(const QByteArray& line);
    void sendLine(const QByteArray& line);
    double now() const;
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
    std::vector<int> m_controlFrames;
    unsigned m_seed = 1;
    InputSink m_sink;
    bool m_running = false;
    std::thread m_thread;
    std::function<double()> m_now;
    std::function<void(double)> m_sleep;
    double m_scale = 1.0;

    // Built-in behaviour.
    QByteArray m_deviceInfo = QByteArrayLiteral("SIM-AUDIO-01");
    int m_chunkBytes = kChunkBytes;
    int m_responseDelay = 0;
    int m_responsePreLength = 0;
    int m_resendNext = 0;
    int m_waitCount = 0;
    double m_waitInterval = 0.5;
    QByteArray m_pending;   // the rest of a chained answer
    uint8_t m_nextChunk = 0;

    // The command set through the Bluetooth reader's handling.
    QPointer<ReaderPeripheral> m_peripheral;
    std::function<void(const QByteArray&)> m_toPeripheral;
    std::function<void()> m_closeSession;
    QString m_peripheralId;
    bool m_linkReady = false;
    std::vector<QByteArray> m_waitingCommands; // before the link is ready
    QByteArray m_rx;         // reply bytes being reassembled
    uint8_t m_commandSeq = 0;
    bool m_commandBusy = false;
};

} // namespace audio
} // namespace sim
