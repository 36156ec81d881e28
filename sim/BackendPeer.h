#pragma once
// The simulated back end on the app host: merchants from a fixtures file,
// operations registered per route, and a check of every signed request's mac.
#include "RoutedPeer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace sim {

class BackendPeer : public RoutedPeer {
    Q_OBJECT
public:
    struct Operation {
        // Parameter names whose "name=value" pairs, in this order, followed by
        // "&merchantKey=" and the key, are signed. Empty: not a signed operation.
        QStringList signOrder;
        // The parameter naming the merchant whose key signs (for signed operations).
        QString merchantParam = QStringLiteral("merchantId");
        std::function<HttpReply(const HttpRequest&, const QMap<QString, QString>& form)> handler;
    };

    explicit BackendPeer(QObject* parent = nullptr);

    bool loadFixtures(const QString& file);
    void setFixtures(const QJsonObject& fixtures);
    QJsonObject fixtures() const { return m_fixtures; }
    QJsonArray merchants() const { return m_fixtures.value(QStringLiteral("merchants")).toArray(); }
    // The merchant whose field equals value; empty object when none.
    QJsonObject merchantBy(const QString& field, const QString& value) const;
    void updateMerchant(const QString& field, const QString& value, const QJsonObject& changes);

    void addOperation(const QString& route, Operation op);
    // The peer's own reading of the signature: MD5, upper-case hex.
    static QString md5Upper(const QString& text);
    static bool macMatches(const QList<QPair<QString, QString>>& form, const QStringList& order, const QString& key);
    // The merchant ("merchantId") whose key signed the form as received: every
    // pair before "mac", then "&merchantKey=" and the key. Empty when it does not match.
    QJsonObject signingMerchant(const HttpRequest& req) const;

    static HttpReply rsp(const QString& code, const QString& msg, QJsonObject extra = {});
    static inline const QString kBadMac = QStringLiteral("9996");

protected:
    HttpReply unknown(const HttpRequest& request) override;

private:
    QJsonObject m_fixtures;
};

} // namespace sim
