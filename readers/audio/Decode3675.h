#pragma once
// Demodulator of the 3675 half-bits-per-second rate (12 samples a half-bit).
#include "AbstractDecode.h"

#include <functional>

class Decode3675 : public AbstractDecode {
public:
    Decode3675();
    ~Decode3675() override { stopAndWait(); }
    static Decode3675* initDecode3675() { return new Decode3675; }
    // Where savePCMFile hands the recording ("savePCMFile" notice).
    static void setSavePCMHandler(std::function<void(const QByteArray&)> handler);
    void savePCMFile() override;

protected:
    bool getNextWavePeekIndexI() override;
    bool processCycle(BaudInfo& info) override;
};
