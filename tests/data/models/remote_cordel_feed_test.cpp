/*
 * Tests how a remote cordel feed and its items are read from and written to JSON through
 * `fromJson` and `toJson`. The feed reader accepts an object with `nome`, `descricao` and
 * `cordeis`, or a bare array taken as the item list. For any other top-level value it gives an
 * empty feed under the default name "Fonte Externa". Items without a usable `url` are dropped, and
 * scalar values of other types are turned into text. Writing leaves out empty fields, keeps a
 * fixed key order, and reads back to an equal value.
 */
#include "core/errors/errors.h"
#include "data/models/remote_cordel_feed.h"

#include <gtest/gtest.h>

using namespace trovaleza;

namespace {

// Parses the text and converts it with no try block, so any exception from parsing or from
// conversion reaches the test; the throw checks at 56 rely on that.
RemoteCordelFeed readFeed(const char* text) {
    return RemoteCordelFeed::fromJson(json::parse(QByteArray(text)));
}

RemoteCordelItem readItem(const char* text) {
    return RemoteCordelItem::fromJson(json::parse(QByteArray(text)));
}

} // namespace

// Of the seven list entries, the three non-objects and `null` are dropped, as are "sem url" (no
// `url`) and "vazia" (empty `url`). That leaves "A" and the url-only item, whose missing title
// falls back to "Sem título". The numeric `nome` 12 becomes "12", the null `descricao` becomes
// empty, and the unknown key "extra" is ignored.
TEST(RemoteCordelFeed, ReadsTheObjectFormInOrderAndDropsItemsWithoutAddress) {
    const RemoteCordelFeed feed = readFeed(R"({"nome": 12, "descricao": null, "extra": 1,
        "cordeis": [
            {"titulo": "A", "url": "http://h/a.crd"},
            "not an object", 3, null,
            {"titulo": "sem url"},
            {"titulo": "vazia", "url": ""},
            {"url": "http://h/b.crd"}
        ]})");
    EXPECT_EQ(feed.nome, "12");
    EXPECT_EQ(feed.descricao, "");
    ASSERT_EQ(feed.cordeis.size(), 2);
    EXPECT_EQ(feed.cordeis[0].titulo, "A");
    EXPECT_EQ(feed.cordeis[1].titulo, "Sem título");
    EXPECT_EQ(feed.cordeis[1].url, "http://h/b.crd");
}

TEST(RemoteCordelFeed, TopLevelFormsOtherThanAnObject) {
    // A bare array is read as the item list and gets the default name; its second item has no
    // `url`, so one item remains.
    const RemoteCordelFeed bare = readFeed(R"([{"titulo": "A", "url": "u"}, {"titulo": "B"}])");
    EXPECT_EQ(bare.nome, "Fonte Externa");
    EXPECT_EQ(bare.descricao, "");
    ASSERT_EQ(bare.cordeis.size(), 1);
    EXPECT_EQ(bare.cordeis[0].titulo, "A");

    for (const char* other : {"\"texto\"", "42", "null", "true"}) {
        const RemoteCordelFeed feed = readFeed(other);
        EXPECT_EQ(feed.nome, "Fonte Externa") << other;
        EXPECT_TRUE(feed.cordeis.isEmpty()) << other;
    }

    // A null `cordeis` counts as missing rather than as a wrong type.
    const RemoteCordelFeed empty = readFeed(R"({"cordeis": null})");
    EXPECT_EQ(empty.nome, "Fonte Externa");
    EXPECT_TRUE(empty.cordeis.isEmpty());
}

// Unlike null, a `cordeis` value that is present but is an object, string or number fails the
// whole read.
TEST(RemoteCordelFeed, CordeisThatIsNotAListMakesTheFeedUnreadable) {
    for (const char* text : {R"({"cordeis": {}})", R"({"cordeis": "x"})", R"({"cordeis": 1})"})
        EXPECT_THROW(readFeed(text), JsonError) << text;
}

TEST(RemoteCordelItem, TextFormsAndAuthorRules) {
    // A scalar of any type becomes its text form ("true", "1.5", "3"), but a null field becomes an
    // empty string.
    const RemoteCordelItem numeric = readItem(
        R"({"id": 7, "titulo": true, "local": 1.5, "data": "1950", "genero": null, "url": 3})");
    EXPECT_EQ(numeric.id, "7");
    EXPECT_EQ(numeric.titulo, "true");
    EXPECT_EQ(numeric.local, "1.5");
    EXPECT_EQ(numeric.data, "1950");
    EXPECT_EQ(numeric.genero, "");
    EXPECT_EQ(numeric.url, "3");

    struct Case {
        const char* json;
        QStringList autores;
    };
    // A list under `autores` wins over `autor` even when it is empty, and its elements become
    // text, so a null element becomes "null". A non-list `autores` is ignored: with no `autor` the
    // result is empty, and otherwise it is the single `autor`. A null `autor` gives no authors.
    const Case cases[] = {
        {R"({"autor": "Zé"})", {"Zé"}},
        {R"({"autor": 5})", {"5"}},
        {R"({"autor": "Zé", "autores": ["Ana", "Bia"]})", {"Ana", "Bia"}},
        {R"({"autores": "Ana"})", {}},
        {R"({"autores": "Ana", "autor": "Zé"})", {"Zé"}},
        {R"({"autores": [], "autor": "Zé"})", {}},
        {R"({"autores": [null, 2, "C"]})", {"null", "2", "C"}},
        {R"({"autor": null})", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readItem(c.json).autores, c.autores) << c.json;
}

// Empty fields are not written at all; present keys come out in the order `id`, `titulo`,
// `autores`, `local`, `data`, `genero`, `url`.
TEST(RemoteCordelItem, WritesOnlyPresentKeysInTheFixedOrder) {
    const RemoteCordelItem minimal{.titulo = "T", .url = "http://h/t.crd"};
    EXPECT_EQ(json::dumpCompact(minimal.toJson()), R"({"titulo":"T","url":"http://h/t.crd"})");

    const RemoteCordelItem full{.id = "i",
                                .titulo = "T",
                                .autores = {"A"},
                                .local = "L",
                                .data = "D",
                                .genero = "G",
                                .url = "u"};
    EXPECT_EQ(json::dumpCompact(full.toJson()),
              R"({"id":"i","titulo":"T","autores":["A"],"local":"L","data":"D","genero":"G",)"
              R"("url":"u"})");
    EXPECT_EQ(RemoteCordelItem::fromJson(full.toJson()), full);

    const RemoteCordelFeed noDescription{.nome = "N"};
    // An empty `descricao` is left out, but `cordeis` is still written as an empty list.
    EXPECT_EQ(json::dumpCompact(noDescription.toJson()), R"({"nome":"N","cordeis":[]})");
    const RemoteCordelFeed withDescription{.nome = "N", .descricao = "D", .cordeis = {full}};
    // Writing a feed and reading it back must give an equal feed, items included.
    EXPECT_EQ(RemoteCordelFeed::fromJson(withDescription.toJson()), withDescription);
}
