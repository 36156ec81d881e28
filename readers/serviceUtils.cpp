/*
 * Wraps BCD packing and the shared hex codec with the settings of the reader command set.
 */
#include "serviceUtils.h"

#include "Hex.h"

int serviceUtils::DecToBCD(int value, uint8_t* bcdArray, int len)
{
    if (!bcdArray || len < 1)
        return 0;
    // Negative values pack as zeros, and the result is always 0. Packing fills from the last byte
    // backwards: 1234 in 3 bytes gives 00 12 34, and in 1 byte gives 34.
    long long v = value < 0 ? 0 : value;
    for (int i = len - 1; i >= 0; --i) {
        const int two = int(v % 100);
        bcdArray[i] = uint8_t(((two / 10) << 4) | (two % 10));
        v /= 100;
    }
    return 0;
}

QByteArray serviceUtils::hexStringToBytes(const QString& text)
{
    return pos::hex::decode(text, pos::hex::OddLength::DropLast, pos::hex::Digits::Loose);
}

QString serviceUtils::bytesToHexString(const uint8_t* bytes, int dataLen)
{
    if (!bytes || dataLen < 1)
        return {};
    return pos::hex::encode(bytes, dataLen, pos::hex::Case::Lower);
}
