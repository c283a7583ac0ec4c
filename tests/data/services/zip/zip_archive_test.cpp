/*
 * Tests the zip module. It checks entry names and joins them under a folder, builds archives in
 * memory in the given order with a compression chosen per entry, and writes folder trees to
 * archive files. ZipReader reads them back, classifies its errors, checks data against the CRC,
 * replaces links when extracting, and must read a package replaced during an open as one whole
 * file. Several tests also run the unzip tool to confirm that another reader accepts the output.
 */
#include "data/services/zip/zip_archive.h"
#include "support/package_swapper.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace trovaleza;
using namespace trovaleza::zip;

namespace {

// Runs an outside tool; returns its exit code and fills `out` with stdout.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    // Gives up after 30 seconds and returns -1, as it also does for a crash, so any result other
    // than 0 means failure.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Reads a little-endian 16-bit field at a byte offset, the form ZIP headers use.
quint16 le16(const QByteArray& b, int at) {
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8;
}

// Pseudo-random bytes that deflate cannot shrink, like an already compressed picture.
QByteArray noise(int size, quint32 seed) {
    // The fixed seed gives the same bytes, and so the same archive sizes, on every run.
    QRandomGenerator gen(seed);
    QByteArray b(size, '\0');
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
}

} // namespace

TEST(ZipEntryNames, SafetyAndJoin) {
    struct Case {
        const char* name;
        bool safe;
    };
    // Refused: empty names, absolute, UNC and drive-letter paths (even "c:x" with no slash), and
    // any ".." segment, even one that would stay inside the folder, such as a/../b. Two dots
    // inside a segment, as in "a..b", are allowed.
    const Case cases[] = {
        {"projeto.json", true},  {"assets/capa.png", true},
        {"assets/", true},       {"./assets/a.png", true},
        {"a..b/c", true},        {"", false},
        {"/etc/passwd", false},  {"//server/share/x", false},
        {"C:/Windows/x", false}, {"c:x", false},
        {"../x", false},         {"assets/../../x", false},
        {"assets/..", false},    {"a/../b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeEntryName(QString::fromUtf8(c.name)), c.safe) << c.name;

    EXPECT_EQ(normalizeEntryName(QStringLiteral("assets\\a\\b.png")),
              QStringLiteral("assets/a/b.png"));
    // Backslash forms are judged after normalising, by safeJoin.
    EXPECT_TRUE(safeJoin(QStringLiteral("/tmp/w"), QStringLiteral("..\\x")).isEmpty());
    EXPECT_TRUE(safeJoin(QStringLiteral("/tmp/w"), QStringLiteral("\\\\host\\x")).isEmpty());
    EXPECT_EQ(safeJoin(QStringLiteral("/tmp/w/"), QStringLiteral("assets\\a.png")),
              QStringLiteral("/tmp/w/assets/a.png"));
    // "." segments and doubled slashes collapse when joining.
    EXPECT_EQ(safeJoin(QStringLiteral("/tmp/w"), QStringLiteral("./a//b")),
              QStringLiteral("/tmp/w/a/b"));
    // Names that resolve to the folder itself or beside it are refused.
    EXPECT_TRUE(safeJoin(QStringLiteral("/tmp/w"), QStringLiteral(".")).isEmpty());
    EXPECT_TRUE(safeJoin(QStringLiteral("/tmp/w"), QStringLiteral("./")).isEmpty());
}

TEST(ZipMemory, BuildsInOrderWithChosenCompressionAndReadsBack) {
    // The seconds are even because the ZIP date format keeps seconds in steps of two; an odd
    // second would fail the equality check below.
    const QDateTime when(QDate(2024, 5, 17), QTime(10, 20, 30));
    const QByteArray text = QByteArray("cordel ").repeated(500);
    const QByteArray picture = noise(4000, 7);
    // Fields in order: name, data, compression, directory flag, time. The directory "META-INF" is
    // read back with a trailing slash.
    const std::vector<MemoryEntry> entries = {
        {"mimetype", "application/epub+zip", Compression::Store, false, when},
        {"META-INF", {}, Compression::Deflate, true, when},
        {"META-INF/container.xml", text, Compression::Deflate, false, when},
        {"imagens/xilogravura ção.png", picture, Compression::Store, false, when},
    };
    const QByteArray zipBytes = buildArchive(entries);

    // The first local header is "mimetype", stored, with no extra field (EPUB readers insist).
    ASSERT_GT(zipBytes.size(), 60);
    EXPECT_EQ(zipBytes.left(4), QByteArray("PK\x03\x04"));
    EXPECT_EQ(le16(zipBytes, 8), 0);  // method: stored
    EXPECT_EQ(le16(zipBytes, 26), 8); // name length
    EXPECT_EQ(le16(zipBytes, 28), 0); // extra field length
    // In the local header the name starts at byte 30, and since the extra length is 0, the stored
    // data follows the name directly.
    EXPECT_EQ(zipBytes.mid(30, 8 + 20), QByteArray("mimetypeapplication/epub+zip"));

    const ZipReader reader = ZipReader::fromBytes(zipBytes);
    const auto infos = reader.entries();
    ASSERT_EQ(infos.size(), 4u);
    EXPECT_EQ(infos[0].name, QStringLiteral("mimetype"));
    EXPECT_EQ(infos[1].name, QStringLiteral("META-INF/"));
    EXPECT_TRUE(infos[1].isDirectory);
    EXPECT_EQ(infos[2].name, QStringLiteral("META-INF/container.xml"));
    EXPECT_FALSE(infos[2].stored);
    EXPECT_LT(infos[2].compressedSize, text.size() / 10);
    EXPECT_EQ(infos[3].name, QStringLiteral("imagens/xilogravura ção.png"));
    EXPECT_TRUE(infos[3].stored);
    EXPECT_EQ(infos[3].compressedSize, picture.size());
    EXPECT_EQ(infos[2].modified, when);
    EXPECT_EQ(reader.read(2), text);
    EXPECT_EQ(reader.read(3), picture);
    EXPECT_EQ(reader.indexOf(QStringLiteral("META-INF/container.xml")), 2);
    EXPECT_EQ(reader.indexOf(QStringLiteral("nada")), -1);
    // Sums the uncompressed sizes: 20 bytes of "application/epub+zip", the text and the picture.
    // The directory adds nothing.
    EXPECT_EQ(reader.totalSize(), 20 + text.size() + picture.size());
    // The second argument is the most bytes the caller accepts, and the entry holds 3500 bytes.
    EXPECT_THROW(reader.read(2, 100), ZipError); // larger than the caller allows

    // An outside reader agrees.
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeFile(dir.filePath("m.zip"), zipBytes));
    EXPECT_EQ(run("unzip", {"-tq", dir.filePath("m.zip")}), 0);
}

TEST(ZipMemory, EmptyListGivesAnEmptyArchive) {
    const QByteArray bytes = buildArchive({});
    // An archive with no entries must still build and read back as valid.
    EXPECT_EQ(ZipReader::fromBytes(bytes).count(), 0);
}

// Entries come out sorted by name, and each directory gets its own entry ending in "/", including
// the empty "vazia". The link back to the root adds no entry, while link.txt stores its target's
// contents. The .png keeps its modification time and is stored, not compressed.
TEST(ZipFolder, WritesTreeWithDirectoriesTimesAndChosenCompression) {
    QTemporaryDir dir;
    const QString src = dir.filePath("work");
    const QByteArray json = QByteArray("{\"Capa\":{}}").repeated(200);
    const QByteArray png = noise(20000, 3);
    ASSERT_TRUE(test::writeFile(src + "/projeto.json", json));
    ASSERT_TRUE(test::writeFile(src + "/assets/capa.png", png));
    ASSERT_TRUE(test::writeFile(src + "/audio_cache/a1.mp3", "mp3"));
    ASSERT_TRUE(QDir().mkpath(src + "/vazia"));
    // A link back to the root must not loop; a link to an outside file is followed.
    ASSERT_TRUE(QFile::link(src, src + "/assets/volta"));
    ASSERT_TRUE(test::writeFile(dir.filePath("fora.txt"), "de fora"));
    ASSERT_TRUE(QFile::link(dir.filePath("fora.txt"), src + "/link.txt"));
    // Even seconds again, so the time survives the ZIP format unchanged.
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 6));
    {
        QFile f(src + "/assets/capa.png");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }

    const QString zipPath = dir.filePath("out/p.zip");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    // The callback chooses each entry's compression from its name.
    writeFolderArchive(src, zipPath, [](const QString& name) {
        return name.endsWith(".png") ? Compression::Store : Compression::Deflate;
    });

    const ZipReader reader = ZipReader::fromFile(zipPath);
    QStringList names;
    for (const EntryInfo& e : reader.entries())
        names << e.name;
    EXPECT_EQ(names, (QStringList{"assets/", "assets/capa.png", "audio_cache/",
                                  "audio_cache/a1.mp3", "link.txt", "projeto.json", "vazia/"}));
    const EntryInfo pic = reader.entry(reader.indexOf("assets/capa.png"));
    EXPECT_TRUE(pic.stored);
    EXPECT_EQ(pic.modified, old);
    const EntryInfo js = reader.entry(reader.indexOf("projeto.json"));
    EXPECT_FALSE(js.stored);
    EXPECT_LT(js.compressedSize, json.size() / 10);
    EXPECT_EQ(reader.read(reader.indexOf("link.txt")), QByteArray("de fora"));

    // Streaming extraction gives the same bytes.
    const QString copy = dir.filePath("capa_copia.png");
    // Streams one entry, chosen by index, to a file on disk.
    reader.extractToFile(pic.index, copy);
    EXPECT_EQ(test::readFile(copy), png);

    // The outside tools read it too.
    QByteArray listing;
    EXPECT_EQ(run("unzip", {"-tq", zipPath}), 0);
    EXPECT_EQ(run("unzip", {"-Z1", zipPath}, &listing), 0);
    EXPECT_TRUE(listing.contains("audio_cache/\n"));
}

