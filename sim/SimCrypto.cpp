/*
 * Implements the simulator's 3DES toolkit over OpenSSL EVP: run() is the one cipher path behind
 * tdesEncrypt and tdesDecrypt, and key wrapping, PIN blocks, the MAC and track 2 encryption are
 * all built from those two calls. Secret and the local wipe() cleanse key, PIN and track bytes
 * before releasing them. Most functions signal bad input with an empty result, so callers test
 * emptiness or size.
 */
#include "SimCrypto.h"

#include <QSettings>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace sim {

Secret::Secret(const QByteArray& bytes)
    : m_bytes(bytes)
{
    // Detaching gives this object its own buffer, so the later cleanse never writes into an array
    // the caller still shares.
    m_bytes.detach();
}

Secret::~Secret() { clear(); }

Secret::Secret(Secret&& o) noexcept
    : m_bytes(std::move(o.m_bytes))
{
    o.m_bytes = QByteArray();
}

Secret& Secret::operator=(Secret&& o) noexcept
{
    if (this != &o) {
        // Cleanses the old contents before taking the new ones; the self-check keeps a self-move
        // from wiping the bytes it would keep.
        clear();
        m_bytes = std::move(o.m_bytes);
        o.m_bytes = QByteArray();
    }
    return *this;
}

void Secret::clear()
{
    if (!m_bytes.isEmpty()) {
        // Detaching first means a copy handed out through bytes() that still shares the buffer
        // keeps its bytes; only this object's buffer is overwritten.
        m_bytes.detach();
        OPENSSL_cleanse(m_bytes.data(), size_t(m_bytes.size()));
    }
    m_bytes.clear();
}

namespace crypto {

namespace {
void wipe(QByteArray& b)
{
    if (!b.isEmpty()) {
        b.detach();
        OPENSSL_cleanse(b.data(), size_t(b.size()));
    }
    b.clear();
}

QByteArray run(const QByteArray& key, const QByteArray& data, bool encrypt)
{
    // ECB without padding needs whole 8-byte blocks; empty input or a key other than 16 or 24
    // bytes yields an empty result.
    if ((key.size() != 16 && key.size() != 24) || data.isEmpty() || data.size() % 8 != 0)
        return {};
    unsigned char k[24];
    memcpy(k, key.constData(), 16);
    // A 16-byte key becomes K1 K2 K1 by repeating its first 8 bytes as the third key.
    memcpy(k + 16, key.size() == 24 ? key.constData() + 16 : key.constData(), 8);
    // The spare 8 bytes cover the final call; with padding off it writes nothing, so n1 + n2
    // equals the input size.
    QByteArray out(data.size() + 8, '\0');
    int n1 = 0, n2 = 0;
    bool ok = false;
    if (EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new()) {
        ok = EVP_CipherInit_ex(ctx, EVP_des_ede3_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) == 1
            && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1
            && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1,
                   reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) == 1
            && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) == 1;
        EVP_CIPHER_CTX_free(ctx);
    }
    OPENSSL_cleanse(k, sizeof k);
    if (!ok) {
        wipe(out);
        return {};
    }
    out.truncate(n1 + n2);
    return out;
}

int nibble(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    // '=' and 'D' both pack as nibble D; any other non-digit makes packTrack2 reject the whole
    // track.
    if (u == '=' || u == 'D' || u == 'd')
        return 0xD;
    return -1;
}
} // namespace

Secret masterKey()
{
    QByteArray hex = kDefaultMasterKeyHex;
    const QByteArray path = qgetenv("POS_SETTINGS");
    if (!path.isEmpty()) {
        QSettings s(QString::fromLocal8Bit(path), QSettings::IniFormat);
        const QString v = s.value(QLatin1String(kMasterKeySetting)).toString();
        // Only 32 or 48 hex characters (16 or 24 key bytes) replace the default; a value of any
        // other length is ignored.
        if (v.size() == 32 || v.size() == 48)
            hex = v.toLatin1();
    }
    QByteArray key = QByteArray::fromHex(hex);
    Secret out(key);
    wipe(key);
    wipe(hex);
    return out;
}

