#pragma once
// One simulated peer: listens on 127.0.0.1 on the port of its role.
#include <QHostAddress>
#include <QObject>
#include <QString>

namespace sim {

class SimPeer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The settings key whose "host:port" value names this peer's address
    // (the same key the app reads), e.g. "hosts/app".
    virtual QString role() const = 0;
    // port 0 picks a free port (tests); serverPort() tells which.
    virtual bool listen(const QHostAddress& address, quint16 port) = 0;
    virtual quint16 serverPort() const = 0;
};

} // namespace sim