TEST(ZipFolder, MissingFolderFailsAndLeavesNoFile) {
    QTemporaryDir dir;
    // A missing source folder throws, and no partial archive is left at the destination.
    EXPECT_THROW(writeFolderArchive(dir.filePath("nada"), dir.filePath("x.zip")), ZipError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.zip")));
}

// Empty bytes, plain text and a missing file must all throw ZipError; for text the problem is
// NotZip, with a message for the user and a detail for the log.
TEST(ZipReader, RefusesWhatIsNotAnArchive) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeFile(dir.filePath("vazio.crd"), {}));
    ASSERT_TRUE(test::writeFile(dir.filePath("texto.crd"), "isto não é um zip"));
    EXPECT_THROW(ZipReader::fromBytes({}), ZipError);
    EXPECT_THROW(ZipReader::fromBytes("isto não é um zip"), ZipError);
    EXPECT_THROW(ZipReader::fromFile(dir.filePath("vazio.crd")), ZipError);
    EXPECT_THROW(ZipReader::fromFile(dir.filePath("texto.crd")), ZipError);
    EXPECT_THROW(ZipReader::fromFile(dir.filePath("nenhum.crd")), ZipError);
    try {
        ZipReader::fromBytes("isto não é um zip");
        FAIL();
    } catch (const ZipError& e) {
        EXPECT_EQ(e.problem(), Problem::NotZip);
        EXPECT_EQ(e.message(), "O arquivo não é um pacote do Trovaleza (não está no formato ZIP).");
        EXPECT_FALSE(e.detail().isEmpty()) << "libzip's own text is kept for the log";
    }
    // Bytes that begin as a ZIP file does but hold no archive were cut short or damaged.
    try {
        ZipReader::fromBytes("PK\x03\x04 quebrado");
        FAIL();
    } catch (const ZipError& e) {
        EXPECT_EQ(e.problem(), Problem::Damaged);
        EXPECT_EQ(e.message(), "O pacote está danificado ou incompleto: ele começa como um arquivo "
                               "ZIP, mas o final do arquivo está faltando ou estragado.");
        EXPECT_FALSE(e.detail().isEmpty()) << "libzip's own text is kept for the log";
    }
}

