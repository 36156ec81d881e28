#pragma once
// The back end's answer to the invited merchant query: the return code, the
// merchant's fee profile as sent, and the invitation status.
#include <QJsonObject>
#include <QString>

class CommercialTenantModel {
public:
    QString returnCode() const { return m_returnCode; }
    void setReturnCode(const QString& v) { m_returnCode = v; }
    QJsonObject shopperinform() const { return m_shopperinform; }
    void setShopperinform(const QJsonObject& v) { m_shopperinform = v; }
    QString status() const { return m_status; }
    void setStatus(const QString& v) { m_status = v; }

    // Reads the reply's "returnCode", "shopperinform" and "status"; a missing
    // or non-text value is empty text.
    static CommercialTenantModel fromReply(const QJsonObject& reply);

private:
    QString m_returnCode;
    QJsonObject m_shopperinform;
    QString m_status;
};
