// Test tool, not installed: saves one booklet into the same package again and again, as a second
// window of the program saving that booklet does, and after every save checks that the package
// on disk is whole (a ZIP whose entries all read back, holding a booklet).
//
//   trovaleza_concurrent_save_tool <cordel.crd> <temporary folder> <saves> <title>
//
// Prints the first failure and ends with status 1; status 0 when every save and check passed.
#include "core/assets/asset_bundle.h"
#include "core/errors/error_text.h"
#include "core/json/json.h"
#include "data/models/cordel_model.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/zip/zip_archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>

using namespace trovaleza;

namespace {

int fail(const QString& what) {
    std::fprintf(stderr, "%s\n", what.toUtf8().constData());
    return 1;
}

// A booklet with a picture and a few pages, so each package takes a moment to write.
CordelModel booklet(const QString& workFolder, const QString& title) {
    CordelModel cordel = CordelModel::vazio();
    PaginaList pages;
    for (int i = 1; i <= 8; ++i)
        pages.append(std::make_shared<const PaginaModel>(PaginaFields{
            .numeroPagina = i, .texto = QStringLiteral("Verso da página %1\n").arg(i).repeated(40)}));
    return cordel.copyWith({
        .capa = cordel.capa->copyWith({.titulo = title, .imagemUrl = QStringLiteral("assets/capa.png")}),
        .paginas = pages,
        .baseDir = workFolder,
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 4)
        return fail(QStringLiteral("uso: trovaleza_concurrent_save_tool <cordel.crd> <pasta "
                                   "temporária> <salvamentos> <título>"));
    const QString target = args[0];
    const QString tempRoot = args[1];
    const int saves = args[2].toInt();
    const QString title = args[3];
    try {
        const QString work = QDir(tempRoot).filePath(QStringLiteral("origem_%1").arg(app.applicationPid()));
        QDir().mkpath(work + QStringLiteral("/assets"));
        QFile picture(work + QStringLiteral("/assets/capa.png"));
        if (!picture.open(QIODevice::WriteOnly) ||
            picture.write(QByteArray("pixels-da-capa-").repeated(20000)) < 0)
            return fail(QStringLiteral("não foi possível preparar a imagem"));
        picture.close();
        CordelRepository repo(std::make_shared<const FolderAssetBundle>(FolderAssetBundle::defaultRoot()),
                              tempRoot);
        for (int i = 1; i <= saves; ++i) {
            repo.salvarPacote(booklet(work, QStringLiteral("%1 %2").arg(title).arg(i)), target,
                              QByteArray("thumb"));
            const zip::ZipReader reader = zip::ZipReader::fromFile(target);
            bool hasBooklet = false;
            for (const zip::EntryInfo& entry : reader.entries()) {
                if (entry.isDirectory)
                    continue;
                reader.check(entry.index);
                if (entry.name == QStringLiteral("projeto.json")) {
                    CordelModel::fromJson(json::parseObject(reader.read(entry.index)));
                    hasBooklet = true;
                }
            }
            if (!hasBooklet)
                return fail(QStringLiteral("salvamento %1: o pacote não tem projeto.json").arg(i));
        }
    } catch (const std::exception& e) {
        return fail(errorLogText(std::current_exception()));
    }
    return 0;
}
