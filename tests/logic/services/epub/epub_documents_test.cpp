/*
 * Checks the text builders behind the EPUB export: XML escaping, stanza splitting, title-based
 * identifiers, date normalising, and the page, package, NCX, navigation and fixed documents. Most
 * tests feed the output back through parse, which records start-tag names and non-blank text runs,
 * so layout and indentation only matter where a test compares exact bytes or substrings.
 * twoPageBook gives every document test the same BookDocument with fixed clocks, so the dates in
 * the output are known in advance.
 */
#include "logic/services/epub/epub_documents.h"

#include <QUuid>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace trovaleza::epub;

namespace {

// Start tags (as "prefix:name") in document order, and the document's parse error if any.
struct Parsed {
    QStringList tags;
    QStringList texts; // the non-blank text of every element, in order
    // Stays empty when the reader reached the end without trouble, which is what the tests check
    // with isEmpty.
    QString error;
};

// One pass over the bytes with QXmlStreamReader. qualifiedName keeps the namespace prefix, so
// "dc:title" and a plain "meta" stay distinct. Whitespace-only runs, such as indentation between
// tags, are skipped, so texts holds only real content.
Parsed parse(const QByteArray& xml) {
    Parsed result;
    QXmlStreamReader reader(xml);
    // atEnd also turns true once the reader hits an error, so a malformed document ends the loop
    // with the tags read so far plus an error message, rather than looping forever.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            result.tags << reader.qualifiedName().toString();
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            result.texts << reader.text().toString();
        }
    }
    if (reader.hasError()) {
        result.error = reader.errorString();
    }
    return result;
}

// Pages are numbered 3 and 4, not 1 and 2, so the checks can tell a page number from a list
// position. Only page 3 uses a picture. b.gif is listed among the pictures without any page using
// it, and the manifest check still expects it as img_1.
BookDocument twoPageBook() {
    BookDocument book;
    book.title = QStringLiteral("Peleja");
    book.ncxTitle = QStringLiteral("Peleja");
    book.author = QStringLiteral("Ana");
    // Built with identifierFor, so the dc:identifier and dtb:uid checks can compare against
    // book.identifier directly.
    book.identifier = identifierFor(QStringLiteral("Peleja"));
    book.version = QStringLiteral("v1");
    // modified and today are a day apart, so the package test can tell them apart. today gives
    // dc:date "2024-03-04". modified gives the UTC stamp "2024-03-05T07:08:09Z".
    book.modified = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
    book.today = QDate(2024, 3, 4);
    // The positional fields are number, file stem, manifest id, heading, picture, verse text and
    // bold flag, in the order shown by the inner page test's expected output.
    book.pages = {{3,
                   QStringLiteral("pagina_3"),
                   QStringLiteral("page_3"),
                   {},
                   QStringLiteral("a.png"),
                   {},
                   false},
                  {4, QStringLiteral("pagina_4"), QStringLiteral("page_4"), {}, {}, {}, false}};
    book.pictures = {{QStringLiteral("a.png"), QStringLiteral("image/png")},
                     {QStringLiteral("b.gif"), QStringLiteral("image/gif")}};
    return book;
}

} // namespace

// Each case is (input, attribute mode, expected). Attribute mode adds the &quot; escape, and
// outside attributes double quotes are left as they are. Tab and newline survive. Other C0
// controls, U+FFFE, U+FFFF and an unpaired high surrogate are removed. A proper surrogate pair,
// the goat emoji, is kept whole.
TEST(EpubDocuments, EscapesMarkupAndDropsCharactersXmlForbids) {
    const std::vector<std::tuple<QString, bool, QString>> cases = {
        {QStringLiteral("a & b < c > d \"e\""), false,
         QStringLiteral("a &amp; b &lt; c &gt; d \"e\"")},
        {QStringLiteral("\"x\" & y"), true, QStringLiteral("&quot;x&quot; &amp; y")},
        {QStringLiteral("tab\tline\nok"), false, QStringLiteral("tab\tline\nok")},
        {QString::fromUtf8("a\x01\x08"
                           "b\x1f"
                           "c"),
         false, QStringLiteral("abc")},
        {QString(QChar(0xFFFE)) + u'x' + QChar(0xFFFF), false, QStringLiteral("x")},
        {QString(QChar(0xD800)) + u'y', false, QStringLiteral("y")},     // lone surrogate
        {QString::fromUtf8("🐐 ção"), false, QString::fromUtf8("🐐 ção")}, // pair kept
    };
    for (const auto& [text, attribute, escaped] : cases) {
        // The input is streamed after the assertion so a failure names the case that broke.
        EXPECT_EQ(escapeXml(text, attribute), escaped) << text.toStdString();
    }
}

