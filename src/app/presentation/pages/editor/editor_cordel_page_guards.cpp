// Password prompts and the guarded page deletion; the thumbnail strip.
#include "presentation/pages/editor/editor_cordel_page.h"

#include "data/models/settings_model.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "presentation/dialogs/editor/editor_guards.h"
#include "presentation/seams/file_chooser.h"
#include "presentation/widgets/page_views/capa_flexivel_widget.h"
#include "presentation/widgets/thumbs/seletor_thumbs.h"

namespace trovaleza {

// Hands the password check to the editor's dialog helper with this page as parent and gives back
// that helper's answer unchanged.
QCoro::Task<bool> EditorCordelPage::verificarSenhaSeProtegido(QString mensagem) {
    // Checked against the booklet as it is when the action starts.
    auto ask = editor_dialogs::verificarSenhaSeProtegido(this, cordel(), std::move(mensagem));
    co_return co_await std::move(ask);
}

// Forwards to the dialog helper along with the editor store. `indiceInterno` counts only the inner
// pages, unlike the global index used by the thumbnail strip.
QCoro::Task<bool> EditorCordelPage::tentarExcluirPagina(CordelPtr cordel, int indiceInterno) {
    auto ask =
        editor_dialogs::tentarExcluirPagina(this, editor(), std::move(cordel), indiceInterno);
    co_return co_await std::move(ask);
}

// Builds the flexible view for the cover (`capa` true) or the back cover. Each callback captures
// `capa`, so a single widget type serves both faces and sends its edits to the right one.
QGraphicsView* EditorCordelPage::buildFlexibleView(bool capa, QWidget* parent) {
    auto* view = new pageviews::CapaFlexivelWidget(m_context.assets, parent);
    pageviews::CapaFlexivelWidget::Callbacks cb;
    // Row edits go to the store as an event for the face this view was built for; the view itself
    // keeps no booklet.
    cb.onRowsChanged = [this, capa](const LinhasFlexiveis& linhas) {
        if (capa)
            editor().add(AtualizarLinhasCapaFlexivel{.linhas = linhas});
        else
            editor().add(AtualizarLinhasContraCapaFlexivel{.linhas = linhas});
    };
    cb.onBlockSelected = [this, capa](const QString& bloco) {
        // Global page numbering puts the cover at 0 and the back cover after the inner pages. With
        // 4 inner pages, for example, the back cover's blocks report index 5.
        onFieldSelected(QStringLiteral("flexivel_") + bloco,
                        capa ? 0 : static_cast<int>(cordel()->paginas->size()) + 1);
    };
    cb.pickImage = [this] {
        return escolherArquivoImagem(pageviews::CapaFlexivelWidget::kImageExtensions);
    };
    view->setCallbacks(std::move(cb));
    return view;
}

// Does nothing when the view did not come from buildFlexibleView. Every input is read from
// `cordel` on each call, so the widget always shows the booklet it is given.
void EditorCordelPage::updateFlexibleView(QGraphicsView* view, bool capa, const CordelModel& cordel,
                                          bool modoEdicao) {
    auto* flex = qobject_cast<pageviews::CapaFlexivelWidget*>(view);
    if (!flex)
        return;
    pageviews::CapaFlexivelWidget::Inputs in;
    in.baseDir = cordel.baseDir;
    in.modoEdicao = modoEdicao;
    in.margemPercent = cordel.capa->imagemMargemPercent;
    if (capa) {
        // A face with no flexible rows yet is shown with an empty set of rows.
        in.linhas = cordel.capa->linhasFlexiveis.value_or(LinhasFlexiveis{});
        in.isBloqueada = cordel.capa->isBloqueada();
        in.fonte = cordel.fonteCapa;
        in.mostrarBorda = cordel.capa->mostrarBorda;
        in.bordaUrl = cordel.capa->bordaUrl;
    } else {
        in.linhas = cordel.contraCapa->linhasFlexiveis.value_or(LinhasFlexiveis{});
        in.isBloqueada = cordel.contraCapa->isBloqueada();
        in.fonte = cordel.fonteContraCapa;
        in.mostrarBorda = cordel.contraCapa->mostrarBorda;
        in.bordaUrl = cordel.contraCapa->bordaUrl;
    }
    flex->setInputs(std::move(in));
}

// Builds the strip with its callbacks and a first set of inputs; updateThumbnailStrip refreshes
// them later.
QWidget* EditorCordelPage::buildThumbnailStrip(Qt::Orientation axis, QWidget* parent) {
    auto* strip = new SeletorThumbs(parent);
    SeletorThumbs::Callbacks cb;
    cb.onPageSelected = [this](int globalIndex) { navegarPara(globalIndex); };
    cb.onAddPage = [this] { adicionarPagina(); };
    // The booklet is read when the deletion is asked for, not when the strip is built. A test
    // seam, when set, replaces the prompt.
    cb.onDeletePage = [this](int globalIndex) -> QCoro::Task<bool> {
        const CordelPtr c = cordel();
        // The strip counts globally with the cover at 0, so it subtracts one to get the inner
        // index. Global page 3, for example, is inner page 2.
        auto ask = m_seams.tentarExcluirPagina ? m_seams.tentarExcluirPagina(c, globalIndex - 1)
                                               : tentarExcluirPagina(c, globalIndex - 1);
        co_return co_await std::move(ask);
    };
    strip->setCallbacks(std::move(cb));
    SeletorThumbs::Inputs in;
    in.axis = axis;
    in.cordel = cordel();
    in.paginaAtual = m_screen.currentPage;
    in.exclusaoRapida =
        currentSettings().featureFlags.value(QStringLiteral("exclusao_rapida_thumbs"));
    strip->setInputs(std::move(in));
    return strip;
}

// Starts from the strip's current inputs, so the axis set at build time is kept. Only the booklet,
// the current page and the quick-delete switch are refreshed.
void EditorCordelPage::updateThumbnailStrip(QWidget* strip) {
    auto* thumbs = qobject_cast<SeletorThumbs*>(strip);
    if (!thumbs)
        return;
    SeletorThumbs::Inputs in = thumbs->inputs();
    in.cordel = cordel();
    in.paginaAtual = m_screen.currentPage;
    // Read on every build: the switch may change while the editor is open.
    in.exclusaoRapida =
        currentSettings().featureFlags.value(QStringLiteral("exclusao_rapida_thumbs"));
    thumbs->setInputs(std::move(in));
}

// Each of these dialog methods forwards to the editor dialog helpers with this page and the editor
// store. Any change the dialog makes reaches the booklet through the store.
QCoro::Task<> EditorCordelPage::mostrarDialogoDefinirSenha() {
    auto run = editor_dialogs::mostrarDialogoDefinirSenha(this, editor());
    co_await std::move(run);
}

QCoro::Task<> EditorCordelPage::mostrarDialogoAlterarSenha(CordelPtr cordel) {
    auto run = editor_dialogs::mostrarDialogoAlterarSenha(this, editor(), std::move(cordel));
    co_await std::move(run);
}

QCoro::Task<> EditorCordelPage::mostrarDialogoRemoverSenha(CordelPtr cordel) {
    auto run = editor_dialogs::mostrarDialogoRemoverSenha(this, editor(), std::move(cordel));
    co_await std::move(run);
}

QCoro::Task<> EditorCordelPage::mostrarSeletorTemplates(int indiceGlobal, CordelPtr cordel) {
    auto run =
        editor_dialogs::mostrarSeletorTemplates(this, editor(), indiceGlobal, std::move(cordel));
    co_await std::move(run);
}

QCoro::Task<> EditorCordelPage::mostrarSeletorBordas(CordelPtr cordel) {
    // The border selector is opened for the page currently shown on screen.
    auto run = editor_dialogs::mostrarSeletorBordas(this, editor(), m_screen.currentPage,
                                                    std::move(cordel), m_context.assets);
    co_await std::move(run);
}

QCoro::Task<> EditorCordelPage::mostrarDialogoAplicarEstiloMiolo(CordelPtr cordel,
                                                                 int indiceInterno) {
    auto run = editor_dialogs::mostrarDialogoAplicarEstiloMiolo(this, editor(), std::move(cordel),
                                                                indiceInterno);
    co_await std::move(run);
}

QCoro::Task<> EditorCordelPage::mostrarMenuAdicionarLinhaFlexivel(CordelPtr cordel,
                                                                  double fontSize) {
    // The rows are taken from the store when the choice is made, not from `cordel`.
    (void)cordel;
    // The new row goes to the page currently shown, with the font size passed in by the caller.
    auto run =
        editor_dialogs::mostrarMenuAdicionarLinhaFlexivel(this, editor(), m_screen.currentPage, fontSize);
    co_await std::move(run);
}

} // namespace trovaleza
