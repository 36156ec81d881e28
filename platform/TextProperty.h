#pragma once
// The accessor pair of a text field of a plain record class:
//
//     class Tariff {
//         POS_TEXT_PROPERTY(merchantID, setMerchantID)
//     };
//
// gives `const QString& merchantID() const`, `void setMerchantID(const QString&)`
// and the member `m_merchantID`. The macro leaves the class in private access.
#include <QString>

#define POS_TEXT_PROPERTY(name, setter)                                                                          \
public:                                                                                                          \
    const QString& name() const { return m_##name; }                                                             \
    void setter(const QString& v) { m_##name = v; }                                                              \
                                                                                                                 \
private:                                                                                                         \
    QString m_##name;
