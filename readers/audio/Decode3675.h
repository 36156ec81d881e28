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

    // Between two peaks, the first sample of the later run; -1 for none.
    int getSeperateIndexBetweenTwoPeek(int a, int b) const;

protected:
    bool getNextWavePeekIndexI() override;
    bool processCycle(BaudInfo& info) override;
    bool analyseData() override;
    const PeakRate& peakRate() const override;
    // The peak of the run after the current one; -1 for none.
    int getNextWavePeekIndex() const;
};
