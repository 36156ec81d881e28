// The card-read reply, PIN, product-number and serial-number decoders over
// arbitrary answers.
#include "QDMDeviceAPI.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024)
        return 0;
    // An exact-size copy, so that any read past the answer is caught.
    std::vector<uint8_t> answer(data, data + size);
    const int n = int(size);
    const CardReadResult card = QDMDeviceAPI::decodeCardRead(answer.data(), n);
    if (card.errorCode.isEmpty())
        std::abort();
    QDMDeviceAPI::decodePin(answer.data(), n, false);
    QDMDeviceAPI::decodePin(answer.data(), n, true);
    QDMDeviceAPI::productNumber(answer.data(), n);
    QDMDeviceAPI::serialNumber(answer.data(), n);
    return 0;
}
