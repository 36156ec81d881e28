#pragma once
// PCM output and input of an exchange over the audio session.
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class AbstractDecode;
class AudioSession;

class AudioQueueRecorder {
public:
    static constexpr double kBufferSeconds = 0.1;
    ~AudioQueueRecorder();
    void StartRecord(AbstractDecode* decoder);
    void StopRecord();
    bool IsRunning() const;
    static int ComputeRecordBufferSize(int sampleRate, int bytesPerFrame, double seconds);

private:
    std::mutex m_mutex;
    AbstractDecode* m_decoder = nullptr;
    std::shared_ptr<AudioSession> m_session;
    bool m_running = false;
};

class playAudio {
public:
    static constexpr int kQueueBufferBytes = 8192;
    // Null when the session has no audio input.
    static std::unique_ptr<playAudio> init();
    ~playAudio();
    bool prepareSession();
    // Plays a copy of the PCM (2 bytes a sample); false for no PCM.
    bool initWithAudio(const std::vector<int16_t>& pcm);
    void stopPlay();
    void startRecord(AbstractDecode* decoder);
    void stopRecord();
    // Sizes in bytes of the queue buffers a PCM of `bytes` is played in.
    static std::vector<int> bufferSizes(int bytes);

private:
    playAudio() = default;
    std::mutex m_playMutex; // one playback at a time
    std::shared_ptr<AudioSession> m_session;
    AudioQueueRecorder m_recorder;
};
