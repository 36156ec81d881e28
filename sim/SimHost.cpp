#include "SimHost.h"

namespace sim {

SimHost::SimHost(QObject* parent)
    : QObject(parent)
{
}

SimHost::~SimHost() = default;

void SimHost::addPeer(SimPeer* peer)
{
    peer->setParent(this);
    m_peers << peer;
}

void SimHost::addStandardPeers(const QString& fixturesFile)
{
    Q_UNUSED(fixturesFile);
    // Each peer of the simulator is made here, one line each.
}

bool SimHost::startAll(const QMap<QString, quint16>& ports)
{
    for (auto* p : m_peers) {
        const quint16 port = ports.value(p->role(), 0);
        if (!p->listen(QHostAddress::LocalHost, port)) {
            m_error = QStringLiteral("%1 could not listen on port %2").arg(p->role()).arg(port);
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
