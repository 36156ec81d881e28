/*
 * Carries out a ReplyScript on a connected socket. Each mode starts at once or after replyDelayMs,
 * and then runs from timers and socket signals on the event loop. Sockets are held as QPointer, so
 * a connection that goes away while a timer is waiting is skipped rather than used.
 */
#include "IsoReplyScript.h"

#include <QTimer>

#include <sys/socket.h>

namespace sim {

// Turning SO_LINGER on with a zero timeout makes the following abort send a reset instead of an
// orderly shutdown. The flush first hands any pending bytes to the kernel.
void resetConnection(QTcpSocket* socket)
{
    if (!socket)
        return;
    socket->flush();
    const auto fd = socket->socketDescriptor();
    if (fd >= 0) {
        linger l{};
        l.l_onoff = 1;
        l.l_linger = 0;
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    }
    socket->abort();
}

namespace {
// Writes one part per call and schedules the next after chunkDelayMs. Once the list is empty, it
// resets or closes the connection as asked.
void sendChunks(QPointer<QTcpSocket> socket, QList<QByteArray> parts, ReplyScript script, bool reset)
{
    if (!socket)
        return;
    if (parts.isEmpty()) {
        if (reset)
            resetConnection(socket);
        else if (script.closeAfter)
            socket->disconnectFromHost();
        return;
    }
    socket->write(parts.takeFirst());
    socket->flush();
    // The last part is followed at once by the close or reset, with no further delay.
    if (parts.isEmpty()) {
        sendChunks(socket, parts, script, reset);
        return;
    }
    QTimer::singleShot(script.chunkDelayMs, socket, [socket, parts, script, reset] {
        sendChunks(socket, parts, script, reset);
    });
}

// Keeps the socket's send buffer topped up with copies of `answer` (or one
// copy per tick when paced) until the other side goes.
void sendForever(QPointer<QTcpSocket> socket, QByteArray answer, int delayMs)
{
    if (!socket || answer.isEmpty())
        return;
    if (delayMs > 0) {
        // Paced mode writes one copy per tick. The timer's parent is the socket, so the timer is
        // destroyed along with it.
        auto* tick = new QTimer(socket);
        QObject::connect(tick, &QTimer::timeout, socket, [socket, answer] {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->write(answer);
        });
        tick->start(delayMs);
        return;
    }
    auto topUp = [socket, answer] {
        // Unpaced mode keeps at least 64 KiB waiting in the send buffer and refills it each time
        // bytes leave, so memory stays bounded while the other side reads.
        while (socket && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 64 * 1024)
            socket->write(answer);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}
} // namespace

void deliverReply(QTcpSocket* socket, const QByteArray& answer, const ReplyScript& script)
{
    QPointer<QTcpSocket> s(socket);
    auto start = [s, answer, script] {
        if (!s)
            return;
        switch (script.mode) {
        case ReplyScript::Mode::Silent:
            return;
        case ReplyScript::Mode::CloseEmpty:
            s->disconnectFromHost();
            return;
        case ReplyScript::Mode::Endless:
            sendForever(s, answer, script.chunkDelayMs);
            return;
        case ReplyScript::Mode::ResetMidReply: {
            // Sets how many bytes go out before the reset. By default this is half the answer, so
            // 40 bytes gives 20; otherwise it is resetAfterBytes, capped at the answer size.
            const int n = script.resetAfterBytes < 0 ? int(answer.size() / 2)
                                                     : std::min<int>(script.resetAfterBytes, int(answer.size()));
            // Let the first part arrive before the reset breaks the connection.
            ReplyScript s2 = script;
            s2.chunkDelayMs = std::max(script.chunkDelayMs, 20);
            // The empty second part makes sendChunks wait the chunk delay before it resets.
            sendChunks(s, {answer.left(n), QByteArray()}, s2, true);
            return;
        }
        case ReplyScript::Mode::Answer: {
            QList<QByteArray> parts;
            const int chunks = std::max(1, script.chunks);
            // The chunk size rounds up, so 100 bytes in 3 chunks gives parts of 34, 34 and 32. An
            // empty answer gives no parts and goes straight to the close.
            const qsizetype size = (answer.size() + chunks - 1) / chunks;
            for (qsizetype at = 0; at < answer.size(); at += std::max<qsizetype>(size, 1))
                parts << answer.mid(at, size);
            sendChunks(s, parts, script, false);
            return;
        }
        }
    };
    // The delayed start uses the socket as its context, so it never runs if the socket is deleted
    // first.
    if (script.replyDelayMs > 0)
        QTimer::singleShot(script.replyDelayMs, socket, start);
    else
        start();
}

} // namespace sim
