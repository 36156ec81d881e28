// The simulated card reader alone in its own process, for the tests that run
// the reader link over the socket protocol. Prints "PORT <n>" once listening.
#include "ReaderPort.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    sim::ReaderPort port;
    if (!port.listen(QHostAddress::LocalHost, 0)) {
        QTextStream(stderr) << "cannot listen\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "PORT " << port.serverPort() << "\n";
    out.flush();
    return app.exec();
}
