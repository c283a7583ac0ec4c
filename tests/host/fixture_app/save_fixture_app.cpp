// A stand-in app library that keeps a booklet open in a real editor store: it opens the package
// named by its first argument and, once it is open, prints "open:" and the working folder, starts
// saving it to the package named by its second argument and prints "saving". The store is a
// child of the view, so it goes when the host tears the view down, as the real app's does, and it
// finishes its work when the program quits, as the real app's does.

#include "core/assets/asset_bundle.h"
#include "core/log/log.h"
#include "data/models/cordel_model.h"
#include "data/repositories/cordel_repository.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "trovaleza_engine.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

using namespace trovaleza;

extern "C" Q_DECL_EXPORT void trovaleza_app_entry(int argc, const char* const* argv, void*,
                                                  void* view) {
    auto* widget = static_cast<QWidget*>(view);
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(new QLabel(QStringLiteral("Salvando"), widget));
    if (argc < 2)
        return;
    const QString source = QString::fromUtf8(argv[0]);
    const QString target = QString::fromUtf8(argv[1]);
    auto* bloc = new EditorCordelBloc(std::make_shared<CordelRepository>(
        std::make_shared<const FolderAssetBundle>(FolderAssetBundle::defaultRoot())));
    bloc->setParent(widget);
    bloc->listen(bloc, [bloc, source, target](const auto&, const auto& now) {
        auto carregado = std::dynamic_pointer_cast<const EditorCarregado>(now);
        if (!carregado || carregado->cordel->path != source)
            return;
        std::printf("open:%s\n", qPrintable(carregado->cordel->baseDir.value_or(QString())));
        bloc->add(AbrirSalvarCrd{.arquivo = target, .cordel = carregado->cordel});
        std::printf("saving\n");
        std::fflush(stdout);
    });
    bloc->add(AbrirArquivoCrd{.arquivo = source});
    // As the app root does when the program quits.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, bloc,
                     [bloc] { bloc->concluirTrabalhoPendente(); });
}
