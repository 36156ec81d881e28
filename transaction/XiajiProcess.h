#pragma once
// The terminal parameter download: one fixed 153-byte request to the terminal
// management system, whose reply (read until it closes the connection) holds
// the terminal's parameter records.
//
// Request layout (offset, size, content):
//     0   1  02
//     1   2  00 80 (128 bytes from offset 3 to 130)
//     3  20  a fixed text of 20 ASCII digits agreed with the TMS (a setting)
//    23  20  the merchant's identifier, left-aligned, blank-padded
//    43  38  the reader's serial number, left-aligned, blank-padded
//    81   2  "02"
//    83  44  blanks
//   127   4  "1002"
//   131  20  zero bytes
//   151   1  "1"
//   152   1  03
//
// Every outcome reaches the completion: YES only when record 0 has status
// "00" and is usable (see Tariff::isUsable); every other outcome leaves the
// terminal unusable for sales (LYTCertificate::isSuccessOfPrevious "no").
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TcpSender;

class XiajiProcess : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Pending,
        Usable,       // record 0 "00" and well-formed
        NotBound,     // record 0 "03"
        NotApproved,  // record 0 any other status
        Malformed,    // record 0 "00" but identities, hosts or ports unusable
        EmptyReply,   // the TMS closed without a byte
        NoRecord,     // 1 to 393 bytes
        LinkFailed,   // no network, bad address, refused, reset, time-out, a reply past its bounds
    };
    static constexpr int kRequestSize = 153;
    static inline const QString kAgreedTextKey = QStringLiteral("tms/agreedText");
    // The bounds of the reply: at most this many bytes (default 1 MiB), and
    // the TMS closes within this many seconds of the request (default 90).
    // A reply past either is a link failure.
    static inline const QString kMaxReplyBytesKey = QStringLiteral("tms/maxReplyBytes");
    static inline const QString kReplyDeadlineKey = QStringLiteral("tms/replyDeadline");

    explicit XiajiProcess(QObject* parent = nullptr);
    ~XiajiProcess() override;

    // Downloads for the logged-in merchant and the current reader.
    void start(std::function<void(bool)> completion);
    // The same with the identifier and serial given.
    void startWith(const QString& merchantId, const QString& csn, std::function<void(bool)> completion);

    TcpSender* sender() const;
    Outcome outcome() const { return m_outcome; }

    // The 153 request bytes. Identifier and serial are cut to 20 and 38 bytes
    // (UTF-8); the agreed text is cut or zero-padded to 20 digits.
    static QByteArray requestData(const QString& merchantId, const QString& csn, const QString& agreedText);
    static QString agreedText();

private:
    void handleReply(const QByteArray& reply);
    void finish(Outcome outcome, bool usable);
    void finishLater(Outcome outcome, const QString& message);

    QPointer<TcpSender> m_sender;
    std::function<void(bool)> m_completion;
    Outcome m_outcome = Outcome::Pending;
};