QByteArray tdesEncrypt(const QByteArray& key, const QByteArray& data) { return run(key, data, true); }
QByteArray tdesDecrypt(const QByteArray& key, const QByteArray& data) { return run(key, data, false); }

QByteArray checkValue(const QByteArray& key)
{
    return tdesEncrypt(key, QByteArray(8, '\0')).left(4);
}

QByteArray wrapWorkingKey(const QByteArray& mk, const QByteArray& clearKey)
{
    const QByteArray enc = tdesEncrypt(mk, clearKey);
    if (enc.size() != 16)
        return {};
    // Only a 16-byte clear key encrypts to 16 bytes, so a result is always 20 bytes: the
    // ciphertext, then the clear key's check value.
    return enc + checkValue(clearKey);
}

std::optional<Secret> unwrapWorkingKey(const QByteArray& mk, const QByteArray& wrapped)
{
    if (wrapped.size() != 20)
        return std::nullopt;
    Secret clear(tdesDecrypt(mk, wrapped.left(16)));
    if (clear.size() != 16)
        return std::nullopt;
    const QByteArray kcv = checkValue(clear.bytes());
    // CRYPTO_memcmp takes the same time wherever the bytes differ; a mismatch rejects the key.
    if (kcv.size() != 4 || CRYPTO_memcmp(kcv.constData(), wrapped.constData() + 16, 4) != 0)
        return std::nullopt;
    return clear;
}

Secret clearPinBlock(const QByteArray& pin, const QString& pan)
{
    if (pin.size() < 4 || pin.size() > 12 || pan.size() < 13 || pan.size() > 19)
        return {};
    for (char c : pin)
        if (c < '0' || c > '9')
            return {};
    for (QChar c : pan)
        if (!c.isDigit())
            return {};
    // PIN field: the length, the digits as nibbles, then F fill; e.g. PIN "1234" gives 04 12 34 FF
    // FF FF FF FF.
    QByteArray field(8, '\xFF');
    field[0] = char(pin.size());
    for (int i = 0; i < pin.size(); ++i) {
        const int byte = 1 + i / 2;
        const int v = pin[i] - '0';
        if (i % 2 == 0)
            field[byte] = char((v << 4) | (uchar(field[byte]) & 0x0F));
        else
            field[byte] = char((uchar(field[byte]) & 0xF0) | v);
    }
    // Card number field: four zero nibbles, then the 12 rightmost digits
    // without the check digit.
    const QString digits = pan.left(pan.size() - 1).right(12);
    // For a 16-digit number, digits 4 to 15 (the check digit dropped) fill nibbles 4 to 15, so
    // bytes 0 and 1 stay zero.
    QByteArray panField(8, '\0');
    for (int i = 0; i < 12; ++i) {
        const int v = digits[i].unicode() - '0';
        const int nib = 4 + i;
        if (nib % 2 == 0)
            panField[nib / 2] = char(uchar(panField[nib / 2]) | (v << 4));
        else
            panField[nib / 2] = char(uchar(panField[nib / 2]) | v);
    }
    for (int i = 0; i < 8; ++i)
        field[i] = char(field[i] ^ panField[i]);
    Secret out(field);
    wipe(field);
    return out;
}

QByteArray encryptPinBlock(const QByteArray& pinKey, const QByteArray& pin, const QString& pan)
{
    Secret clear = clearPinBlock(pin, pan);
    if (clear.isEmpty())
        return {};
    return tdesEncrypt(pinKey, clear.bytes());
}

