/*
 * Gathers the bytes of one reply frame in a fixed buffer and judges them from the 10-byte header's
 * lead byte, little-endian length and status byte. append skips wait frames that arrive while the
 * buffer is empty. The caller must clear the buffer between replies. The overflow flag makes every
 * verdict Broken until clear.
 */
#include "BleReplyFrame.h"

#include <algorithm>
#include <cstring>

bool BleReceiveBuffer::isWaitFrame(const uint8_t* p, int n)
{
    // Bytes 5 and 6 are not checked; a wait frame has length zero and status 0x80.
    return n >= kHeader && p[0] == 0x80 && p[1] == 0 && p[2] == 0 && p[3] == 0 && p[4] == 0 && p[7] == 0x80;
}

int BleReceiveBuffer::append(const uint8_t* bytes, int n)
{
    if (!bytes || n <= 0)
        return 0;
    int waits = 0;
    int p = 0;
    while (p < n) {
        // Only on an empty buffer that has not overflowed: once a reply has begun, a 10-byte run
        // that looks like a wait frame is reply data. Back-to-back wait frames in one notification
        // are each consumed here.
        if (m_count == 0 && !m_overflow && isWaitFrame(bytes + p, n - p)) {
            ++waits;
            p += kHeader;
            continue;
        }
        const int room = kCapacity - m_count;
        const int take = std::min(room, n - p);
        if (take > 0) {
            std::memcpy(m_bytes + m_count, bytes + p, size_t(take));
            m_count += take;
        }
        if (take < n - p)
            m_overflow = true;
        // After the first non-wait byte, the rest of the notification goes to the buffer, up to
        // capacity.
        break;
    }
    return waits;
}

void BleReceiveBuffer::clear()
{
    std::memset(m_bytes, 0, sizeof m_bytes);
    m_count = 0;
    m_overflow = false;
}

uint32_t BleReceiveBuffer::length() const
{
    if (m_count < 5)
        return 0;
    return uint32_t(m_bytes[1]) | (uint32_t(m_bytes[2]) << 8) | (uint32_t(m_bytes[3]) << 16) | (uint32_t(m_bytes[4]) << 24);
}

BleReceiveBuffer::Verdict BleReceiveBuffer::verdict() const
{
    if (m_overflow)
        return Verdict::Broken;
    if (m_count < kHeader)
        return Verdict::Incomplete;
    const uint32_t len = length();
    // The length must fit the 502 data bytes the buffer can hold, or the frame can never complete.
    if (len > uint32_t(kCapacity - kHeader))
        return Verdict::Broken;
    const uint32_t have = uint32_t(m_count - kHeader);
    if (have > len)
        return Verdict::Broken;
    if (have < len)
        return Verdict::Incomplete;
    // Example: a wait frame split over two notifications is stored because append saw fewer than
    // 10 bytes; once whole it gives len 0, have 0 and status 0x80, so WaitFrame.
    if (len == 0 && m_bytes[7] == 0x80)
        return Verdict::WaitFrame;
    return m_bytes[0] == 0x80 ? Verdict::Complete : Verdict::Broken;
}
