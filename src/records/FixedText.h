#pragma once
// Texts in records are zero-terminated Latin-1 in fixed arrays. These helpers are the
// only place where such arrays are written from plain C strings; conversion to QString
// lives in platform/Latin1.h.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace fixedtext {

// Copies at most N-1 bytes of src into dst, zero-fills the rest (always terminated).
template <std::size_t N>
void set(char (&dst)[N], std::string_view src)
{
    const std::size_t n = src.size() < N - 1 ? src.size() : N - 1;
    if (n > 0) // an empty view may carry a null pointer, which memcpy must not get
        std::memcpy(dst, src.data(), n);
    std::memset(dst + n, 0, N - n);
}

// Length of the text in a fixed array, never reading past its end.
template <std::size_t N>
std::size_t length(const char (&src)[N])
{
    const void* z = std::memchr(src, 0, N);
    return z ? static_cast<std::size_t>(static_cast<const char*>(z) - src) : N;
}

template <std::size_t N>
std::string_view view(const char (&src)[N])
{
    return std::string_view(src, length(src));
}

template <std::size_t N>
std::string str(const char (&src)[N])
{
    return std::string(view(src));
}

template <std::size_t N>
bool empty(const char (&src)[N])
{
    return src[0] == 0;
}

} // namespace fixedtext
