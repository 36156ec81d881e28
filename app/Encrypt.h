#pragma once
#include <QString>

class Encrypt {
public:
    // MD5 of the text's UTF-8 bytes as 32 upper-case hexadecimal digits;
    // a null or empty text gives a null text.
    static QString md5FromString(const QString& text);
};
