/*
 * Checks PageRangeParser. parse turns comma- or semicolon-separated pages and ranges into a
 * PageSet kept in first-seen order and limited to the total, and throws PageRangeFormatError for
 * the first bad entry. format writes a set back as ascending runs, and getTodas, getImpares and
 * getPares list all, odd and even pages.
 */
#include "logic/utils/page_range_parser.h"

#include <gtest/gtest.h>

#include <vector>

using namespace trovaleza;

namespace {

// One input with the page total it is parsed against.
struct ParseCase {
    const char* text;
    int total;
    std::vector<int> pages; // in insertion order
};

// message is the exact text the thrown error must carry.
struct ErrorCase {
    const char* text;
    const char* message;
};

} // namespace

TEST(PageRangeParser, ParsesEntriesInOrderWithinTheTotal) {
    // Reversed ranges come out ascending and repeats keep their first place. Pages past the total
    // are dropped without error, and empty entries and a leading plus are accepted. A total of
    // zero or less skips every check, so even "abc" parses to nothing. Range ends far past the
    // total are clipped without overflowing.
    const std::vector<ParseCase> cases = {
        {"1-3, 5; 8-10", 20, {1, 2, 3, 5, 8, 9, 10}},
        {"10-8", 20, {8, 9, 10}},
        {"3, 1, 3", 20, {3, 1}},
        {"2-9", 4, {2, 3, 4}},
        {"7", 4, {}},
        {" 2 - 3 ,,; +4 ", 9, {2, 3, 4}},
        {",;, ;", 5, {}},
        {"   ", 5, {}},
        {"", 5, {}},
        {"abc", 0, {}}, // no pages: nothing is checked
        {"0-3", -1, {}},
        {"1-2000000000", 3, {1, 2, 3}},
        {"2000000000-1", 2, {1, 2}},
        {"99999999999999999", 5, {}}, // fits 64 bits, beyond the total
    };
    for (const ParseCase& c : cases) {
        const PageSet pages = PageRangeParser::parse(QString::fromUtf8(c.text), c.total);
        EXPECT_EQ(pages.inOrder(), c.pages) << c.text;
    }
}

TEST(PageRangeParser, ReportsTheFirstBadEntryWithItsMessage) {
    // Entry text is trimmed in the message, as in "4 -". A value too big for 64 bits is invalid
    // rather than clipped, and only the first bad entry is reported, even when a later one is also
    // bad.
    const std::vector<ErrorCase> cases = {
        {"abc", "Página inválida: \"abc\""},
        {" 1, x7 ;2", "Página inválida: \"x7\""},
        {"99999999999999999999", "Página inválida: \"99999999999999999999\""},
        {"0", "O número de página deve ser maior que zero: \"0\""},
        {"+0", "O número de página deve ser maior que zero: \"+0\""},
        {"1-2-3", "Intervalo inválido: \"1-2-3\""},
        {"-3", "Intervalo incompleto: \"-3\""},
        {"4 - ", "Intervalo incompleto: \"4 -\""},
        {"a-3", "Números de página inválidos no intervalo: \"a-3\""},
        {"1-99999999999999999999",
         "Números de página inválidos no intervalo: \"1-99999999999999999999\""},
        {"0-3", "Os números de página devem ser maiores que zero: \"0-3\""},
        {"3-0", "Os números de página devem ser maiores que zero: \"3-0\""},
        {"abc, 0", "Página inválida: \"abc\""},
    };
    for (const ErrorCase& c : cases) {
        try {
            PageRangeParser::parse(QString::fromUtf8(c.text), 10);
            // Reached only if parse returns without throwing.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const PageRangeFormatError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.text;
        }
    }
}

TEST(PageRangeParser, FormatsAscendingRuns) {
    // Output is sorted, and two or more consecutive pages join with a dash, so {2, 1} gives "1-2".
    EXPECT_EQ(PageRangeParser::format({}), QString());
    EXPECT_EQ(PageRangeParser::format({7}), QStringLiteral("7"));
    EXPECT_EQ(PageRangeParser::format({4, 2}), QStringLiteral("2, 4"));
    EXPECT_EQ(PageRangeParser::format({2, 1}), QStringLiteral("1-2"));
    EXPECT_EQ(PageRangeParser::format({3, 1}), QStringLiteral("1, 3"));
    EXPECT_EQ(PageRangeParser::format(PageRangeParser::parse(QStringLiteral("1-3, 5; 8-10"), 20)),
              QStringLiteral("1-3, 5, 8-10"));
}

TEST(PageRangeParser, AllOddAndEvenPages) {
    EXPECT_EQ(PageRangeParser::getTodas(4), (PageSet{1, 2, 3, 4}));
    EXPECT_EQ(PageRangeParser::getImpares(5), (PageSet{1, 3, 5}));
    EXPECT_EQ(PageRangeParser::getPares(5), (PageSet{2, 4}));
    // Zero, negative or too small totals give empty sets.
    EXPECT_TRUE(PageRangeParser::getTodas(0).isEmpty());
    EXPECT_TRUE(PageRangeParser::getImpares(-2).isEmpty());
    EXPECT_TRUE(PageRangeParser::getPares(1).isEmpty());
}
