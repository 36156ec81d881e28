/*
 * Runs one command-and-answer exchange over the audio jack. sendCommand frames the command and
 * encodes it to PCM. It plays the PCM on the process-wide player, and then audioListen records and
 * demodulates while it polls mCommState under m_lock every 10 ms. The decoder thread calls
 * cbRetResolveData, cbFrameResend and cbFrameWait, which set Answered, set ResendAsked, or restart
 * the time-out clock. Once the loop ends, the decoder and player are stopped, resend threads are
 * joined, and takePayload copies the answer out. Control frames play on their own threads, which
 * the destructor joins.
 */
#include "DiffManchester.h"

#include "AbstractDecode.h"
#include "AppleCoreDriver.h"
#include "AudioChannel.h"
#include "AudioQueues.h"
#include "DecodeFactory.h"
#include "MVAudioUtils.h"
#include "PhysicalLayerParam.h"

#include <Clock.h>

#include <QDebug>
#include <cstring>

namespace {
constexpr double kPollSeconds = 0.01;
constexpr double kResendDelaySeconds = 2.0;
constexpr double kControlResendPauseSeconds = 0.05;
// The sequence is shared by every instance and wraps from 255 back to 0.
std::atomic<uint8_t> g_sequence{0};
std::atomic<int> g_maxResendTimes{0};

// The process-wide player, made by the first exchange.
std::mutex g_playerMutex;
std::unique_ptr<playAudio> g_player;

// If init gives null, g_player stays empty and the next call tries again.
playAudio* sharedPlayer()
{
    std::lock_guard l(g_playerMutex);
    if (!g_player)
        g_player = playAudio::init();
    return g_player.get();
}

double now()
{
    return pos::Clock::instance().monotonicSeconds();
}
} // namespace

DiffManchester::DiffManchester(int baudRate)
    : mCurrBaudRate(baudRate)
{
}

DiffManchester::~DiffManchester()
{
    for (auto& t : m_resendThreads) {
        if (t.joinable())
            t.join();
    }
    // The control threads are swapped out before they are joined, because
    // sendControlFrameWaitInThread takes m_controlLock; joining them while holding it would
    // deadlock.
    std::vector<std::thread> control;
    {
        std::lock_guard l(m_controlLock);
        control.swap(m_controlThreads);
    }
    for (auto& t : control) {
        if (t.joinable())
            t.join();
    }
}

void DiffManchester::startControlThread(void (DiffManchester::*body)())
{
    std::lock_guard l(m_controlLock);
    // The thread captures this, so the object must outlive it; the destructor joins it.
    m_controlThreads.emplace_back([this, body] { (this->*body)(); });
}

void DiffManchester::sendControlFrameResend()
{
    startControlThread(&DiffManchester::sendControlFrameResendInThread);
    pos::sleepSeconds(kControlResendPauseSeconds);
}

void DiffManchester::sendControlFrameWait()
{
    startControlThread(&DiffManchester::sendControlFrameWaitInThread);
}

void DiffManchester::sendControlFrameResendInThread()
{
    const std::vector<int16_t> pcm = mEncode.encodeResendFrame(mCurrBaudRate);
    if (pcm.empty())
        return;
    if (playAudio* player = sharedPlayer())
        player->initWithAudio(pcm);
}

void DiffManchester::sendControlFrameWaitInThread()
{
    const std::vector<int16_t> pcm = mEncode.encodeWaitFrame(mCurrBaudRate);
    if (pcm.empty())
        return;
    // The wait frame gets its own player instead of the shared one.
    std::unique_ptr<playAudio> player = playAudio::init();
    if (!player)
        return;
    player->initWithAudio(pcm);
    // Dropping the player would stop the output under the frame.
    std::lock_guard l(m_controlLock);
    m_controlPlayers.push_back(std::move(player));
}

bool DiffManchester::initLinkLayerComm()
{
    mPhyInterface = std::make_unique<AudioChannel>();
    mPhyParam = std::make_unique<PhysicalLayerParam>();
    if (!mPhyInterface->initPhysicalLayerComm(mPhyParam.get())) {
        qInfo() << QStringLiteral("initPhysicalLayerComm 失败！");
        // On failure both members are released, so checkStatus reports false.
        releaseLinkLayerComm();
        return false;
    }
    mReadyFlag = true;
    return true;
}

