/*
 * Demodulates audio samples into bytes in four stages. Intake reduces each int16 sample to -1, 0
 * or 1 in pcmBuf, and optionally keeps the raw sample as well. decodeSteps then runs a state
 * machine: state 0 searches for a start, states 1 and above measure the following runs, and -1
 * follows a delivered frame. Runs become half-bit tokens, which addToLowHighBuffer feeds to
 * packageStep. packageStep turns token pairs into bits, packs them into bytes and reports frames,
 * resend, wait or errors through the DecodeCallbackInt. With the decoding thread, readPCMData and
 * decode pass the buffers back and forth through copyFlag, so only one side touches them at a
 * time.
 */
#include "AbstractDecode.h"

#include "AppleCoreDriver.h"
#include "DecodeCallbackInt.h"

#include <Clock.h>

#include <QDebug>
#include <algorithm>
#include <cstdlib>

namespace {
// The decoding thread's polling period, which also sets how long intake waits between checks.
constexpr double kTurnSeconds = 0.05;
// Blocks handed to the decoder at once; a turn leaves few samples behind,
// so this always fits the 6144-sample buffer.
constexpr int kIntakePiece = 2048;
} // namespace

AbstractDecode::AbstractDecode(const Rate& rate)
    : m_rate(rate)
{
}

AbstractDecode::~AbstractDecode()
{
    // The thread reads this object's buffers: it ends before they go.
    stopAndWait();
}

void AbstractDecode::stopAndWait()
{
    stopDecode();
    // Joining from the decoding thread itself would throw, so that case only stops.
    if (mDecodeThread.joinable() && mDecodeThread.get_id() != std::this_thread::get_id())
        mDecodeThread.join();
}

int AbstractDecode::initCallbackFun(DecodeCallbackInt* target)
{
    // A target must be set before startDecode, which refuses New and Stopped with -103.
    if (!target)
        return -101;
    mDiffManchester = target;
    setRunStatus(Ready);
    return 0;
}

void AbstractDecode::setRunStatus(int state)
{
    mState.store(state);
    // The state is stored first, so the callback reads the new value.
    if (mDiffManchester)
        mDiffManchester->cbRunStatusNote();
}

int AbstractDecode::startDecode()
{
    if (mState == Decoding)
        return -102;
    if (mState == New || mState == Stopped)
        return -103;
    m_decodeFlag.store(true, std::memory_order_release);
    mDecodeState = 0;
    mParseDataState = 0;
    setRunStatus(Decoding);
    // Assigning over a joinable std::thread terminates the process, so a previous thread is joined
    // first.
    if (mDecodeThread.joinable())
        mDecodeThread.join();
    // Flags and both sub-states are reset before the thread exists, so it starts from a fresh
    // start search.
    mDecodeThread = std::thread([this] { decode(); });
    return 0;
}

int AbstractDecode::stopDecode()
{
    mState.store(Stopped);
    // The thread sees this after at most one sleep turn. A waiting readPCMData sees it too and
    // returns.
    m_decodeFlag.store(false, std::memory_order_release);
    return 0;
}

void AbstractDecode::decode()
{
    while (mState == Decoding) {
        if (copyFlag()) {
            // Works only on a block intake has handed over, then clears the flag to give the
            // buffers back.
            decodeSteps(true);
            setCopyFlag(false);
        }
        pos::sleepSeconds(kTurnSeconds);
        if (!decodeFlag() || mState != Decoding)
            break;
    }
}

void AbstractDecode::readPCMData(const int16_t* samples, int count)
{
    if (!samples || count <= 0) {
        qInfo("Bad Arguments!\n");
        return;
    }
    for (int done = 0; done < count;) {
        while (copyFlag()) {
            pos::sleepSeconds(kTurnSeconds);
            if (!decodeFlag())
                return;
        }
        // As much as the buffer takes: a recorder's 0.1 s block goes in one hand-over.
        const int piece = std::min(count - done, kPcmBufSamples - 1 - mEndIndex);
        if (piece <= 0) {
            qInfo("Bad Arguments!\n");
            return;
        }
        appendBlock(samples + done, piece);
        done += piece;
        setCopyFlag(true);
    }
}

