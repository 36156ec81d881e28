#pragma once
// The simulated audio-jack reader on a loopback TCP port: the phone's side of
// the simulated audio route (platform/audio/SimAudioRoute) connects here and
// exchanges PCM as binary messages (docs/audio.md). The reader answers the
// command set through a simulated Bluetooth reader of its own.
#include "AudioJackReader.h"
#include "EventInbox.h"
#include "SimPeer.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace sim {

class ReaderPeripheral;

class AudioJackPort : public SimPeer {
    Q_OBJECT
public:
    explicit AudioJackPort(QObject* parent = nullptr);
    ~AudioJackPort() override;
    // The settings key the app's simulated audio route reads for the reader's address.
    QString role() const override { return QStringLiteral("device/audioReader"); }
    bool listen(const QHostAddress& address, quint16 port) override;
    quint16 serverPort() const override;

    audio::AudioJackReader* reader() const { return m_reader.get(); }
    ReaderPeripheral* peripheral() const { return m_peripheral; }
    // The reader is unplugged (a route other than the headset) or plugged back.
    void setRoute(const QString& route);

protected:
    bool event(QEvent* e) override;

private:
    // Runs fn on this object's thread; callable from any thread.
    void post(std::function<void()> fn);
    void handle(QTcpSocket* sock, char type, const QByteArray& payload);
    void sendTo(QTcpSocket* sock, char type, const QByteArray& payload);

    // First: event() reads it as soon as the first child is made.
    pos::EventInbox m_inbox;
    QTcpServer* m_server;
    ReaderPeripheral* m_peripheral;
    std::unique_ptr<audio::AudioJackReader> m_reader;
    QList<QPointer<QTcpSocket>> m_phones;
    QPointer<QTcpSocket> m_recording; // the phone whose input runs
};

} // namespace sim