// The cases show the text being cut at each double newline. A piece that is empty or only spaces
// is dropped, and the rest are split into lines with nothing trimmed. So "a\nb\n\n\nc" cuts into
// "a\nb" and "\nc", and the second stanza starts with an empty line. Empty input gives no stanzas.
TEST(EpubDocuments, CutsStanzasAtBlankLines) {
    const std::vector<std::pair<QString, std::vector<QStringList>>> cases = {
        {QStringLiteral("a\nb\n\n\nc"), {{"a", "b"}, {"", "c"}}},
        {QStringLiteral("\n\n  \n\nx  \n y"), {{"x  ", " y"}}},
        {QStringLiteral(""), {}},
        {QStringLiteral("um"), {{"um"}}},
    };
    for (const auto& [texto, expected] : cases) {
        EXPECT_EQ(stanzas(texto), expected) << texto.toStdString();
    }
}

// The identifier is "urn:uuid:" followed by a SHA-1 name-based UUID of the DCE variant. The same
// title gives the same id, and a change of letter case gives a different one.
TEST(EpubDocuments, IdentifierIsANameBasedUuidOfTheTitle) {
    const QString id = identifierFor(QStringLiteral("A Peleja"));
    ASSERT_TRUE(id.startsWith(QStringLiteral("urn:uuid:")));
    // mid(9) drops the nine characters of "urn:uuid:" so QUuid parses only the UUID itself.
    const QUuid uuid(id.mid(9));
    EXPECT_EQ(uuid.version(), QUuid::Sha1);
    EXPECT_EQ(uuid.variant(), QUuid::DCE);
    EXPECT_EQ(id, identifierFor(QStringLiteral("A Peleja")));
    EXPECT_NE(id, identifierFor(QStringLiteral("A peleja")));
}

// Compared byte for byte. The heading is escaped, the picture path gets the ../images/ prefix,
// bold becomes an inline style on every stanza div, and the page number closes the body. The third
// line of the verse text is empty and appears as an empty span.
TEST(EpubDocuments, InnerPageHoldsHeadingPictureStanzasAndNumber) {
    const PageDocument page{7,
                            QStringLiteral("pagina_7"),
                            QStringLiteral("page_7"),
                            QStringLiteral("Título & cia"),
                            QStringLiteral("foto_2.jpg"),
                            QStringLiteral("Verso <um>\ndois\n\n\ntrês"),
                            true};
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE html>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"pt\">\n"
        "  <head>\n"
        "    <title>Página 7</title>\n"
        "    <link rel=\"stylesheet\" type=\"text/css\" href=\"../styles/style.css\"/>\n"
        "  </head>\n"
        "  <body>\n"
        "    <h1>Título &amp; cia</h1>\n"
        "    <div class=\"divider\"></div>\n"
        "    <div style=\"text-align: center;\">\n"
        "      <img src=\"../images/foto_2.jpg\" alt=\"Imagem\" class=\"page-image\"/>\n"
        "    </div>\n"
        "    <div class=\"estrofe\" style=\"font-weight: bold;\">\n"
        "      <span class=\"verso-linha\">Verso &lt;um&gt;</span>\n"
        "      <span class=\"verso-linha\">dois</span>\n"
        "    </div>\n"
        "    <div class=\"estrofe\" style=\"font-weight: bold;\">\n"
        "      <span class=\"verso-linha\"></span>\n"
        "      <span class=\"verso-linha\">três</span>\n"
        "    </div>\n"
        "    <div class=\"paginacao\">7</div>\n"
        "  </body>\n"
        "</html>\n";
    EXPECT_EQ(paginaXhtml(page), expected);

    // A page with no heading or picture, text "x" and no bold. The tags show that the h1, the
    // divider div and the picture block all drop out, leaving one stanza and the paginacao div.
    const Parsed plain = parse(paginaXhtml({8, "pagina_8", "page_8", {}, {}, "x", false}));
    EXPECT_TRUE(plain.error.isEmpty());
    EXPECT_EQ(plain.tags,
              (QStringList{"html", "head", "title", "link", "body", "div", "span", "div"}));
}

