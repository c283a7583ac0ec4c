// The editor's adjustments tools, in the workstation's side panel or the classic layout's
// bottom bar: what the tools are shown, and what each of their actions does.
#include "presentation/pages/editor/editor_cordel_page.h"

#include "data/models/cordel_model.h"
#include "data/services/template_registry.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/bloc/tts_bloc.h"
#include "presentation/dialogs/editor/editor_guards.h"
#include "presentation/snack_bar.h"
#include "presentation/store_provider.h"
#include "presentation/widgets/tools/editor_compact_toolbar.h"
#include "presentation/widgets/tools/voice_commands.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace trovaleza {

namespace {

// Every row with the new spacing below it.
LinhasFlexiveis withSpacing(const LinhasFlexiveis& linhas, double espacamento) {
    // Builds a new list rather than altering the given rows; each row keeps everything except its
    // vertical spacing. An empty list gives an empty list.
    LinhasFlexiveis out;
    for (const CapaLinhaPtr& linha : linhas)
        out << linha->copyWith({.espacamentoVertical = espacamento});
    return out;
}

// The voice controls follow every state of the reading-aloud store (listened to once, for as
// long as the tools live).
void followReadingAloud(TtsBloc& bloc, EditorCompactToolbar& tools,
                        const std::function<void(EditorCompactToolbar*)>& redraw) {
    // The dynamic property marks a toolbar that is already subscribed. Every redraw and every
    // voice-button press calls this, so without the mark each call would add another listener.
    if (tools.property("followsReadingAloud").toBool())
        return;
    tools.setProperty("followsReadingAloud", true);
    // The listener checks the guard before redrawing, so a status change that arrives after the
    // toolbar is destroyed redraws nothing.
    QPointer<EditorCompactToolbar> target(&tools);
    // before is null for the first state heard, which always triggers a redraw. After that, only a
    // change of status does; other state changes are ignored.
    bloc.listen(&tools,
                [redraw, target](const TtsBloc::StatePtr& before, const TtsBloc::StatePtr& now) {
                    // The tools show the reading status only.
                    if (target && (!before || before->status != now->status))
                        redraw(target);
                });
}

} // namespace

// The toolbar is built with its callbacks only. Everything it shows comes later through
// updateToolsWidget, which also works out the side-panel form from the widget's identity.
QWidget* EditorCordelPage::buildToolsWidget(bool isSidePanel, QWidget* parent) {
    (void)isSidePanel; // the inputs say which form the tools take
    // The reading-aloud store is made only once something reads it: the tools follow it from
    // then on (a redraw that finds it, or the first press of a voice button).
    auto toolsWidget = std::make_shared<QPointer<EditorCompactToolbar>>();
    const auto followTts = [this, toolsWidget] {
        // Before the toolbar is stored, and after it is gone, there is nothing to follow, so the
        // call does nothing.
        if (*toolsWidget)
            followReadingAloud(tts(), **toolsWidget,
                               [this](EditorCompactToolbar* t) { updateToolsWidget(t); });
    };

    // Each action reads the page on screen and the booklet when it runs.
    ToolbarActions a;
    addTextActions(a);
    addMarginActions(a);
    addPageActions(a);
    addChooserActions(a);
    addCoverActions(a);
    addLayoutActions(a);
    addLockActions(a);
    // The voice actions receive followTts so that the first press subscribes the toolbar to the
    // reading-aloud store.
    addVoiceActions(a, followTts);
    addPanelActions(a);

    // The toolbar takes the actions by move, and the given parent owns it.
    auto* tools = new EditorCompactToolbar(std::move(a), parent);
    *toolsWidget = tools;
    return tools;
}

// Screen pages are numbered 0 for the cover, 1 to n for the inner pages and n + 1 for the back
// cover. With 4 inner pages the back cover is page 5.
int EditorCordelPage::innerPageCount() const {
    return int(cordel()->paginas->size());
}

bool EditorCordelPage::showsCover() const {
    return m_screen.currentPage == 0;
}

// With no inner pages, the back cover is screen page 1.
bool EditorCordelPage::showsBackCover() const {
    return m_screen.currentPage == innerPageCount() + 1;
}

