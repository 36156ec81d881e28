/*
 * Keeps the signed-in merchant's login-reply data in a process-wide singleton. fillFromLoginReply
 * branches on the reply's "flag". For NotRegistered it replaces the profile model and reads the
 * credit limits. For any other flag it reads the identifiers, and for Approved also the personal
 * and bank details and three T+0 fields, which are written into the existing model.
 * resetValueOfDefaultMessage clears everything for the next merchant.
 */
#include "DefaultMessage.h"
#include "JsonText.h"

#include <QJsonArray>
#include <mutex>

using json::textForm;
using json::unchangedText;

DefaultMessage::DefaultMessage()
    : m_shopperinform(std::make_unique<ShopperinformModel>())
{
}

DefaultMessage* DefaultMessage::shareDefaultMessage()
{
    static std::once_flag once;
    static DefaultMessage* instance = nullptr;
    // call_once creates the instance exactly once, even under concurrent first calls; it is never
    // deleted.
    std::call_once(once, [] { instance = new DefaultMessage; });
    return instance;
}

void DefaultMessage::fillFromLoginReply(const QJsonObject& r)
{
    const QString state = textForm(r, QStringLiteral("flag"));
    if (state == NotRegistered) {
        // The profile is built complete and then swapped in, so fields absent from this reply end
        // up at the model's defaults, not at earlier values.
        auto model = std::make_unique<ShopperinformModel>();
        const QJsonObject p = r.value(QStringLiteral("shopperinform")).toObject();
        // feelist is set only when the reply holds an array; otherwise the new model keeps its
        // default.
        if (p.value(QStringLiteral("feelist")).isArray())
            model->setFeelist(p.value(QStringLiteral("feelist")).toArray());
        model->setT0Fee(unchangedText(p, QStringLiteral("t0Fee")));
        model->setShopperLimit(unchangedText(p, QStringLiteral("shopperLimit")));
        model->setScompany(unchangedText(p, QStringLiteral("scompany")));
        model->setOpenT0(unchangedText(p, QStringLiteral("openT+0")));
        model->setAgentid(unchangedText(p, QStringLiteral("agentid")));
        model->setT0Type(textForm(p, QStringLiteral("t0Type")));
        model->setT1Type(textForm(p, QStringLiteral("t1Type")));
        model->setT0additionfee(textForm(p, QStringLiteral("t0additionfee")));
        model->setT0topamount(textForm(p, QStringLiteral("t0topamount")));
        model->setT0maxamount(textForm(p, QStringLiteral("t0maxamount")));
        model->setT0minamount(textForm(p, QStringLiteral("t0minamount")));
        model->setT0fixedamount(textForm(p, QStringLiteral("t0fixedamount")));
        model->setT1fee(textForm(p, QStringLiteral("t1fee")));
        model->setT1topamount(textForm(p, QStringLiteral("t1topamount")));
        model->setCardType(textForm(p, QStringLiteral("cardType")));
        m_shopperinform = std::move(model);
        setShopper_credit(unchangedText(r, QStringLiteral("shopper_credit")));
        setShopper_month(unchangedText(r, QStringLiteral("shopper_month")));
        setPersonal_credit(unchangedText(r, QStringLiteral("personal_credit")));
        setPersonal_month(unchangedText(r, QStringLiteral("personal_month")));
    } else {
        // This branch leaves the profile model and the credit and month limits as they were.
        setShopperid(textForm(r, QStringLiteral("shopperid")));
        setMerchantKey(textForm(r, QStringLiteral("merchantKey")));
        setScompany(textForm(r, QStringLiteral("scompany")));
        setInformationCount(textForm(r, QStringLiteral("informationCount")));
        if (state == Approved) {
            setIdNo(textForm(r, QStringLiteral("idNo")));
            setBankno(textForm(r, QStringLiteral("bankno")));
            setShoppertype(textForm(r, QStringLiteral("shoppertype")));
            setName(textForm(r, QStringLiteral("name")));
            setBankname(textForm(r, QStringLiteral("bankname")));
            setCardprovince(textForm(r, QStringLiteral("cardprovince")));
            setCardcity(textForm(r, QStringLiteral("cardcity")));
            setBranchBankName(textForm(r, QStringLiteral("branchBankName")));
            // These write into the existing model, so profile fields not named here keep values
            // from an earlier reply.
            m_shopperinform->setOpenT0(textForm(r, QStringLiteral("openT+0")));
            m_shopperinform->setT0Fee(textForm(r, QStringLiteral("t0Fee")));
            m_shopperinform->setT0fixedamount(textForm(r, QStringLiteral("t0fixedamount")));
        }
    }
    // These four fields are written for every flag.
    setFixamount(textForm(r, QStringLiteral("fixamount")));
    setFlag(state);
    setFirstLogin(textForm(r, QStringLiteral("firstLogin")));
    setRspMsg(unchangedText(r, QStringLiteral("rspMsg")));
}

void resetValueOfDefaultMessage()
{
    // Every field goes, the limits, message count and profile too: the next
    // merchant on this phone must not see any of the previous one's data.
    DefaultMessage* m = DefaultMessage::shareDefaultMessage();
    // All these setters share one member-function type, which lets a single initializer list hold
    // them; each is called with a null QString.
    for (auto setter : {&DefaultMessage::setShopper_credit, &DefaultMessage::setShopper_month,
                        &DefaultMessage::setPersonal_credit, &DefaultMessage::setPersonal_month,
                        &DefaultMessage::setScompany, &DefaultMessage::setShopperid, &DefaultMessage::setMerchantKey,
                        &DefaultMessage::setFlag, &DefaultMessage::setFirstLogin, &DefaultMessage::setRspMsg,
                        &DefaultMessage::setIdNo, &DefaultMessage::setBankno, &DefaultMessage::setShoppertype,
                        &DefaultMessage::setName, &DefaultMessage::setBankname, &DefaultMessage::setT0fee,
                        &DefaultMessage::setT0fixedamount, &DefaultMessage::setCardcity,
                        &DefaultMessage::setCardprovince, &DefaultMessage::setBranchBankName,
                        &DefaultMessage::setFixamount, &DefaultMessage::setInformationCount})
        (m->*setter)(QString());
    // The profile is replaced by a fresh default model instead of being cleared field by field.
    m->m_shopperinform = std::make_unique<ShopperinformModel>();
}
