/*
 * Helps the editor put pictures into a booklet folder: it takes the extension from a file name,
 * writes or copies a picture into the folder's assets subfolder, and checks a target word before
 * it joins a file name. Each failure is thrown as trovaleza::Error with a Portuguese message.
 */
#include "logic/bloc/editor_imagens.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/files/atomic_file.h"
#include "core/files/file_paths.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace trovaleza::imagens {

QString extensao(const QString& arquivo) {
    const QString nome = QFileInfo(arquivo).fileName();
    // Searching only the bare name keeps folder dots out: "a/b.c/foto.PNG" gives "foto.PNG", last
    // dot at 4, so ".PNG"; "LEIAME" has none (-1) and gives an empty string.
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    return ponto < 0 ? QString() : nome.mid(ponto);
}

void colocarImagem(const QString& pasta, const QString& nome, const QString& origem,
                   const QByteArray& bytes) {
    const QString destinoPasta = QDir(pasta).filePath(QStringLiteral("assets"));
    if (!QDir().mkpath(destinoPasta))
        throw Error(QStringLiteral("não foi possível criar a pasta %1").arg(destinoPasta));
    const QString destino = QDir(destinoPasta).filePath(nome);
    // With no source path the given bytes are written atomically; otherwise the bytes are ignored
    // and the file is copied.
    if (origem.isEmpty()) {
        files::writeFileAtomically(destino, bytes);
        return;
    }
    std::error_code erro;
    std::filesystem::copy_file(files::toFsPath(origem), files::toFsPath(destino),
                               // QFile::copy would refuse an existing target
                               std::filesystem::copy_options::overwrite_existing, erro);
    // The user text adds the system's wording for the code; the library's own message travels as
    // the second argument.
    if (erro)
        throw Error(QStringLiteral("Não foi possível copiar %1 para %2: %3.")
                        .arg(origem, destino, systemErrorText(erro.value())),
                    QString::fromLocal8Bit(erro.message()));
}

// Rejecting "..", "/" and "\\" keeps the word from naming a parent folder or reaching into another
// one.
bool alvoValido(const QString& alvo) {
    return !alvo.isEmpty() && alvo != QStringLiteral("..") && !alvo.contains(QLatin1Char('/')) &&
           !alvo.contains(QLatin1Char('\\'));
}

} // namespace trovaleza::imagens
