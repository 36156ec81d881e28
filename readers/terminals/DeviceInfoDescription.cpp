/*
 * Looks up a reader status's label text and RGB colour in a fixed table.
 */
#include "DeviceInfoDescription.h"

namespace {
struct StatusLook {
    qint32 status;
    const char* text;
    int r, g, b;
};
const StatusLook kLooks[] = {
    {DeviceInfoDescription::Connected, "已连接", 0, 161, 65},
    {DeviceInfoDescription::Connectable, "可连接", 0, 122, 255},
    {DeviceInfoDescription::Bound, "已绑定", 109, 109, 110},
    {DeviceInfoDescription::Bindable, "可绑定", 0, 122, 255},
};
} // namespace

bool DeviceInfoDescription::statusLook(qint32 status, QString* text, int* r, int* g, int* b)
{
    // Entries are searched in order, and the first match fills all four outputs, so none of the
    // pointers may be null. Connectable and Bindable share the same blue.
    for (const auto& l : kLooks) {
        if (l.status != status)
            continue;
        *text = QString::fromUtf8(l.text);
        *r = l.r;
        *g = l.g;
        *b = l.b;
        return true;
    }
    return false;
}
