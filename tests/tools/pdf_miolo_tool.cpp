// Test tool, not installed: opens a ".crd" with the package repository and writes one of its
// print products as PDF (the imposed inner pages unless told otherwise), so CTest can check real
// files with outside tools.
//
//   trovaleza_pdf_miolo_tool <booklet.crd> <out.pdf> [--proteger | --sem-protecao]
//                            [--paginas 1,3,4] [--assets <folder holding assets/>]
//                            [--produto miolo|capa|ebook]
#include "core/assets/asset_bundle.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/template_registry.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/pdf/pdf_document.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <exception>

using namespace trovaleza;

namespace {

int usage() {
    std::fprintf(stderr, "uso: trovaleza_pdf_miolo_tool <cordel.crd> <saida.pdf> "
                         "[--proteger|--sem-protecao] [--paginas 1,2] [--assets <pasta>] "
                         "[--produto miolo|capa|ebook]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Both positional arguments come first and in this order; every argument after them is read as
    // an option.
    if (args.size() < 2) {
        return usage();
    }
    const QString crd = args.takeFirst();
    const QString saida = args.takeFirst();
    // Stays unset when neither flag is given and is passed unset into the request; when both flags
    // appear, the later one wins.
    std::optional<bool> protect;
    // Keeps its default-constructed value when --paginas is absent.
    CordelPdfService::PageRange pages;
    QString assets;
    QString produto = QStringLiteral("miolo");
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QStringLiteral("--proteger")) {
            protect = true;
        } else if (option == QStringLiteral("--sem-protecao")) {
            protect = false;
        } else if (option == QStringLiteral("--paginas") && !args.isEmpty()) {
            std::set<int> selected;
            for (const QString& part :
                 args.takeFirst().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool ok = false;
                const int page = part.trimmed().toInt(&ok);
                if (!ok) {
                    return usage();
                }
                selected.insert(page);
            }
            // A second --paginas replaces the first list instead of adding to it.
            pages = selected;
        } else if (option == QStringLiteral("--produto") && !args.isEmpty()) {
            produto = args.takeFirst();
            if (produto != QStringLiteral("miolo") && produto != QStringLiteral("capa") &&
                produto != QStringLiteral("ebook")) {
                return usage();
            }
        } else if (option == QStringLiteral("--assets") && !args.isEmpty()) {
            assets = args.takeFirst();
        } else {
            return usage();
        }
    }
    // The same bundle feeds the template registry, the repository and the PDF service.
    const auto bundle = std::make_shared<const FolderAssetBundle>(
        assets.isEmpty() ? FolderAssetBundle::defaultRoot() : assets);
    try {
        // waitFor blocks until the coroutine finishes, so the templates are registered before the
        // booklet is opened and rendered.
        QCoro::waitFor(TemplateRegistry::inicializar(*bundle));
        const CordelModel cordel = CordelRepository(bundle).abrirArquivoCrd(crd);
        const CordelPdfService service(cordel, SettingsModel{}, bundle);
        // Any other value, including the default "miolo", selects the inner pages.
        const TipoEnum tipo = produto == QStringLiteral("capa")    ? TipoEnum::capa
                              : produto == QStringLiteral("ebook") ? TipoEnum::ebook
                                                                   : TipoEnum::conteudo;
        // Written to the file as it is built; the file appears whole or not at all.
        QSaveFile out(saida);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(saida));
            return 1;
        }
        service.gerarPdfAgora(tipo, PedidoPdf{{}, {}, protect, pages, &out});
        // Until commit the target file is untouched. If an exception leaves this block first, the
        // uncommitted QSaveFile is discarded on destruction and any earlier file at that path
        // stays as it was.
        if (!out.commit()) {
            std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(saida));
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
