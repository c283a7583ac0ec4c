/*
 * Tests the JSON layer. The writers keep key insertion order and always print a fraction on reals.
 * real() swaps a non-finite value for a fallback and logs the field's name. The strict opt/get
 * readers throw JsonError on any type mismatch instead of converting. Parse failures become
 * Portuguese sentences that give the line and column, optionally naming what was being read. The
 * last test covers the nesting limit kMaxDepth, with the root counted as one level, including
 * inputs thousands of levels deeper.
 */
#include "core/json/json.h"
#include "core/log/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace trovaleza;
using namespace trovaleza::json;

TEST(Json, WritesRealsWithFractionAndKeepsKeyOrder) {
    Json o = Json::object();
    o["Zeta"] = 18.0;
    o["Alfa"] = 29.4;
    o["Meio"] = text(QStringLiteral("ação"));
    o["Nada"] = text(std::optional<QString>{});
    // 18.0 keeps its ".0", Zeta stays before Alfa as inserted, non-ASCII text is written as raw
    // UTF-8, and text() of an empty optional becomes null.
    EXPECT_EQ(dumpCompact(o),
              QByteArray("{\"Zeta\":18.0,\"Alfa\":29.4,\"Meio\":\"ação\",\"Nada\":null}"));
    EXPECT_EQ(dumpIndented(Json{{"a", 1}, {"b", Json::array()}}),
              QByteArray("{\n  \"a\": 1,\n  \"b\": []\n}"));
}

TEST(Json, NonFiniteRealsAreReplacedByTheFallback) {
    log::Capture capture;
    // A NaN gives back the fallback 0.08, and the capture sees a log line naming "FontSize"; the
    // infinity call passes no name.
    EXPECT_EQ(real(std::nan(""), 0.08, "FontSize").get<double>(), 0.08);
    EXPECT_EQ(real(std::numeric_limits<double>::infinity(), 1.0).get<double>(), 1.0);
    EXPECT_TRUE(capture.contains(QStringLiteral("FontSize")));
    EXPECT_EQ(real(0.5, 1.0).get<double>(), 0.5);
}

TEST(Json, StrictReaders) {
    const Json o = parseObject(R"({"s":"x","i":3,"r":1.5,"b":true,"n":null,"l":["a","b"]})");
    EXPECT_EQ(optString(o, "s"), QStringLiteral("x"));
    EXPECT_EQ(optInt(o, "i"), 3);
    // The reverse is refused: optInt on 1.5 throws further down.
    EXPECT_EQ(optReal(o, "i"), 3.0); // an integer serves as a real
    EXPECT_EQ(optReal(o, "r"), 1.5);
    EXPECT_EQ(optBool(o, "b"), true);
    EXPECT_FALSE(optString(o, "n").has_value()); // null counts as missing
    EXPECT_FALSE(optString(o, "missing").has_value());
    // getString returns its default when the key holds null, in the same way the opt readers treat
    // null as missing.
    EXPECT_EQ(getString(o, "n", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(optStringList(o, "l"), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    EXPECT_THROW(optInt(o, "r"), JsonError); // 1.5 is never truncated to 1
    EXPECT_THROW(optString(o, "i"), JsonError);
    EXPECT_THROW(optBool(o, "s"), JsonError);
    EXPECT_THROW(optReal(o, "s"), JsonError);
    EXPECT_THROW(optObject(o, "l"), JsonError);
    EXPECT_THROW(optArray(o, "s"), JsonError);
    // One wrong entry fails the whole list; nothing is skipped or converted.
    EXPECT_THROW(optStringList(parseObject(R"({"l":["a",1]})"), "l"), JsonError);
    // Reading a key from a non-object is also a JsonError, not an empty result.
    EXPECT_THROW(optString(Json::array(), "s"), JsonError);
}

TEST(Json, ParseErrorsArePortugueseSentencesThatSayWhere) {
    EXPECT_THROW(parseObject("[1]"), JsonError);
    struct Case {
        QByteArray text;
        int line, column;
    };
    const Case cases[] = {{"{\"a\":", 1, 6}, {"{\"a\":\n  tru}", 2, 6}, {"[1,\n2,\n\n]", 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        try {
            parse(c.text);
            FAIL();
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind(), JsonError::Kind::Syntax);
            EXPECT_EQ(e.message(), QStringLiteral("Os dados JSON estão corrompidos (linha %1, "
                                                  "coluna %2).")
                                       .arg(c.line)
                                       .arg(c.column));
            // what() carries the same Portuguese sentence as message(), so code that only sees
            // std::exception shows the same text.
            EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
            // The reader's own text, kept for the log, counts the same place.
            EXPECT_TRUE(
                e.detail().contains(QStringLiteral("line %1, column %2").arg(c.line).arg(c.column)))
                << e.detail().toStdString();
        }
    }
    try {
        // Given a subject, the sentence starts with it ("O feed está corrompido") instead of the
        // generic opening about JSON data.
        parseObject("{\"a\": [1, }", QStringLiteral("O feed"));
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O feed está corrompido (linha 1, coluna 11)."));
    }
}

// Lists and objects nested `levels` deep, the root counting as one.
QByteArray nested(int levels, bool objects = false) {
    // The opening loop puts an object at each odd index when objects is set; for example, 3 levels
    // open "[", "{\"k\":", "[".
    QByteArray text;
    for (int i = 0; i < levels; ++i)
        text += objects && i % 2 ? "{\"k\":" : "[";
    // When the innermost level is an object (odd index), its key needs a value. 2 levels give
    // [{"k":0}], while 3 levels give [{"k":[]}], where the inner list already is that value.
    if (objects && (levels - 1) % 2)
        text += "0"; // the innermost object's value
    for (int i = levels - 1; i >= 0; --i)
        text += objects && i % 2 ? "}" : "]";
    return text;
}

TEST(Json, NestingDeeperThanSixtyFourLevelsIsRefused) {
    // Exactly kMaxDepth levels are accepted in both shapes; kMaxDepth + 1 is the first depth
    // refused.
    EXPECT_NO_THROW(parse(nested(kMaxDepth)));
    EXPECT_NO_THROW(parse(nested(kMaxDepth, true)));
    for (const QByteArray& text : {nested(kMaxDepth + 1), nested(kMaxDepth + 1, true),
                                   nested(100000), QByteArray(100000, '[')}) {
        try {
            parse(text);
            FAIL() << text.size();
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind(), JsonError::Kind::TooDeep);
            EXPECT_EQ(e.message(),
                      "Os dados JSON têm listas ou objetos aninhados em mais de 64 níveis.");
        }
    }
    try {
        parse(nested(200), QStringLiteral("O arquivo config.json"));
        FAIL();
    } catch (const JsonError& e) {
        // With a subject, the depth reason follows it after a colon, in place of the generic
        // sentence.
        EXPECT_EQ(e.message(), "O arquivo config.json está corrompido: tem listas ou objetos "
                               "aninhados em mais de 64 níveis.");
    }
}
