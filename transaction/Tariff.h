#pragma once
// One downloaded terminal parameter record.
#include <QString>
#include <TextProperty.h>
#include <memory>

class Tariff {
    POS_TEXT_PROPERTY(merchantID, setMerchantID)
    POS_TEXT_PROPERTY(terminalID, setTerminalID)
    POS_TEXT_PROPERTY(merchantName, setMerchantName)
    POS_TEXT_PROPERTY(t1IP, setT1IP)
    POS_TEXT_PROPERTY(t1Port, setT1Port)
    POS_TEXT_PROPERTY(t0IP, setT0IP)
    POS_TEXT_PROPERTY(t0Port, setT0Port)
    POS_TEXT_PROPERTY(fee, setFee)
    POS_TEXT_PROPERTY(src, setSrc)
    POS_TEXT_PROPERTY(valueString, setValueString)
public:
    bool isSelect() const { return m_isSelect; }
    void setIsSelect(bool v) { m_isSelect = v; }

    // Status texts of `src`.
    static inline const QString SrcUsable = QStringLiteral("00");
    static inline const QString SrcNotBound = QStringLiteral("03");

    // A record a terminal can take sales with: status "00", a terminal
    // number of 8 and a merchant number of 15 ASCII characters (fields 41 and
    // 42 are fixed at those lengths), and both payment hosts with a host name
    // and a port from 1 to 65535.
    bool isUsable() const;
    static bool isHostName(const QString& host);

private:
    bool m_isSelect = false;
};

using TariffPtr = std::shared_ptr<Tariff>;