TEST(ZipReader, DamagedContentIsAnErrorNotWrongBytes) {
    const QByteArray text = QByteArray("verso de cordel ").repeated(300);
    const QByteArray stored = noise(3000, 11);
    QByteArray bytes = buildArchive({{"a.txt", text}, {"b.bin", stored, Compression::Store}});
    const ZipReader intact = ZipReader::fromBytes(bytes);
    ASSERT_EQ(intact.read(0), text);

    // Flip one byte inside each entry's data: the CRC check must catch both forms.
    const int deflatedAt = 30 + 5 + 10;
    const int storedAt = bytes.indexOf(stored.left(16)) + 100;
    bytes[deflatedAt] = char(bytes[deflatedAt] ^ 0x55);
    bytes[storedAt] = char(bytes[storedAt] ^ 0x55);
    const ZipReader damaged = ZipReader::fromBytes(bytes);
    // A CRC mismatch throws instead of returning altered bytes, for a deflated entry, a stored
    // entry and extraction alike.
    EXPECT_THROW(damaged.read(0), ZipError);
    EXPECT_THROW(damaged.read(1), ZipError);
    QTemporaryDir dir;
    EXPECT_THROW(damaged.extractToFile(1, dir.filePath("b.bin")), ZipError);
}

TEST(ZipReader, ExtractionReplacesALinkInsteadOfWritingThroughIt) {
    QTemporaryDir dir;
    // x.txt is made a link to alvo.txt; extraction must replace the link itself and leave alvo.txt
    // unchanged.
    ASSERT_TRUE(test::writeFile(dir.filePath("alvo.txt"), "original"));
    ASSERT_TRUE(QFile::link(dir.filePath("alvo.txt"), dir.filePath("x.txt")));
    const ZipReader reader = ZipReader::fromBytes(buildArchive({{"x.txt", "novo"}}));
    reader.extractToFile(0, dir.filePath("x.txt"));
    EXPECT_EQ(test::readFile(dir.filePath("alvo.txt")), QByteArray("original"));
    EXPECT_FALSE(QFileInfo(dir.filePath("x.txt")).isSymLink());
    EXPECT_EQ(test::readFile(dir.filePath("x.txt")), QByteArray("novo"));
}

