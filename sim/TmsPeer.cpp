/*
 * Serves terminal parameter requests over TCP: each connection accumulates bytes until a full
 * 153-byte request is present, parseRequest checks its fixed layout, and answer() replies with the
 * records found for the request's merchant and reader serial, each built by encodeRecord as a
 * 394-byte fixed-field record. The records, the agreed text, the reply scripts and the log of
 * received requests are shared by all connections and are set up beforehand.
 */
#include "TmsPeer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QStringEncoder>

namespace sim {

namespace {
constexpr int kRequestSize = 153;
constexpr int kRecordSize = 394;

void put(QByteArray& rec, int offset, int size, const QByteArray& bytes)
{
    // Values longer than the field are cut to it; shorter ones leave the record's space fill in
    // place.
    const int n = std::min<int>(size, int(bytes.size()));
    for (int i = 0; i < n; ++i)
        rec[offset + i] = bytes[i];
}
} // namespace

TmsPeer::TmsPeer(SimPeer* acquirer, QObject* parent)
    : SimPeer(parent)
    , m_server(new QTcpServer(this))
    , m_acquirer(acquirer)
{
    connect(m_server, &QTcpServer::newConnection, this, &TmsPeer::onConnection);
    // Any merchant and reader: one usable record of a demo merchant.
    TmsRecord demo;
    demo.merchantID = QStringLiteral("898310000000001");
    demo.terminalID = QStringLiteral("10000001");
    demo.merchantName = QStringLiteral("维塔便利店");
    demo.fee = QStringLiteral("0.60");
    // Registering the demo under both wildcards gives every request a usable record until
    // clearRecords() or a more specific entry.
    setRecords(QStringLiteral("*"), QStringLiteral("*"), {demo});
}

TmsPeer::~TmsPeer() = default;

bool TmsPeer::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 TmsPeer::serverPort() const
{
    return m_server->serverPort();
}

void TmsPeer::setRecords(const QString& merchantId, const QString& csn, const QList<TmsRecord>& records)
{
    // A second call for the same pair replaces the earlier list.
    m_records.insert({merchantId, csn}, records);
}

void TmsPeer::clearRecords()
{
    m_records.clear();
}

void TmsPeer::setAcquirerAddress(const QString& host, quint16 port)
{
    m_acquirerHost = host;
    m_acquirerPort = port;
}

QList<TmsRecord> TmsPeer::recordsFor(const QString& merchantId, const QString& csn) const
{
    // Lookup runs from most to least specific: exact pair, merchant with any serial, any merchant
    // with the serial, then both wildcards; e.g. with entries for ("M","*") and ("*","C"), a
    // request for M and C gets the merchant's list.
    for (const auto& key : {qMakePair(merchantId, csn), qMakePair(merchantId, QStringLiteral("*")),
                            qMakePair(QStringLiteral("*"), csn), qMakePair(QStringLiteral("*"), QStringLiteral("*"))})
        if (m_records.contains(key))
            return m_records.value(key);
    TmsRecord notBound;
    notBound.src = QStringLiteral("03");
    return {notBound};
}

TmsRequest TmsPeer::parseRequest(const QByteArray& raw)
{
    TmsRequest r;
    r.raw = raw;
    // A wrong size returns at once, with the text fields left empty and no layout check.
    if (raw.size() != kRequestSize) {
        r.error = QStringLiteral("request of %1 bytes").arg(raw.size());
        return r;
    }
    auto text = [&](int offset, int size) { return QString::fromUtf8(raw.mid(offset, size)); };
    r.agreedText = text(3, 20);
    r.merchantId = text(23, 20);
    r.csn = text(43, 38);
    // Only trailing blanks are dropped, since the fields are space-padded on the right.
    while (r.merchantId.endsWith(QLatin1Char(' ')))
        r.merchantId.chop(1);
    while (r.csn.endsWith(QLatin1Char(' ')))
        r.csn.chop(1);
    bool digits = true;
    for (QChar c : r.agreedText)
        digits = digits && c.isDigit();
    // Checks run in layout order and error names only the first mismatch.
    if (raw.at(0) != '\x02' || raw.mid(1, 2) != QByteArray("\x00\x80", 2))
        r.error = QStringLiteral("start or length bytes");
    else if (!digits)
        r.error = QStringLiteral("agreed text not 20 digits");
    else if (raw.mid(81, 2) != "02" || raw.mid(83, 44) != QByteArray(44, ' ') || raw.mid(127, 4) != "1002")
        r.error = QStringLiteral("fixed texts at 81-130");
    else if (raw.mid(131, 20) != QByteArray(20, '\0') || raw.at(151) != '1' || raw.at(152) != '\x03')
        r.error = QStringLiteral("tail bytes");
    else
        r.wellFormed = true;
    return r;
}

QByteArray TmsPeer::encodeRecord(const TmsRecord& record) const
{
    // The simulator's own GB18030 encoder (ICU), apart from the app's codec.
    QStringEncoder gb("GB18030");
    QByteArray rec(kRecordSize, ' ');
    put(rec, 0, 22, QByteArray(22, '0'));
    // The live acquirer's port wins while the QPointer still holds it; setAcquirerAddress supplies
    // only the fallback port, and the host always comes from m_acquirerHost.
    const quint16 acqPort = m_acquirer ? m_acquirer->serverPort() : m_acquirerPort;
    const QString host = m_acquirerHost;
    const QString port = QString::number(acqPort);
    put(rec, 22, 20, record.merchantID.toUtf8());
    put(rec, 42, 20, record.terminalID.toUtf8());
    put(rec, 62, 256, QByteArray(gb.encode(record.merchantName)));
    put(rec, 318, 20, (record.t1IP.isEmpty() ? host : record.t1IP).toUtf8());
    put(rec, 338, 10, (record.t1Port.isEmpty() ? port : record.t1Port).toUtf8());
    put(rec, 348, 20, (record.t0IP.isEmpty() ? host : record.t0IP).toUtf8());
    put(rec, 368, 10, (record.t0Port.isEmpty() ? port : record.t0Port).toUtf8());
    put(rec, 378, 12, record.fee.toUtf8());
    put(rec, 390, 2, record.src.toUtf8());
    put(rec, 392, 2, QByteArray("\r\n"));
    return rec;
}

void TmsPeer::onConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Buffer and flag belong to one connection and are shared by the lambda's copies, so each
        // socket is answered once; bytes beyond the first 153 are ignored.
        auto buffer = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, done] {
            *buffer += socket->readAll();
            if (*done || buffer->size() < kRequestSize)
                return;
            *done = true;
            const TmsRequest request = parseRequest(buffer->left(kRequestSize));
            m_requests << request;
            answer(socket, request);
        });
    }
}

void TmsPeer::answer(QTcpSocket* socket, const TmsRequest& request)
{
    // The script is taken before the request is judged, so a rejected request still uses up a
    // pushed script.
    const ReplyScript script = m_scripts.isEmpty() ? m_defaultScript : m_scripts.takeFirst();
    if (!request.wellFormed || request.agreedText != m_agreedText) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray reply;
    for (const auto& record : recordsFor(request.merchantId, request.csn))
        reply += encodeRecord(record);
    reply += m_trailing;
    deliverReply(socket, reply, script);
}

} // namespace sim