void AbstractDecode::feed(const int16_t* samples, int count)
{
    m_peaks = false;
    feedWith(samples, count);
}

void AbstractDecode::feedPeaks(const int16_t* samples, int count)
{
    m_peaks = true;
    feedWith(samples, count);
}

void AbstractDecode::feedWith(const int16_t* samples, int count)
{
    if (!samples || count <= 0)
        return;
    for (int done = 0; done < count;) {
        const int piece = std::min(kIntakePiece, count - done);
        // Once the buffer cannot take a whole piece, the rest of the block is not taken.
        if (mEndIndex + piece >= kPcmBufSamples)
            return;
        appendBlock(samples + done, piece);
        done += piece;
        // Decodes after each piece, so the buffer is consumed and compacted before the next piece
        // arrives.
        decodeSteps(false);
    }
}

void AbstractDecode::appendBlock(const int16_t* samples, int count)
{
    if (AppleCoreDriver::isRecordWav() != 0)
        recordFile.append(reinterpret_cast<const char*>(samples), qsizetype(count) * 2);
    const int zero = AppleCoreDriver::getAbsZeroValue();
    for (int i = 0; i < count; ++i) {
        const int s = samples[i];
        // For example, with a zero value of 500, the samples 300, -800 and 1200 become 0, -1 and
        // 1.
        pcmBuf[mEndIndex + i] = std::abs(s) <= zero ? 0 : s < 0 ? -1 : 1;
    }
    if (m_rate.keepsRaw || m_peaks)
        std::copy(samples, samples + count, pcmBufOriginal + mEndIndex);
    mEndIndex += count;
}

bool AbstractDecode::hasEnoughSampleInBuffer()
{
    if (mEndIndex - mCurrIndex > m_rate.minUnconsumed)
        return true;
    // Compacts only when too few unconsumed samples remain, so that intake has room.
    movePCMBuffer();
    return false;
}

void AbstractDecode::movePCMBuffer()
{
    const int shift = std::min(mCurrIndex, mEndIndex);
    if (shift <= 0)
        return;
    std::copy(pcmBuf + shift, pcmBuf + mEndIndex, pcmBuf);
    if (m_rate.keepsRaw || m_peaks)
        std::copy(pcmBufOriginal + shift, pcmBufOriginal + mEndIndex, pcmBufOriginal);
    // Run positions are shifted with the samples so that they keep pointing at the same data; they
    // may become negative. For example, with mCurrIndex 4000, endIndex 4200 becomes 200.
    for (BaudInfo* info : {&mLastBaudInfo, &mCurrBaudInfo}) {
        info->startIndex -= shift;
        info->endIndex -= shift;
        info->peekIndex -= shift;
    }
    mEndIndex -= shift;
    mCurrIndex = 0;
}

void AbstractDecode::decodeSteps(bool threaded)
{
    for (;;) {
        if (threaded && mState != Decoding)
            return;
        if (!hasEnoughSampleInBuffer())
            return;
        const int before = mCurrIndex;
        switch (mDecodeState) {
        case -1:
            // After a frame has been delivered, this rate also discards the rest of the buffer and
            // restarts the file position.
            if (m_rate.emptiesAfterFrame) {
                mCurrIndex = mEndIndex = 0;
                indexInFile = 0;
            }
            mDecodeState = 0;
            break;
        case 0:
            if (m_peaks ? findData() : findDataI())
                mDecodeState = 1;
            break;
        default:
            if (!m_peaks)
                analyseDataI();
            else if (!analyseData() && mDecodeState == 1)
                mDecodeState = 0;
            break;
        }
        // indexInFile tracks the absolute sample position that onPushDataErrorI logs.
        if (mCurrIndex > before)
            indexInFile += mCurrIndex - before;
    }
}

