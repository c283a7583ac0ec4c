#pragma once

#include <QByteArray>
#include <QString>

namespace trovaleza::imagens {

// The extension of the file's own name, from its last dot (dot and letter case kept); empty
// when the name has none. A dot in a folder name never counts.
QString extensao(const QString& arquivo);

// Creates `pasta`/assets when missing and puts a picture there under `nome`, replacing a file of
// that name: a copy of `origem`, or `bytes` when `origem` is empty. Throws trovaleza::Error.
// Blocking: call it from a worker.
void colocarImagem(const QString& pasta, const QString& nome, const QString& origem,
                   const QByteArray& bytes);

// Whether a processed-picture target word may become part of a file name.
bool alvoValido(const QString& alvo);

} // namespace trovaleza::imagens
