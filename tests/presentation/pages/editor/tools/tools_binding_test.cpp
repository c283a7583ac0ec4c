// The editor screen's adjustments tools: what the screen shows them and what each action sends.
#include "presentation/pages/editor/editor_page_fixture.h"

#include "data/models/capa_bloco_model.h"
#include "data/models/capa_linha_model.h"
#include "presentation/snack_bar.h"
#include "presentation/widgets/tools/editor_compact_toolbar.h"
#include "presentation/widgets/visualizador_paginado.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QSlider>

namespace trovaleza::test {
namespace {

// openTools sets the settings, loads the booklet and opens the page, then clears every event log.
// Each test therefore sees only the events of its own actions. Its helpers look up tool widgets by
// object name inside the toolbar.
class ToolsBindingTest : public EditorPageTest {
protected:
    // Opens the screen with the tools shown, in the side panel or (classic) the bottom bar.
    void openTools(const CordelModel& cordel, bool sidePanel = true,
                   const std::function<void(SettingsModel&)>& change = {}) {
        SettingsModel s;
        s.desktopLayoutMode = sidePanel ? QStringLiteral("workstation") : QStringLiteral("classic");
        s.adjustmentsPanelOpen = true;
        s.rememberAdjustmentsPanelState = true;
        s.featureBloqueioEdicao = true;
        s.featureFlexibleCoverDiagram = true;
        s.defaultPageFontSize = 21;
        for (const char* f : {"editar_margens", "tts_cordel", "posicao_manual_elementos",
                              "mudar_fonte", "trocar_moldura"})
            s.featureFlags.set(QString::fromLatin1(f), true);
        s.featureFlags.set(QStringLiteral("exclusao_rapida_thumbs"), false);
        // change runs after every default above, so a test's tweak overrides any of them.
        if (change)
            change(s);
        // Kept so that tests can compare sent settings, such as fitToHeight and ttsSpeed, with the
        // values the screen started from.
        settingsNow = s;
        fixedSettings().set(s);
        editor().carregado(cordel);
        open();
        // Loading and opening may send events of their own. Clearing only after settle leaves just
        // the test's actions in the logs.
        settle();
        editorEvents.clear();
        settingsEvents.clear();
        ttsEvents.clear();
    }
    // Jumps the carousel straight to a global index and clears the editor and tts logs, so a page
    // turn's own events never count. The settings log is left as it is.
    void goTo(int globalIndex) {
        page->carousel()->jumpToPage(globalIndex);
        QApplication::processEvents();
        editorEvents.clear();
        ttsEvents.clear();
    }
    // Returns nullptr while no toolbar exists, and find then returns nullptr as well instead of
    // dereferencing.
    EditorCompactToolbar* tools() const { return page->findChild<EditorCompactToolbar*>(); }
    template <typename T = QWidget> T* find(const QString& name) const {
        return tools() ? tools()->findChild<T*>(name) : nullptr;
    }
    // ASSERT_NE in a void helper only leaves the helper. processEvents lets the click's queued
    // work run before the caller checks the logs.
    void click(const QString& name) {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        QApplication::processEvents();
    }
    void openSection(const QString& menu) { click(QStringLiteral("menu_") + menu); }
    // The one event of type E sent since the last clear.
    template <typename E> const E& sentOnce() {
        // The static default gives a reference to return when nothing was sent, and the EXPECT
        // reports the wrong count. With several events, the last one is returned.
        static const E none{};
        const auto events = editorEvents.of<E>();
        EXPECT_EQ(events.size(), 1u) << typeid(E).name();
        return events.empty() ? none : *events.back();
    }

