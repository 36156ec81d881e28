#include "Decode3675.h"

#include "DecodeFactory.h"
#include "Decode14700.h"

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
    std::lock_guard lock(g_handlerMutex);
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
            mCurrBaudInfo.peekValue = b >= 0 && b < mEndIndex ? pcmBuf[b] : 0;
            mCurrBaudInfo.isWavePeek = !L;
            return true;
        }
    }
    return false;
}

bool Decode3675::processCycle(BaudInfo& info)
{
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

DecodeFactory* DecodeFactory::newInstance()
{
    static DecodeFactory factory;
    return &factory;
}

std::unique_ptr<AbstractDecode> DecodeFactory::createDecode(int baudRate) const
{
    if (baudRate == 0)
        return std::make_unique<Decode3675>();
    if (baudRate == 3)
        return std::make_unique<Decode14700>();
    return nullptr;
}
