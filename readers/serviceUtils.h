#pragma once
// Number and hexadecimal conversions of the reader command set.
#include <QByteArray>
#include <QString>
#include <cstdint>

class serviceUtils {
public:
    // Packed BCD, right-aligned in len bytes; digits beyond 2*len are dropped.
    static int DecToBCD(int value, uint8_t* bcdArray, int len);
    // Pairs of characters to bytes ('0'-'9', 'A'-'F', any other c as c-'a'+10);
    // a trailing odd character is ignored.
    static QByteArray hexStringToBytes(const QString& text);
    // Two lower-case digits per byte; empty for a count below 1.
    static QString bytesToHexString(const uint8_t* bytes, int dataLen);
};
