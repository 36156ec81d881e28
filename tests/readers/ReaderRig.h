#pragma once
// The test rig of the reader link: the simulated card reader in-process, or in
// its own process over the socket protocol when POS_READER_REMOTE is set, and
// the app's link connected to it.
#include "BleCentral.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTcpSocket>
#include <chrono>
#include <future>
#include <memory>

namespace sim {
class ReaderPeripheral;
}

class ReaderRig {
public:
    static constexpr double kScale = 0.1; // 3 s of link time-out = 300 ms: room for a busy CI machine

    ReaderRig();
    ~ReaderRig();
    bool start();
    bool remote() const { return m_remote; }
    QString error() const { return m_error; }

    // Scripting the reader, in-process or over the control connection.
    QJsonObject control(const QString& verb, const QJsonObject& args = {});
    QStringList commands();   // hex of every command the reader received
    QString lastCommand();

    // Scans and connects the app's link (AppleDeviceInterface); true when ready.
    bool connectLink();
    bool disconnectLink();
    pos::ble::Peripheral readerPeripheral() const;

private:
    bool m_remote = false;
    QString m_error;
    QTemporaryDir m_dir;
    std::unique_ptr<sim::ReaderPeripheral> m_reader;
    QProcess m_process;
    QTcpSocket m_control;
    QByteArray m_rx;
};

// Runs blocking work on a thread of its own while the main loop turns.
template <class F>
auto runOffMain(F&& f, int timeoutMs = 30000)
{
    auto fut = std::async(std::launch::async, std::forward<F>(f));
    QElapsedTimer t;
    t.start();
    while (fut.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && t.elapsed() < timeoutMs)
        QTest::qWait(1);
    return fut.get();
}
