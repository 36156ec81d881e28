#pragma once
// The simulated acquiring host: reads framed ISO 8583 requests (two-byte
// length, TPDU, type, bitmap, fields) with the simulator's own reading, logs
// them, and answers a sign-in (0800) with 0810 carrying a response code and
// three working-key texts in field 48.
#include "AcquirerKeys.h"
#include "AcquirerPurchase.h"
#include "IsoFrame.h"
#include "IsoReplyScript.h"
#include "SimPeer.h"

#include <QList>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace sim {

struct AcquirerRequest {
    QByteArray frame;  // as received, length header included
    IsoMessage message;
};

class AcquirerPeer : public SimPeer {
    Q_OBJECT
public:
    explicit AcquirerPeer(QObject* parent = nullptr);
    ~AcquirerPeer() override;

    QString role() const override { return QStringLiteral("hosts/acquirer"); }
    bool listen(const QHostAddress& address, quint16 port) override;
    quint16 serverPort() const override;

    // Field 39 of the sign-in answer ("00" approved).
    void setSignInResponseCode(const QString& code) { m_signInCode = code; }
    // Field 48 of the sign-in answer: PIN, MAC and data key texts, 40 characters
    // each. By default the keys of workingKeys() under the key scheme; a text
    // set here is sent instead, as it is (a wrong check value, a short field).
    void setSignInKeys(const QString& field48) { m_signInKeys = field48; }
    void clearSignInKeys() { m_signInKeys.reset(); }
    QString signInKeys() const { return m_signInKeys ? *m_signInKeys : m_keys.field48(); }
    // The clear working keys the host issues at sign-in and checks sales with.
    AcquirerKeys& workingKeys() { return m_keys; }
    const AcquirerKeys& workingKeys() const { return m_keys; }
    // Every next answer is this body (framed with its true length), whatever was asked.
    void setCannedAnswer(const QByteArray& body) { m_canned = body; }
    void clearCannedAnswer() { m_canned.reset(); }
    // The length header announces this many bytes instead of the true count.
    void setAnnouncedLength(int length) { m_announced = length; }
    void clearAnnouncedLength() { m_announced.reset(); }

    void pushScript(const ReplyScript& script) { m_scripts << script; }
    void setDefaultScript(const ReplyScript& script) { m_defaultScript = script; }

    // Purchases (0200): checked and answered by the purchase desk.
    PurchaseDesk& purchases() { return m_purchases; }

    QList<AcquirerRequest> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    void onConnection();
    QByteArray answerFor(const IsoMessage& request) const;
    // A purchase's answer (AcquirerPurchase.cpp); false for other messages.
    bool answerPurchase(QTcpSocket* socket, const AcquirerRequest& request, const ReplyScript& script);

    QTcpServer* m_server;
    QString m_signInCode = QStringLiteral("00");
    std::optional<QString> m_signInKeys;
    AcquirerKeys m_keys;
    std::optional<QByteArray> m_canned;
    std::optional<int> m_announced;
    QList<ReplyScript> m_scripts;
    ReplyScript m_defaultScript;
    QList<AcquirerRequest> m_requests;
    PurchaseDesk m_purchases;
};

} // namespace sim