void EditorCordelPage::addTextActions(ToolbarActions& a) {
    a.onUpdateStyle = [this](std::optional<double> size, std::optional<QString> align,
                             std::optional<bool> bold) {
        onUpdateStyleCallback(size, std::move(align), bold);
    };
    a.onUpdateLineHeight = [this](double v) { onUpdateLineHeightCallback(v); };
    a.onColumnProportionChanged = [this](double v) { onUpdateColumnProportionCallback(v); };
    // The font goes to the cover, the back cover or the inner pages, depending on the page on
    // screen. Every inner page shares one font, so changing it on any inner page changes all of
    // them.
    a.onFontChanged = [this](const QString& fonte) {
        if (showsCover())
            editor().add(AtualizarFonteCapa{.fonte = fonte});
        else if (showsBackCover())
            editor().add(AtualizarFonteContraCapa{.fonte = fonte});
        else
            editor().add(AtualizarFonteMiolo{.fonte = fonte});
    };
}

void EditorCordelPage::addMarginActions(ToolbarActions& a) {
    // Inner-page margins are sent whatever page is on screen. Either value can be absent.
    a.onMarginsChanged = [this](std::optional<double> left, std::optional<double> top) {
        editor().add(AtualizarMargensMiolo{.left = left, .top = top});
    };
    a.onCoverMarginChanged = [this](double v) {
        editor().add(AtualizarMargemImagemCapa{.percent = v});
    };
    // Fit-to-height is a user setting, not part of the booklet, so it goes through the settings
    // store and is flipped on each press.
    a.onToggleFitToHeight = [this] {
        updateSettings([](SettingsModel& s) { s.fitToHeight = !s.fitToHeight; });
    };
}

void EditorCordelPage::addPageActions(ToolbarActions& a) {
    a.onAddPage = [this] { adicionarPagina(); };
    a.onDeleteCurrentPage = [this] {
        // Only inner pages can be deleted; the cover (0) and the back cover (n + 1) are ignored.
        // The screen number becomes a zero-based inner index, so screen page 3 is inner index 2.
        if (m_screen.currentPage < 1 || m_screen.currentPage > innerPageCount())
            return;
        // When the seam is set, it receives the deletion request instead of the page's own
        // tentarExcluirPagina.
        if (m_seams.tentarExcluirPagina)
            m_seams.tentarExcluirPagina(cordel(), m_screen.currentPage - 1);
        else
            tentarExcluirPagina(cordel(), m_screen.currentPage - 1);
    };
}

void EditorCordelPage::addChooserActions(ToolbarActions& a) {
    a.onChangeTemplate = [this] {
        editor_dialogs::mostrarSeletorTemplates(this, editor(), m_screen.currentPage, cordel());
    };
    a.onChooseBorder = [this] {
        editor_dialogs::mostrarSeletorBordas(this, editor(), m_screen.currentPage, cordel(),
                                             m_context.assets);
    };
    a.onApplyStyleToAll = [this] {
        editor_dialogs::mostrarDialogoAplicarEstiloMiolo(this, editor(), cordel(), indiceInterno());
    };
    a.onAddFlexibleRow = [this] {
        editor_dialogs::mostrarMenuAdicionarLinhaFlexivel(this, editor(), m_screen.currentPage,
                                                          currentSettings().defaultPageFontSize);
    };
}

void EditorCordelPage::addCoverActions(ToolbarActions& a) {
    // The border flag exists only on the cover and the back cover, so on an inner page this does
    // nothing. The whole booklet is replaced by a copy in which that one flag differs.
    a.onMostrarBordaChanged = [this](bool on) {
        const CordelPtr c = cordel();
        if (showsCover())
            editor().add(
                AtualizarCordelTotal{.cordel = std::make_shared<const CordelModel>(c->copyWith(
                                         {.capa = c->capa->copyWith({.mostrarBorda = on})}))});
        else if (showsBackCover())
            editor().add(AtualizarCordelTotal{
                .cordel = std::make_shared<const CordelModel>(
                    c->copyWith({.contraCapa = c->contraCapa->copyWith({.mostrarBorda = on})}))});
    };
    // The template flag belongs to the whole booklet and is sent from any page.
    a.onTemplateFlagChanged = [this](bool on) {
        editor().add(AtualizarCordelTotal{
            .cordel = std::make_shared<const CordelModel>(cordel()->copyWith({.isTemplate = on}))});
    };
    a.onCapaOffsetChanged = [this](const QString& campo, double offset) {
        editor().add(AtualizarOffsetVerticalCapa{.campo = campo, .offset = offset});
    };
    a.onContraCapaOffsetChanged = [this](const QString& campo, double offset) {
        editor().add(AtualizarOffsetVerticalContraCapa{.campo = campo, .offset = offset});
    };
}

