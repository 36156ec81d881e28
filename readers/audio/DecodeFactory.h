#pragma once
#include <memory>

class AbstractDecode;

// Makes the demodulator of a rate code (0 or 3); null for any other.
class DecodeFactory {
public:
    static DecodeFactory* newInstance();
    static DecodeFactory* mDecodeFactory() { return newInstance(); }
    std::unique_ptr<AbstractDecode> createDecode(int baudRate) const;
};
