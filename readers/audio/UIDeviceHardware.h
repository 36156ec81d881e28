#pragma once
// Phone model names. The hardware identifier comes from the device stand-in
// (setting "device/hardware", the simulator's "x86_64" when absent).
#include <QString>

class UIDeviceHardware {
public:
    static QString platform();
    static QString platformString();
    // The display name of a hardware identifier (the identifier itself when unknown).
    static QString nameFor(const QString& identifier);
};

// The driver's own copy of the model names.
class MV_UIDeviceHardware : public UIDeviceHardware {
};
