/*
 * Demodulates recordings at the 14700 rate, measuring each run between zero crossings to a
 * hundredth of a sample. getNextWavePeekIndexI finds a run in the quantised buffer pcmBuf and then
 * moves its start back using the raw samples. getNextWavePeekIndex and analyseData measure runs
 * from the raw samples alone, and analyseData drops any run whose peak swings too little from the
 * last peak. processCycle turns a run's length into one to three half-bits and pushes them as
 * tokens. savePCMFile writes the recording to the folder that setRecordFolder last set.
 */
#include "Decode14700.h"

#include "AppleCoreDriver.h"

#include <Clock.h>

#include <QDebug>
#include <QDir>
#include <QSaveFile>
#include <cstdlib>
#include <mutex>

namespace {
// Guarded by g_folderMutex, because setRecordFolder and savePCMFile can run on different threads.
std::mutex g_folderMutex;
QString g_folder;
} // namespace

Decode14700::Decode14700()
    : AbstractDecode(Rate{17, 3, 8, 14, 40, true, false, false})
{
}

void Decode14700::setRecordFolder(const QString& folder)
{
    std::lock_guard lock(g_folderMutex);
    g_folder = folder;
}

void Decode14700::savePCMFile()
{
    // With an empty recording nothing is written; the notice is only logged in debug mode.
    if (recordFile.isEmpty()) {
        if (AppleCoreDriver::getDebugValue())
            qInfo() << QStringLiteral("无PCM录音数据！");
        return;
    }
    QString folder;
    {
        std::lock_guard lock(g_folderMutex);
        // An empty folder falls back to the system temporary folder.
        folder = g_folder.isEmpty() ? QDir::tempPath() : g_folder;
    }
    // The name only has a resolution of one second, so two saves within the same second write to
    // the same path and the second one replaces the first.
    const QString name = QStringLiteral("record%1.pcm")
                             .arg(pos::Clock::instance().now().toString(QStringLiteral("yyyyMMddHHmmss")));
    QSaveFile file(QDir(folder).filePath(name));
    // QSaveFile writes to a temporary file and only replaces the target on commit, so a short
    // write leaves no partial file behind; a failure is not reported.
    if (file.open(QIODevice::WriteOnly) && file.write(recordFile) == recordFile.size() && file.commit()) {
        if (AppleCoreDriver::getDebugValue())
            qInfo() << QStringLiteral("PCM文件写入成功！");
    }
}

bool Decode14700::getNextWavePeekIndexI()
{
    const int b = mLastBaudInfo.endIndex;
    const bool L = mLastBaudInfo.isWavePeek;
    const int level = L ? 1 : -1;
    // The search is bounded to trackWindow samples past the last run and stops two samples before
    // the buffer end.
    const int limit = std::min(b + m_rate.trackWindow, mEndIndex - 2);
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
    // Back to the sample just after the zero crossing.
    auto sameSign = [level](int16_t r) { return level > 0 ? r > 0 : r < 0; };
    // The start never moves back onto the last run's end sample b.
    while (start - 1 > b && sameSign(pcmBufOriginal[start - 1]))
        --start;
    for (j = start + 1; j <= limit; ++j) {
        const bool otherLevel = pcmBuf[j] == -level;
        // A crossing that never reaches the other quantised level still closes the run: the
        // quantised value is 0, but the raw sample is non-zero and of the other sign.
        const bool crossedInSilence = pcmBuf[j] == 0 && !sameSign(pcmBufOriginal[j]) && pcmBufOriginal[j] != 0;
        if (otherLevel || crossedInSilence) {
            mCurrBaudInfo.startIndex = start;
            mCurrBaudInfo.endIndex = j - 1;
            mCurrBaudInfo.peekIndex = b;
            mCurrBaudInfo.peekValue = b >= 0 && b < mEndIndex ? pcmBufOriginal[b] : 0;
            mCurrBaudInfo.isWavePeek = !L;
            return true;
        }
    }
    return false;
}

// Each edge adds the share of the edge sample's magnitude in the sum of it and its outside
// neighbour, which interpolates the crossing. For example, start 10 and end 12 with r[9]=-100,
// r[10]=300, r[12]=200, r[13]=-200 give 200+75+50=325. The code reads r[start-1] and r[end+1].
// Where both samples at an edge are 0, that edge adds 0.
int Decode14700::runLength(const int16_t* r, int start, int end)
{
    auto part = [](int inner, int outer) {
        const int a = std::abs(inner);
        const int sum = a + std::abs(outer);
        return sum ? a * 100 / sum : 0;
    };
    return (end - start) * 100 + part(r[start], r[start - 1]) + part(r[end], r[end + 1]);
}

bool Decode14700::processCycle(BaudInfo& info)
{
    // Runs without a readable neighbour at either edge get 1000, which is past every threshold.
    const int d = info.startIndex >= 1 && info.endIndex + 1 < mEndIndex
        ? runLength(pcmBufOriginal, info.startIndex, info.endIndex)
        : 1000;
    int n = 0;
    // For example, 325 gives 1 half-bit, 600 gives 2, 900 gives 3, and above 999 the run pushes a
    // 0 to the low-high buffer and is refused.
    if (d <= 474)
        n = 1;
    else if (d <= 765)
        n = 2;
    else if (d <= 999)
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

const AbstractDecode::PeakRate& Decode14700::peakRate() const
{
    static const PeakRate rate{6, 3, 8, 3, 5};
    return rate;
}

bool Decode14700::getNextWavePeekIndex(BaudInfo& run) const
{
    const BaudInfo& last = mLastBaudInfo;
    const int16_t* r = pcmBufOriginal;
    const bool lastHigh = last.isWavePeek;
    const int from = last.endIndex + 1;
    // Stopping two samples before the end keeps r[j+1] inside the buffer.
    const int limit = std::min(last.endIndex + 12, mEndIndex - 2);
    int peak = -1;
    for (int j = std::max(1, from); j <= limit; ++j) {
        // Back on the last run's side for two samples: the run is over.
        if (j > from && onSide(r[j], lastHigh) && onSide(r[j + 1], lastHigh)) {
            // If the run ends before any sample has been seen on the other side, no run is
            // reported.
            if (peak < 0)
                return false;
            run = BaudInfo{};
            run.startIndex = from;
            run.endIndex = j - 1;
            run.peekIndex = peak;
            run.peekValue = r[peak];
            run.isWavePeek = !lastHigh;
            return true;
        }
        // The peak is the most extreme sample on the other side: the lowest one after a high run,
        // the highest one after a low run.
        if (!onSide(r[j], lastHigh) && (peak < 0 || (lastHigh ? r[j] < r[peak] : r[j] > r[peak])))
            peak = j;
    }
    return false;
}

bool Decode14700::analyseData()
{
    BaudInfo run;
    if (!getNextWavePeekIndex(run))
        return false;
    // The swing from the last peak must be above 29999. For example, peaks of 15000 and then
    // -14000 differ by 29000, so the run is refused.
    if (std::abs(int(run.peekValue) - int(mLastBaudInfo.peekValue)) <= 29999) {
        addToLowHighBuffer(0);
        return false;
    }
    if (!processCycle(run))
        return false;
    run.isValidateCycle = true;
    run.totalCycleNumb = mLastBaudInfo.totalCycleNumb + run.cycleNum;
    // Run lengths are read from zero crossings.
    lastZeroValue = 0;
    mLastBaudInfo = run;
    // mCurrIndex only moves forward and never goes past mEndIndex.
    mCurrIndex = std::max(mCurrIndex, std::min(run.startIndex, mEndIndex));
    return true;
}