    SettingsModel settingsNow;
};

// One title row plus a two-column row with flex 1 and 3. The shown column proportion is then 1 /
// (1 + 3) = 0.25, displayed as "Colunas: 25% / 75%".
CordelModel flexibleCover() {
    CordelModel c = cordelComPaginas(2);
    const LinhasFlexiveis linhas = {
        CapaLinhaModel::simples(CapaBlocoModel::novoTexto(QStringLiteral("Título"), 20)),
        CapaLinhaModel::dupla(
            CapaBlocoModel::novoTexto(QStringLiteral("A"), 12)->copyWith({.flex = 1}),
            CapaBlocoModel::novoTexto(QStringLiteral("B"), 12)->copyWith({.flex = 3})),
    };
    c.capa = c.capa->copyWith(
        {.tipoDiagramacao = QStringLiteral("flexivel"), .linhasFlexiveis = linhas});
    return c;
}

TEST_F(ToolsBindingTest, StyleFontAndMarginActionsReachTheStoreForThePageOnScreen) {
    openTools(cordelComPaginas(2));
    ASSERT_TRUE(tools());
    EXPECT_TRUE(tools()->inputs().isSidePanel);

    // Cover: the title's multiplier, its font, the cover margin.
    click("size_plus");
    EXPECT_EQ(sentOnce<AtualizarEstiloCapa>().campo, "titulo");
    // Emitting activated bypasses the popup. Indices 1, 2 and 3 map to the font names expected
    // below.
    emit find<QComboBox>("font_chooser")->activated(1);
    EXPECT_EQ(sentOnce<AtualizarFonteCapa>().fonte, "Helvetica");
    // Moving the cover margin slider to its maximum sends 20 percent.
    find<QSlider>("margem_capa")->setValue(find<QSlider>("margem_capa")->maximum());
    EXPECT_DOUBLE_EQ(sentOnce<AtualizarMargemImagemCapa>().percent, 20);

    // Inner page: the body's size, the inner font, the page margins.
    goTo(1);
    // The page shows size 18 from its own data, not the default 21. size_plus adds 1, so 18
    // becomes 19 on inner index 0.
    EXPECT_EQ(tools()->inputs().currentFontSize, std::optional<double>(18));
    click("size_plus");
    EXPECT_EQ(sentOnce<AtualizarEstiloPagina>().indice, 0);
    EXPECT_EQ(sentOnce<AtualizarEstiloPagina>().fontSize, std::optional<double>(19));
    emit find<QComboBox>("font_chooser")->activated(2);
    EXPECT_EQ(sentOnce<AtualizarFonteMiolo>().fonte, "Times New Roman");
    // Only the changed margin travels: top becomes 5 at the slider's minimum and left stays unset.
    find<QSlider>("margem_superior")->setValue(find<QSlider>("margem_superior")->minimum());
    EXPECT_FALSE(sentOnce<AtualizarMargensMiolo>().left.has_value());
    EXPECT_EQ(sentOnce<AtualizarMargensMiolo>().top, std::optional<double>(5));

    // Back cover.
    goTo(3);
    emit find<QComboBox>("font_chooser")->activated(3);
    EXPECT_EQ(sentOnce<AtualizarFonteContraCapa>().fonte, "Zaruvevid");

    // Fit to height is a setting: a whole copy with the switch inverted.
    click("encaixar_altura");
    const auto updates = settingsEvents.of<UpdateSettings>();
    ASSERT_EQ(updates.size(), 1u);
    // The whole settings copy is sent with only fitToHeight flipped, so other fields such as
    // defaultPageFontSize 21 survive.
    EXPECT_EQ(updates[0]->settings.fitToHeight, !settingsNow.fitToHeight);
    EXPECT_EQ(updates[0]->settings.defaultPageFontSize, 21);
}

TEST_F(ToolsBindingTest, WholeBookletSwitchesCopyTheBookletCurrentWhenTheyFire) {
    CordelModel c = cordelComPaginas(2);
    openTools(c);
    // Another change arrives after the tools were drawn: the switch keeps it.
    CordelModel later = c;
    later.pageMarginLeftPercent = 44;
    editor().carregado(later);
    settle();
    editorEvents.clear();
    // On the cover, the switch turns off only the cover's border. The copy also keeps the margin
    // of 44 from the later booklet.
    click("exibir_moldura");
    const auto& total = sentOnce<AtualizarCordelTotal>();
    ASSERT_TRUE(total.cordel);
    EXPECT_FALSE(total.cordel->capa->mostrarBorda);
    EXPECT_TRUE(total.cordel->contraCapa->mostrarBorda);
    EXPECT_DOUBLE_EQ(total.cordel->pageMarginLeftPercent, 44);
    editorEvents.clear();
    click("marcar_modelo");
    EXPECT_TRUE(sentOnce<AtualizarCordelTotal>().cordel->isTemplate);

    // goTo cleared the log. On the back cover the same switch flips only the back cover's border.
    goTo(3);
    click("exibir_moldura");
    const auto& back = sentOnce<AtualizarCordelTotal>();
    EXPECT_FALSE(back.cordel->contraCapa->mostrarBorda);
}

TEST_F(ToolsBindingTest, PositionAndLayoutKindFollowThePageKind) {
    openTools(cordelComPaginas(2));
    click("posicao_subir");
    EXPECT_EQ(sentOnce<AtualizarOffsetVerticalCapa>().campo, "titulo");
    // One press moves the element by 0.005, upward positive and downward negative, as the
    // back-cover case shows.
    EXPECT_DOUBLE_EQ(sentOnce<AtualizarOffsetVerticalCapa>().offset, 0.005);
    click("tipo_flexivel");
    EXPECT_EQ(sentOnce<AlterarTipoDiagramacaoCapa>().tipo, "flexivel");

    goTo(3);
    // With no stored selection, the back cover selects biografia, and its position events address
    // that field.
    EXPECT_EQ(tools()->selectedElement(), "biografia");
    click("posicao_descer");
    EXPECT_EQ(sentOnce<AtualizarOffsetVerticalContraCapa>().campo, "biografia");
    EXPECT_DOUBLE_EQ(sentOnce<AtualizarOffsetVerticalContraCapa>().offset, -0.005);
    click("tipo_flexivel");
    EXPECT_EQ(sentOnce<AlterarTipoDiagramacaoContraCapa>().tipo, "flexivel");
}

TEST_F(ToolsBindingTest, FlexibleRowsGetSpacingAndColumnShares) {
    openTools(flexibleCover());
    EXPECT_DOUBLE_EQ(tools()->inputs().rowSpacing, 2.0);
    ASSERT_TRUE(tools()->inputs().columnProportion);
    EXPECT_DOUBLE_EQ(*tools()->inputs().columnProportion, 0.25);
    EXPECT_EQ(find<QLabel>("colunas_label")->text(), "Colunas: 25% / 75%");

    // Spacing rises from 2 to 3 on every row, and the whole row list is sent.
    click("espacamento_plus");
    const auto& rows = sentOnce<AtualizarLinhasCapaFlexivel>();
    ASSERT_EQ(rows.linhas.size(), 2);
    for (const CapaLinhaPtr& linha : rows.linhas)
        EXPECT_DOUBLE_EQ(linha->espacamentoVertical, 3);
    editorEvents.clear();
    click("preset_50");
    const auto& shares = sentOnce<AtualizarLinhasCapaFlexivel>();
    ASSERT_EQ(shares.linhas.size(), 2);
    // The 50 preset sets flex 50 on the first block of the two-column row, which is row index 1.
    EXPECT_EQ(shares.linhas[1]->blocos.at(0)->flex, 50);

    // A flexible back cover without rows: spacing 2, no column control, spacing sends nothing.
    CordelModel c = flexibleCover();
    // Flexible with no rows: spacing shows its default of 2, there is no column control, and the
    // spacing button sends nothing.
    c.contraCapa = c.contraCapa->copyWith({.tipoDiagramacao = QStringLiteral("flexivel")});
    editor().carregado(c);
    settle();
    goTo(3);
    EXPECT_DOUBLE_EQ(tools()->inputs().rowSpacing, 2.0);
    EXPECT_FALSE(tools()->inputs().columnProportion);
    EXPECT_EQ(find("colunas_label"), nullptr);
    click("espacamento_plus");
    EXPECT_EQ(editorEvents.size(), 0);
}

TEST_F(ToolsBindingTest, LocksAskThePasswordOnlyToUnlock) {
    openTools(cordelComPaginas(2, {1}));
    goTo(1);
    EXPECT_TRUE(tools()->inputs().isPageLocked);
    // promptAnswer and prompts belong to the fixture: one sets the prompt's answer, the other
    // records each question shown.
    promptAnswer = false;
    click("bloquear_pagina");
    settle();
    EXPECT_EQ(prompts, QStringList{"Digite a senha do autor para desbloquear esta página:"});
    EXPECT_EQ(editorEvents.count<AlternarBloqueioPagina>(), 0);
    promptAnswer = true;
    prompts.clear();
    click("bloquear_pagina");
    settle();
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(sentOnce<AlternarBloqueioPagina>().indiceGlobal, 1);

    // Locking an unlocked page, and locking every page, never ask.
    goTo(2);
    prompts.clear();
    click("bloquear_pagina");
    click("bloquear_todas");
    settle();
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(sentOnce<AlternarBloqueioPagina>().indiceGlobal, 2);
    EXPECT_TRUE(sentOnce<DefinirBloqueioTodasPaginas>().bloqueada);
    editorEvents.clear();
    click("desbloquear_todas");
    settle();
    EXPECT_EQ(prompts, QStringList{"Digite a senha do autor para desbloquear todas as páginas:"});
    EXPECT_FALSE(sentOnce<DefinirBloqueioTodasPaginas>().bloqueada);
}

TEST_F(ToolsBindingTest, BottomBarPagesAndMenu) {
    openTools(cordelComPaginas(2), false);
    ASSERT_TRUE(tools());
    EXPECT_FALSE(tools()->inputs().isSidePanel);
    openSection("posicao");
    // Opening the position section also switches the carousel into position mode.
    EXPECT_EQ(page->activeMenu(), QStringLiteral("posicao"));
    EXPECT_TRUE(page->carousel()->inputs().positionMode);
    click("tools_back");
    EXPECT_FALSE(page->activeMenu());

    goTo(2);
    openSection("paginas");
    // Clicks every button in the pages section with the given text, then settles so that prompts
    // and deletions are recorded.
    const auto press = [this](const QString& text) {
        for (auto* b : find("section_paginas")->findChildren<QAbstractButton*>())
            if (b->text() == text)
                b->click();
        settle();
    };
    press("Adicionar");
    EXPECT_EQ(prompts, QStringList{"Digite a senha do autor para adicionar novas páginas:"});
    EXPECT_DOUBLE_EQ(sentOnce<AdicionarPagina>().fontSize, 21);
    press("Excluir");
    // Global page 2 is recorded as deletion index 1.
    EXPECT_EQ(deletions, QList<int>{1});
    // The section stays open across the page turn to the cover, where "Excluir" does nothing.
    goTo(0);
    deletions.clear();
    press("Excluir");
    EXPECT_TRUE(deletions.isEmpty());
}

TEST_F(ToolsBindingTest, PlayReadsThePageOnScreenOnlyWithALoadedBooklet) {
    openTools(cordelComPaginas(2));
    // Back to a store that has no booklet.
    editor().set(std::make_shared<const EditorInitial>());
    settle();
    ttsEvents.clear();
    click("tts_play_pause");
    EXPECT_EQ(ttsEvents.count<UpdateTtsSettings>(), 1);
    EXPECT_EQ(ttsEvents.count<StartReading>(), 0);

    editor().carregado(cordelComPaginas(2));
    settle();
    goTo(2);
    click("tts_play_pause");
    // One UpdateTtsSettings carrying settingsNow's speed, then one StartReading with the text of
    // the page on screen.
    ASSERT_EQ(ttsEvents.size(), 2);
    const auto starts = ttsEvents.of<StartReading>();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0]->texto.contains(QStringLiteral("Verso da página 2")));
    EXPECT_EQ(starts[0]->cacheDir, "") << "the booklet has no working folder";
    EXPECT_DOUBLE_EQ(ttsEvents.of<UpdateTtsSettings>()[0]->speed, settingsNow.ttsSpeed);
}

