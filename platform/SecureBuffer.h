#pragma once
// An owning byte buffer for secrets (keys, PINs, PIN blocks, clear track data):
// not copyable, wiped with a cleanse the compiler cannot drop when it goes.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pos {

void secureWipe(void* p, std::size_t n);
void secureWipe(QByteArray& bytes); // wipes in place, then clears
void secureWipe(QString& text);

class SecureBuffer {
public:
    SecureBuffer() = default;
    explicit SecureBuffer(std::size_t n) : m_bytes(n, 0) {}
    SecureBuffer(const std::uint8_t* p, std::size_t n) : m_bytes(p, p + n) {}
    static SecureBuffer fromBytes(const QByteArray& b)
    {
        return SecureBuffer(reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size()));
    }
    ~SecureBuffer() { clear(); }
    SecureBuffer(const SecureBuffer&) = delete;
    SecureBuffer& operator=(const SecureBuffer&) = delete;
    SecureBuffer(SecureBuffer&& o) noexcept : m_bytes(std::move(o.m_bytes)) { o.m_bytes.clear(); }
    SecureBuffer& operator=(SecureBuffer&& o) noexcept
    {
        if (this != &o) {
            clear();
            m_bytes = std::move(o.m_bytes);
            o.m_bytes.clear();
        }
        return *this;
    }

    std::uint8_t* data() { return m_bytes.data(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }
    std::uint8_t& operator[](std::size_t i) { return m_bytes[i]; }
    std::uint8_t operator[](std::size_t i) const { return m_bytes[i]; }
    void clear()
    {
        if (!m_bytes.empty())
            secureWipe(m_bytes.data(), m_bytes.size());
        m_bytes.clear();
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace pos
