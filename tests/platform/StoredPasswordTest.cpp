/*
 * Tests StoredPassword: hash gives salted argon2id strings that verify only the exact text, legacy
 * plain texts compare exactly, an empty value means no password, forStorage hashes only plain
 * texts, and verify rejects hash strings that ask for too much memory or too many passes, or are
 * malformed.
 */
#include "StoredPassword.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredPassword, HashesVerifyOnlyTheExactText)
{
    // hash returns an optional, which is empty when hashing fails.
    const auto hash = StoredPassword::hash("Schaltmeister");
    ASSERT_TRUE(hash.has_value());
    EXPECT_TRUE(StoredPassword::isHashString(*hash));
    // Two hashes of the same text differ because each gets its own salt.
    EXPECT_NE(hash, StoredPassword::hash("Schaltmeister")); // salted
    const StoredPassword stored(*hash);
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_TRUE(stored.verify(QStringLiteral("Schaltmeister")));
    // A different case, a trailing blank, a missing letter, an empty text and a trailing newline
    // must each fail.
    for (const char* wrong : {"schaltmeister", "Schaltmeister ", "Schaltmeiste", "", "Schaltmeister\n"})
        EXPECT_FALSE(stored.verify(QString::fromUtf8(wrong))) << wrong;
    // The stored hash string itself is not accepted as the password.
    EXPECT_FALSE(StoredPassword(*hash).verify(QString::fromStdString(*hash))); // the hash is not the password

    // Text outside ASCII must hash and verify too.
    const auto umlaut = StoredPassword::hash("Größe");
    ASSERT_TRUE(umlaut.has_value());
    EXPECT_TRUE(StoredPassword(*umlaut).verify(QStringLiteral("Größe")));
}

TEST(StoredPassword, LegacyPlainTextsAreComparedExactly)
{
    const StoredPassword legacy(std::string("Veraded"));
    EXPECT_FALSE(legacy.isHash());
    EXPECT_TRUE(legacy.verify(QStringLiteral("Veraded")));
    for (const char* wrong : {"veraded", "Verade", "Veraded!", ""})
        EXPECT_FALSE(legacy.verify(QString::fromUtf8(wrong))) << wrong;

    // A default-constructed value is empty, and an empty input verifies against it, so no prompt
    // is needed.
    const StoredPassword empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.verify(QString()));
}

TEST(StoredPassword, StorageHashesOnlyPlainTexts)
{
    // An empty password stays empty instead of being hashed.
    EXPECT_EQ(StoredPassword::forStorage(""), std::string());
    const std::string hash = *StoredPassword::hash("x");
    // A hash passes through unchanged, so saving twice does not hash it again.
    EXPECT_EQ(StoredPassword::forStorage(hash), hash);
    const auto fromPlain = StoredPassword::forStorage("x");
    ASSERT_TRUE(fromPlain.has_value());
    EXPECT_TRUE(StoredPassword(*fromPlain).verify(QStringLiteral("x")));
}

TEST(StoredPassword, RefusesHashesThatAskForUnboundedWork)
{
    // Valid in form, but 4 GiB of memory or a million passes: refused without trying.
    const std::string huge = "$argon2id$v=19$m=4194304,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                             "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    const std::string slow = "$argon2id$v=19$m=65536,t=1000000,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                             "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    // A string that starts like an argon2id hash but is malformed also fails.
    for (const std::string& stored : {huge, slow, std::string("$argon2id$garbage")})
        EXPECT_FALSE(StoredPassword(stored).verify(QStringLiteral("x"))) << stored;
}

} // namespace
