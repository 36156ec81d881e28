#pragma once
// The physical-layer channel of the link (PhysicalLayerComm). Exchanges play
// and record through playAudio; this channel only keeps its ready flag.
#include <cstdint>

struct PhysicalLayerParam;

class PhysicalLayerComm {
public:
    virtual ~PhysicalLayerComm() = default;
    virtual bool initPhysicalLayerComm(const PhysicalLayerParam* param) = 0;
    virtual void sendPcm(const int16_t* data, int dataLen, int dataOffset) = 0;
    virtual int recvPcm(int16_t* data, int dataLen, int dataOffset) = 0;
};

class AudioChannel : public PhysicalLayerComm {
public:
    bool initPhysicalLayerComm(const PhysicalLayerParam* param) override;
    void sendPcm(const int16_t* data, int dataLen, int dataOffset) override;
    int recvPcm(int16_t* data, int dataLen, int dataOffset) override;
    bool isReady() const { return m_ready; }

private:
    bool m_ready = false;
};