bool AbstractDecode::findDataI()
{
    const int first = mCurrIndex;
    const int8_t* q = pcmBuf;
    for (int i = first;; ++i) {
        // Stopping five short of the end keeps i + 5 inside written samples.
        if (i >= mEndIndex - 5 || i >= first + m_rate.searchWindow) {
            // A 0 token breaks any start pattern the parser has partly seen.
            addToLowHighBuffer(0);
            mCurrIndex = std::min(mEndIndex, first + m_rate.searchAdvance);
            return false;
        }
        const bool later = q[i + 3] == 1 || q[i + 4] == 1 || q[i + 5] == 1;
        const bool laterLow = q[i + 3] == -1 || q[i + 4] == -1 || q[i + 5] == -1;
        // A rising start is two lows followed by a high within positions 3 to 5. For example, -1
        // -1 0 1 gives startIndex i + 3, peekIndex i + 4 and the tokens -1 then 1.
        const bool rising = q[i] == -1 && q[i + 1] == -1 && later;
        const bool falling = q[i] == 1 && q[i + 1] == 1 && laterLow;
        if (rising || falling) {
            initBaudInfo(mLastBaudInfo);
            mLastBaudInfo.peekIndex = i + 4;
            mLastBaudInfo.peekValue = q[i + 4];
            mLastBaudInfo.startIndex = i + 3;
            mLastBaudInfo.endIndex = i + m_rate.startEndOffset;
            mLastBaudInfo.cycleNum = 1;
            mLastBaudInfo.isValidateCycle = true;
            mLastBaudInfo.isWavePeek = rising;
            addToLowHighBuffer(rising ? -1 : 1);
            addToLowHighBuffer(rising ? 1 : -1);
            mCurrIndex = i + 5;
            return true;
        }
    }
}

void AbstractDecode::analyseDataI()
{
    if (!getNextWavePeekIndexI() || !processCycle(mCurrBaudInfo)) {
        // A run that cannot be measured or counted sends decoding back to the start search.
        if (mDecodeState == 1)
            mDecodeState = 0;
        return;
    }
    mCurrBaudInfo.isValidateCycle = true;
    const int previousEnd = mLastBaudInfo.endIndex;
    std::swap(mLastBaudInfo, mCurrBaudInfo);
    // Moves past the end of the run that was last before the swap, but never backwards and never
    // beyond the written samples.
    mCurrIndex = std::max(mCurrIndex, std::min(previousEnd, mEndIndex));
}

bool AbstractDecode::findData()
{
    const PeakRate& p = peakRate();
    const int first = mCurrIndex;
    const int16_t* r = pcmBufOriginal;
    auto noStart = [&] {
        addToLowHighBuffer(0);
        mCurrIndex = std::min(mEndIndex, first + p.advance);
        return false;
    };
    const int last = std::min(first + p.window, mEndIndex);
    // Only a full window is searched.
    if (last - first < p.window)
        return noStart();
    int lo = first;
    int hi = first;
    for (int i = first + 1; i < last; ++i) {
        if (r[i] < r[lo])
            lo = i;
        if (r[i] > r[hi])
            hi = i;
    }
    if (int(r[hi]) - int(r[lo]) <= 30000)
        return noStart();
    // For example, extremes of -16000 and 16000 give a swing of 32000, which passes, and a mid
    // level of 0. lastZeroValue keeps this level for onSide.
    const int mid = r[lo] + (int(r[hi]) - int(r[lo])) / 2;
    // The pulse around an extreme, followed to the mid level.
    auto pulse = [&](int at, bool high) {
        auto beyond = [&](int i) { return high ? r[i] > mid : r[i] < mid; };
        int a = at;
        int b = at;
        // Each pulse grows from its extreme while the samples stay beyond mid, by at most follow
        // samples on each side.
        while (a - 1 >= 0 && at - (a - 1) <= p.follow && beyond(a - 1))
            --a;
        while (b + 1 < mEndIndex && (b + 1) - at <= p.follow && beyond(b + 1))
            ++b;
        BaudInfo info;
        info.startIndex = a;
        info.endIndex = b;
        info.peekIndex = at;
        info.peekValue = r[at];
        info.isWavePeek = high;
        info.cycleNum = 1;
        info.isValidateCycle = true;
        return info;
    };
    const BaudInfo high = pulse(hi, true);
    const BaudInfo low = pulse(lo, false);
    auto widthOk = [&](const BaudInfo& b) {
        const int w = b.endIndex - b.startIndex + 1;
        return w >= p.minWidth && w <= p.maxWidth;
    };
    if (!widthOk(high) || !widthOk(low))
        return noStart();
    const bool highFirst = high.startIndex < low.startIndex;
    const BaudInfo& earlier = highFirst ? high : low;
    const BaudInfo& later = highFirst ? low : high;
    lastZeroValue = mid;
    if (p.window > 6) {
        // The slow rate keeps the later pulse open: its end is where the next run starts.
        mLastBaudInfo = earlier;
        mCurrBaudInfo = later;
        pushTokens(earlier, 1);
        // Progress is at least one sample, so the search cannot stall.
        mCurrIndex = std::max(first + 1, earlier.startIndex);
    } else {
        mLastBaudInfo = later;
        mCurrBaudInfo = earlier;
        pushTokens(earlier, 1);
        pushTokens(later, 1);
        mCurrIndex = std::max(first + 1, later.startIndex);
    }
    return true;
}

