#pragma once
// One exchange of the audio-jack link: frames the command (sequence byte,
// CRC), plays it, records and demodulates the answer, waits with time-out
// and resends, and accepts the answer.
#include "DecodeCallbackInt.h"
#include "Encode.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AbstractDecode;
class AudioChannel;
class playAudio;
struct PhysicalLayerParam;

class DiffManchester : public DecodeCallbackInt {
public:
    enum CommState { Framing = 0, TimedOut = 1, ResendAsked = 2, Resending = 3, Waiting = 4, Answered = 5, Stopped = 6 };
    static constexpr int kResponseBufSize = 256;
    static constexpr int kStoppedResult = -6;
    // Longest an exchange may be held open by wait frames, in app seconds.
    static constexpr double kMaxHoldSeconds = 60.0;

    explicit DiffManchester(int baudRate);
    ~DiffManchester() override;

    int sendCommand(const uint8_t* cmd, int len, uint8_t* recvBuf, int recvCap, double timeOut);
    void stopDecode();
    int commState() const;

    // The phone's own control frames, played on a thread of their own: a
    // resend request (the caller pauses 0.05 s) and a wait request (on a
    // player made for it). No exchange sends them.
    void sendControlFrameResend();
    void sendControlFrameWait();

    // Whether a demodulated frame of `len` bytes (payload and CRC) is an answer
    // the link takes: it fits the answer buffer and its CRC holds. A numbered
    // answer's second byte is not looked at: readers need not echo the
    // frame's sequence number.
    static bool acceptsAnswer(const uint8_t* data, int len);
    // What the caller receives from an accepted answer of `n` bytes (CRC
    // dropped): the payload copied into `recvBuf`, at most `recvCap` bytes, and
    // its length; -1 for a numbered answer that does not start with 0xFF or is
    // shorter than its two header bytes.
    static int takePayload(const uint8_t* answer, int n, bool numbered, uint8_t* recvBuf, int recvCap);

    int cbRetResolveData(const uint8_t* data, int len) override;
    int cbFrameResend() override;
    int cbFrameWait() override;

    // The physical-layer path: a channel and its parameters. No exchange uses it.
    bool initLinkLayerComm();
    void releaseLinkLayerComm();
    bool checkStatus() const;
    void sendPCM(const int16_t* pcm, int dataOffset, int dataLength);

    // Frame sequence number of the process (tests).
    static void resetSequence();
    static void setMaxResendTimes();

private:
    int audioListen(double timeOut);
    void sendFrame();
    void processResendRequest();
    void sendControlFrameResendInThread();
    void sendControlFrameWaitInThread();
    void startControlThread(void (DiffManchester::*body)());

    const int mCurrBaudRate;
    std::atomic<int> mLLStatus{0};
    int mCommState = Framing;
    mutable std::mutex m_lock;
    std::vector<uint8_t> mCommand;
    Encode mEncode;
    std::vector<int16_t> m_pcm;
    double mTimeoutBeginTime = 0;
    double mHoldBeginTime = 0;
    double mResendDelayBeginTime = 0;
    int mResendCount = 0;
    uint8_t responseBuf[kResponseBufSize] = {};
    int responseLen = 0;
    std::vector<std::thread> m_resendThreads;
    std::mutex m_controlLock;
    std::vector<std::thread> m_controlThreads;
    std::vector<std::unique_ptr<playAudio>> m_controlPlayers; // kept until the exchange goes
    std::unique_ptr<AudioChannel> mPhyInterface;
    std::unique_ptr<PhysicalLayerParam> mPhyParam;
    bool mReadyFlag = false;
};