void DiffManchester::releaseLinkLayerComm()
{
    mPhyInterface.reset();
    mPhyParam.reset();
    mReadyFlag = false;
}

bool DiffManchester::checkStatus() const
{
    return mPhyInterface && mReadyFlag;
}

void DiffManchester::sendPCM(const int16_t* pcm, int dataOffset, int dataLength)
{
    if (mPhyInterface && pcm && dataLength > 0)
        mPhyInterface->sendPcm(pcm, dataLength, dataOffset);
}

void DiffManchester::resetSequence()
{
    g_sequence = 0;
}

void DiffManchester::setMaxResendTimes()
{
    g_maxResendTimes = 3;
}

int DiffManchester::commState() const
{
    std::lock_guard l(m_lock);
    return mCommState;
}

void DiffManchester::stopDecode()
{
    std::lock_guard l(m_lock);
    mCommState = Stopped;
}

void DiffManchester::sendFrame()
{
    if (playAudio* player = sharedPlayer())
        player->initWithAudio(m_pcm);
}

int DiffManchester::sendCommand(const uint8_t* cmd, int len, uint8_t* recvBuf, int recvCap, double timeOut)
{
    if (!cmd || len <= 0 || !recvBuf || recvCap <= 0) {
        qInfo() << QStringLiteral("入参错误！");
        return -1;
    }
    const bool numbered = AppleCoreDriver::isSetFrameID();
    mCommand.clear();
    // A numbered frame is 0xFF, then the sequence byte, then the command. For example, 3 command
    // bytes become 7 bytes once the CRC is added.
    if (numbered) {
        mCommand.push_back(0xFF);
        mCommand.push_back(g_sequence.fetch_add(1));
    }
    mCommand.insert(mCommand.end(), cmd, cmd + len);
    const uint16_t crc = MVAudioUtils::calcCRC(mCommand.data(), mCommand.size());
    // The CRC covers the header and the command and is stored low byte first.
    mCommand.push_back(uint8_t(crc & 0xFF));
    mCommand.push_back(uint8_t(crc >> 8));
    if (int(mCommand.size()) > Encode::kWorkAreaBytes)
        return -1;
    m_pcm = mEncode.encode(mCommand.data(), int(mCommand.size()), mCurrBaudRate);
    if (m_pcm.empty())
        return -2;
    // 2 marks an exchange in progress, and every callback ignores the decoder unless mLLStatus is
    // 2; 3 marks the end.
    mLLStatus = 2;
    {
        std::lock_guard l(m_lock);
        // A stop requested earlier is kept rather than overwritten.
        if (mCommState != Stopped)
            mCommState = Framing;
    }
    sendFrame();
    {
        std::lock_guard l(m_lock);
        if (mCommState != Stopped)
            mCommState = Waiting;
        // Both clocks start only once playback has returned.
        mTimeoutBeginTime = mHoldBeginTime = now();
    }
    int n = audioListen(timeOut);
    if (n >= 0)
        n = takePayload(responseBuf, n, numbered, recvBuf, recvCap);
    std::memset(responseBuf, 0, sizeof responseBuf);
    mLLStatus = 3;
    return n;
}

