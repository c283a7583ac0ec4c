/*
 * Tests the picture helpers directly: extensao takes the extension from the last path component,
 * and colocarImagem places a file under the folder's assets either by copying a source or by
 * writing given bytes, replacing any file there and creating missing folders. A missing source
 * throws an Error with a Portuguese message.
 */
#include "logic/bloc/editor_imagens.h"

#include "core/errors/errors.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace trovaleza::test {
namespace {

TEST(EditorImagensTest, ExtensionIsTakenFromTheFileNameOnly) {
    // A dotted folder gives no extension, a double extension gives only its last part, and a name
    // that starts with a dot counts whole as the extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/fotos/gravura.JPG", ".JPG"}, {"/fotos/arquivo.tar.gz", ".gz"},
        {"/fotos.d/gravura", ""},       {"gravura", ""},
        {"/fotos/.oculto", ".oculto"},
    };
    for (const auto& [arquivo, esperado] : cases)
        EXPECT_EQ(imagens::extensao(QString::fromUtf8(arquivo)), QString::fromUtf8(esperado))
            << arquivo;
}

TEST(EditorImagensTest, CopyAndWriteReplaceAnExistingFileAndCreateTheFolder) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString origem = QDir(pasta.path()).filePath("origem.png");
    ASSERT_TRUE(writeFile(origem, "novo"));
    const QString destino = QDir(pasta.path()).filePath("trabalho/assets/capa_1.png");

    // With no bytes given the source is copied; neither trabalho nor its assets exists yet.
    imagens::colocarImagem(QDir(pasta.path()).filePath("trabalho"), "capa_1.png", origem, {});
    EXPECT_EQ(readFile(destino), QByteArray("novo"));
    ASSERT_TRUE(writeFile(origem, "mais novo"));
    imagens::colocarImagem(QDir(pasta.path()).filePath("trabalho"), "capa_1.png", origem, {});
    EXPECT_EQ(readFile(destino), QByteArray("mais novo"));
    // With no source path the given bytes are written instead.
    imagens::colocarImagem(QDir(pasta.path()).filePath("trabalho"), "capa_1.png", {}, "bytes");
    EXPECT_EQ(readFile(destino), QByteArray("bytes"));
}

TEST(EditorImagensTest, MissingSourceThrowsAPortugueseError) {
    QTemporaryDir pasta;
    try {
        imagens::colocarImagem(pasta.path(), "x.png", QDir(pasta.path()).filePath("nada.png"), {});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("Não foi possível copiar")) << e.message().toStdString();
        // The message opens with the copy phrase and ends with the reason for a missing file.
        EXPECT_TRUE(e.message().endsWith(": o arquivo ou a pasta não existe."))
            << e.message().toStdString();
    }
}

} // namespace
} // namespace trovaleza::test