TEST(EpubDocuments, PackageDocumentMetadataManifestAndSpine) {
    BookDocument book = twoPageBook();
    Parsed opf = parse(contentOpf(book));
    ASSERT_TRUE(opf.error.isEmpty()) << opf.error.toStdString();
    // Only the first 15 start tags are pinned. The metadata order is fixed, with dc:subject
    // appearing twice.
    EXPECT_EQ(opf.tags.mid(0, 15),
              (QStringList{"package", "metadata", "dc:title", "dc:creator", "meta", "dc:identifier",
                           "dc:language", "dc:publisher", "meta", "dc:subject", "dc:subject",
                           "dc:description", "dc:date", "dc:rights", "meta"}));
    // The generator meta has no text, so it is missing here. With genre, description and date
    // unset, both subjects read "Literatura de Cordel", the description falls back to a fixed
    // sentence, and dc:date comes from today.
    EXPECT_EQ(opf.texts,
              (QStringList{"Peleja", "Ana", "aut", book.identifier, "pt-BR", "Trovaleza",
                           "Literatura de Cordel", "Literatura de Cordel",
                           "Literatura de Cordel criada com Trovaleza", "2024-03-04",
                           "Todos os direitos reservados ao autor", "2024-03-05T07:08:09Z"}));
    const QString text = QString::fromUtf8(contentOpf(book));
    EXPECT_TRUE(text.contains("<meta name=\"generator\" content=\"Trovaleza v1\"/>"));
    // Each piece is a fragment of an attribute list, not a whole tag. The cover images come before
    // toc and nav, capa comes before the pages, pictures get ids img_0, img_1 in list order, and
    // the spine lists capa, the pages and contracapa.
    const QStringList order = {
        "id=\"style\"",
        "id=\"cover-image\" href=\"images/cover.png\" media-type=\"image/png\" "
        "properties=\"cover-image\"",
        "id=\"backcover-image\"",
        "id=\"toc\" href=\"toc.ncx\"",
        "id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"",
        "id=\"capa\"",
        "id=\"page_3\" href=\"content/pagina_3.xhtml\"",
        "id=\"page_4\"",
        "id=\"contracapa\"",
        "id=\"img_0\" href=\"images/a.png\" media-type=\"image/png\"",
        "id=\"img_1\" href=\"images/b.gif\" media-type=\"image/gif\"",
        "<spine toc=\"toc\">",
        "idref=\"capa\"",
        "idref=\"page_3\"",
        "idref=\"page_4\"",
        "idref=\"contracapa\""};
    // Each search starts where the previous piece was found, so the pieces must appear in the
    // listed order. Taking the max keeps at unchanged when a piece is missing (-1), so one miss
    // does not restart the search from the top.
    qsizetype at = 0;
    for (const QString& piece : order) {
        const qsizetype found = text.indexOf(piece, at);
        EXPECT_GE(found, 0) << piece.toStdString();
        at = std::max(at, found);
    }

    // The genre replaces the second subject and is escaped on output. Parsing gives back the plain
    // "&". A date of "1950" is kept as written.
    book.genre = QStringLiteral("Peleja & desafio");
    book.description = QStringLiteral("Bio");
    book.date = QStringLiteral("1950");
    opf = parse(contentOpf(book));
    EXPECT_EQ(opf.texts.mid(6, 4),
              (QStringList{"Literatura de Cordel", "Peleja & desafio", "Bio", "1950"}));
}

