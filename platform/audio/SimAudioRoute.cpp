/*
 * Speaks a framed binary protocol to a reader over TCP: each message is a type byte, a 4-byte
 * little-endian length and the payload. ensureConnected connects on first use under m_mutex,
 * starts the receiving thread and waits up to 5 s for the reader's first Route message. Outgoing
 * messages are kept whole by m_sendMutex. Incoming Route messages update the route, and Input
 * messages go to the installed sink. When the connection ends the route becomes "Speaker".
 */
#include "SimAudioRoute.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {
// A PCM message larger than this ends the connection: a peer gone wrong.
constexpr uint32_t kMaxMessage = 1u << 22;

// recv may return less than asked, so it loops. A close (0) or an error (negative) returns false,
// which ends the receive loop.
bool readAll(int fd, void* buf, std::size_t len)
{
    auto* p = static_cast<char*>(buf);
    while (len > 0) {
        const ssize_t n = ::recv(fd, p, len, 0);
        if (n <= 0)
            return false;
        p += n;
        len -= std::size_t(n);
    }
    return true;
}
} // namespace

SimAudioRoute::SimAudioRoute(QString hostAndPort)
    : m_address(std::move(hostAndPort))
{
}

SimAudioRoute::~SimAudioRoute()
{
    // m_closing is set before shutdown, so the receive loop's ending stays silent. shutdown wakes
    // a blocked recv so the join can return.
    m_closing = true;
    {
        std::lock_guard l(m_mutex);
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
    }
    if (m_thread.joinable())
        m_thread.join();
    // The descriptor is closed only after the join, so receive never reads a closed one.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SimAudioRoute::ensureConnected() const
{
    std::unique_lock l(m_mutex);
    if (m_fd >= 0)
        return true;
    const int colon = m_address.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QByteArray host = m_address.left(colon).toUtf8();
    const QByteArray port = m_address.mid(colon + 1).toUtf8();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0 || !found)
        return false;
    int fd = -1;
    // Each resolved address is tried in turn until the first connect succeeds.
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd < 0)
        return false;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_fd = fd;
    // The method is const but the thread runs the non-const receive, so the constness is cast
    // away.
    auto* self = const_cast<SimAudioRoute*>(this);
    m_thread = std::thread([self] { self->receive(); });
    // The reader names its route first thing.
    m_routeKnown.wait_for(l, std::chrono::seconds(5), [this] { return m_haveRoute || m_closing; });
    return true;
}

bool SimAudioRoute::send(char type, const void* data, std::size_t len) const
{
    if (!ensureConnected())
        return false;
    char header[5];
    header[0] = type;
    const uint32_t n = uint32_t(len);
    std::memcpy(header + 1, &n, 4); // little-endian hosts only, as the reader
    // The header and the body are sent under one lock, so messages from two threads never
    // interleave.
    std::lock_guard l(m_sendMutex);
    if (::send(m_fd, header, sizeof header, MSG_NOSIGNAL) != ssize_t(sizeof header))
        return false;
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        const ssize_t w = ::send(m_fd, p, len, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        len -= std::size_t(w);
    }
    return true;
}

void SimAudioRoute::receive()
{
    std::vector<char> payload;
    for (;;) {
        char header[5];
        if (!readAll(m_fd, header, sizeof header))
            break;
        uint32_t len = 0;
        std::memcpy(&len, header + 1, 4);
        if (len > kMaxMessage)
            break;
        payload.resize(len);
        if (len && !readAll(m_fd, payload.data(), len))
            break;
        if (header[0] == Route) {
            RouteListener listener;
            bool changed = false;
            {
                std::lock_guard l(m_mutex);
                const QString route = QString::fromUtf8(payload.data(), qsizetype(len));
                // The first route only records itself and wakes ensureConnected; the listener
                // hears only of later changes.
                changed = m_haveRoute && route != m_route;
                m_route = route;
                m_haveRoute = true;
                listener = m_listener;
            }
            m_routeKnown.notify_all();
            if (changed && listener)
                listener(m_route);
        } else if (header[0] == Input && len >= 8) {
            int32_t rate = 0, channels = 0;
            std::memcpy(&rate, payload.data(), 4);
            std::memcpy(&channels, payload.data() + 4, 4);
            // The payload holds an int32 rate, an int32 channel count, then int16 samples: a
            // length of 8 + 1764 gives 882 samples, which is 441 frames for stereo.
            const int samples = int((len - 8) / 2);
            // Blocks without channels, or ending in a partial frame, are skipped.
            if (channels <= 0 || samples % channels)
                continue;
            std::vector<int16_t> pcm(static_cast<std::size_t>(samples));
            std::memcpy(pcm.data(), payload.data() + 8, std::size_t(samples) * 2);
            InputSink sink;
            {
                std::lock_guard l(m_mutex);
                // The sink is copied and counted under the lock and called outside it; the count
                // is what stopInput waits on.
                sink = m_sink;
                if (sink)
                    ++m_sinkCalls;
            }
            if (!sink)
                continue;
            sink(pcm.data(), samples / channels, rate, channels);
            {
                std::lock_guard l(m_mutex);
                --m_sinkCalls;
            }
            m_sinkIdle.notify_all();
        }
    }
    // The reader went away: no headset any more.
    RouteListener listener;
    {
        std::lock_guard l(m_mutex);
        const bool had = m_haveRoute;
        m_route = QStringLiteral("Speaker");
        m_haveRoute = true;
        // The listener hears "Speaker" only if a route was known before and the object is not
        // being destroyed.
        listener = had && !m_closing ? m_listener : RouteListener();
    }
    m_routeKnown.notify_all();
    if (listener)
        listener(QStringLiteral("Speaker"));
}

QString SimAudioRoute::routeName() const
{
    if (!ensureConnected())
        return QStringLiteral("Speaker");
    std::lock_guard l(m_mutex);
    return m_route;
}

bool SimAudioRoute::inputAvailable() const
{
    return ensureConnected();
}

void SimAudioRoute::enqueueOutput(std::vector<int16_t> buffer)
{
    // The length is given in bytes, two per sample.
    send(Output, buffer.data(), buffer.size() * 2);
}

void SimAudioRoute::stopOutput()
{
    send(StopOutput, nullptr, 0);
}

bool SimAudioRoute::startInput(InputSink sink)
{
    {
        std::lock_guard l(m_mutex);
        // The sink is installed before StartInput goes out, so the first block back finds it.
        m_sink = std::move(sink);
    }
    return send(StartInput, nullptr, 0);
}

void SimAudioRoute::stopInput()
{
    send(StopInput, nullptr, 0);
    // Once StopInput is sent the sink is cleared, then this waits for calls already in progress;
    // it must not be called from inside the sink on the receiving thread.
    std::unique_lock l(m_mutex);
    m_sink = nullptr;
    // Once this returns no block reaches the old sink.
    m_sinkIdle.wait(l, [this] { return m_sinkCalls == 0; });
}

void SimAudioRoute::setRouteListener(RouteListener listener)
{
    std::lock_guard l(m_mutex);
    m_listener = std::move(listener);
}
