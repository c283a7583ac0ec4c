/*
 * Runs CordelEpubService::exportEpub from start to finish on booklets built in a temporary folder.
 * The tests then check the output path, the ZIP layout and the error messages. exportOf passes two
 * encoded PNGs, dark red and then blue. The entry check shows these become the cover and
 * back-cover images. Page pictures are read relative to the booklet's work folder, and the EPUB
 * lands in livros/ebook next to the .crd path. Validation runs epubcheck through java, from a
 * fixed jar path.
 */
#include "data/models/cordel_model.h"
#include "data/services/zip/zip_archive.h"
#include "logic/services/epub/cordel_epub_service.h"
#include "support/booklets.h"
#include "support/test_support.h"

#include "epub_test_pictures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace trovaleza;

namespace {

using test::kGif;

QByteArray encoded(const char* format, QColor colour = Qt::darkRed) {
    // A 4x3 single-colour picture, dark red by default. The tests compare these exact bytes
    // against ZIP entries.
    return test::encodedPicture(format, QSize(4, 3), colour);
}

// Designated initialisers must follow the declaration order of PaginaFields, so the fields here
// cannot be reordered freely.
PaginaPtr pagina(qint64 n, const QString& texto, std::optional<QString> imagemUrl = {},
                 bool bold = false, std::optional<QString> titulo = {}) {
    return test::pagina(PaginaFields{.numeroPagina = n,
                                     .texto = texto,
                                     .bold = bold,
                                     .tituloPagina = titulo,
                                     .imagemUrl = imagemUrl});
}

CordelModel booklet(const QString& folder, const QString& titulo, PaginaList paginas) {
    CordelModel cordel = test::folheto(std::move(paginas));
    // The cover title, not docTitulo, names the output file, as the expected paths for the rich
    // and empty booklets show.
    cordel.capa = std::make_shared<const CapaModel>(CapaFields{.titulo = titulo});
    cordel.baseDir = folder + "/work";
    cordel.path = folder + "/livros/pacote.crd";
    return cordel;
}

struct Outcome {
    QString path;
    QString error;
};

// Turns the coroutine's result into plain fields. A thrown Error becomes the message, and done is
// set after either outcome so that waitUntil can stop polling.
QCoro::Task<> collect(QCoro::Task<QString> task, Outcome* out, bool* done) {
    try {
        out->path = co_await std::move(task);
    } catch (const Error& e) {
        out->error = e.message();
    }
    *done = true;
}

Outcome exportOf(const CordelModel& cordel) {
    Outcome outcome;
    bool done = false;
    const CordelEpubService service(cordel);
    // The returned task is not awaited here; the outcome is read only after done turns true.
    collect(service.exportEpub(encoded("PNG"), encoded("PNG", Qt::blue)), &outcome, &done);
    // test::waitUntil polls done for up to 60000 ms. On a timeout the expectation fails and the
    // outcome is returned as it stands.
    EXPECT_TRUE(test::waitUntil([&] { return done; }, 60000));
    return outcome;
}

// Runs epubcheck on all files in one Java start; true when none has an error.
bool epubcheck(const QStringList& files, QString* output) {
    QProcess java;
    // Merging the channels makes ERROR or FATAL lines count whether epubcheck prints them on
    // stdout or stderr.
    java.setProcessChannelMode(QProcess::MergedChannels);
    java.start(QStringLiteral("java"),
               QStringList{QStringLiteral("-cp"), QStringLiteral("/usr/share/java/epubcheck.jar"),
                           QStringLiteral(TROVALEZA_SOURCE_DIR
                                          "/tests/logic/services/epub/epubcheck_all.java")} +
                   files);
    if (!java.waitForFinished(180000)) {
        *output = QStringLiteral("epubcheck did not finish");
        return false;
    }
    *output = QString::fromUtf8(java.readAll());
    // Passing needs all of these: a normal exit, exit code 0, and no ERROR or FATAL anywhere in
    // the output.
    return java.exitStatus() == QProcess::NormalExit && java.exitCode() == 0 &&
           !output->contains(QStringLiteral("ERROR")) && !output->contains(QStringLiteral("FATAL"));
}

quint16 le16(const QByteArray& bytes, int at) {
    // Reads a little-endian 16-bit value, with the low byte first. For example, the bytes 0x08
    // 0x00 give 8.
    return static_cast<quint8>(bytes[at]) | static_cast<quint8>(bytes[at + 1]) << 8;
}

} // namespace

