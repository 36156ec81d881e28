#pragma once
// Hosts every simulated peer in one process (pos-sim) or inside a test.
#include "SimPeer.h"

#include <QList>
#include <QMap>
#include <QString>

namespace sim {

class SimHost : public QObject {
    Q_OBJECT
public:
    explicit SimHost(QObject* parent = nullptr);
    ~SimHost() override;

    // Takes ownership. The peer is started by startAll().
    void addPeer(SimPeer* peer);
    // Makes every peer of this build (see SimHost.cpp) and adds it.
    void addStandardPeers(const QString& fixturesFile);
    // ports: role -> port (0 = any free port). Returns false when a peer
    // could not listen; error() says which.
    bool startAll(const QMap<QString, quint16>& ports);
    QString error() const { return m_error; }

    QList<SimPeer*> peers() const { return m_peers; }
    SimPeer* peer(const QString& role) const;
    template <class T> T* peerOf() const
    {
        for (auto* p : m_peers)
            if (auto* t = qobject_cast<T*>(p))
                return t;
        return nullptr;
    }
    // The port a role has when the settings name none: the app's own default,
    // so that pos-sim and the app meet without a settings file (0: any free port).
    static quint16 defaultPort(const QString& role);
    static QString defaultFixtures();
    static QString defaultCertDir();
    void setCertDir(const QString& dir) { m_certDir = dir; }
    // "127.0.0.1:port" per role, for the app's settings.
    QMap<QString, QString> addresses() const;

private:
    QList<SimPeer*> m_peers;
    QString m_error;
    QString m_certDir = defaultCertDir();
};

} // namespace sim
