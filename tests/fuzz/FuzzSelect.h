#pragma once
// An input whose first byte chooses what the rest of it is.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace fuzz {
struct Selected {
    int choice;      // 0 to choices - 1
    QByteArray rest; // the input after the first byte
};

// No choice for an empty input or one longer than `maxSize`.
inline std::optional<Selected> select(const std::uint8_t* data, std::size_t size, int choices, std::size_t maxSize)
{
    if (size < 1 || size > maxSize || choices < 1)
        return std::nullopt;
    return Selected{data[0] % choices, QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))};
}
} // namespace fuzz