TEST(EpubExport, BookletsGiveValidEpubs) {
    QTemporaryDir dir;
    const QString work = dir.filePath("work");
    ASSERT_TRUE(test::writeFile(work + "/assets/cover.png", encoded("PNG")));
    ASSERT_TRUE(test::writeFile(work + "/assets/foto.jpg", encoded("JPEG")));
    ASSERT_TRUE(test::writeFile(work + "/assets/anim.GIF", kGif));
    ASSERT_TRUE(test::writeFile(work + "/assets/velho.bmp", encoded("BMP")));
    ASSERT_TRUE(test::writeFile(work + "/outros/foto.jpg", encoded("JPEG", Qt::blue)));
    ASSERT_TRUE(test::writeFile(work + QStringLiteral("/assets/ação 100%.png"), encoded("PNG")));

    // The title mixes &, < and >. The pages cover control characters in the text, a two-line
    // heading, JPEG, a GIF with an upper-case extension, BMP, a missing file, a name with
    // non-ASCII letters and %, and two different foto.jpg files in different folders. The export
    // must still succeed.
    const CordelModel rich =
        booklet(dir.path(), QStringLiteral("A Peleja & o <Diabo>"),
                {pagina(1, QString::fromUtf8("Verso & um\nverso <dois> \"três\"\x01\n\n\nquarto"),
                        QStringLiteral("assets/cover.png"), true, QStringLiteral("Título\nAutor")),
                 pagina(2, QStringLiteral("a\nb"), QStringLiteral("assets/foto.jpg"), true),
                 pagina(3, {}, QStringLiteral("assets/anim.GIF")),
                 pagina(4, QStringLiteral("x"), QStringLiteral("outros/foto.jpg")),
                 pagina(5, QStringLiteral("y"), QStringLiteral("assets/velho.bmp")),
                 pagina(6, QStringLiteral("z"), QStringLiteral("assets/falta.png")),
                 pagina(7, QStringLiteral("w"), QStringLiteral("assets/ação 100%.png"))});
    rich.contraCapa->biografia = QStringLiteral("Nasceu em <Caruaru> & cantou");
    CordelModel two =
        booklet(dir.path(), QStringLiteral("Dois"),
                {pagina(1, QStringLiteral("um\n\ndois"), QStringLiteral("assets/foto.jpg")),
                 pagina(2, QStringLiteral("três"), QStringLiteral("assets/foto.jpg"))});
    // With the genre cleared, the package falls back to its default subject.
    two.docGenero.clear();
    // The date as the metadata dialog writes it.
    two.docData = QStringLiteral("16/12/2026");
    // Has an empty cover title and no pages, so the file name becomes "_ebook.epub".
    CordelModel none = booklet(dir.path(), QString(), {});
    none.docTitulo = QStringLiteral("Só catálogo");

    const Outcome a = exportOf(rich);
    const Outcome b = exportOf(two);
    const Outcome c = exportOf(none);
    ASSERT_TRUE(a.error.isEmpty() && b.error.isEmpty() && c.error.isEmpty())
        << a.error.toStdString() << b.error.toStdString() << c.error.toStdString();
    // "A Peleja & o <Diabo>" loses &, < and >, and its spaces turn into underscores, giving
    // A_Peleja__o_Diabo.
    EXPECT_EQ(a.path,
              QDir::toNativeSeparators(dir.filePath("livros/ebook/A_Peleja__o_Diabo_ebook.epub")));
    EXPECT_EQ(c.path, QDir::toNativeSeparators(dir.filePath("livros/ebook/_ebook.epub")));

    QString output;
    // All three files are checked in a single java start.
    EXPECT_TRUE(epubcheck({a.path, b.path, c.path}, &output)) << output.toStdString();
    // Neither the code OPF-053 nor the raw dialog date may appear, so the date must reach the
    // package already converted to ISO form.
    EXPECT_FALSE(output.contains(QStringLiteral("OPF-053")) || output.contains("16/12/2026"))
        << output.toStdString();

    // The shared picture of the two-page booklet is packed once.
    const zip::ZipReader twoZip = zip::ZipReader::fromFile(b.path);
    EXPECT_GE(twoZip.indexOf("OEBPS/images/foto.jpg"), 0);
    // Both pages point at assets/foto.jpg. The same source file gives one entry, and no renamed
    // copy is made.
    EXPECT_EQ(twoZip.indexOf("OEBPS/images/foto_2.jpg"), -1);
}

