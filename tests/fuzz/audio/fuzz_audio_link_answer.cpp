// The audio link's acceptance of an answer frame and the payload it hands to
// the caller, over arbitrary bytes. Input: a flags byte (bit 0 numbered
// exchange, bit 1 append the right CRC so that the checks past it are
// reached, the upper bits the caller's buffer size), then the frame.
#include "DiffManchester.h"
#include "MVAudioUtils.h"
#include "FuzzCheck.h"

#include <algorithm>
#include <cstring>
#include <vector>
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1024)
        return 0;
    const bool numbered = data[0] & 1;
    const bool withCrc = data[0] & 2;
    const int recvCap = (data[0] >> 2) + 1;
    // Exact-size copies, so that a read or write past either buffer is caught.
    std::vector<uint8_t> frame(data + 1, data + size);
    if (withCrc) {
        const uint16_t crc = MVAudioUtils::calcCRC(frame.data(), frame.size());
        frame.push_back(uint8_t(crc & 0xFF));
        frame.push_back(uint8_t(crc >> 8));
    }
    const int len = int(frame.size());
    const bool accepted = DiffManchester::acceptsAnswer(frame.empty() ? nullptr : frame.data(), len);
    // Size and CRC decide alone; a numbered answer's second byte never does.
    check(accepted == (len >= 3 && len <= DiffManchester::kResponseBufSize
                       && MVAudioUtils::checkCRC(frame.data(), frame.size())));
    if (!accepted)
        return 0;

    const int n = len - 2; // the CRC is dropped
    std::vector<uint8_t> recv(std::size_t(recvCap), 0);
    const int got = DiffManchester::takePayload(frame.data(), n, numbered, recv.data(), recvCap);
    if (numbered && (n < 2 || frame[0] != 0xFF)) {
        check(got == -1);
        return 0;
    }
    const int skip = numbered ? 2 : 0;
    check(got == std::min(n - skip, recvCap));
    check(std::memcmp(recv.data(), frame.data() + skip, std::size_t(got)) == 0);
    return 0;
}
