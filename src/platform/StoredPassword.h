#pragma once
// A password as the settings hold it: an Argon2id hash string, or a legacy plain text
// that is still accepted and becomes a hash at the next save. An empty password means
// that no prompt is shown. Nothing here prints or logs a password.
#include <QString>

#include <optional>
#include <string>
#include <string_view>

class StoredPassword {
public:
    StoredPassword() = default;
    explicit StoredPassword(std::string value); // a hash string or a plain text

    // Argon2id hash string of `plain` (UTF-8), or nothing when hashing failed (no memory).
    // Slow on purpose: call it only when a plain text must be written.
    static std::optional<std::string> hash(std::string_view plain);
    static bool isHashString(std::string_view text);
    // What goes into the settings file for `value`: a hash or an empty text as it is, a
    // plain text hashed. Nothing when hashing failed.
    static std::optional<std::string> forStorage(const std::string& value);

    bool isEmpty() const { return stored.empty(); }
    bool isHash() const { return isHashString(stored); }
    // Whether `entry` is the password: exact and case-sensitive. Plain texts are compared
    // in constant time.
    bool verify(const QString& entry) const;

private:
    std::string stored;
};
