/*
 * Checks that cleanTitle turns each run of blanks, tabs, newlines or no-break spaces into one
 * underscore. Letters, digits and underscores stay, while accented letters, ordinals and
 * punctuation such as slashes, dots and colons are dropped.
 */
#include "logic/utils/clean_title.h"

#include <gtest/gtest.h>

using namespace trovaleza;

TEST(CleanTitle, TurnsBlankRunsIntoUnderscoresAndDropsOtherCharacters) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("A  Peleja, 2ª ção"), QStringLiteral("A_Peleja_2_o")},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral(" \t\n lá fora_x\u00a0y "), QStringLiteral("_l_fora_x_y_")},
        {QStringLiteral("a/../b\\c:d"), QStringLiteral("abcd")},
    };
    for (const auto& [title, clean] : cases) {
        EXPECT_EQ(cleanTitle(title), clean) << title.toStdString();
    }
}
