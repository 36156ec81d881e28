/*
 * Maps a hardware identifier to a display name through a fixed table. platformString passes the
 * stored identifier from platform() into nameFor.
 */
#include "UIDeviceHardware.h"

#include <Settings.h>

#include <array>
#include <utility>

QString UIDeviceHardware::platform()
{
    return pos::Settings::shared().string(QStringLiteral("device/hardware"), QStringLiteral("x86_64"));
}

QString UIDeviceHardware::platformString()
{
    return nameFor(platform());
}

QString UIDeviceHardware::nameFor(const QString& identifier)
{
    static const std::array<std::pair<const char*, const char*>, 14> names{{
        {"iPhone1,1", "iPhone 1G"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},
        {"iPhone4,1", "iPhone 4s"},
        {"iPhone5,2", "iPhone 5"},
        {"iPhone6,1", "iPhone 5s"},
        {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},
        {"iPad1,1", "iPad"},
        {"i386", "iPhone Simulator"},
        {"x86_64", "iPhone Simulator"},
    }};
    // Matching is exact and case-sensitive, and the first equal entry wins. An identifier missing
    // from the table comes back unchanged, so callers get the raw identifier rather than an empty
    // name.
    for (const auto& [id, name] : names) {
        if (id && identifier == QLatin1String(id))
            return QString::fromLatin1(name);
    }
    return identifier;
}
