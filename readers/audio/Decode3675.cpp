/*
 * Demodulates recordings at the 3675 rate and holds the factory that picks a demodulator by rate
 * code. getNextWavePeekIndexI takes a run from the quantised buffer and counts its samples.
 * analyseData works on the raw samples: it finds the next peak past a threshold, splits the two
 * peaks at the steepest slope, classifies the finished run, and tracks the mid level when two
 * consecutive runs match. The run state passes from mCurrBaudInfo to mLastBaudInfo at each step.
 * savePCMFile hands the recording to a process-wide handler.
 */
#include "Decode3675.h"

#include "DecodeFactory.h"
#include "Decode14700.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex g_handlerMutex;
std::function<void(const QByteArray&)> g_saveHandler;
} // namespace

Decode3675::Decode3675()
    : AbstractDecode(Rate{44, 12, 5, 44, 130, false, true, true})
{
}

void Decode3675::setSavePCMHandler(std::function<void(const QByteArray&)> handler)
{
    std::lock_guard lock(g_handlerMutex);
    g_saveHandler = std::move(handler);
}

void Decode3675::savePCMFile()
{
    // The lock is held while the handler runs, so a handler that calls setSavePCMHandler would
    // deadlock on this non-recursive mutex.
    std::lock_guard lock(g_handlerMutex);
    // With no handler set, the recording is dropped.
    if (g_saveHandler)
        g_saveHandler(recordFile);
}

bool Decode3675::getNextWavePeekIndexI()
{
    const int b = mLastBaudInfo.endIndex;
    const bool L = mLastBaudInfo.isWavePeek;
    const int level = L ? 1 : -1;
    const int limit = std::min(b + m_rate.trackWindow, mEndIndex - 1);
    int start = -1;
    int j = b + 1;
    for (; j <= limit; ++j) {
        if (pcmBuf[j] == level) {
            start = j;
            break;
        }
    }
    if (start < 0)
        return false;
    for (j = start + 1; j <= limit; ++j) {
        if (pcmBuf[j] == -level) {
            mCurrBaudInfo.startIndex = start;
            mCurrBaudInfo.endIndex = j - 1;
            mCurrBaudInfo.peekIndex = b;
            // peekValue here comes from the quantised buffer, not from the raw samples.
            mCurrBaudInfo.peekValue = b >= 0 && b < mEndIndex ? pcmBuf[b] : 0;
            mCurrBaudInfo.isWavePeek = !L;
            return true;
        }
    }
    return false;
}

bool Decode3675::processCycle(BaudInfo& info)
{
    // d is one less than the run's sample count. d from 0 to 16 gives 1 half-bit, 17 to 28 gives
    // 2, 29 to 40 gives 3, and anything longer is refused after a 0 is pushed.
    const int d = info.endIndex - info.startIndex;
    int n = 0;
    if (d < 17)
        n = 1;
    else if (d < 29)
        n = 2;
    else if (d <= 40)
        n = 3;
    if (!n) {
        addToLowHighBuffer(0);
        return false;
    }
    info.cycleNum = n;
    pushTokens(info, n);
    return true;
}

// ---- Peak-based analysis (feedPeaks) ----------------------------------------

const AbstractDecode::PeakRate& Decode3675::peakRate() const
{
    static const PeakRate rate{24, 12, 35, 10, 16};
    return rate;
}

int Decode3675::getNextWavePeekIndex() const
{
    const BaudInfo& cur = mCurrBaudInfo;
    const int16_t* r = pcmBufOriginal;
    const bool nextHigh = !cur.isWavePeek;
    const int dist = std::abs(int(cur.peekValue) - lastZeroValue);
    // The threshold sits a third of the way from the mid level toward the opposite side. For
    // example, a mid level of 0 and a current peak of -9000 give a threshold of 3000 for the next
    // high run.
    const int threshold = nextHigh ? lastZeroValue + dist / 3 : lastZeroValue - dist / 3;
    // The search looks at most 64 samples past the current peak.
    const int limit = std::min(cur.peekIndex + 64, mEndIndex - 1);
    int best = -1;
    for (int i = std::max(0, cur.peekIndex + 1); i <= limit; ++i) {
        if (best < 0) {
            if (nextHigh ? r[i] > threshold : r[i] < threshold)
                best = i;
            continue;
        }
        // Only the next run: it ends where the signal is back on the other side.
        if (!onSide(r[i], nextHigh))
            break;
        if (nextHigh ? r[i] > r[best] : r[i] < r[best])
            best = i;
    }
    return best;
}

int Decode3675::getSeperateIndexBetweenTwoPeek(int a, int b) const
{
    // Gives -1 when the peaks are out of order or a is negative; adjacent peaks split at b.
    if (b <= a || a < 0)
        return -1;
    if (b == a + 1)
        return b;
    const int16_t* r = pcmBufOriginal;
    int best = a + 1;
    int bestSlope = -1;
    for (int k = a + 1; k < b; ++k) {
        // This is the central difference. Because the test is a strict greater-than, ties keep the
        // earliest sample.
        const int slope = std::abs(int(r[k + 1]) - int(r[k - 1]));
        if (slope > bestSlope) {
            bestSlope = slope;
            best = k;
        }
    }
    // Samples still on the current run's side belong to it.
    int s = best;
    // The split moves forward at most two samples and never reaches past b.
    for (int m = 0; m < 2 && s < b && onSide(r[s], mCurrBaudInfo.isWavePeek); ++m)
        ++s;
    return s;
}

bool Decode3675::analyseData()
{
    BaudInfo cur = mCurrBaudInfo;
    const int next = getNextWavePeekIndex();
    if (next < 0)
        return false;
    const int sep = getSeperateIndexBetweenTwoPeek(cur.peekIndex, next);
    if (sep < 0)
        return false;
    cur.endIndex = sep - 1;
    if (!processCycle(cur))
        return false;
    cur.isValidateCycle = true;
    // For example, peaks of -9000 and 8000 set the mid level to -500.
    if (cur.cycleNum == mLastBaudInfo.cycleNum) {
        // Two runs alike: the mid level follows the signal's drift.
        const int lo = std::min(cur.peekValue, mLastBaudInfo.peekValue);
        const int hi = std::max(cur.peekValue, mLastBaudInfo.peekValue);
        lastZeroValue = lo + (hi - lo) / 2;
    }
    mLastBaudInfo = cur;
    // The next run starts at the split and carries its peak; its end is set on the next call.
    BaudInfo n;
    n.startIndex = sep;
    n.peekIndex = next;
    n.peekValue = pcmBufOriginal[next];
    n.isWavePeek = !cur.isWavePeek;
    n.isValidateCycle = true;
    mCurrBaudInfo = n;
    mCurrIndex = std::max(mCurrIndex, std::min(mLastBaudInfo.startIndex, mEndIndex));
    return true;
}

DecodeFactory* DecodeFactory::newInstance()
{
    // A single function-local static, which C++ initialises only once, even across threads.
    static DecodeFactory factory;
    return &factory;
}

std::unique_ptr<AbstractDecode> DecodeFactory::createDecode(int baudRate) const
{
    // Rate code 0 selects Decode3675, 3 selects Decode14700, and any other code gives null.
    if (baudRate == 0)
        return std::make_unique<Decode3675>();
    if (baudRate == 3)
        return std::make_unique<Decode14700>();
    return nullptr;
}