void AbstractDecode::fixWave(int16_t* samples, int start, int end)
{
    if (!samples)
        return;
    // Ascending order means samples[i + 1] is still unmodified when it is read. For example, 10 20
    // 30 40 with end 3 becomes 15 25 30 40.
    for (int i = start; i <= end - 2; ++i)
        samples[i] = int16_t((int(samples[i]) + int(samples[i + 1])) >> 1);
}

int AbstractDecode::pushTokens(const BaudInfo& info, int n)
{
    for (int k = 0; k < n; ++k)
        addToLowHighBuffer(info.isWavePeek ? 1 : -1);
    return n;
}

void AbstractDecode::addToLowHighBuffer(int token)
{
    // The list holds six tokens at most.
    if (lowHighBufPushIndex >= kTokenBufSize) {
        // The parser keeps at most three tokens; a full list only follows a
        // fault, and the oldest token is the one to lose.
        std::copy(lowHighBuf + 1, lowHighBuf + kTokenBufSize, lowHighBuf);
        --lowHighBufPushIndex;
    }
    lowHighBuf[lowHighBufPushIndex++] = token;
    lowHighBufPullIndex = 0;
    // flushLowHighBuffer: run the parser while it makes progress.
    for (int guard = 0; guard < 16 && packageStep(); ++guard) {
    }
    // Moves the unconsumed tokens to the front, so that the next call parses from index 0.
    if (lowHighBufPullIndex > 0) {
        std::copy(lowHighBuf + lowHighBufPullIndex, lowHighBuf + lowHighBufPushIndex, lowHighBuf);
        lowHighBufPushIndex -= lowHighBufPullIndex;
        lowHighBufPullIndex = 0;
    }
}

