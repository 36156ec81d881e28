#pragma once
// Rates and buffer sizes of the physical-layer path; exchanges do not use it.
struct PhysicalLayerParam {
    int oSampleRate = 44100;
    int iSampleRate = 44100;
    int oAudioBufferSize = 0;
    int iMinRecvBufSize = 0;
};
