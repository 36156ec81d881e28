#pragma once
// The simulated card reader on a loopback TCP port: every connection is one
// central session of the line protocol in docs/reader-link.md.
#include "ReaderPeripheral.h"
#include "SimPeer.h"

class QTcpServer;

namespace sim {

class ReaderPort : public SimPeer {
    Q_OBJECT
public:
    explicit ReaderPort(QObject* parent = nullptr);
    // The settings key the app's simulated central reads for the reader's address.
    QString role() const override { return QStringLiteral("device/bluetoothReader"); }
    bool listen(const QHostAddress& address, quint16 port) override;
    quint16 serverPort() const override;
    ReaderPeripheral* reader() const { return m_reader; }

private:
    QTcpServer* m_server;
    ReaderPeripheral* m_reader;
};

} // namespace sim