TEST_F(ToolsBindingTest, ReadingThatCannotStartSaysWhyAndThePlayButtonWorksAgain) {
    // The stand-in engine takes every text and never starts speaking: no sound could be made.
    openTools(cordelComPaginas(2));
    TtsBloc& tts = stores.ttsBloc();
    // As the application root makes it.
    tts.add(InitTts{});
    // The reading is given 300 ms to begin speaking, so it stops with the no-sound message well
    // inside the 20000 ms wait below.
    tts.setLimits({.engineComeUpMs = 600000, .speechStartMs = 300, .speechMsPerCharacter = 250});
    click("tts_play_pause");
    ASSERT_TRUE(waitUntil([&] { return tts.state()->status == TtsStateStatus::playing; }));
    ASSERT_TRUE(waitUntil([&] { return SnackBar::current(window.get()) != nullptr; }, 20000));
    EXPECT_EQ(SnackBar::current(window.get())->text(), TtsBloc::kNoSoundMessage);
    // After the failed start the status is stopped, which lets the next press start a new reading.
    EXPECT_EQ(tts.state()->status, TtsStateStatus::stopped);
    QApplication::processEvents();

    ttsEvents.clear();
    click("tts_play_pause");
    EXPECT_EQ(ttsEvents.count<StartReading>(), 1);
}