TEST(EpubExport, EntriesInOrderWithTheMimetypeStoredFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeFile(dir.filePath("work/assets/cover.png"), encoded("PNG")));
    // Page 2 comes before page 1 in the booklet, and the content entries below keep that order
    // instead of sorting by number.
    const CordelModel cordel =
        booklet(dir.path(), QStringLiteral("Ordem"),
                {pagina(2, QStringLiteral("a"), QStringLiteral("assets/cover.png")),
                 pagina(1, QStringLiteral("b"))});
    // An older export of the same booklet is replaced.
    ASSERT_TRUE(test::writeFile(dir.filePath("livros/ebook/Ordem_ebook.epub"), "velho"));
    const Outcome outcome = exportOf(cordel);
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();

    const QByteArray bytes = test::readFile(outcome.path);
    // The 30-byte local header, the 8-byte name and the 20-byte content add up to 58 bytes, so 60
    // is enough for every check below.
    ASSERT_GT(bytes.size(), 60);
    EXPECT_EQ(bytes.left(4), QByteArray("PK\x03\x04"));
    EXPECT_EQ(le16(bytes, 8), 0);  // stored
    EXPECT_EQ(le16(bytes, 26), 8); // name length
    EXPECT_EQ(le16(bytes, 28), 0); // no extra field
    EXPECT_EQ(bytes.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(bytes.mid(38, 20), QByteArray("application/epub+zip"));

    const zip::ZipReader reader = zip::ZipReader::fromBytes(bytes);
    QStringList names;
    for (const zip::EntryInfo& entry : reader.entries()) {
        names << entry.name;
        // Only the first entry is stored; every later entry has stored false.
        EXPECT_EQ(entry.stored, entry.index == 0) << entry.name.toStdString();
    }
    // The order is: mimetype, container, stylesheet, cover, back cover, page pictures, cover page,
    // pages in booklet order, back cover page, NCX, nav, and the package last.
    EXPECT_EQ(names, (QStringList{"mimetype", "META-INF/container.xml", "OEBPS/styles/style.css",
                                  "OEBPS/images/cover.png", "OEBPS/images/backcover.png",
                                  "OEBPS/images/cover_2.png", "OEBPS/content/capa.xhtml",
                                  "OEBPS/content/pagina_2.xhtml", "OEBPS/content/pagina_1.xhtml",
                                  "OEBPS/content/contracapa.xhtml", "OEBPS/toc.ncx",
                                  "OEBPS/nav.xhtml", "OEBPS/content.opf"}));
    // The cover and back cover are the bytes passed to exportEpub, unchanged. The page picture
    // cover.png clashes with the cover's name, so it becomes cover_2.png, and its bytes are copied
    // from the asset file as they are.
    EXPECT_EQ(reader.read(3), encoded("PNG"));
    EXPECT_EQ(reader.read(4), encoded("PNG", Qt::blue));
    EXPECT_EQ(reader.read(5), test::readFile(dir.filePath("work/assets/cover.png")));

    QProcess zipinfo;
    // unzip -Z with an entry name prints that entry's listing line, which starts with its Unix
    // permission string.
    zipinfo.start("unzip", {"-Z", outcome.path, "mimetype"});
    ASSERT_TRUE(zipinfo.waitForFinished());
    EXPECT_TRUE(zipinfo.readAll().startsWith("-rw-r--r--"));
}

TEST(EpubExport, FailuresReachTheCaller) {
    QTemporaryDir dir;
    // A missing work folder and a missing booklet path give the same message, and neither creates
    // anything on disk.
    CordelModel noFolder = booklet(dir.path(), QStringLiteral("X"), {});
    noFolder.baseDir.reset();
    CordelModel noPath = booklet(dir.path(), QStringLiteral("X"), {});
    noPath.path.reset();
    for (const CordelModel& cordel : {noFolder, noPath}) {
        const Outcome outcome = exportOf(cordel);
        EXPECT_EQ(outcome.error, QStringLiteral("Caminho do cordel é inválido."));
        EXPECT_TRUE(outcome.path.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("livros")));

    // "ebook" is taken by a file: the folder cannot be made.
    ASSERT_TRUE(test::writeFile(dir.filePath("livros/ebook"), "x"));
    const Outcome blocked = exportOf(booklet(dir.path(), QStringLiteral("X"), {}));
    EXPECT_TRUE(blocked.error.startsWith(QStringLiteral("Não foi possível criar a pasta do EPUB")))
        << blocked.error.toStdString();
}
