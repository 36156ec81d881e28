#pragma once
// The logged-in merchant's data: one process-wide instance, in memory only.
#include "ShopperinformModel.h"

#include <QJsonObject>
#include <memory>

class DefaultMessage {
    POS_TEXT_PROPERTY(shopper_credit, setShopper_credit)
    POS_TEXT_PROPERTY(shopper_month, setShopper_month)
    POS_TEXT_PROPERTY(personal_credit, setPersonal_credit)
    POS_TEXT_PROPERTY(personal_month, setPersonal_month)
    POS_TEXT_PROPERTY(scompany, setScompany)
    POS_TEXT_PROPERTY(shopperid, setShopperid)
    POS_TEXT_PROPERTY(merchantKey, setMerchantKey)
    POS_TEXT_PROPERTY(flag, setFlag)
    POS_TEXT_PROPERTY(firstLogin, setFirstLogin)
    POS_TEXT_PROPERTY(rspMsg, setRspMsg)
    POS_TEXT_PROPERTY(idNo, setIdNo)
    POS_TEXT_PROPERTY(bankno, setBankno)
    POS_TEXT_PROPERTY(shoppertype, setShoppertype)
    POS_TEXT_PROPERTY(name, setName)
    POS_TEXT_PROPERTY(bankname, setBankname)
    POS_TEXT_PROPERTY(T0fee, setT0fee)
    POS_TEXT_PROPERTY(T0fixedamount, setT0fixedamount)
    POS_TEXT_PROPERTY(cardcity, setCardcity)
    POS_TEXT_PROPERTY(cardprovince, setCardprovince)
    POS_TEXT_PROPERTY(branchBankName, setBranchBankName)
    POS_TEXT_PROPERTY(fixamount, setFixamount)
    POS_TEXT_PROPERTY(informationCount, setInformationCount)
public:
    // The one instance; made on the first call (thread-safe), with an empty profile.
    static DefaultMessage* shareDefaultMessage();

    ShopperinformModel* shopperinform() const { return m_shopperinform.get(); }
    void setShopperinform(std::unique_ptr<ShopperinformModel> model) { m_shopperinform = std::move(model); }

    // Fills the fields from a successful login reply ("rspCode" "0000").
    void fillFromLoginReply(const QJsonObject& reply);

    // Review states of `flag`.
    static inline const QString Approved = QStringLiteral("0");
    static inline const QString NotRegistered = QStringLiteral("1");
    static inline const QString Rejected = QStringLiteral("2");
    static inline const QString UnderReview = QStringLiteral("3");

private:
    DefaultMessage();
    std::unique_ptr<ShopperinformModel> m_shopperinform;
    friend void resetValueOfDefaultMessage();
};

// Clears the merchant's data at logout and after a password change, so that
// nothing of one merchant carries over into the next merchant's session.
void resetValueOfDefaultMessage();