TEST_F(ToolsBindingTest, ClosingForgetsTheMenuAndSavesOnlyWhenRemembered) {
    // Without memory first: a remembered close saves through the real settings store, whose
    // published result would replace the fixed settings of a later round.
    for (bool remember : {false, true}) {
        SCOPED_TRACE(remember);
        openTools(cordelComPaginas(2), true,
                  [remember](SettingsModel& s) { s.rememberAdjustmentsPanelState = remember; });
        // Open the panel whichever state the settings restored, so panel_close always has a panel
        // to close.
        if (!page->adjustmentsPanelOpen())
            page->toggleAdjustmentsPanel();
        page->setActiveMenu(QStringLiteral("posicao"));
        settingsEvents.clear();
        click("panel_close");
        EXPECT_FALSE(page->adjustmentsPanelOpen());
        EXPECT_FALSE(page->activeMenu());
        const auto updates = settingsEvents.of<UpdateSettings>();
        // Closing always clears the menu and the open flag. A settings update is sent only when
        // the panel state is remembered, and then with the panel marked closed.
        ASSERT_EQ(updates.size(), remember ? 1u : 0u);
        if (remember) {
            EXPECT_FALSE(updates[0]->settings.adjustmentsPanelOpen);
        }
        // The window and page are dropped so the next round opens a new screen.
        page.reset();
        window.reset();
    }
}

} // namespace
} // namespace trovaleza::test

