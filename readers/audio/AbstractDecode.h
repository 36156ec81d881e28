#pragma once
// The demodulator common to both rates: sample intake, the quantised start
// search and run tracking, the half-bit token list and the token parser.
// The rates differ in their windows and in how a run is measured and counted.
//
// Two ways in: readPCMData hands blocks to the decoding thread started by
// startDecode (the recorder's path); feed runs the same steps on the calling
// thread, without a thread or an event loop (tests, fuzzing, benchmarks).
#include "BaudInfo.h"

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <thread>

class DecodeCallbackInt;

class AbstractDecode {
public:
    enum RunState { New = 0, Ready = 1, Decoding = 2, Stopped = 3 };
    static constexpr int kPcmBufSamples = 6144;
    static constexpr int kByteBufSize = 304;
    static constexpr int kTokenBufSize = 6;

    virtual ~AbstractDecode();
    AbstractDecode(const AbstractDecode&) = delete;
    AbstractDecode& operator=(const AbstractDecode&) = delete;

    int initCallbackFun(DecodeCallbackInt* target);
    int startDecode();
    int stopDecode();
    // Stops and waits for the decoding thread. A concrete decoder calls it
    // first thing in its destructor: the thread calls its overrides, which
    // must not run while it is being taken apart.
    void stopAndWait();
    // Intake from the recorder: waits while the decoding thread holds a block.
    // Blocks larger than the buffer are split.
    void readPCMData(const int16_t* samples, int count);
    // Appends and decodes on the calling thread (no decoding thread running).
    void feed(const int16_t* samples, int count);
    // The same, with the peak-based start search and run tracking in place of
    // the quantised ones (the decoding thread never uses them).
    void feedPeaks(const int16_t* samples, int count);

    int getRunStatus() const { return mState.load(); }
    int getDecodeStatus() const { return mDecodeState; }
    void setRunStatus(int state);
    void setDecodeStatus(int state) { mDecodeState = state; }
    bool decodeFlag() const { return m_decodeFlag.load(std::memory_order_acquire); }
    bool copyFlag() const { return m_copyFlag.load(std::memory_order_acquire); }
    void setCopyFlag(bool on) { m_copyFlag.store(on, std::memory_order_release); }
    bool hasEnoughSampleInBuffer();
    virtual void savePCMFile() = 0;
    const QByteArray& recording() const { return recordFile; }
    // Samples from start to end - 2 become the mean of themselves and their successor.
    static void fixWave(int16_t* samples, int start, int end);

protected:
    struct Rate {
        int searchWindow;    // W
        int searchAdvance;   // D
        int startEndOffset;  // E
        int trackWindow;     // samples beyond the last run
        int minUnconsumed;   // hasEnoughSampleInBuffer
        bool keepsRaw;       // also keeps the raw samples
        bool firstKindErrors;
        bool emptiesAfterFrame;
    };
    explicit AbstractDecode(const Rate& rate);

    // Measures the run after mLastBaudInfo into mCurrBaudInfo.
    virtual bool getNextWavePeekIndexI() = 0;
    // Counts the run's half-bits and pushes its tokens; false for an unusable run.
    virtual bool processCycle(BaudInfo& info) = 0;

    // Peak-based analysis over the raw samples.
    struct PeakRate {
        int window;        // samples of the start search
        int advance;       // past a window without a start
        int follow;        // how far a pulse is followed each way
        int minWidth;      // pulse widths of a start
        int maxWidth;
    };
    // Finds a start from the raw extremes of a window; pushes its tokens.
    bool findData();
    // Measures and counts the next run; false when there is none.
    virtual bool analyseData() = 0;
    virtual const PeakRate& peakRate() const = 0;

    void addToLowHighBuffer(int token);
    int pushTokens(const BaudInfo& info, int n);
    // The raw sample is beyond lastZeroValue on the high (true) or low side.
    bool onSide(int16_t sample, bool high) const { return high ? sample > lastZeroValue : sample < lastZeroValue; }

    const Rate m_rate;
    DecodeCallbackInt* mDiffManchester = nullptr;
    int8_t pcmBuf[kPcmBufSamples] = {};
    int16_t pcmBufOriginal[kPcmBufSamples] = {};
    int mCurrIndex = 0;
    int mEndIndex = 0;
    int lastZeroValue = 0;
    BaudInfo mLastBaudInfo;
    BaudInfo mCurrBaudInfo;
    qint64 indexInFile = 0;
    QByteArray recordFile;

private:
    void decode();
    void decodeSteps(bool threaded);
    void feedWith(const int16_t* samples, int count);
    bool findDataI();
    void analyseDataI();
    void appendBlock(const int16_t* samples, int count);
    void movePCMBuffer();
    bool packageStep();
    void addBit(int bit);
    void onPushDataFinish();
    void onPushDataError();
    void onPushDataErrorI();
    void resetFrame();

    bool m_peaks = false; // feedPeaks: the peak-based operations
    std::atomic<int> mState{New};
    std::atomic<bool> m_decodeFlag{false};
    std::atomic<bool> m_copyFlag{false};
    int mDecodeState = 0;
    int mParseDataState = 0;
    int lastETUEndWith = 0;
    uint8_t buff[kByteBufSize] = {};
    int bufIndex = 0;
    uint8_t bitBuf = 0;
    int bitBufIndex = 0;
    int lowHighBuf[kTokenBufSize] = {};
    int lowHighBufPushIndex = 0;
    int lowHighBufPullIndex = 0;
    std::thread mDecodeThread;
};
