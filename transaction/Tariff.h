#pragma once
// One downloaded terminal parameter record.
#include <QString>
#include <memory>

#define POS_TARIFF_TEXT(name, setter)                                                                             \
public:                                                                                                          \
    const QString& name() const { return m_##name; }                                                             \
    void setter(const QString& v) { m_##name = v; }                                                              \
                                                                                                                 \
private:                                                                                                         \
    QString m_##name;

class Tariff {
    POS_TARIFF_TEXT(merchantID, setMerchantID)
    POS_TARIFF_TEXT(terminalID, setTerminalID)
    POS_TARIFF_TEXT(merchantName, setMerchantName)
    POS_TARIFF_TEXT(t1IP, setT1IP)
    POS_TARIFF_TEXT(t1Port, setT1Port)
    POS_TARIFF_TEXT(t0IP, setT0IP)
    POS_TARIFF_TEXT(t0Port, setT0Port)
    POS_TARIFF_TEXT(fee, setFee)
    POS_TARIFF_TEXT(src, setSrc)
    POS_TARIFF_TEXT(valueString, setValueString)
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
#undef POS_TARIFF_TEXT

using TariffPtr = std::shared_ptr<Tariff>;