// Another window saving the package puts a whole new file in its place by a link and a rename
// while this one reads it: every open sees one whole package, never one file's length with the
// other's bytes.
TEST(ZipReader, APackageReplacedWhileItIsOpenedReadsAsOneWholeFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath("peleja.crd");
    // Two packages of different lengths, as two saves of one booklet give.
    const QByteArray first =
        buildArchive({{"projeto.json", QByteArray("{\"a\":1}")},
                      {"assets/capa.png", noise(40000, 1), Compression::Store}});
    // The second package is longer and has three entries, so mixing one package's length with the
    // other's bytes would break the data check or the entry count.
    const QByteArray second =
        buildArchive({{"projeto.json", QByteArray("{\"b\":22}").repeated(3)},
                      {"assets/capa.png", noise(90000, 2), Compression::Store},
                      {"thumb.png", noise(5000, 3), Compression::Store}});
    const QString sources[] = {dir.filePath("primeiro.zip"), dir.filePath("segundo.zip")};
    ASSERT_TRUE(test::writeFile(sources[0], first));
    ASSERT_TRUE(test::writeFile(sources[1], second));
    ASSERT_TRUE(QFile::copy(sources[0], target));

    // The swapper keeps putting one source or the other in the target's place until stop();
    // swaps() counts the replacements.
    test::PackageSwapper swapper(target, {sources[0], sources[1]});
    QStringList failures;
    int opens = 0;
    // Long enough for many swaps to fall inside an open, even on a busy machine.
    for (; opens < 400 || swapper.swaps() < 400; ++opens) {
        // Caps the loop at 20000 opens, so a swapper that stalls ends the loop, and the swap-count
        // check below then fails.
        if (opens >= 20000)
            break;
        try {
            const ZipReader reader = ZipReader::fromFile(target);
            for (const EntryInfo& entry : reader.entries())
                reader.check(entry.index);
            // The two packages hold only 2 or 3 entries, so any other count means a mixed read.
            if (reader.count() != 2 && reader.count() != 3)
                failures << QStringLiteral("%1 entradas").arg(reader.count());
        } catch (const ZipError& e) {
            failures << e.message();
        }
    }
    swapper.stop();
    EXPECT_GE(swapper.swaps(), 400);
    // The streamed text, including failures.first(), is evaluated only when the expectation fails,
    // and the list is then non-empty.
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << opens
                                    << " opens failed: " << failures.first().toStdString();
}
