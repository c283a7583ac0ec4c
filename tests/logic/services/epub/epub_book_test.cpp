/*
 * Tests the EPUB picture helpers and book assembly. Picture bytes are sniffed for a media type,
 * other formats are converted to PNG, entry names are sanitised and made distinct, and files are
 * only read from inside the working folder. prepareBook turns a BookSource into page and picture
 * documents. containerEntries lays out the archive entries. The test data is built with the
 * encoded and page helpers.
 */
#include "logic/services/epub/epub_book.h"
#include "logic/services/epub/epub_pictures.h"
#include "support/test_support.h"

#include "epub_test_pictures.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace trovaleza::epub;

namespace {

using test::kGif;

// Encodes a 3x2 dark green image in the given Qt format, so every format has known pixel
// dimensions to check after conversion.
QByteArray encoded(const char* format) {
    return test::encodedPicture(format, QSize(3, 2), Qt::darkGreen);
}

// Builds a page that has only a number and a picture path, leaving every other field at its
// default.
PageSource page(qint64 n, const QString& imagemUrl) {
    PageSource p;
    p.numeroPagina = n;
    p.imagemUrl = imagemUrl;
    return p;
}

} // namespace

// Only PNG, JPEG and GIF are recognised from their bytes, so BMP has no media type. preparePicture
// converts it to a PNG of the same 3x2 size. GIF bytes pass through unchanged. Undecodable or
// empty input gives no result.
TEST(EpubPictures, MediaTypeFromBytesAndConversionOfOtherFormats) {
    EXPECT_EQ(mediaTypeOf(encoded("PNG")), QStringLiteral("image/png"));
    EXPECT_EQ(mediaTypeOf(encoded("JPEG")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(mediaTypeOf(kGif), QStringLiteral("image/gif"));
    EXPECT_EQ(mediaTypeOf(encoded("BMP")), QString());

    const auto bmp = preparePicture(encoded("BMP"));
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(bmp->convertedToPng);
    EXPECT_EQ(mediaTypeOf(bmp->bytes), QStringLiteral("image/png"));
    EXPECT_EQ(QImage::fromData(bmp->bytes).size(), QSize(3, 2));
    const auto gif = preparePicture(kGif);
    ASSERT_TRUE(gif);
    EXPECT_FALSE(gif->convertedToPng);
    EXPECT_EQ(gif->bytes, kGif);
    EXPECT_FALSE(preparePicture("not a picture"));
    EXPECT_FALSE(preparePicture({}));
}

// Spaces, parentheses, colons and percent signs become underscores, non-ASCII letters survive, and
// a trailing dot gets an underscore after it. distinctName compares case-insensitively, so
// "Cover.PNG" collides with "cover.png" and "cover_2.png" and becomes "Cover_3.PNG". The counter
// goes before the extension, or at the end when there is none.
TEST(EpubPictures, EntryNamesAreSafeAndDistinctRegardlessOfCase) {
    EXPECT_EQ(safeEntryName(QStringLiteral("minha foto (1).png")),
              QStringLiteral("minha_foto__1_.png"));
    EXPECT_EQ(safeEntryName(QStringLiteral("ação.JPG")), QStringLiteral("ação.JPG"));
    EXPECT_EQ(safeEntryName(QStringLiteral("a:b%20.")), QStringLiteral("a_b_20._"));
    const QSet<QString> taken{QStringLiteral("cover.png"), QStringLiteral("cover_2.png")};
    EXPECT_EQ(distinctName(QStringLiteral("Cover.PNG"), taken), QStringLiteral("Cover_3.PNG"));
    EXPECT_EQ(distinctName(QStringLiteral("cover"), {QStringLiteral("cover")}),
              QStringLiteral("cover_2"));
    EXPECT_EQ(distinctName(QStringLiteral("outro.png"), taken), QStringLiteral("outro.png"));
}

// Relative paths that climb out with "..", absolute paths, directories, missing files and an empty
// base folder all yield an empty result.
TEST(EpubPictures, PicturesAreReadOnlyInsideTheWorkingFolder) {
    QTemporaryDir dir;
    const QString base = dir.filePath("work");
    ASSERT_TRUE(test::writeFile(base + "/assets/a.png", encoded("PNG")));
    ASSERT_TRUE(test::writeFile(dir.filePath("fora.png"), encoded("PNG")));
    // A symlink inside the folder whose target lies outside it must be refused.
    ASSERT_TRUE(QFile::link(dir.filePath("fora.png"), base + "/assets/link.png"));
    // A symlink whose target stays inside the folder is accepted.
    ASSERT_TRUE(QFile::link(base + "/assets/a.png", base + "/assets/dentro.png"));
    EXPECT_FALSE(pictureFileInside(base, "assets/a.png").isEmpty());
    EXPECT_FALSE(pictureFileInside(base, "assets/dentro.png").isEmpty());
    EXPECT_TRUE(pictureFileInside(base, "../fora.png").isEmpty());
    EXPECT_TRUE(pictureFileInside(base, "assets/../../fora.png").isEmpty());
    EXPECT_TRUE(pictureFileInside(base, "assets/link.png").isEmpty());
    EXPECT_TRUE(pictureFileInside(base, dir.filePath("fora.png")).isEmpty());
    EXPECT_TRUE(pictureFileInside(base, "assets").isEmpty());
    EXPECT_TRUE(pictureFileInside(base, "assets/falta.png").isEmpty());
    EXPECT_TRUE(pictureFileInside(QString(), "assets/a.png").isEmpty());
}

// Pages 2 and 4 share a path and yield one picture. outra/foto.jpg has identical bytes but a
// different path, so it gets its own entry, "foto_2.jpg". cover.png becomes cover_2.png because
// the container already uses that name for the cover image. The BMP is renamed to .png after
// conversion. Missing, undecodable and empty paths produce no picture.
TEST(EpubBook, PacksEachPictureOnceUnderItsOwnName) {
    QTemporaryDir dir;
    const QString base = dir.path();
    ASSERT_TRUE(test::writeFile(base + "/assets/cover.png", encoded("PNG")));
    ASSERT_TRUE(test::writeFile(base + "/assets/foto.jpg", encoded("JPEG")));
    ASSERT_TRUE(test::writeFile(base + "/outra/foto.jpg", encoded("JPEG")));
    ASSERT_TRUE(test::writeFile(base + "/assets/X.PNG", encoded("PNG")));
    ASSERT_TRUE(test::writeFile(base + "/assets/velho.bmp", encoded("BMP")));
    ASSERT_TRUE(test::writeFile(base + "/assets/anim.gif", kGif));
    ASSERT_TRUE(test::writeFile(base + "/assets/texto.png", "not a picture"));
    BookSource source;
    source.baseDir = base;
    source.pages = {page(1, "assets/cover.png"), page(2, "assets/foto.jpg"),
                    page(3, "outra/foto.jpg"),   page(4, "assets/foto.jpg"),
                    page(5, "assets/X.PNG"),     page(6, "assets/velho.bmp"),
                    page(7, "assets/anim.gif"),  page(8, "assets/falta.png"),
                    page(9, "assets/texto.png"), page(10, "")};
    const PreparedBook book = prepareBook(source, "v", QDateTime::currentDateTime());

    std::vector<std::pair<QString, QString>> pictures;
    for (const PictureDocument& p : book.document.pictures) {
        pictures.emplace_back(p.entryName, p.mediaType);
    }
    const std::vector<std::pair<QString, QString>> expected = {
        {"cover_2.png", "image/png"}, {"foto.jpg", "image/jpeg"}, {"foto_2.jpg", "image/jpeg"},
        {"X.PNG", "image/png"},       {"velho.png", "image/png"}, {"anim.gif", "image/gif"}};
    // Pictures are listed in order of first use by the pages.
    EXPECT_EQ(pictures, expected);
    ASSERT_EQ(book.pictures.size(), expected.size());
    EXPECT_EQ(book.pictures[1].bytes, test::readFile(base + "/assets/foto.jpg"));
    EXPECT_EQ(mediaTypeOf(book.pictures[4].bytes), QStringLiteral("image/png"));

    QStringList shown;
    for (const PageDocument& p : book.document.pages) {
        shown << p.pictureEntry;
    }
    // Pages without a usable picture keep an empty entry name, and page 4 points at the entry
    // already made for page 2.
    EXPECT_EQ(shown, (QStringList{"cover_2.png", "foto.jpg", "foto_2.jpg", "foto.jpg", "X.PNG",
                                  "velho.png", "anim.gif", "", "", ""}));

    // "C" and "B" become the cover and back-cover bytes. Their entries sit at indexes 3 and 4,
    // followed by the book's pictures in the same order as the document.
    const std::vector<Entry> entries = containerEntries(book, "C", "B");
    QStringList names;
    for (const Entry& e : entries) {
        names << e.name;
    }
    EXPECT_EQ(names.mid(3, 8), (QStringList{"OEBPS/images/cover.png", "OEBPS/images/backcover.png",
                                            "OEBPS/images/cover_2.png", "OEBPS/images/foto.jpg",
                                            "OEBPS/images/foto_2.jpg", "OEBPS/images/X.PNG",
                                            "OEBPS/images/velho.png", "OEBPS/images/anim.gif"}));
    EXPECT_EQ(entries[3].data, QByteArray("C"));
    EXPECT_EQ(entries[4].data, QByteArray("B"));
}

// The title comes from titulo, falling back to docTitulo, but ncxTitle is taken only from titulo.
// The author comes from autor, then the docAutores joined with ", ", then a fixed default. The
// identifier is derived from the chosen title.
TEST(EpubBook, TitleAuthorAndPageNamesFromTheBooklet) {
    BookSource source;
    source.titulo = QStringLiteral("Capa");
    source.docTitulo = QStringLiteral("Catálogo");
    source.autor = QStringLiteral("Ana");
    source.docAutores = {QStringLiteral("Bia"), QStringLiteral("Caio")};
    source.pages = {page(1, {}), page(3, {}), page(3, {}), page(3, {})};
    PreparedBook book = prepareBook(source, "v", QDateTime::currentDateTime());
    EXPECT_EQ(book.document.title, QStringLiteral("Capa"));
    EXPECT_EQ(book.document.ncxTitle, QStringLiteral("Capa"));
    EXPECT_EQ(book.document.author, QStringLiteral("Ana"));
    EXPECT_EQ(book.document.identifier, identifierFor(QStringLiteral("Capa")));
    QStringList names;
    QStringList ids;
    for (const PageDocument& p : book.document.pages) {
        names << p.name;
        ids << p.id;
    }
    // A repeated page number still gets documents of its own.
    EXPECT_EQ(names, (QStringList{"pagina_1", "pagina_3", "pagina_3_2", "pagina_3_3"}));
    EXPECT_EQ(ids, (QStringList{"page_1", "page_3", "page_3_2", "page_3_3"}));

    // Clears the cover-level title and author to exercise the booklet-level fallbacks.
    source.titulo.clear();
    source.autor.clear();
    book = prepareBook(source, "v", QDateTime::currentDateTime());
    EXPECT_EQ(book.document.title, QStringLiteral("Catálogo"));
    EXPECT_EQ(book.document.ncxTitle, QString());
    EXPECT_EQ(book.document.author, QStringLiteral("Bia, Caio"));
    // With no author at any level, the fixed default name is used.
    source.docAutores.clear();
    book = prepareBook(source, "v", QDateTime::currentDateTime());
    EXPECT_EQ(book.document.author, QStringLiteral("Autor Desconhecido"));
}
