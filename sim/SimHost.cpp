#include "SimHost.h"
#include "BackendWizard.h"
#include "BackendWizardSubmit.h"
#include "BackendPeer.h"
#include "BackendRecords.h"
#include "ReaderPort.h"
#include "AudioJackPort.h"
#include "WebPeers.h"
#include "AcquirerPeer.h"
#include "TmsPeer.h"
#include "SaleServices.h"
#include "BackendSubmission.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace sim {

SimHost::SimHost(QObject* parent)
    : QObject(parent)
{
}

SimHost::~SimHost() = default;

void SimHost::addPeer(SimPeer* peer)
{
    // Parenting makes the host delete the peer along with itself.
    peer->setParent(this);
    m_peers << peer;
}

QString SimHost::defaultFixtures()
{
    return QStringLiteral(POS_SIM_DIR "/fixtures.json");
}

QString SimHost::defaultCertDir()
{
    return QStringLiteral(POS_SIM_DIR "/certs");
}

void SimHost::addStandardPeers(const QString& fixturesFile)
{
    auto* backend = new BackendPeer;
    // A fixtures failure is only recorded; the backend peer is still added and the remaining peers
    // are still built.
    if (!backend->loadFixtures(fixturesFile.isEmpty() ? defaultFixtures() : fixturesFile))
        m_error = QStringLiteral("fixtures not readable: %1").arg(fixturesFile);
    addPeer(backend);
    addPeer(new PicturePeer);
    addPeer(new ReconfirmPeer);
    addPeer(new CardBinPeer);
    auto* site = new WebSitePeer;
    QFile certFile(m_certDir + QStringLiteral("/server.pem"));
    QFile keyFile(m_certDir + QStringLiteral("/server.key"));
    // Without a readable certificate and key the site peer is added with no TLS set and the error
    // is recorded; setCertDir must be called before this method to change where they are read.
    if (certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly))
        site->setTls(QSslCertificate(certFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Rsa));
    else
        m_error = QStringLiteral("TLS material not readable in %1").arg(m_certDir);
    addPeer(site);
    addPeer(new ReaderPort);
    addPeer(new AudioJackPort);
    // Each further peer of the simulator is made here, one line each.
    auto* acquirer = new AcquirerPeer; addPeer(acquirer);
    // The acquirer is created first because the TMS peer keeps a pointer to it.
    addPeer(new TmsPeer(acquirer)); // its records carry the acquirer's actual port
    addRecordsPeers(*this);
    // peerOf searches m_peers, so this line depends on the picture and re-confirmation peers
    // having been added above.
    new SaleServices(*peerOf<PicturePeer>(), *peerOf<ReconfirmPeer>(), *acquirer); // owned by the picture peer
    addSubmissionOperations(*backend, *peerOf<PicturePeer>());
    // The wizard's answers on routes the registration shares wrap the registration's.
    addWizardSubmitOperations(*backend, *peerOf<PicturePeer>());
    addWizardOperations(*backend);
}

bool SimHost::startAll(const QMap<QString, quint16>& ports)
{
    for (auto* p : m_peers) {
        // Roles missing from the map get port 0, any free port; addresses() then reports the port
        // actually bound.
        const quint16 port = ports.value(p->role(), 0);
        if (!p->listen(QHostAddress::LocalHost, port)) {
            m_error = QStringLiteral("%1 could not listen on port %2").arg(p->role()).arg(port);
            // Stops at the first peer that cannot listen; peers earlier in the list are left
            // listening.
            return false;
        }
    }
    return true;
}

SimPeer* SimHost::peer(const QString& role) const
{
    for (auto* p : m_peers)
        if (p->role() == role)
            return p;
    return nullptr;
}

QMap<QString, QString> SimHost::addresses() const
{
    QMap<QString, QString> out;
    for (auto* p : m_peers)
        out.insert(p->role(), QStringLiteral("127.0.0.1:%1").arg(p->serverPort()));
    return out;
}

} // namespace sim

namespace sim {

quint16 SimHost::defaultPort(const QString& role)
{
    // The app's defaults for the same settings (a copy: the peers do not link the app).
    static const QMap<QString, quint16> ports = {
        {QStringLiteral("hosts/app"), 19082},       {QStringLiteral("hosts/picture"), 18081},
        {QStringLiteral("hosts/reconfirm"), 38081}, {QStringLiteral("hosts/cardbin"), 19081},
        {QStringLiteral("hosts/website"), 18443},   {QStringLiteral("hosts/tms"), 8883},
        {QStringLiteral("device/bluetoothReader"), 18741}, {QStringLiteral("device/audioReader"), 18742},
    };
    // A role not in the table answers 0.
    return ports.value(role, 0);
}

} // namespace sim
