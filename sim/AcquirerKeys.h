#pragma once
// The working keys the simulated acquiring host issues at sign-in, under the
// reader's key scheme (docs/reader-crypto.md): each key travels in field 48 of
// the 0810 as 40 hexadecimal characters, the key under the terminal master key
// followed by the clear key's check value, in the order PIN key, MAC key, data
// key. The host keeps the clear keys of the last sign-in so that it can check
// the MAC and read the PIN block of the sales that follow.
//
// The keys issued by default are the documented test keys, so tests can check
// MACs and PIN blocks against the published vectors.
#include "SimCrypto.h"

#include <QString>

namespace sim {

class AcquirerKeys {
public:
    AcquirerKeys();

    // The clear working keys issued from now on (16 bytes each).
    void setKeys(const QByteArray& dataKey, const QByteArray& pinKey, const QByteArray& macKey);
    // Field 48 of a sign-in answer: PIN, MAC and data key, 40 characters each.
    // Empty when the master key or a working key is unusable.
    QString field48() const;

    const Secret& dataKey() const { return m_data; }
    const Secret& pinKey() const { return m_pin; }
    const Secret& macKey() const { return m_mac; }

    // The documented test keys (clear, hexadecimal).
    static constexpr const char* kTestDataKey = "89ABCDEF0123456776543210FEDCBA98";
    static constexpr const char* kTestPinKey = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";
    static constexpr const char* kTestMacKey = "00112233445566778899AABBCCDDEEFF";

private:
    Secret m_data, m_pin, m_mac;
};

} // namespace sim
