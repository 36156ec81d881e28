#pragma once
// The sign-in at the payment host (0800) and the loading of the three working
// keys it answers into the current reader.
//
// Request: processing code 900000 (field 3), terminal and merchant number
// (41, 42), "3101" (60). Answer: response code (39) and, when approved, field
// 48 of 120 characters: PIN key, MAC key and data key, 40 characters each (the
// 16 key bytes under the master key and the check value, as the reader's key
// loading expects them). After the reader has taken all three keys the batch
// number moves on and the continuation runs: a sale ("tradeSelect"), a balance
// inquiry ("balance") or, by default, "success" to the callback. Every failure
// shows its box and reports "failure".
#include "ISO8583.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class JNSwiper;
class TcpSender;

class SignProcess : public QObject {
    Q_OBJECT
public:
    using BackValue = std::function<void(const QString& outcome)>;
    // Starts the sale or balance inquiry of a continuation (empty amount: a
    // balance inquiry) and answers the object that runs it, which the sign-in
    // keeps. Installed by the sale driver's library.
    using PurchaseStarter = std::function<std::shared_ptr<void>(const QString& amount)>;

    static inline const QString kSuccess = QStringLiteral("success");
    static inline const QString kFailure = QStringLiteral("failure");

    explicit SignProcess(QObject* parent = nullptr);
    ~SignProcess() override;

    // Builds and sends the request; the answer goes to didReceiveData().
    void start();
    // The callback of the default continuation (set before start()).
    void sendValue(BackValue backValue) { m_backValue = std::move(backValue); }
    void didReceiveData(const QByteArray& answer);

    static FieldList requestFields(const QString& terminalID, const QString& merchantID);
    // The request frame for a terminal and merchant number (length header included).
    static QByteArray requestFrame(const QString& terminalID, const QString& merchantID);

    static void setPurchaseStarter(PurchaseStarter starter);

    // The host to sign in at: the server type's (1 the T+1 host, any other
    // value the T+0 host) instead of the stored one. The stored type is left
    // alone, so a caller can commit it once the sign-in succeeded.
    void setHostType(int serverType) { m_hostType = serverType; }
    // Runs once the working keys are loaded, before any continuation.
    void setSignedIn(std::function<void()> signedIn) { m_signedIn = std::move(signedIn); }

    const QString& fromDirection() const { return m_fromDirection; }
    void setFromDirection(const QString& d) { m_fromDirection = d; }
    const QString& amount() const { return m_amount; }
    void setAmount(const QString& a) { m_amount = a; }
    const BackValue& backValue() const { return m_backValue; }
    const FieldList& fields() const { return m_fields; }
    JNSwiper* swiper() const { return m_swiper; }
    TcpSender* sender() const;
    std::shared_ptr<void> purcaseProcess() const { return m_purcaseProcess; }

private:
    void keysLoaded(bool ok);
    void report(const QString& outcome);
    void failWithBox(const QString& message);

    QString m_fromDirection;
    QString m_amount;
    BackValue m_backValue;
    FieldList m_fields;
    JNSwiper* m_swiper = nullptr; // the process-wide reader; never owned
    QPointer<TcpSender> m_sender;
    std::shared_ptr<void> m_purcaseProcess;
    std::optional<int> m_hostType;
    std::function<void()> m_signedIn;
};
