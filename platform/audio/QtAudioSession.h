#pragma once
// The sound card as the headset jack: QAudioSink out and QAudioSource in
// (44.1 kHz mono signed 16-bit asked for; the input takes what the device
// gives, brought to 44.1 kHz mono by the link). Qt's audio objects live on a
// thread of their own with an event loop; the link's worker threads call in.
#include "AudioSession.h"

#include <memory>

class QtAudioSession : public AudioSession {
public:
    QtAudioSession();
    ~QtAudioSession() override;

    QString routeName() const override;
    bool inputAvailable() const override;
    void enqueueOutput(std::vector<int16_t> buffer) override;
    void stopOutput() override;
    bool startInput(InputSink sink) override;
    void stopInput() override;
    void setRouteListener(RouteListener listener) override;

    class Worker;

private:
    std::unique_ptr<Worker> m_worker;
};
