/*
 * Hashes, classifies and checks settings passwords with libsodium. hash() makes an Argon2id string
 * at interactive cost, and forStorage() decides whether a value needs hashing. verify() checks
 * against the hash, or compares a plain text through digests. hash() and verify() first check
 * sodiumReady() and return nothing or false when libsodium could not start.
 */
#include "StoredPassword.h"

#include <sodium.h>

#include <array>
#include <charconv>
#include <utility>

namespace {
constexpr std::string_view kPrefix = "$argon2id$";

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0; // thread-safe, runs once
    return ready;
}

// A hand-edited hash could ask for any amount of memory or time; accept what a station
// would ever have written, with room to spare.
bool costWithinBounds(std::string_view hash)
{
    // Reads the decimal number right after `name`; a missing parameter, or one without digits,
    // stays at ~0ull and so fails the bound.
    const auto param = [&hash](std::string_view name) -> unsigned long long {
        const std::size_t at = hash.find(name);
        if (at == std::string_view::npos)
            return ~0ull;
        unsigned long long v = ~0ull;
        const char* first = hash.data() + at + name.size();
        std::from_chars(first, hash.data() + hash.size(), v);
        return v;
    };
    const unsigned long long memoryKiB = param("$m=");
    const unsigned long long passes = param(",t=");
    // For example hash() writes m=65536,t=2 (64 MiB, two passes), well within 262144 KiB and four
    // passes.
    return memoryKiB <= crypto_pwhash_MEMLIMIT_MODERATE / 1024 && passes <= crypto_pwhash_OPSLIMIT_SENSITIVE;
}

std::array<unsigned char, 32> digest(std::string_view text)
{
    std::array<unsigned char, 32> out{};
    // Unkeyed 32-byte BLAKE2b digest.
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       nullptr, 0);
    return out;
}
} // namespace

StoredPassword::StoredPassword(std::string value)
    : stored(std::move(value))
{
}

bool StoredPassword::isHashString(std::string_view text)
{
    // Only the prefix is checked; crypto_pwhash_str_verify rejects a malformed rest.
    return text.starts_with(kPrefix);
}

std::optional<std::string> StoredPassword::hash(std::string_view plain)
{
    if (!sodiumReady())
        return std::nullopt;
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(out);
}

std::optional<std::string> StoredPassword::forStorage(const std::string& value)
{
    // An empty value stays empty, keeping its meaning of no prompt.
    if (value.empty() || isHashString(value))
        return value;
    return hash(value);
}

bool StoredPassword::verify(const QString& entry) const
{
    if (!sodiumReady())
        return false;
    const QByteArray typed = entry.toUtf8();
    if (isHash()) {
        // A costlier hand-edited hash is refused before libsodium spends that memory or time.
        if (!costWithinBounds(stored))
            return false;
        return crypto_pwhash_str_verify(stored.c_str(), typed.constData(), static_cast<unsigned long long>(typed.size()))
               == 0;
    }
    // Compare digests, so that neither the length nor the first difference shows in the time.
    const auto a = digest(stored);
    const auto b = digest(std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())));
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}
