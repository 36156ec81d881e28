#pragma once
// Small byte helpers of the audio-jack link: its CRC-16 and hex text.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

class MVAudioUtils {
public:
    // CRC-16/MCRF4XX: 0x1021 reflected (0x8408), initial 0xFFFF, no final XOR.
    // "123456789" gives 0x6F91; no bytes give 0xFFFF.
    static uint16_t calcCRC(const uint8_t* data, std::size_t length);
    // At least 3 bytes whose last two are the CRC of the rest, low byte first.
    static bool checkCRC(const uint8_t* data, std::size_t length);
    static int16_t getShort(uint8_t low, uint8_t high);
    // Even-length hex text, either case; anything else gives an empty array.
    static QByteArray hexStringToBytes(const QString& hex);
    static QString bytesToHexString(const uint8_t* data, std::size_t length);
};
