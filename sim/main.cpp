// pos-sim: every simulated peer on 127.0.0.1, each on the port its role has in
// the settings file the app reads (POS_SETTINGS or --settings).
#include "AudioJackPort.h"
#include "DemoCard.h"
#include "ReaderPort.h"
#include "SimHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <csignal>

int main(int argc, char** argv)
{
    QCoreApplication qa(argc, argv);
    qa.setApplicationName(QStringLiteral("pos-sim"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Simulated peers of the point-of-sale app"));
    cli.addHelpOption();
    QCommandLineOption settings(QStringLiteral("settings"), QStringLiteral("The app's settings file (hosts)."), QStringLiteral("FILE"),
                                qEnvironmentVariable("POS_SETTINGS"));
    QCommandLineOption fixtures(QStringLiteral("fixtures"), QStringLiteral("Merchants and other fixtures (JSON)."), QStringLiteral("FILE"),
                                sim::SimHost::defaultFixtures());
    QCommandLineOption certs(QStringLiteral("certs"), QStringLiteral("Folder with server.pem and server.key."), QStringLiteral("DIR"),
                             sim::SimHost::defaultCertDir());
    cli.addOptions({settings, fixtures, certs});
    // process() deals with --help and with parser errors itself and ends the process, so only
    // positional arguments are left to check by hand.
    cli.process(qa);

    // A stray positional argument exits 2, which keeps it apart from the 1 used when a file or a
    // peer fails.
    if (!cli.positionalArguments().isEmpty()) {
        QTextStream(stderr) << "pos-sim: unexpected argument \"" << cli.positionalArguments().first() << "\" (see --help)\n";
        return 2;
    }
    const QString settingsFile = cli.value(settings);
    const QFileInfo settingsInfo(settingsFile);
    // A path that does not exist passes here; only a path that exists but is a folder or cannot be
    // read stops the run with exit 1.
    if (!settingsFile.isEmpty() && settingsInfo.exists() && (!settingsInfo.isFile() || !settingsInfo.isReadable())) {
        QTextStream(stderr) << "pos-sim: settings file " << settingsFile << " cannot be read\n";
        return 1;
    }
    QSettings conf(settingsFile, QSettings::IniFormat);
    // A malformed file is only reported: the peers still start with whatever was read.
    if (conf.status() == QSettings::FormatError)
        QTextStream(stderr) << "pos-sim: settings file " << settingsFile
                            << " is malformed (not an INI file); values after the first bad line are lost\n";
    sim::SimHost host;
    host.setCertDir(cli.value(certs));
    host.addStandardPeers(cli.value(fixtures));
    // addStandardPeers reports failure through error(), so that is checked before startAll binds
    // any port.
    if (!host.error().isEmpty()) {
        QTextStream(stderr) << "pos-sim: " << host.error() << "\n";
        return 1;
    }
    QMap<QString, quint16> ports;
    for (auto* p : host.peers()) {
        const QString hostPort = settingsFile.isEmpty() ? QString() : conf.value(p->role()).toString();
        const int colon = hostPort.lastIndexOf(QLatin1Char(':'));
        ports.insert(p->role(), colon < 0 ? sim::SimHost::defaultPort(p->role()) : quint16(hostPort.mid(colon + 1).toUInt()));
    }
    if (!host.startAll(ports)) {
        QTextStream(stderr) << "pos-sim: " << host.error() << "\n";
        return 1;
    }
    // Demo cards are applied only after every peer has started, and only to the peer types this
    // host holds.
    if (auto* port = host.peerOf<sim::ReaderPort>())
        sim::applyDemoCard(*port->reader(), conf);
    if (auto* jack = host.peerOf<sim::AudioJackPort>())
        sim::applyDemoCard(*jack->peripheral(), conf);
    QTextStream out(stdout);
    const auto addresses = host.addresses();
    // One line per peer, key then address, with the ready line last, flushed so that a process
    // reading stdout sees it at once.
    for (auto it = addresses.cbegin(); it != addresses.cend(); ++it)
        out << it.key() << " " << it.value() << "\n";
    out << "pos-sim ready\n";
    out.flush();
    // Both signals only quit the event loop, so exec returns and main's locals, the host among
    // them, are destroyed normally.
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    return qa.exec();
}
