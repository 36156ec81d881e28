#pragma once
#include <cstdint>

// One measured run of the recorded signal.
struct BaudInfo {
    bool isValidateCycle = false;
    bool isWavePeek = false; // the run's level is high
    int peekIndex = 0;
    int16_t peekValue = 0;
    int cycleNum = 0; // half-bits in the run
    int startIndex = 0;
    int endIndex = 0;
    int32_t totalCycleNumb = 0;
};

inline void initBaudInfo(BaudInfo& info) { info = BaudInfo{}; }
