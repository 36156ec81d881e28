/*
 * Holds the clear working keys, starting from the test keys. It builds the sign-in field 48 by
 * wrapping the PIN, MAC and data keys under the master key and joining their upper-case hex.
 */
#include "AcquirerKeys.h"

namespace sim {

AcquirerKeys::AcquirerKeys()
{
    setKeys(QByteArray::fromHex(kTestDataKey), QByteArray::fromHex(kTestPinKey), QByteArray::fromHex(kTestMacKey));
}

void AcquirerKeys::setKeys(const QByteArray& dataKey, const QByteArray& pinKey, const QByteArray& macKey)
{
    m_data = Secret(dataKey);
    m_pin = Secret(pinKey);
    m_mac = Secret(macKey);
}

QString AcquirerKeys::field48() const
{
    const Secret master = crypto::masterKey();
    QString out;
    for (const Secret* key : {&m_pin, &m_mac, &m_data}) {
        const QByteArray wrapped = crypto::wrapWorkingKey(master.bytes(), key->bytes());
        // Every wrapped key must be 20 bytes, which is 40 hex characters. One that is not voids
        // the whole field, so an empty string is returned.
        if (wrapped.size() != 20)
            return {};
        out += QString::fromLatin1(wrapped.toHex().toUpper());
    }
    return out;
}

} // namespace sim
