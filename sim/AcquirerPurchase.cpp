/*
 * Decides a 0200 for the purchase desk and links the host to it. answer fills a PurchaseRecord
 * from the request fields and checks the MAC, track 2 and PIN with the keys taken from the current
 * field 48. It then picks a response code and builds a 0210, unless the amount asks for silence.
 * Every 0200 read is recorded, whatever the outcome, and wasApproved later searches those records.
 * answerPurchase hands the desk signInKeys() before each request, so the checks use the same field
 * 48 that the sign-in sends.
 */
#include "AcquirerPurchase.h"
#include "AcquirerPeer.h"
#include "SimCrypto.h"

#include <QDateTime>
#include <QRegularExpression>

namespace sim {

namespace {

// One working key (PIN 0, MAC 1, data 2) of the issued field 48, in clear.
std::optional<Secret> issuedKey(const QString& field48, int which)
{
    // Three 40-character texts make 120. A shorter field yields no key, the check that needs that
    // key is skipped, and its flag stays false.
    if (field48.size() < 120)
        return std::nullopt;
    // For example, which = 1 takes characters 40 to 79, the MAC key's text.
    const QByteArray wrapped = QByteArray::fromHex(field48.mid(which * 40, 40).toLatin1());
    const Secret master = crypto::masterKey();
    return crypto::unwrapWorkingKey(master.bytes(), wrapped);
}

QString panOfTrack(const QString& track2)
{
    // Without "=", the whole text is taken as the card number.
    const int sep = track2.indexOf(QLatin1Char('='));
    return sep < 0 ? track2 : track2.left(sep);
}

} // namespace

std::optional<PurchaseDesk::Decision> PurchaseDesk::answer(const IsoMessage& request, const QByteArray& body)
{
    if (!request.ok || request.type != QLatin1String("0200"))
        return std::nullopt;
    PurchaseRecord r;
    r.type = request.type;
    r.processingCode = request.text.value(3);
    r.pan = request.text.value(2);
    r.amount = request.text.value(4);
    r.trace = request.text.value(11);
    // The first trace-length characters of field 62 are skipped: a trace "000123" and field 62
    // "000123000045" give batch "000045".
    r.batch = request.text.value(62).mid(r.trace.size());
    r.terminalId = request.text.value(41);
    r.merchantId = request.text.value(42);
    // Month and day come first, then the time: "0315" + "142530" give "0315142530".
    r.orderTime = request.text.value(13) + request.text.value(12);
    r.entryMode = request.text.value(22);

    // MAC: the message from its type to the last field before 64.
    const auto macKey = issuedKey(m_issuedKeys, 1);
    // The body starts with the 5-byte TPDU, and its last 8 bytes are taken as field 64. A 100-byte
    // body gives 87 bytes of MAC input, starting at offset 5.
    if (macKey && request.text.contains(64) && body.size() > 5 + 8) {
        const QByteArray input = body.mid(5, body.size() - 5 - 8);
        const QByteArray mac = crypto::mac(macKey->bytes(), input).left(4).toHex().toUpper();
        // With no MAC key, no field 64 or too short a body, macOk stays false and the request is
        // answered "A0".
        r.macOk = mac == request.text.value(64).toLatin1();
    }
    if (const auto dataKey = issuedKey(m_issuedKeys, 2); dataKey && request.text.contains(35)) {
        QString track = crypto::decryptTrack2(dataKey->bytes(), QByteArray::fromHex(request.text.value(35).toLatin1()));
        // The check needs a non-empty track whose part before "=" equals field 2.
        r.track2Ok = !track.isEmpty() && panOfTrack(track) == r.pan;
        // The decrypted track text is overwritten once it has been compared.
        track.fill(QLatin1Char('0'));
    }
    r.pinPresent = request.text.contains(52);
    if (const auto pinKey = issuedKey(m_issuedKeys, 0); pinKey && r.pinPresent) {
        const Secret digits =
            crypto::decryptPinBlock(pinKey->bytes(), QByteArray::fromHex(request.text.value(52).toLatin1()), r.pan);
        // A card with no registered PIN passes any block that decrypts to non-empty digits.
        r.pinOk = !digits.isEmpty()
            && (!m_pins.contains(r.pan) || digits.bytes() == m_pins.value(r.pan).toLatin1());
    }

    bool silent = false;
    // The checks run in order: MAC, PIN, track 2, then the amount rule, and a request failing
    // several gets the first code. A bad MAC on an amount ending in 51 answers "A0".
    if (!r.macOk)
        r.responseCode = QStringLiteral("A0");
    else if (r.pinPresent && !r.pinOk)
        r.responseCode = QStringLiteral("55");
    else if (request.text.contains(35) && !r.track2Ok)
        r.responseCode = QStringLiteral("14");
    else if (r.amount.endsWith(QLatin1String("51")))
        r.responseCode = QStringLiteral("51");
    else {
        r.responseCode = QStringLiteral("00");
        // An amount of "000000001098" is approved with "00" but gets no answer.
        silent = r.amount.endsWith(QLatin1String("98"));
    }

    const QDateTime now = QDateTime::currentDateTime();
    QMap<int, QString> fields;
    for (int f : {2, 3, 4, 11, 41, 42})
        if (request.text.contains(f))
            fields.insert(f, request.text.value(f));
    fields.insert(12, now.toString(QStringLiteral("HHmmss")));
    fields.insert(13, now.toString(QStringLiteral("MMdd")));
    // The counter rises for every 0200 read, declined ones included. Counter 3 gives the date
    // followed by "000003".
    r.reference = now.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1").arg(++m_reference, 6, 10, QLatin1Char('0'));
    fields.insert(37, r.reference);
    if (r.responseCode == QLatin1String("00")) {
        // The third request, if approved, gets authorization code "100003".
        r.authCode = QStringLiteral("%1").arg(100000 + m_reference);
        fields.insert(38, r.authCode);
        // Field 54 is added only to approved balance inquiries.
        if (r.processingCode == QLatin1String("310000"))
            fields.insert(54, m_balances.field54(r.pan));
    }
    fields.insert(39, r.responseCode);
    // For example, batch "000045" gives field 60 "22000045000".
    fields.insert(60, QStringLiteral("22") + r.batch + QStringLiteral("000"));
    // A silent sale is still recorded, with answered set to false.
    r.answered = !silent;
    m_records << r;

    Decision d;
    d.silent = silent;
    if (!silent)
        d.body = IsoFrame::write(QByteArray("\x60\x00\x00\x00\x07", 5), QStringLiteral("0210"), fields);
    return d;
}

QList<PurchaseRecord> PurchaseDesk::approved() const
{
    QList<PurchaseRecord> out;
    for (const auto& r : m_records)
        if (r.responseCode == QLatin1String("00"))
            out << r;
    return out;
}

bool PurchaseDesk::wasApproved(const SaleQuery& q) const
{
    // The year is not in the request; the rest of the order time must be.
    static const QRegularExpression kOrderTime(QStringLiteral("^\\d{14}$"));
    // Both conditions must hold: exactly 14 digits, and an order id equal to the order time plus
    // "s".
    if (!kOrderTime.match(q.orderTime).hasMatch() || q.orderId != q.orderTime + QLatin1Char('s'))
        return false;
    // The four-digit year is dropped, leaving month, day and time to compare with the record's
    // fields 13 and 12.
    const QString seen = q.orderTime.mid(4);
    for (const auto& r : m_records)
        if (r.responseCode == QLatin1String("00") && r.batch == q.batch && r.trace == q.trace
            && r.terminalId == q.terminalId && r.merchantId == q.merchantId && r.orderTime == seen)
            return true;
    return false;
}

// ---- the acquiring host's purchase path (0200) ------------------------------
bool AcquirerPeer::answerPurchase(QTcpSocket* socket, const AcquirerRequest& request, const ReplyScript& script)
{
    // Refreshed on every purchase, so a field 48 set on the peer after sign-in is used as well.
    m_purchases.setIssuedKeys(signInKeys());
    const auto decision = m_purchases.answer(request.message, request.frame.mid(2));
    // Any request that is not a readable 0200 falls back to answerFor.
    if (!decision)
        return false;
    if (decision->silent)
        return true; // read, never answered, left open
    deliverReply(socket, IsoFrame::framed(decision->body), script);
    return true;
}

} // namespace sim
