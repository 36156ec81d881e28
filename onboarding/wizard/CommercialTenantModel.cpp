/*
 * Builds the model from a parsed reply. returnCode and status are read as text, and shopperinform
 * as a JSON object, which is empty when the value is absent or not an object.
 */
#include "CommercialTenantModel.h"
#include "JsonText.h"

CommercialTenantModel CommercialTenantModel::fromReply(const QJsonObject& reply)
{
    CommercialTenantModel m;
    m.setReturnCode(json::unchangedText(reply, QStringLiteral("returnCode")));
    m.setShopperinform(reply.value(QStringLiteral("shopperinform")).toObject());
    m.setStatus(json::unchangedText(reply, QStringLiteral("status")));
    return m;
}
