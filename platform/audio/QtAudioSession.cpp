/*
 * Runs Qt's audio objects on a dedicated thread with an event loop and lets other threads drive
 * them synchronously. Every public method except setRouteListener passes its work to Worker::run,
 * which executes it on that thread and blocks until it finishes. Output buffers gather in
 * m_pending and go to the sink's device as room frees, once at enqueue time and then every 10 ms.
 * Input blocks come in as Int16 or Float, are converted to signed 16-bit and are handed to the
 * sink on the audio thread. Route changes from QMediaDevices are compared with the last route
 * under a mutex and passed to the listener outside it.
 */
#include "QtAudioSession.h"
#include "EventInbox.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QByteArray>
#include <QEvent>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

namespace {
// A headset with a microphone, as the link names the route it works on.
QString currentRoute()
{
    // The route is "HeadsetInOut" only when both an input and an output device exist; otherwise it
    // is "Speaker".
    const bool in = !QMediaDevices::audioInputs().isEmpty();
    const bool out = !QMediaDevices::audioOutputs().isEmpty();
    return in && out ? QStringLiteral("HeadsetInOut") : QStringLiteral("Speaker");
}

QAudioFormat outputFormat()
{
    QAudioFormat f;
    f.setSampleRate(44100);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}
} // namespace

// Its QObject children, the sink, the source, the timer and the devices watcher, are created and
// deleted only on m_thread.
class QtAudioSession::Worker : public QObject {
public:
    Worker()
    {
        m_thread.setObjectName(QStringLiteral("pos-audio"));
        // The worker is moved before the thread starts, so the objects created in run below, with
        // this as parent, belong to the audio thread and their signals and timers fire there.
        moveToThread(&m_thread);
        m_thread.start();
        run([this] {
            m_devices = new QMediaDevices(this);
            m_route = currentRoute();
            // An event repeating the known route is dropped. The listener is copied under the lock
            // and called after it is released, so it can call route or setListener without
            // deadlocking.
            auto changed = [this] {
                const QString route = currentRoute();
                RouteListener listener;
                {
                    std::lock_guard l(m_mutex);
                    if (route == m_route)
                        return;
                    m_route = route;
                    listener = m_listener;
                }
                if (listener)
                    listener(route);
            };
            QObject::connect(m_devices, &QMediaDevices::audioInputsChanged, this, changed);
            QObject::connect(m_devices, &QMediaDevices::audioOutputsChanged, this, changed);
            m_pump = new QTimer(this);
            m_pump->setInterval(10);
            QObject::connect(m_pump, &QTimer::timeout, this, [this] { pumpOutput(); });
        });
    }
    ~Worker() override
    {
        // Teardown also runs on the audio thread, because the Qt audio objects have to be deleted
        // on the thread they belong to; only then is the thread stopped and joined.
        run([this] {
            stopOut();
            stopIn();
            delete m_pump;
            delete m_devices;
        });
        m_thread.quit();
        m_thread.wait();
    }

    // Runs f on the audio thread and waits for it. The work goes through an
    // inbox and its end through a lock of our own (Qt's event queue and a
    // blocking queued call's semaphore are invisible to the thread sanitizer,
    // which would then see the work's making and its running as a race).
    void run(const std::function<void()>& f)
    {
        // On the audio thread itself f runs directly: posting and then waiting would block the
        // loop that has to run the post.
        if (QThread::currentThread() == &m_thread) {
            f();
            return;
        }
        bool done = false;
        // f and done are captured by reference; that is sound only because the caller stays
        // blocked until done is set.
        m_inbox.post(this, [this, &f, &done] {
            f();
            // Told under the lock: the waiting thread may destroy this worker
            // as soon as it has the lock back.
            std::lock_guard l(m_runMutex);
            done = true;
            m_runDone.notify_all();
        });
        std::unique_lock l(m_runMutex);
        m_runDone.wait(l, [&done] { return done; });
    }

protected:
    // Events posted through the inbox are taken here; any other event goes to the usual QObject
    // handling.
    bool event(QEvent* e) override { return m_inbox.take(e) || QObject::event(e); }

public:

    void enqueue(std::vector<int16_t> buffer)
    {
        // The sink is opened lazily on the first buffer. Without a default output, or if it lacks
        // 44.1 kHz mono Int16, the buffer is dropped.
        if (!m_sink) {
            const QAudioDevice dev = QMediaDevices::defaultAudioOutput();
            if (dev.isNull() || !dev.isFormatSupported(outputFormat()))
                return; // nothing plays; the exchange runs into its time-out
            m_sink = new QAudioSink(dev, outputFormat(), this);
            m_sink->setVolume(1.0);
            m_out = m_sink->start();
            m_pump->start();
        }
        // Each int16 sample takes two bytes: 4410 samples append 8820 bytes.
        m_pending.append(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size() * 2));
        pumpOutput();
    }
    void pumpOutput()
    {
        if (!m_sink || !m_out || m_pending.isEmpty())
            return;
        // No more than bytesFree is written. With 8820 bytes pending and 4096 free, 4096 go out
        // and 4724 wait for the next timer tick.
        const qint64 room = m_sink->bytesFree();
        const qint64 n = m_out->write(m_pending.constData(), qMin<qint64>(room, m_pending.size()));
        if (n > 0)
            m_pending.remove(0, n);
    }
    void stopOut()
    {
        m_pending.clear();
        if (m_pump)
            m_pump->stop();
        if (m_sink) {
            m_sink->stop();
            delete m_sink;
            m_sink = nullptr;
            m_out = nullptr;
        }
    }
    bool startIn(InputSink sink)
    {
        // Starting again first drops any previous source and sink.
        stopIn();
        const QAudioDevice dev = QMediaDevices::defaultAudioInput();
        if (dev.isNull())
            return false;
        // Int16 at the device's preferred rate and channel count is asked for first, then the
        // plain preferred format. Either way only Int16 or Float is accepted.
        QAudioFormat f = dev.preferredFormat();
        f.setSampleFormat(QAudioFormat::Int16);
        if (!dev.isFormatSupported(f))
            f = dev.preferredFormat();
        if (f.sampleFormat() != QAudioFormat::Int16 && f.sampleFormat() != QAudioFormat::Float)
            return false;
        m_source = new QAudioSource(dev, f, this);
        // Blocks of 0.1 s, as the recorder takes them.
        m_source->setBufferSize(f.bytesForDuration(100000));
        m_in = m_source->start();
        if (!m_in)
            return false;
        m_inSink = std::move(sink);
        QObject::connect(m_in, &QIODevice::readyRead, this, [this, f] {
            const QByteArray bytes = m_in->readAll();
            const int channels = f.channelCount();
            std::vector<int16_t> pcm;
            if (f.sampleFormat() == QAudioFormat::Int16) {
                pcm.resize(std::size_t(bytes.size() / 2));
                std::memcpy(pcm.data(), bytes.constData(), pcm.size() * 2);
            } else {
                const auto* fl = reinterpret_cast<const float*>(bytes.constData());
                pcm.resize(std::size_t(bytes.size() / 4));
                for (std::size_t i = 0; i < pcm.size(); ++i)
                    pcm[i] = int16_t(qBound(-32768.0f, fl[i] * 32767.0f, 32767.0f));
            }
            // Frames are whole samples divided by channels; a trailing partial frame is left out
            // of the count.
            const int frames = channels > 0 ? int(pcm.size()) / channels : 0;
            if (frames > 0 && m_inSink)
                m_inSink(pcm.data(), frames, f.sampleRate(), channels);
        });
        return true;
    }
    void stopIn()
    {
        // The handler checks m_inSink, so clearing it first means no block reaches the old sink
        // once the source is gone.
        m_inSink = nullptr;
        if (m_source) {
            m_source->stop();
            delete m_source;
            m_source = nullptr;
            m_in = nullptr;
        }
    }

    // route and setListener are called straight from other threads, not through run, so m_mutex
    // guards m_route and m_listener.
    QString route() const
    {
        std::lock_guard l(m_mutex);
        return m_route;
    }
    void setListener(RouteListener listener)
    {
        std::lock_guard l(m_mutex);
        m_listener = std::move(listener);
    }

private:
    // These two carry the end of each run call back to the waiting thread.
    std::mutex m_runMutex;
    std::condition_variable m_runDone;
    pos::EventInbox m_inbox;
    QThread m_thread;
    QMediaDevices* m_devices = nullptr;
    QTimer* m_pump = nullptr;
    QAudioSink* m_sink = nullptr;
    QIODevice* m_out = nullptr;
    QByteArray m_pending;
    QAudioSource* m_source = nullptr;
    QIODevice* m_in = nullptr;
    InputSink m_inSink;
    mutable std::mutex m_mutex;
    QString m_route;
    RouteListener m_listener;
};

QtAudioSession::QtAudioSession()
    : m_worker(std::make_unique<Worker>())
{
}

QtAudioSession::~QtAudioSession() = default;

QString QtAudioSession::routeName() const
{
    return m_worker->route();
}

bool QtAudioSession::inputAvailable() const
{
    bool any = false;
    // The device list is read on the audio thread, as all QMediaDevices use here is.
    m_worker->run([&any] { any = !QMediaDevices::audioInputs().isEmpty(); });
    return any;
}

void QtAudioSession::enqueueOutput(std::vector<int16_t> buffer)
{
    // The buffer is captured by reference and moved on the audio thread, which is sound because
    // run waits.
    m_worker->run([this, &buffer] { m_worker->enqueue(std::move(buffer)); });
}

void QtAudioSession::stopOutput()
{
    m_worker->run([this] { m_worker->stopOut(); });
}

bool QtAudioSession::startInput(InputSink sink)
{
    bool ok = false;
    // ok is written on the audio thread and read here only after run has returned.
    m_worker->run([this, &sink, &ok] { ok = m_worker->startIn(std::move(sink)); });
    return ok;
}

void QtAudioSession::stopInput()
{
    m_worker->run([this] { m_worker->stopIn(); });
}

void QtAudioSession::setRouteListener(RouteListener listener)
{
    m_worker->setListener(std::move(listener));
}