namespace trovaleza::test {
namespace {

TEST_F(ToolsBindingTest, ClosedBottomBarStartsAgainFromTheMainRow) {
    // Without panel memory the toggles below change no setting under the fixed settings.
    openTools(cordelComPaginas(2), false,
              [](SettingsModel& s) { s.rememberAdjustmentsPanelState = false; });
    if (!page->adjustmentsPanelOpen())
        page->toggleAdjustmentsPanel();
    openSection("paginas");
    click("tools_back");
    openSection("voz");
    EXPECT_EQ(tools()->activeMenu(), QStringLiteral("voz"));
    page->toggleAdjustmentsPanel(); // closed from the app bar
    QApplication::processEvents();
    // Closing and reopening the bar leaves no active menu, and the main row's buttons, such as
    // menu_texto, are shown again.
    page->toggleAdjustmentsPanel();
    QApplication::processEvents();
    EXPECT_FALSE(tools()->activeMenu());
    EXPECT_NE(find("menu_texto"), nullptr);
}

TEST_F(ToolsBindingTest, ScreenshotsInTheEditor) {
    for (bool side : {true, false}) {
        openTools(flexibleCover(), side);
        // The side panel is captured on the cover, and the bottom bar on inner page 1 with its
        // text section open.
        goTo(side ? 0 : 1);
        if (!side)
            openSection("texto");
        QApplication::processEvents();
        saveScreenshot(window.get(), side ? QStringLiteral("tools_editor_workstation_cover")
                                          : QStringLiteral("tools_editor_classic_texto"));
        page.reset();
        window.reset();
    }
}

} // namespace
} // namespace trovaleza::test

namespace trovaleza::test {
namespace {

// Unlike visibleDialog, the scan does not stop at the first hit, so the last visible dialog with
// the title wins. It waits up to 3000 ms.
QDialog* shownDialog(const QString& title) {
    QDialog* found = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* d = qobject_cast<QDialog*>(w);
                    d && d->isVisible() && d->windowTitle() == title)
                    found = d;
            return found != nullptr;
        },
        3000);
    return found;
}

TEST_F(ToolsBindingTest, DialogActionsOpenTheDialogsOfThePageOnScreen) {
    openTools(cordelComPaginas(2), true,
              [](SettingsModel& s) { s.featureFlexibleCoverDiagram = false; });
    struct Case {
        int page;
        const char* button;
        QString title;
    };
    const std::vector<Case> cases = {
        {1, "trocar_modelo", QStringLiteral("Escolher Template da Página 1")},
        {1, "aplicar_todas", QStringLiteral("Aplicar estilo ao miolo?")},
        {1, "definir_senha", QStringLiteral("Definir Senha de Proteção")},
        {0, "trocar_modelo", QStringLiteral("Escolher Template da Capa")},
        {0, "escolher_moldura", QStringLiteral("Escolher Moldura do Cordel")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        goTo(c.page);
        click(QString::fromLatin1(c.button));
        QDialog* dialog = shownDialog(c.title);
        ASSERT_NE(dialog, nullptr);
        // reject closes each dialog without accepting it, so the final check can require that no
        // editor event was sent.
        dialog->reject();
        settle();
    }
    EXPECT_EQ(editorEvents.size(), 0) << "a dismissed dialog changes nothing";
}

} // namespace
} // namespace trovaleza::test
