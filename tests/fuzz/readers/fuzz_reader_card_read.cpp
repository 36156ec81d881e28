// The card-read reply, PIN, product-number and serial-number decoders, and the
// BLE link's chunk-size and MAC-address answers, over arbitrary answers.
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
    const int chunk = QDMDeviceAPI::chunkSize(answer.data(), n);
    if (chunk < 0 || chunk > 4096 || (chunk > 0 && !QDMDeviceAPI::endsWithOk(answer.data(), n)))
        std::abort();
    const QString mac = QDMDeviceAPI::macAddress(answer.data(), n);
    if (mac.size() != (QDMDeviceAPI::endsWithOk(answer.data(), n) ? 2 * (n - 2) : 0) || mac != mac.toUpper())
        std::abort();
    return 0;
}