Secret decryptPinBlock(const QByteArray& pinKey, const QByteArray& pinBlock, const QString& pan)
{
    Secret clear(tdesDecrypt(pinKey, pinBlock));
    if (clear.size() != 8)
        return {};
    // Undo the card number field with a PIN-less block: XOR with the block of
    // "0000" gives the PIN field of "0000", whose difference is the card field.
    Secret ref = clearPinBlock(QByteArrayLiteral("0000"), pan);
    if (ref.isEmpty())
        return {};
    QByteArray field(8, '\0');
    // The PIN field clearPinBlock builds for "0000": length 4, four zero digits, then F fill.
    static const uchar zeroField[8] = {0x04, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 8; ++i)
        field[i] = char(uchar(clear.bytes()[i]) ^ uchar(ref.bytes()[i]) ^ zeroField[i]);
    const int n = uchar(field[0]);
    QByteArray pin;
    // The length must be 4 to 12 and each digit nibble 0 to 9; otherwise the partial digits are
    // cleansed and nothing is returned.
    bool ok = n >= 4 && n <= 12;
    for (int i = 0; ok && i < n; ++i) {
        const uchar b = uchar(field[1 + i / 2]);
        const int v = i % 2 == 0 ? b >> 4 : b & 0x0F;
        ok = v <= 9;
        pin.append(char('0' + v));
    }
    wipe(field);
    if (!ok) {
        wipe(pin);
        return {};
    }
    Secret out(pin);
    wipe(pin);
    return out;
}

QByteArray xorBlocks(const QByteArray& message)
{
    QByteArray acc(8, '\0');
    // Folding by position modulo 8 equals zero-padding the last block; an empty message gives
    // eight zero bytes.
    for (int i = 0; i < message.size(); ++i)
        acc[i % 8] = char(acc[i % 8] ^ message[i]);
    return acc;
}

QByteArray mac(const QByteArray& macKey, const QByteArray& message)
{
    const QByteArray hex = xorBlocks(message).toHex().toUpper(); // 16 ASCII bytes
    QByteArray step = tdesEncrypt(macKey, hex.left(8));
    // An unusable MAC key empties the first step, and the MAC is then empty.
    if (step.size() != 8)
        return {};
    for (int i = 0; i < 8; ++i)
        step[i] = char(step[i] ^ hex[8 + i]);
    return tdesEncrypt(macKey, step);
}

QByteArray packTrack2(const QString& track2)
{
    QByteArray nibbles;
    for (QChar c : track2) {
        const int v = nibble(c);
        if (v < 0)
            return {};
        nibbles.append(char(v));
    }
    if (nibbles.isEmpty())
        return {};
    // Pads to whole 8-byte cipher blocks; e.g. a 21-character track gives 32 nibbles, packed into
    // 16 bytes.
    while (nibbles.size() % 16 != 0)
        nibbles.append(char(0xF));
    QByteArray out(nibbles.size() / 2, '\0');
    for (int i = 0; i < out.size(); ++i)
        out[i] = char((nibbles[2 * i] << 4) | nibbles[2 * i + 1]);
    wipe(nibbles);
    return out;
}

QByteArray encryptTrack2(const QByteArray& dataKey, const QString& track2)
{
    QByteArray packed = packTrack2(track2);
    const QByteArray out = tdesEncrypt(dataKey, packed);
    wipe(packed);
    return out;
}

QString decryptTrack2(const QByteArray& dataKey, const QByteArray& encrypted)
{
    QByteArray clear = tdesDecrypt(dataKey, encrypted);
    QString out;
    for (int i = 0; i < clear.size() * 2; ++i) {
        const uchar b = uchar(clear[i / 2]);
        const int v = i % 2 == 0 ? b >> 4 : b & 0x0F;
        // The first F nibble marks where the padding starts; a wrong key or bad length decrypts to
        // nothing and so gives an empty string.
        if (v == 0xF)
            break;
        out.append(v == 0xD ? QLatin1Char('=') : QChar(char16_t('0' + (v <= 9 ? v : 0))));
    }
    wipe(clear);
    return out;
}

} // namespace crypto
} // namespace sim