bool AbstractDecode::packageStep()
{
    const int* t = lowHighBuf + lowHighBufPullIndex;
    const int n = lowHighBufPushIndex - lowHighBufPullIndex;
    switch (mParseDataState) {
    case 0: {
        if (n < 4)
            return false;
        for (int j = 0; j + 3 < n; ++j) {
            // The start pattern is x x -x x. For example, tokens 1 1 -1 1 start a frame with a
            // reference level of 1.
            if (t[j] != 0 && t[j + 1] == t[j] && t[j + 2] == -t[j] && t[j + 3] == -t[j + 2]) {
                lastETUEndWith = t[j + 3];
                lowHighBufPullIndex += j + 4;
                mParseDataState = 1;
                if (m_rate.keepsRaw)
                    mLastBaudInfo.totalCycleNumb = 0;
                return true;
            }
        }
        // Without a start, all but the last three tokens are dropped, since those could begin a
        // pattern. Leading zeros go as well.
        lowHighBufPullIndex += n - 3;
        while (lowHighBufPullIndex < lowHighBufPushIndex && lowHighBuf[lowHighBufPullIndex] == 0)
            ++lowHighBufPullIndex;
        return false;
    }
    case 1: {
        if (lastETUEndWith == 0) {
            m_rate.firstKindErrors ? onPushDataErrorI() : onPushDataError();
            return true;
        }
        if (n < 2)
            return false;
        if (t[0] == 0) {
            onPushDataError();
            return true;
        }
        if (t[1] == -t[0]) {
            lowHighBufPullIndex += 2;
            // A bit is 1 when its pair begins at the level the previous pair ended on. For
            // example, with a reference of 1, the pairs 1 -1 then 1 -1 give bit 1, then bit 0,
            // since the reference has become -1.
            const int bit = t[0] == lastETUEndWith ? 1 : 0;
            lastETUEndWith = t[1];
            addBit(bit);
            return true;
        }
        if (n < 4)
            return false;
        // Tokens x x x -x end the frame.
        if (t[2] != 0 && t[3] == -t[2] && t[2] == t[1]) {
            lowHighBufPullIndex += 4;
            onPushDataFinish();
            return true;
        }
        onPushDataError();
        return true;
    }
    default: {
        if (n < 4)
            return false;
        const int e = lastETUEndWith;
        // After every fourth byte, a separator -e -e y -y is required. It ends the frame when y
        // equals -e; otherwise bits resume.
        if (t[0] == 0 || t[0] != -e || t[1] != t[0] || t[2] == 0 || t[3] != -t[2]) {
            m_rate.firstKindErrors ? onPushDataErrorI() : onPushDataError();
            return true;
        }
        const bool end = t[2] == t[0];
        lastETUEndWith = t[3];
        lowHighBufPullIndex += 4;
        if (end)
            onPushDataFinish();
        else
            mParseDataState = 1;
        return true;
    }
    }
}

void AbstractDecode::addBit(int bit)
{
    // Bits fill each byte from its lowest bit. For example, 1 0 1 1 0 0 0 0 gives 0x0D.
    bitBuf |= uint8_t((bit & 1) << bitBufIndex);
    if (++bitBufIndex < 8)
        return;
    if (bufIndex >= kByteBufSize) {
        // Longer than any answer the link takes: the frame is dropped.
        onPushDataError();
        return;
    }
    buff[bufIndex++] = bitBuf;
    bitBuf = 0;
    bitBufIndex = 0;
    if (bufIndex % 4 == 0)
        mParseDataState = 2;
}

void AbstractDecode::resetFrame()
{
    bufIndex = 0;
    bitBuf = 0;
    bitBufIndex = 0;
    lastETUEndWith = 0;
    mParseDataState = 0;
}

void AbstractDecode::onPushDataFinish()
{
    if (mDiffManchester) {
        // Bytes are delivered and state -1 is set. A frame with no bytes and exactly one bit
        // selects resend (1) or wait (0); any other empty frame reports nothing.
        if (bufIndex > 0) {
            mDiffManchester->cbRetResolveData(buff, bufIndex);
            mDecodeState = -1;
        } else if (bitBufIndex == 1) {
            if (bitBuf & 1)
                mDiffManchester->cbFrameResend();
            else
                mDiffManchester->cbFrameWait();
        }
    }
    resetFrame();
}

void AbstractDecode::onPushDataError()
{
    if (mDiffManchester)
        mDiffManchester->cbDecodeError(buff, bufIndex, bitBufIndex);
    resetFrame();
}

void AbstractDecode::onPushDataErrorI()
{
    if (AppleCoreDriver::getDebugValue()) {
        qInfo("onPushDataError->>>>> %lld --------->", indexInFile + mCurrIndex);
        qInfo("has receive byte %d, bit %d", bufIndex, bitBufIndex);
        qInfo("---------------------------------->");
    }
    // Unlike onPushDataError, this reports nothing to the callback and also sends decoding back to
    // the start search.
    mDecodeState = 0;
    resetFrame();
}
