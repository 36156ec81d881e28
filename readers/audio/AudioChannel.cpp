/*
 * Only keeps the channel's ready flag; sending does nothing and receiving reports zero samples.
 */
#include "AudioChannel.h"

bool AudioChannel::initPhysicalLayerComm(const PhysicalLayerParam* param)
{
    (void)param;
    m_ready = true;
    return true;
}

void AudioChannel::sendPcm(const int16_t*, int, int)
{
}

int AudioChannel::recvPcm(int16_t*, int, int)
{
    return 0;
}
