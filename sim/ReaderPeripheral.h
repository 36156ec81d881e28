#pragma once
// The simulated Bluetooth LE card reader, seen from the reader's side.
//
// It advertises, accepts one connection, offers the transparent serial service,
// reassembles the chunked request frames written to it, answers the reader
// commands with reply frames split into notifications, sends wait frames while
// it waits for a card or a PIN, and honours the abort frame at any time (no
// reply of an aborted command ever goes out afterwards). Its cryptography is
// SimCrypto's. It has its own reading of the frames and commands; nothing here
// comes from the app.
//
// It speaks the line protocol of docs/reader-link.md with any number of
// sessions (centrals): in-process through sinks, or over a socket (ReaderPort).
// Scripting goes through control(): the same verbs as the "SIM" lines.
#include "SimCrypto.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class QTimer;

namespace sim {

class ReaderPeripheral : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const QByteArray& line)>;

    static constexpr const char* kServiceUuid = "49535343-FE7D-4AE5-8FA9-9FAFD205E455";
    static constexpr const char* kWriteUuid = "49535343-8841-43F4-A8D4-ECBE34729BB3";
    static constexpr const char* kNotifyUuid = "49535343-1E4D-4BD9-BA61-23C647249616";

    explicit ReaderPeripheral(QObject* parent = nullptr);
    ~ReaderPeripheral() override;

    // A new session whose lines to the central go to toCentral; answers its id.
    int openSession(Sink toCentral);
    void closeSession(int session);
    // One line (without its line feed) from a session's central.
    void receiveLine(int session, const QByteArray& line);
    // In-process wiring for pos::ble::SimBleCentral::inProcess: opens a session
    // and answers the sink for lines to this reader ("BYE" closes it).
    Sink attach(Sink toCentral);

    // Scripting: verbs "card", "pin", "reply", "config", "radio", "drop",
    // "notify", "log", "clearLog", "reset" (docs/reader-link.md). Answers the
    // result object; "error" is set when the verb or its arguments are bad.
    QJsonObject control(const QString& verb, const QJsonObject& args);

    void setTimeScale(double scale) { m_scale = scale > 0 ? scale : 1.0; }

private:
    struct Job; // a command waiting for a card or a PIN

    void send(int session, const QByteArray& line);
    void broadcast(const QByteArray& line);
    void handleWrite(const QByteArray& bytes);
    void handleFrame(const QByteArray& command);
    void handleAbort();
    void dropLink(bool tellCentral);
    void cancelJob();
    void sendReply(const QByteArray& data);
    void sendNotification(const QByteArray& bytes);
    void sendWaitFrame();
    int ms(double seconds) const;
    void resetState();

    // Commands.
    QByteArray answerFor(const QByteArray& cmd, bool* deferred);
    void startCardRead();
    void startKeypadPin();
    void pumpJob();
    void finishJob(const QByteArray& data);
    QByteArray cardReply(const QJsonObject& card, bool* ok);
    QByteArray pinBlockFor(const QByteArray& pinDigits, QByteArray* status);

    QHash<int, Sink> m_sessions;
    int m_nextSession = 1;
    QSet<int> m_scanning;
    int m_connected = 0; // session holding the link, 0 when none
    bool m_notifying = false;
    QByteArray m_rx;     // request bytes being reassembled
    quint64 m_generation = 0; // bumped by abort, disconnect and reset

    // Identity and behaviour.
    QString m_id;
    QString m_name;
    QString m_productNumber;
    QByteArray m_serial;
    QByteArray m_csn;
    QByteArray m_mac;
    int m_chunkAnswer = 100;     // FE 09 answer; negative: command not supported
    int m_notifySize = 100;      // bytes per notification
    double m_waitInterval = 1.0; // seconds between wait frames
    double m_readerTimeout = 60.0; // a card or PIN not given within it: 80 04
    bool m_abortAnswer = true;
    int m_radio = 5;
    QList<QPair<QString, QString>> m_decoys;
    double m_scale = 1.0;

    // Keys and the last card number; secrets, never reported.
    Secret m_master;
    std::optional<Secret> m_dataKey, m_pinKey, m_macKey;
    QString m_lastPan;

    // Scripts and log.
    QList<QJsonObject> m_cards;
    QList<QJsonObject> m_pins;
    // For a person at the window: presented whenever a read waits and nothing is scripted.
    QJsonObject m_autoCard, m_autoPin;
    QList<QJsonObject> m_replies;
    QList<QByteArray> m_log;
    QList<int> m_writeSizes;

    Job* m_job = nullptr;
};

} // namespace sim
