/*
 * Checks parseTemplateColor, which reads a hex colour into red, green, blue and alpha bytes, or
 * gives no value.
 */
#include "logic/utils/template_color.h"

#include <gtest/gtest.h>

#include <vector>

namespace trovaleza {
namespace {

TEST(TemplateColor, ReadsThreeSixAndEightDigitsWithOrWithoutTheHash) {
    // Three digits double each digit, six digits leave alpha at 255, and eight take the last pair
    // as alpha. Case does not matter.
    const std::vector<std::pair<QString, TemplateColor>> cases = {
        {"#FFF", {255, 255, 255, 255}},       {"fff", {255, 255, 255, 255}},
        {"#000000", {0, 0, 0, 255}},          {"#FFFFFF", {255, 255, 255, 255}},
        {"336699", {0x33, 0x66, 0x99, 255}},  {"#11223380", {0x11, 0x22, 0x33, 0x80}},
        {"#a1B2c3", {0xA1, 0xB2, 0xC3, 255}},
    };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(parseTemplateColor(text), colour) << text.toStdString();
}

TEST(TemplateColor, RejectsEverythingElse) {
    for (const QString text :
         {"", "#", "##FFF", "#GG0000", "#12345", "#1234567", "red", "#+12345", " #FFF"})
        EXPECT_FALSE(parseTemplateColor(text).has_value()) << text.toStdString();
}

} // namespace
} // namespace trovaleza
