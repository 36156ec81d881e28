#pragma once
// The simulated terminal management system: reads the 153-byte parameter
// request, answers with 394-byte tariff parameter records for the merchant
// and reader serial, and closes the connection.
#include "IsoReplyScript.h"
#include "SimPeer.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace sim {

struct TmsRecord {
    QString merchantID;   // 15 characters for a usable record
    QString terminalID;   // 8 characters
    QString merchantName; // sent in GB18030
    QString t1IP, t1Port; // empty: the acquiring host's address
    QString t0IP, t0Port;
    QString fee;
    QString src = QStringLiteral("00"); // "00" usable, "03" not bound, other: not approved
};

struct TmsRequest {
    QByteArray raw;
    bool wellFormed = false;
    QString error;       // what did not match the layout
    QString agreedText;  // offset 3, 20 digits
    QString merchantId;  // offset 23, blanks dropped
    QString csn;         // offset 43, blanks dropped
};

class TmsPeer : public SimPeer {
    Q_OBJECT
public:
    // `acquirer`: the peer whose port fills records without host addresses.
    explicit TmsPeer(SimPeer* acquirer = nullptr, QObject* parent = nullptr);
    ~TmsPeer() override;

    QString role() const override { return QStringLiteral("hosts/tms"); }
    bool listen(const QHostAddress& address, quint16 port) override;
    quint16 serverPort() const override;

    // Records for a merchant identifier and reader serial; "*" matches any.
    // Without a match the reply is one record with status "03".
    void setRecords(const QString& merchantId, const QString& csn, const QList<TmsRecord>& records);
    void clearRecords();
    // Bytes sent after the last record (a partial record).
    void setTrailingBytes(const QByteArray& bytes) { m_trailing = bytes; }
    // The acquiring host's address put into records that leave theirs empty.
    void setAcquirerAddress(const QString& host, quint16 port);
    // The 20-digit text the terminal must send; a request without it gets no reply.
    void setAgreedText(const QString& text) { m_agreedText = text; }

    // The next connections follow these scripts, in order; then the default.
    void pushScript(const ReplyScript& script) { m_scripts << script; }
    void setDefaultScript(const ReplyScript& script) { m_defaultScript = script; }

    QList<TmsRequest> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // One 394-byte record, built by the simulator's own reading of the layout.
    QByteArray encodeRecord(const TmsRecord& record) const;
    static TmsRequest parseRequest(const QByteArray& raw);

private:
    void onConnection();
    void answer(QTcpSocket* socket, const TmsRequest& request);
    QList<TmsRecord> recordsFor(const QString& merchantId, const QString& csn) const;

    QTcpServer* m_server;
    QPointer<SimPeer> m_acquirer;
    QString m_acquirerHost = QStringLiteral("127.0.0.1");
    quint16 m_acquirerPort = 0;
    QMap<QPair<QString, QString>, QList<TmsRecord>> m_records;
    QByteArray m_trailing;
    QString m_agreedText = QStringLiteral("00000000000000000000");
    QList<ReplyScript> m_scripts;
    ReplyScript m_defaultScript;
    QList<TmsRequest> m_requests;
};

} // namespace sim