void EditorCordelPage::addLayoutActions(ToolbarActions& a) {
    // A layout type applies only to the cover or the back cover; on inner pages nothing is sent.
    a.onTipoDiagramacaoChanged = [this](const QString& tipo) {
        if (showsCover())
            editor().add(AlterarTipoDiagramacaoCapa{.tipo = tipo});
        else if (showsBackCover())
            editor().add(AlterarTipoDiagramacaoContraCapa{.tipo = tipo});
    };
    // Every flexible row on the side shown gets the same spacing. A side without flexible rows, or
    // an inner page, sends nothing. The toolbar reads the value back from the first row.
    a.onRowSpacingChanged = [this](double v) {
        const CordelPtr c = cordel();
        if (showsCover() && c->capa->linhasFlexiveis)
            editor().add(
                AtualizarLinhasCapaFlexivel{.linhas = withSpacing(*c->capa->linhasFlexiveis, v)});
        else if (showsBackCover() && c->contraCapa->linhasFlexiveis)
            editor().add(AtualizarLinhasContraCapaFlexivel{
                .linhas = withSpacing(*c->contraCapa->linhasFlexiveis, v)});
    };
}

void EditorCordelPage::addLockActions(ToolbarActions& a) {
    // The lock is passed the screen page number, not the inner index.
    a.onTogglePageLock = [this] { alternarBloqueioPagina(m_screen.currentPage); };
    a.onLockAll = [this] { bloquearTodas(); };
    a.onUnlockAll = [this] { desbloquearTodas(); };
    a.onSetPassword = [this] { editor_dialogs::mostrarDialogoDefinirSenha(this, editor()); };
    a.onChangePassword = [this] {
        editor_dialogs::mostrarDialogoAlterarSenha(this, editor(), cordel());
    };
    a.onRemovePassword = [this] {
        editor_dialogs::mostrarDialogoRemoverSenha(this, editor(), cordel());
    };
}

void EditorCordelPage::addVoiceActions(ToolbarActions& a, const std::function<void()>& followTts) {
    // The toolbar subscribes before any command is sent, so the status change those commands cause
    // is heard and redrawn.
    a.onPlayPause = [this, followTts] {
        followTts();
        // A failure can be reported after the page is gone. The guard then drops the message
        // instead of showing it on a destroyed widget.
        const auto tellFailure = [page = QPointer<EditorCordelPage>(this)](const QString& text) {
            if (page)
                SnackBar::showError(page, text);
        };
        // playPause chooses the commands from the current reading status, the settings, the editor
        // state and the page on screen. Each command is a variant, and std::visit passes its
        // concrete event type to the reading-aloud store, in the order the commands were returned.
        for (const VoiceCommands::Command& command :
             VoiceCommands::playPause(tts().state()->status, currentSettings(), editor().state(),
                                      m_screen.currentPage, tellFailure))
            std::visit([this](const auto& event) { tts().add(event); }, command);
    };
    a.onStop = [this, followTts] {
        followTts();
        tts().add(StopReading{});
    };
}

void EditorCordelPage::addPanelActions(ToolbarActions& a) {
    a.onMenuChanged = [this](const std::optional<QString>& menu) { setActiveMenu(menu); };
    // Clears the open flag and the active menu on screen. The closed state is saved in the
    // settings only when the panel state is to be remembered. render() then redraws the layout,
    // and the next update of the tools resets them.
    a.onClose = [this] {
        m_screen.adjustmentsPanelOpen = false;
        m_screen.activeMenu.reset();
        if (currentSettings().rememberAdjustmentsPanelState)
            updateSettings([](SettingsModel& s) { s.adjustmentsPanelOpen = false; });
        render();
    };
}

