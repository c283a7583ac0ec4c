#include "logic/bloc/editor_imagens.h"

#include "core/errors/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace trovaleza::imagens {

QString extensao(const QString& arquivo) {
    const QString nome = QFileInfo(arquivo).fileName();
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    return ponto < 0 ? QString() : nome.mid(ponto);
}

void colocarImagem(const QString& pasta, const QString& nome, const QString& origem,
                   const QByteArray& bytes) {
    const QString destinoPasta = QDir(pasta).filePath(QStringLiteral("assets"));
    if (!QDir().mkpath(destinoPasta))
        throw Error(QStringLiteral("não foi possível criar a pasta %1").arg(destinoPasta));
    const QString destino = QDir(destinoPasta).filePath(nome);
    if (origem.isEmpty()) {
        QSaveFile arquivo(destino);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() ||
            !arquivo.commit())
            throw Error(QStringLiteral("não foi possível gravar %1: %2")
                            .arg(destino, arquivo.errorString()));
        return;
    }
    std::error_code erro;
    std::filesystem::copy_file(std::filesystem::path(origem.toStdU16String()),
                               std::filesystem::path(destino.toStdU16String()),
                               // QFile::copy would refuse an existing target
                               std::filesystem::copy_options::overwrite_existing, erro);
    if (erro)
        throw Error(QStringLiteral("não foi possível copiar %1 para %2: %3")
                        .arg(origem, destino, QString::fromLocal8Bit(erro.message())));
}

bool alvoValido(const QString& alvo) {
    return !alvo.isEmpty() && alvo != QStringLiteral("..") && !alvo.contains(QLatin1Char('/')) &&
           !alvo.contains(QLatin1Char('\\'));
}

} // namespace trovaleza::imagens
