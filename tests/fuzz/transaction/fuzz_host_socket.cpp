// The host link's reading of an answer from a real loopback connection: a peer
// takes the request, sends the input's bytes and closes in order. The first
// byte chooses the reading: bit 0 clear, the two-byte length header; bit 0
// set with bit 1, everything until the close (bounded at kGatherLimit bytes);
// bit 0 alone, whatever the first read brings. Every exchange ends, once, with
// exactly what its framing promises.
#include "TcpSender.h"
#include "FuzzCheck.h"

#include <Settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdint>
#include <memory>
using fuzz::check;

namespace {

constexpr qint64 kGatherLimit = 512;
const QByteArray kRequest("ping");

QTcpServer* server()
{
    static int argc = 1;
    static char name[] = "fuzz_host_socket";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = nullptr;
    static QTcpServer* s = nullptr;
    if (!s) {
        QStandardPaths::setTestModeEnabled(true);
        app = new QCoreApplication(argc, argv);
        pos::Settings::useFile(QDir::tempPath() + QStringLiteral("/fuzz_host_socket.ini"));
        // The exchange runs whatever network the machine has.
        pos::Settings::shared().setValue(QStringLiteral("device/network"), QStringLiteral("wifi"));
        s = new QTcpServer;
        check(s->listen(QHostAddress::LocalHost, 0));
    }
    return s;
}

// Runs events until `done`; an exchange that never ends is a finding.
template <class F>
void runUntil(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        check(t.elapsed() < 10000);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    QTcpServer* s = server();
    const std::uint8_t mode = data[0];
    const bool noLength = mode & 1;
    const bool untilClose = noLength && (mode & 2);
    const QByteArray reply(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    int calls = 0;
    bool ok = false;
    QByteArray answer;
    auto sender = std::make_unique<TcpSender>(kRequest, [&](JNSwiperResultPtr r) {
        ++calls;
        ok = r && r->isSuccess();
        if (ok)
            answer = r->value().toByteArray();
    });
    sender->setIp(QStringLiteral("127.0.0.1"));
    sender->setPort(QString::number(s->serverPort()));
    sender->setNoLenth(noLength);
    sender->setIsMoreThanOnce(untilClose);
    sender->setMaxGatherBytes(kGatherLimit);
    sender->begin();

    // The peer reads the whole request first, so that its close is a FIN.
    runUntil([s] { return s->hasPendingConnections(); });
    std::unique_ptr<QTcpSocket> peer(s->nextPendingConnection());
    peer->setParent(nullptr);
    QByteArray request;
    runUntil([&] {
        request += peer->readAll();
        return request.size() >= kRequest.size() || calls > 0;
    });
    peer->write(reply);
    peer->disconnectFromHost();
    runUntil([&] { return calls > 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    check(calls == 1);
    check(request == kRequest);

    if (!noLength) {
        const qint64 announced = reply.size() >= 2 ? (qint64(std::uint8_t(reply[0])) << 8) | std::uint8_t(reply[1]) : -1;
        const bool whole = announced > 0 && reply.size() - 2 >= announced;
        check(ok == whole);
        if (ok)
            check(answer == reply.mid(2, announced));
    } else if (untilClose) {
        check(ok == (reply.size() <= kGatherLimit));
        if (ok)
            check(answer == reply);
    } else {
        if (reply.isEmpty())
            check(!ok);
        if (ok)
            check(!answer.isEmpty() && reply.startsWith(answer));
    }
    sender.reset();
    peer.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