// Only strict DD/MM/YYYY is converted, with two-digit day and month and a date that exists. For
// example, "16/12/2026" becomes "2026-12-16". Anything else, including 31 February, single digits,
// a leading space or free text, is returned unchanged.
TEST(EpubDocuments, DayMonthYearDatesAreWrittenAsIsoDates) {
    const std::pair<QString, QString> cases[] = {
        {"16/12/2026", "2026-12-16"},
        {"01/01/1950", "1950-01-01"},
        // Not a real day, not two-digit fields, or another form: kept as written.
        {"31/02/2026", "31/02/2026"},
        {"1/2/2026", "1/2/2026"},
        {" 16/12/2026", " 16/12/2026"},
        {"2026-12-16", "2026-12-16"},
        {"Dezembro de 2026", "Dezembro de 2026"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(epubDate(in), out) << in.toStdString();

    // Shows that contentOpf passes book.date through the same conversion before writing dc:date.
    BookDocument book = twoPageBook();
    book.date = QStringLiteral("16/12/2026");
    EXPECT_TRUE(QString::fromUtf8(contentOpf(book)).contains("<dc:date>2026-12-16</dc:date>"));
}

// The NCX text is the document title, then one label per navPoint: Capa, "Página n" for each page,
// and Contra-capa.
TEST(EpubDocuments, TablesOfContentsListCoverPagesAndBackCover) {
    BookDocument book = twoPageBook();
    const Parsed ncx = parse(tocNcx(book));
    ASSERT_TRUE(ncx.error.isEmpty());
    EXPECT_EQ(ncx.texts, (QStringList{"Peleja", "Capa", "Página 3", "Página 4", "Contra-capa"}));
    const QString ncxText = QString::fromUtf8(tocNcx(book));
    EXPECT_TRUE(ncxText.contains("<meta name=\"dtb:uid\" content=\"" + book.identifier + "\"/>"));
    EXPECT_TRUE(ncxText.contains("<navPoint id=\"navpoint-3\" playOrder=\"3\">"));
    EXPECT_TRUE(ncxText.contains("<content src=\"content/pagina_4.xhtml\"/>"));
    EXPECT_TRUE(ncxText.contains("<navPoint id=\"navpoint-4\" playOrder=\"4\">"));

    // The heading text "Sumário" appears twice before the entries, which follow the same order as
    // in the NCX.
    const Parsed nav = parse(navXhtml(book));
    ASSERT_TRUE(nav.error.isEmpty());
    EXPECT_EQ(nav.texts,
              (QStringList{"Sumário", "Sumário", "Capa", "Página 3", "Página 4", "Contra-capa"}));

    // With no pages only the cover and the back cover remain. The back cover takes navpoint-2,
    // which shows that navPoints are numbered by position, not by page number.
    book.pages.clear();
    const QString empty = QString::fromUtf8(tocNcx(book));
    EXPECT_EQ(empty.count("<navPoint "), 2);
    EXPECT_TRUE(empty.contains("<navPoint id=\"navpoint-2\" playOrder=\"2\">"));
    EXPECT_TRUE(empty.contains("content/contracapa.xhtml"));
}

TEST(EpubDocuments, FixedDocumentsAreWellFormed) {
    // The container declaration is pinned exactly, including the space before "?>".
    EXPECT_TRUE(containerXml().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"));
    for (const QByteArray& doc : {containerXml(), capaXhtml(), contracapaXhtml()}) {
        const Parsed parsed = parse(doc);
        EXPECT_TRUE(parsed.error.isEmpty()) << doc.toStdString();
    }
    // The cover page declares the epub namespace and the back cover does not.
    EXPECT_TRUE(capaXhtml().contains("xmlns:epub=\"http://www.idpf.org/2007/ops\""));
    EXPECT_TRUE(
        capaXhtml().contains("<img src=\"../images/cover.png\" alt=\"Capa\" class=\"capa-img\"/>"));
    EXPECT_FALSE(contracapaXhtml().contains("xmlns:epub"));
    EXPECT_TRUE(styleCss().startsWith(
        "body {\n  font-family: \"Helvetica Neue\", Helvetica, Arial, sans-serif;\n"));
}
