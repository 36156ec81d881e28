#pragma once
// The receive side of the reader link as plain bytes: the 512-byte receive
// buffer that notifications fill, wait frames, and the verdict on a reply frame.
// Not locked itself; bleDiscovery guards it.
//
// Reply frame: 0x80, length L (4 bytes little-endian), 2 bytes, status byte
// (0x80 in a wait frame), 2 bytes, then L data bytes.
#include <cstdint>

// The abort exchange's request: a frame of its own, sent as is; the reader
// answers with a 10-byte frame that starts 0x81.
inline constexpr uint8_t kBleAbortFrame[10] = {0x72, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00};

class BleReceiveBuffer {
public:
    static constexpr int kCapacity = 512;
    static constexpr int kHeader = 10;

    enum class Verdict {
        Incomplete, // wait for more bytes
        WaitFrame,  // a whole wait frame: the reader is still working
        Complete,   // a whole reply frame; length() data bytes from data()
        Broken,     // bytes that can never become a reply frame
    };

    // Appends one notification. A wait frame counts as one only at the start of
    // a reply (buffer empty); it is consumed and counted, and bytes after it in
    // the same notification begin the reply. Bytes past the capacity are not
    // stored; the buffer is then marked overflowed. Answers the number of wait
    // frames consumed.
    int append(const uint8_t* bytes, int n);
    void clear();
    Verdict verdict() const;

    int count() const { return m_count; }
    bool overflowed() const { return m_overflow; }
    const uint8_t* bytes() const { return m_bytes; }
    // Length field of the frame in the buffer (count at least 10).
    uint32_t length() const;
    const uint8_t* data() const { return m_bytes + kHeader; }

    static bool isWaitFrame(const uint8_t* p, int n);

private:
    uint8_t m_bytes[kCapacity] = {};
    int m_count = 0;
    bool m_overflow = false;
};
