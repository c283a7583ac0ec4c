/*
 * Pins PasswordHashHelper. hashPassword must give the same lower-case hex of a salted SHA-256 for
 * fixed inputs, including accented and empty text. verifyPassword compares a typed password with
 * an optional stored hash.
 */
#include "core/utils/password_hash_helper.h"

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace Qt::Literals::StringLiterals;

TEST(PasswordHashHelper, HashIsSaltedSha256InLowerCaseHex) {
    // Fixed values: stored hashes of every booklet depend on the salt and the text encoding.
    EXPECT_EQ(PasswordHashHelper::hashPassword(u"segredo"_s),
              u"fc8e78a823eb98f5e870fffab1866e574605b18f1b51a1a254e2416279225e74"_s);
    EXPECT_EQ(PasswordHashHelper::hashPassword(u"ação"_s),
              u"7248a6d1e38bd9df0ae55f69ddf73a455e47a188c8562fd5a68166c77f2aa9d7"_s);
    // An empty password still gives a full 64-character hash rather than an empty string.
    EXPECT_EQ(PasswordHashHelper::hashPassword(QString()),
              u"46757293f9c5d30bfc118c3fabefcec39e2abcbbfb11f777745754a6f7819f5f"_s);
    EXPECT_NE(PasswordHashHelper::hashPassword(u"a"_s), PasswordHashHelper::hashPassword(u"b"_s));
}

TEST(PasswordHashHelper, Verify) {
    const QString stored = PasswordHashHelper::hashPassword(u"segredo"_s);
    struct Case {
        QString typed;
        std::optional<QString> stored;
        bool expected;
    };
    // With no stored hash, or an empty one, any typed text passes, even an empty one. With a hash,
    // only the exact password matches: the upper-case form and a 63-character prefix of the right
    // hash both fail.
    const Case cases[] = {
        {u"qualquer"_s, std::nullopt, true},
        {QString(), std::nullopt, true},
        {u"qualquer"_s, u""_s, true},
        {u"segredo"_s, stored, true},
        {u"segred"_s, stored, false},
        {QString(), stored, false},
        {u"segredo"_s, stored.toUpper(), false}, // upper-case hex never matches
        {u"segredo"_s, stored.left(63), false},
        {QString(), PasswordHashHelper::hashPassword(QString()), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordHashHelper::verifyPassword(c.typed, c.stored), c.expected)
            << c.typed.toStdString() << " / " << c.stored.value_or(u"<none>"_s).toStdString();
}
