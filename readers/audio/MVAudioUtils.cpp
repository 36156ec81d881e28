/*
 * Implements the link's CRC-16 and its hex conversions. checkCRC builds on calcCRC, and both hex
 * helpers answer an empty value for bad input instead of failing.
 */
#include "MVAudioUtils.h"

#include <cctype>

uint16_t MVAudioUtils::calcCRC(const uint8_t* data, std::size_t length)
{
    uint16_t crc = 0xFFFF;
    if (!data)
        return crc;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
    }
    return crc;
}

bool MVAudioUtils::checkCRC(const uint8_t* data, std::size_t length)
{
    if (!data || length < 3)
        return false;
    // The CRC covers every byte but the last two. For 5 bytes it runs over bytes 0 to 2, then byte
    // 3 must equal its low half and byte 4 its high half.
    const uint16_t crc = calcCRC(data, length - 2);
    return data[length - 2] == (crc & 0xFF) && data[length - 1] == (crc >> 8);
}

int16_t MVAudioUtils::getShort(uint8_t low, uint8_t high)
{
    return int16_t(uint16_t(low) | uint16_t(high) << 8);
}

QByteArray MVAudioUtils::hexStringToBytes(const QString& hex)
{
    if (hex.size() % 2)
        return {};
    const QByteArray latin = hex.toLatin1();
    // Odd length and non-hex characters are refused here because QByteArray::fromHex skips invalid
    // characters silently.
    for (char c : latin) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return QByteArray::fromHex(latin);
}

QString MVAudioUtils::bytesToHexString(const uint8_t* data, std::size_t length)
{
    if (!data || !length)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), qsizetype(length)).toHex());
}
