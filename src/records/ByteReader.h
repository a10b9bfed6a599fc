#pragma once
// Reads little-endian fields one after another from outside data. Never reads past the end:
// a read that does not fit returns zeros and clears ok() for good, so a parser can read a
// whole group of fields and check once.
#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size, std::size_t pos = 0)
        : data(data), size(size), at(pos <= size ? pos : size), good(pos <= size) {}

    bool ok() const { return good; }
    std::size_t pos() const { return at; }
    std::size_t remaining() const { return size - at; }
    const uint8_t* peek() const { return data + at; }

    uint8_t u8() { return static_cast<uint8_t>(get(1)); }
    int16_t i16() { return static_cast<int16_t>(get(2)); }
    int32_t i32() { return static_cast<int32_t>(get(4)); }
    uint32_t u32() { return get(4); }

    // The next n bytes, or nullptr (and !ok()) when fewer remain.
    const uint8_t* take(std::size_t n)
    {
        if (!good || n > remaining()) {
            good = false;
            return nullptr;
        }
        const uint8_t* p = data + at;
        at += n;
        return p;
    }
    void bytes(void* dst, std::size_t n)
    {
        const uint8_t* p = take(n);
        if (p)
            std::memcpy(dst, p, n);
        else
            std::memset(dst, 0, n);
    }
    template <typename T, std::size_t N>
    void array(T (&dst)[N]) { static_assert(sizeof(T) == 1); bytes(dst, N); }
    template <typename T, std::size_t N>
    void i32s(T (&dst)[N]) { for (T& v : dst) v = i32(); }

private:
    uint32_t get(std::size_t width)
    {
        const uint8_t* p = take(width);
        uint32_t v = 0;
        for (std::size_t i = 0; p && i < width; ++i)
            v |= static_cast<uint32_t>(p[i]) << (8 * i);
        return v;
    }

    const uint8_t* data;
    std::size_t size;
    std::size_t at;
    bool good;
};
