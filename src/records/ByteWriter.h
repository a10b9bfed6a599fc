#pragma once
// Writes fields one after another as little-endian bytes into a fixed image. Every record
// encoder and the stack-list store go through here, so the byte order lives in one place.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteWriter {
public:
    ByteWriter(uint8_t* out, std::size_t size) : out(out), size(size) {}
    template <std::size_t N>
    explicit ByteWriter(std::array<uint8_t, N>& image) : ByteWriter(image.data(), N) {}

    void u8(uint8_t v) { put(v, 1); }
    void i16(int16_t v) { put(static_cast<uint16_t>(v), 2); }
    void i32(int32_t v) { put(static_cast<uint32_t>(v), 4); }
    void u32(uint32_t v) { put(v, 4); }
    void bytes(const void* src, std::size_t n) { std::memcpy(take(n), src, n); }
    template <typename T, std::size_t N>
    void array(const T (&src)[N]) { static_assert(sizeof(T) == 1); bytes(src, N); }
    template <typename T, std::size_t N>
    void i32s(const T (&src)[N]) { for (const T v : src) i32(v); }

    std::size_t offset() const { return at; }

private:
    uint8_t* take(std::size_t n)
    {
        assert(at + n <= size);
        uint8_t* p = out + at;
        at += n;
        return p;
    }
    void put(uint32_t v, std::size_t width)
    {
        uint8_t* p = take(width);
        for (std::size_t i = 0; i < width; ++i)
            p[i] = static_cast<uint8_t>(v >> (8 * i));
    }

    uint8_t* out;
    std::size_t size;
    std::size_t at = 0;
};
