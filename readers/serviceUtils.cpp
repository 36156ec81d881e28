#include "serviceUtils.h"

int serviceUtils::DecToBCD(int value, uint8_t* bcdArray, int len)
{
    if (!bcdArray || len < 1)
        return 0;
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
    auto nib = [](ushort c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return int(c) - 'a' + 10;
    };
    QByteArray out;
    const int n = int(text.size()) / 2;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(char(uint8_t((nib(text[2 * i].unicode()) * 16 + nib(text[2 * i + 1].unicode())) & 0xFF)));
    return out;
}

QString serviceUtils::bytesToHexString(const uint8_t* bytes, int dataLen)
{
    if (!bytes || dataLen < 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), dataLen).toHex());
}
