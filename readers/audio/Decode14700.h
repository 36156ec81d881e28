#pragma once
// Demodulator of the 14700 half-bits-per-second rate (3 samples a half-bit):
// run lengths are refined from the raw samples, in hundredths of a sample.
#include "AbstractDecode.h"

#include <QString>

class Decode14700 : public AbstractDecode {
public:
    Decode14700();
    ~Decode14700() override { stopAndWait(); }
    static Decode14700* initDecode14700() { return new Decode14700; }
    void savePCMFile() override;
    // Where savePCMFile writes (the temporary folder unless a test moves it).
    static void setRecordFolder(const QString& folder);
    // Hundredths of a sample between a run's start and end crossings.
    static int runLength(const int16_t* raw, int start, int end);

protected:
    bool getNextWavePeekIndexI() override;
    bool processCycle(BaudInfo& info) override;
    bool analyseData() override;
    const PeakRate& peakRate() const override;
    // Measures the run after the last one from the raw samples into `run`.
    bool getNextWavePeekIndex(BaudInfo& run) const;
};
