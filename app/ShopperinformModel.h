#pragma once
// The merchant's fee and limit profile; every field is text except feelist.
#include <QJsonArray>
#include <QString>
#include <TextProperty.h>

class ShopperinformModel {
    POS_TEXT_PROPERTY(t0Fee, setT0Fee)
    POS_TEXT_PROPERTY(shopperLimit, setShopperLimit)
    POS_TEXT_PROPERTY(scompany, setScompany)
    POS_TEXT_PROPERTY(agentid, setAgentid)
    POS_TEXT_PROPERTY(openT0, setOpenT0)
    POS_TEXT_PROPERTY(t0Type, setT0Type)
    POS_TEXT_PROPERTY(t0fixedamount, setT0fixedamount)
    POS_TEXT_PROPERTY(t1Type, setT1Type)
    POS_TEXT_PROPERTY(t0additionfee, setT0additionfee)
    POS_TEXT_PROPERTY(t0topamount, setT0topamount)
    POS_TEXT_PROPERTY(t0maxamount, setT0maxamount)
    POS_TEXT_PROPERTY(t0minamount, setT0minamount)
    POS_TEXT_PROPERTY(t1fee, setT1fee)
    POS_TEXT_PROPERTY(t1topamount, setT1topamount)
    POS_TEXT_PROPERTY(cardType, setCardType)
public:
    // Null (no value) until set; an entry is an object with "FEE" and "TOP_AMOUNT".
    QJsonArray feelist() const { return m_feelist; }
    bool hasFeelist() const { return m_hasFeelist; }
    void setFeelist(const QJsonArray& v) { m_feelist = v; m_hasFeelist = true; }
    void clearFeelist() { m_feelist = {}; m_hasFeelist = false; }
private:
    QJsonArray m_feelist;
    bool m_hasFeelist = false;
};
