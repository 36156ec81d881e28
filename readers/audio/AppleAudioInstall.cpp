/*
 * Registers the audio-jack manager's calls as the device interface's audio entries. It also
 * forwards the driver's state texts to the interface's audioDevice, so plugging in or removing a
 * reader reaches the facade's status.
 */
#include "AppleAudioInstall.h"

#include "AppleAudioDriver.h"
#include "AppleAudioManager.h"

#include <AppleDeviceInterface.h>

void installAudioTransport()
{
    AppleAudioManagerEntries e;
    e.initAudio = [] { AppleAudioManager::initAudio(); };
    e.initAudioRouteListener = [] { AppleAudioDriver::InitAudioRouteListener(); };
    e.connectDevice = [] { return AppleAudioManager::connectDevice(); };
    e.disConnectDevice = [] { AppleAudioManager::disConnectDevice(); };
    e.transCommand = [](const uint8_t* cmd, int len, uint8_t* res, int cap) {
        return AppleAudioManager::transCommand(cmd, len, res, cap);
    };
    e.transCommandStop = [] { AppleAudioManager::transCommandStop(); };
    e.getAAMVersion = [] { return AppleAudioManager::getAAMVersion(); };
    AppleDeviceInterface::setAudioEntries(std::move(e));
    // The facade keeps the reader's status from the driver's state notices.
    AppleAudioDriver::setStateListener([](const QString& state) {
        AppleDeviceInterface::shareInstance()->audioDevice(state);
    });
}
