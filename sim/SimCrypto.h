#pragma once
// The reader's cryptography as the simulated card reader and the simulated
// acquiring host both practise it (docs/reader-crypto.md): double-length 3DES
// keys, key check values, ISO 9564-1 format 0 PIN blocks, the XOR MAC of the
// host frame and the encryption of track 2.
//
// Every secret lives in a Secret, wiped when it goes. Nothing here logs.
#include <QByteArray>
#include <QString>
#include <optional>

namespace sim {

// Owning, move-only bytes wiped with OPENSSL_cleanse.
class Secret {
public:
    Secret() = default;
    explicit Secret(const QByteArray& bytes);
    ~Secret();
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    Secret(Secret&& o) noexcept;
    Secret& operator=(Secret&& o) noexcept;
    const QByteArray& bytes() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    int size() const { return int(m_bytes.size()); }
    void clear();

private:
    QByteArray m_bytes;
};

namespace crypto {

// The demo and test terminal master key.
inline constexpr const char* kDefaultMasterKeyHex = "0123456789ABCDEFFEDCBA9876543210";
// Settings key (in the INI file named by POS_SETTINGS) that names another one.
inline constexpr const char* kMasterKeySetting = "sim/terminalMasterKey";

// The terminal master key shared by the simulated reader and host.
Secret masterKey();

// 3DES-ECB without padding; key 16 bytes (K1 K2, used as K1 K2 K1) or 24.
// Answers an empty array when the key or the length (not a multiple of 8) is wrong.
QByteArray tdesEncrypt(const QByteArray& key, const QByteArray& data);
QByteArray tdesDecrypt(const QByteArray& key, const QByteArray& data);

// First 4 bytes of the key's encryption of eight zero bytes.
QByteArray checkValue(const QByteArray& key);

// 16 bytes: the working key under the master key, then its 4-byte check value.
QByteArray wrapWorkingKey(const QByteArray& masterKey, const QByteArray& clearKey);
// The clear key from 20 wrapped bytes, or nothing when the length is wrong or
// the check value does not match.
std::optional<Secret> unwrapWorkingKey(const QByteArray& masterKey, const QByteArray& wrapped);

// ISO 9564-1 format 0: clear PIN block (8 bytes) of a 4-12 digit PIN and a card
// number of at least 13 digits; empty on bad input.
Secret clearPinBlock(const QByteArray& pinDigits, const QString& pan);
QByteArray encryptPinBlock(const QByteArray& pinKey, const QByteArray& pinDigits, const QString& pan);
// The PIN digits back from an encrypted block (host side); empty when malformed.
Secret decryptPinBlock(const QByteArray& pinKey, const QByteArray& pinBlock, const QString& pan);

// XOR of the 8-byte blocks (last one zero-padded).
QByteArray xorBlocks(const QByteArray& message);
// The 8 MAC bytes: hex of the XOR as 16 upper-case ASCII bytes; first 8
// encrypted, XORed with the last 8, encrypted again.
QByteArray mac(const QByteArray& macKey, const QByteArray& message);

// Track 2 packed: digits as nibbles, '=' (or 'D') as D, F-padded to 8-byte blocks.
QByteArray packTrack2(const QString& track2);
QByteArray encryptTrack2(const QByteArray& dataKey, const QString& track2);
// The track 2 text back (host side): nibbles up to the first F, D as '='.
QString decryptTrack2(const QByteArray& dataKey, const QByteArray& encrypted);

} // namespace crypto
} // namespace sim