int DiffManchester::audioListen(double timeOut)
{
    // An unknown rate gives no decoder, so nothing is recorded and only a time-out or a stop ends
    // the wait.
    std::unique_ptr<AbstractDecode> decoder = DecodeFactory::newInstance()->createDecode(mCurrBaudRate);
    playAudio* player = sharedPlayer();
    if (decoder) {
        decoder->initCallbackFun(this);
        if (player)
            player->startRecord(decoder.get());
        decoder->startDecode();
    }
    const bool numbered = AppleCoreDriver::isSetFrameID();
    int resends = 0;
    int state = Waiting;
    for (;;) {
        bool resendNow = false;
        bool resendLater = false;
        {
            std::lock_guard l(m_lock);
            const double t = now();
            // On a time-out, an unnumbered exchange ends, while a numbered one resends at once and
            // restarts its time-out clock.
            if (mCommState == TimedOut) {
                if (!numbered)
                    break;
                mCommState = Waiting;
                resendNow = true;
                mTimeoutBeginTime = t;
                ++resends;
            } else if (mCommState == Answered || mCommState == Stopped) {
                break;
            } else if (mCommState == ResendAsked && t - mResendDelayBeginTime > kResendDelaySeconds) {
                mCommState = Resending;
                resendLater = true;
                mCommState = Waiting;
            }
            // Whole seconds are compared. For example, a timeOut of 2.5 fires after 2 s, and one
            // of 0.5 fires on the first poll.
            if (!resendNow && mCommState != Answered && mCommState != Stopped
                && (int(t - mTimeoutBeginTime) >= int(timeOut) || t - mHoldBeginTime >= kMaxHoldSeconds)) {
                // Wait frames restart the clock, but never hold the exchange past the cap.
                mCommState = TimedOut;
                // A numbered exchange gets at most three resends from time-outs before it gives
                // up.
                if (resends > 2 || t - mHoldBeginTime >= kMaxHoldSeconds)
                    break;
            }
        }
        if (resendNow)
            sendFrame();
        if (resendLater)
            m_resendThreads.emplace_back([this] { sendFrame(); });
        pos::sleepSeconds(kPollSeconds);
    }
    {
        std::lock_guard l(m_lock);
        state = mCommState;
    }
    // Mode 1 saves the recording on an answer, mode 2 on a time-out, and mode 3 always.
    const int mode = AppleCoreDriver::isRecordWav();
    if (decoder && ((mode == 1 && state == Answered) || (mode == 2 && state == TimedOut) || mode == 3))
        decoder->savePCMFile();
    if (decoder)
        decoder->stopDecode();
    if (player) {
        player->stopPlay();
        player->stopRecord();
    }
    decoder.reset();
    for (auto& t : m_resendThreads) {
        if (t.joinable())
            t.join();
    }
    m_resendThreads.clear();

    std::lock_guard l(m_lock);
    if (state == TimedOut) {
        qInfo() << QStringLiteral("----通讯超时！----");
        return -3;
    }
    // responseLen already excludes the two CRC bytes.
    if (state == Answered)
        return responseLen;
    if (state == Stopped)
        return kStoppedResult;
    return 0;
}

bool DiffManchester::acceptsAnswer(const uint8_t* data, int len)
{
    if (!data || len < 1)
        return false;
    // The link's answer buffer bounds what an answer may be.
    return len <= kResponseBufSize && MVAudioUtils::checkCRC(data, std::size_t(len));
}

int DiffManchester::takePayload(const uint8_t* answer, int n, bool numbered, uint8_t* recvBuf, int recvCap)
{
    if (!numbered) {
        n = std::min(n, recvCap);
        std::memcpy(recvBuf, answer, std::size_t(n));
        return n;
    }
    // Anything shorter than the two header bytes, or not starting with 0xFF, is refused with -1.
    if (n < 2 || answer[0] != 0xFF) {
        qInfo("错误的返回数据, %02X", n > 0 ? answer[0] : 0);
        return -1;
    }
    const int payload = std::min(n - 2, recvCap);
    std::memcpy(recvBuf, answer + 2, std::size_t(payload));
    return payload;
}

int DiffManchester::cbRetResolveData(const uint8_t* data, int len)
{
    if (!data || len < 1) {
        qInfo() << QStringLiteral("入参错误！");
        return 0;
    }
    if (mLLStatus != 2)
        return 0;
    if (!acceptsAnswer(data, len))
        return 0;
    std::lock_guard l(m_lock);
    // Only the first answer during Waiting, ResendAsked or Resending is taken; an answer that
    // arrives while the command is still playing is dropped.
    if (mCommState == Framing || mCommState == TimedOut || mCommState == Answered || mCommState == Stopped)
        return 0;
    std::memcpy(responseBuf, data, std::size_t(len));
    responseLen = len - 2;
    mCommState = Answered;
    return 0;
}

int DiffManchester::cbFrameResend()
{
    if (mLLStatus == 2)
        processResendRequest();
    return 0;
}

void DiffManchester::processResendRequest()
{
    std::lock_guard l(m_lock);
    // Nothing shown resets mResendCount, so an object grants at most 4 requests over all its
    // exchanges; a request that comes while a resend is pending is ignored.
    if (mResendCount < 4 && mCommState == Waiting) {
        ++mResendCount;
        mCommState = ResendAsked;
        mResendDelayBeginTime = now();
    }
}

int DiffManchester::cbFrameWait()
{
    if (mLLStatus == 2) {
        std::lock_guard l(m_lock);
        // Only the time-out clock restarts; the hold clock keeps running toward kMaxHoldSeconds.
        mTimeoutBeginTime = now();
    }
    return 0;
}
