/*
 * Moves PCM between the audio session and the link: playAudio queues a waveform on the session's
 * output in buffer-sized pieces, and its AudioQueueRecorder feeds session input to a decoder.
 * StartRecord registers a callback that, under the recorder's mutex, converts each delivery to
 * mono and hands it to the decoder while recording is on and the decoder wants data. StopRecord
 * clears the decoder under the same mutex before stopping input, so a later delivery finds no
 * decoder.
 */
#include "AudioQueues.h"

#include "AbstractDecode.h"
#include "AudioSession.h"

#include <QDebug>
#include <cmath>

namespace {
// A single flag for every recorder in the process: any StopRecord turns delivery off for all of
// them.
std::atomic<bool> g_recording{false};
}

AudioQueueRecorder::~AudioQueueRecorder()
{
    StopRecord();
}

int AudioQueueRecorder::ComputeRecordBufferSize(int sampleRate, int bytesPerFrame, double seconds)
{
    // 0.1 s at 44100 Hz with 2 bytes per frame gives 4410 * 2 = 8820 bytes; a bytesPerFrame below
    // 1 counts as 1.
    const int frames = int(std::ceil(seconds * sampleRate));
    return frames * std::max(1, bytesPerFrame);
}

void AudioQueueRecorder::StartRecord(AbstractDecode* decoder)
{
    // Set before the argument check, so the flag stays on even when StartRecord returns early.
    g_recording = true;
    if (!decoder) {
        qInfo("StartRecord Bad Argument!");
        return;
    }
    auto session = AudioSession::current();
    if (!session)
        return;
    {
        std::lock_guard l(m_mutex);
        m_decoder = decoder;
        m_session = session;
        m_running = true;
    }
    const bool started = session->startInput([this](const int16_t* samples, int frames, int rate, int channels) {
        std::lock_guard l(m_mutex);
        if (!m_running || !g_recording || !m_decoder || !m_decoder->decodeFlag())
            return;
        // A delivery that converts to nothing is dropped.
        const auto mono = toMono44k(samples, frames, rate, channels);
        if (!mono.empty())
            m_decoder->readPCMData(mono.data(), int(mono.size()));
    });
    if (!started) {
        qInfo("AudioQueueStart failed");
        std::lock_guard l(m_mutex);
        m_running = false;
    }
}

void AudioQueueRecorder::StopRecord()
{
    g_recording = false;
    std::shared_ptr<AudioSession> session;
    {
        std::lock_guard l(m_mutex);
        m_decoder = nullptr;
        m_running = false;
        session = std::move(m_session);
    }
    // Waits for a delivery in progress: the decoder may go after this.
    if (session)
        session->stopInput();
}

bool AudioQueueRecorder::IsRunning() const
{
    return m_running;
}

std::unique_ptr<playAudio> playAudio::init()
{
    std::unique_ptr<playAudio> p(new playAudio);
    // Returns null when there is no session or the session has no input available.
    if (!p->prepareSession())
        return nullptr;
    return p;
}

playAudio::~playAudio()
{
    // Recording is stopped before playback.
    stopRecord();
    stopPlay();
}

bool playAudio::prepareSession()
{
    m_session = AudioSession::current();
    if (!m_session) {
        qInfo() << "Audio Error ::: " << "no audio session";
        return false;
    }
    return m_session->inputAvailable();
}

std::vector<int> playAudio::bufferSizes(int bytes)
{
    std::vector<int> sizes;
    // With a 1000-byte limit, 2500 bytes split into 1000, 1000 and 500.
    for (int left = bytes; left > 0; left -= kQueueBufferBytes)
        sizes.push_back(std::min(left, kQueueBufferBytes));
    return sizes;
}

bool playAudio::initWithAudio(const std::vector<int16_t>& pcm)
{
    if (pcm.empty()) {
        qInfo("pcmData is empty");
        return false;
    }
    std::lock_guard l(m_playMutex);
    // The session of the moment: a route may be replaced while the player lives.
    m_session = AudioSession::current();
    if (!m_session)
        return false;
    std::size_t at = 0;
    // Sizes are in bytes at two per sample, so each piece carries bytes / 2 samples.
    for (int bytes : bufferSizes(int(pcm.size() * 2))) {
        const std::size_t n = std::size_t(bytes / 2);
        m_session->enqueueOutput(std::vector<int16_t>(pcm.begin() + long(at), pcm.begin() + long(at + n)));
        at += n;
    }
    return true;
}

void playAudio::stopPlay()
{
    std::lock_guard l(m_playMutex);
    if (m_session)
        m_session->stopOutput();
}

void playAudio::startRecord(AbstractDecode* decoder)
{
    m_recorder.StartRecord(decoder);
}

void playAudio::stopRecord()
{
    m_recorder.StopRecord();
}
