#pragma once
// The simulated audio route: the headset jack as a loopback TCP connection to
// a simulated audio-jack reader (pos-sim's "device/audioReader"). PCM goes out
// and comes back as binary messages (docs/audio.md); blocking sockets and one
// receiving thread, so the link's worker threads need no event loop.
#include "AudioSession.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class SimAudioRoute : public AudioSession {
public:
    // "host:port"; the connection is made on first use.
    explicit SimAudioRoute(QString hostAndPort);
    ~SimAudioRoute() override;

    QString routeName() const override;
    bool inputAvailable() const override;
    void enqueueOutput(std::vector<int16_t> buffer) override;
    void stopOutput() override;
    bool startInput(InputSink sink) override;
    void stopInput() override;
    void setRouteListener(RouteListener listener) override;

    // Message types of the wire.
    enum : char { Output = 'O', StopOutput = 'S', StartInput = 'I', StopInput = 'E', Input = 'D', Route = 'R' };

private:
    bool ensureConnected() const;
    bool send(char type, const void* data, std::size_t len) const;
    void receive();

    const QString m_address;
    mutable std::mutex m_mutex;       // socket set-up, route, listener, sink
    mutable std::mutex m_sendMutex;   // one message at a time
    mutable std::condition_variable m_routeKnown;
    mutable int m_fd = -1;
    mutable std::thread m_thread;
    mutable std::atomic<bool> m_closing{false};
    QString m_route;
    bool m_haveRoute = false;
    RouteListener m_listener;
    InputSink m_sink;
    int m_sinkCalls = 0;               // sink calls running (stopInput waits for them)
    std::condition_variable m_sinkIdle;
};