void EditorCordelPage::updateToolsWidget(QWidget* widget) {
    // Widgets other than the compact toolbar are ignored.
    auto* tools = qobject_cast<EditorCompactToolbar*>(widget);
    if (!tools)
        return;
    // The tools follow the settings (their flags, the remembered panel): they are built once the
    // settings are loaded, not once before and again when they arrive.
    if (settings().state()->isLoading)
        return;
    // A closed panel gets no new inputs; its state is only reset.
    if (!m_screen.adjustmentsPanelOpen) {
        // Closed tools start again from the main row when they open.
        tools->resetState();
        return;
    }
    const CordelPtr c = cordel();
    const SettingsModel& s = currentSettings();
    const int n = int(c->paginas->size());
    const int page = m_screen.currentPage;
    // These use the same numbering as showsCover and showsBackCover, applied to the local snapshot
    // c.
    const bool cover = page == 0;
    const bool back = page == n + 1;
    // The routing resolves which field the text controls act on. Its values can be empty
    // optionals, for example when no field applies or a flexible block cannot be found.
    const StyleRouting routing = styleRouting();
    const StyleRouting::Values values = routing.values();

    ToolbarInputs in;
    // The form is chosen by identity: the side panel's widget gets the side form, and any other
    // widget gets the bottom-bar form.
    in.isSidePanel = widget == m_sidePanel;
    in.paginaAtual = page;
    in.totalPaginas = n;
    in.selectedFieldKey = routing.effectiveKey();
    in.currentFontSize = values.size;
    in.currentTextAlign = values.align;
    in.currentBold = values.bold;
    in.currentLineHeight = values.lineHeight;
    in.currentFont = cover ? c->fonteCapa : back ? c->fonteContraCapa : c->fonteMiolo;
    in.marginLeftPercent = c->pageMarginLeftPercent;
    in.marginTopPercent = c->pageMarginTopPercent;
    in.coverMarginPercent = c->capa->imagemMargemPercent;
    in.fitToHeight = s.fitToHeight;
    in.isFullScreenCover = TemplateRegistry::getCapa(c->capa->templateId).isFullScreenImage();
    in.isTemplate = c->isTemplate;
    // Inner pages have no border flag of their own, so they always report true.
    in.mostrarBorda = cover ? c->capa->mostrarBorda : back ? c->contraCapa->mostrarBorda : true;
    in.autorOffsetY = c->capa->autorOffsetY;
    in.tituloOffsetY = c->capa->tituloOffsetY;
    in.imagemOffsetY = c->capa->imagemOffsetY;
    in.rodapeOffsetY = c->capa->rodapeOffsetY;
    in.biografiaOffsetY = c->contraCapa->biografiaOffsetY;
    in.logoOffsetY = c->contraCapa->logoOffsetY;
    in.imagensApoioOffsetY = c->contraCapa->imagensApoioOffsetY;
    in.contatosOffsetY = c->contraCapa->contatosOffsetY;
    if (cover)
        in.tipoDiagramacao = c->capa->tipoDiagramacao;
    else if (back)
        in.tipoDiagramacao = c->contraCapa->tipoDiagramacao;
    // On an inner page this picks the back cover's rows, but the next statement uses them only on
    // the cover or back cover.
    const std::optional<LinhasFlexiveis>& linhas =
        cover ? c->capa->linhasFlexiveis : c->contraCapa->linhasFlexiveis;
    // The toolbar shows the first row's spacing. It falls back to 2.0 when the rows are absent or
    // empty, and on every inner page.
    in.rowSpacing = (cover || back) && linhas && !linhas->isEmpty()
                        ? linhas->first()->espacamentoVertical
                        : 2.0;
    // The proportion is set only when the side shown has a row of exactly two blocks; otherwise it
    // keeps ToolbarInputs' default.
    if (routing.twoBlockRow())
        in.columnProportion = routing.columnProportion();
    in.isPageLocked = paginaAtualBloqueada();
    in.hasPassword = c->temSenhaProtecao();
    in.useButtonsInsteadOfSliders = s.useButtonsInsteadOfSliders;
    in.featureFlexibleCoverDiagram = s.featureFlexibleCoverDiagram;
    in.featureBloqueioEdicao = s.featureBloqueioEdicao;
    in.featureFlags = s.featureFlags;
    // The store is followed and its status shown only when it already exists, so a redraw never
    // causes it to be made.
    if (m_context.stores.hasTtsBloc()) {
        followReadingAloud(tts(), *tools,
                           [this](EditorCompactToolbar* t) { updateToolsWidget(t); });
        in.ttsStatus = tts().state()->status;
    }
    // The inputs are handed over in one call, after every field is filled.
    tools->setInputs(in);
}

} // namespace trovaleza
