#include "data/services/zip/zip_archive.h"
#include "logic/services/epub/epub_writer.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace trovaleza::epub;

namespace {

QByteArray encoded(const char* format, QColor colour = Qt::darkRed) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 1x1 GIF (Qt reads GIF but cannot write it).
const QByteArray kGif = QByteArray::fromHex(
    "47494638396101000100800000000000ffffff21f90401000000002c000000000100010000020144003b");

// Runs epubcheck on all files in one Java start; true when none has an error.
bool epubcheck(const QStringList& files, QString* output) {
    QProcess java;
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
    return java.exitStatus() == QProcess::NormalExit && java.exitCode() == 0 &&
           !output->contains(QStringLiteral("ERROR")) && !output->contains(QStringLiteral("FATAL"));
}

} // namespace

TEST(EpubExport, ValidEpubs) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(test::writeFile(base + "/assets/cover.png", encoded("PNG")));
    ASSERT_TRUE(test::writeFile(base + "/assets/foto.jpg", encoded("JPEG")));
    ASSERT_TRUE(test::writeFile(base + "/assets/anim.GIF", kGif));
    ASSERT_TRUE(test::writeFile(base + "/assets/velho.bmp", encoded("BMP")));
    ASSERT_TRUE(test::writeFile(base + "/outros/foto.jpg", encoded("JPEG", Qt::blue)));
    BookSource source;
    source.titulo = QStringLiteral("A Peleja & o <Diabo>");
    source.autor = QStringLiteral("Zé \"da\" Silva");
    source.baseDir = base;
    source.pages = {
        {1, QStringLiteral("Título\nAutor"), QStringLiteral("assets/cover.png"),
         QStringLiteral("Verso & um\nverso <dois>\x01\n\n\nterceiro"), true},
        {2, {}, QStringLiteral("assets/foto.jpg"), QStringLiteral("a\nb"), false},
        {3, {}, QStringLiteral("assets/anim.GIF"), {}, false},
        {4, {}, QStringLiteral("outros/foto.jpg"), QStringLiteral("x"), false},
        {5, {}, QStringLiteral("assets/velho.bmp"), QStringLiteral("y"), false},
        {6, {}, QStringLiteral("assets/cover.png"), QStringLiteral("z"), false},
        {7, {}, QStringLiteral("assets/falta.png"), QStringLiteral("z"), false},
    };
    const QString rich = writeEpub(source, dir.filePath("pacote.crd"), encoded("PNG"),
                                   encoded("PNG"), QDateTime::currentDateTime());
    BookSource empty;
    empty.titulo = QStringLiteral("Vazio");
    const QString none = writeEpub(empty, dir.filePath("pacote.crd"), encoded("PNG"),
                                   encoded("PNG"), QDateTime::currentDateTime());
    QString output;
    EXPECT_TRUE(epubcheck({rich, none}, &output)) << output.toStdString();
    std::cerr << output.toStdString();
}
