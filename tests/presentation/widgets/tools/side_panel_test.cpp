/*
 * Checks the side-panel form of the tools: which cards appear for each page kind, layout kind and
 * switch, what each card shows for the stored inputs, and what its controls send. Tests build
 * inputs through side(), which sets isSidePanel and turns on the usual switches. They then show a
 * 340-wide window and compare card titles, labels, enabled states and the recorded Sent calls.
 * Ranges are checked at their ends for line height, spacing, columns and margins. The last test
 * pins that the panel never reports a menu change.
 */
#include "presentation/widgets/tools/toolbar_fixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace trovaleza::test {
namespace {

using Panel = ToolbarTest;

// The lock switch is not among these, so the lock card appears only where a case sets
// featureBloqueioEdicao itself.
ToolbarInputs side(ToolbarInputs in) {
    in.isSidePanel = true;
    for (const char* f : {"editar_margens", "tts_cordel", "posicao_manual_elementos", "mudar_fonte",
                          "trocar_moldura"})
        in.featureFlags.set(QString::fromLatin1(f), true);
    return in;
}

// Card titles as cardTitles() reads them from each card's cardTitle property, emoji included.
const QString kStyle = QStringLiteral("🔤 Estilo de Texto");
const QString kLayout = QStringLiteral("🎨 Diagramação da Página");
const QString kTemplates = QStringLiteral("📄 Modelos e Molduras");
const QString kMargins = QStringLiteral("📐 Margens e Enquadramento");
const QString kPosition = QStringLiteral("📍 Posição dos Elementos");
const QString kLock = QStringLiteral("🔒 Bloqueio de Edição");
const QString kVoice = QStringLiteral("🔊 Leitura por Voz");

// Each case shows its inputs in the same window, checks the card titles in order, and checks named
// controls that must or must not exist.
TEST_F(Panel, CardsFollowPageKindLayoutAndSwitches) {
    struct Case {
        const char* name;
        ToolbarInputs inputs;
        QStringList cards;
        QStringList present;
        QStringList absent;
    };
    ToolbarInputs inner = side(innerPage());
    ToolbarInputs coverClassic = side(cover());
    coverClassic.featureFlexibleCoverDiagram = true;
    ToolbarInputs backFlexible = side(backCover());
    backFlexible.featureFlexibleCoverDiagram = true;
    backFlexible.tipoDiagramacao = QStringLiteral("flexivel");
    ToolbarInputs backFeatureOff = backFlexible;
    backFeatureOff.featureFlexibleCoverDiagram = false;
    ToolbarInputs switchesOff = side(innerPage());
    // Turning off margins, voice and font drops their cards and the font chooser, while the lock
    // feature adds the lock card.
    for (const char* f : {"editar_margens", "tts_cordel", "mudar_fonte"})
        switchesOff.featureFlags.set(QString::fromLatin1(f), false);
    switchesOff.featureBloqueioEdicao = true;
    // The flexible back cover has a layout card but no position card; the same page with the
    // feature off shows position and no layout card.
    const std::vector<Case> cases = {
        {"inner page",
         inner,
         {kStyle, kTemplates, kMargins, kVoice},
         {"aplicar_todas", "trocar_modelo", "margem_esquerda", "margem_superior", "font_chooser",
          "marcar_modelo"},
         {"exibir_moldura", "escolher_moldura", "margem_capa", "tipo_classica"}},
        {"classic cover, flexible feature on",
         coverClassic,
         {kStyle, kLayout, kTemplates, kMargins, kPosition, kVoice},
         {"tipo_classica", "trocar_modelo", "escolher_moldura", "exibir_moldura", "margem_capa"},
         {"aplicar_todas", "espacamento_label", "adicionar_linha", "margem_esquerda"}},
        {"flexible back cover",
         backFlexible,
         {kStyle, kLayout, kTemplates, kMargins, kVoice},
         {"espacamento_label", "adicionar_linha", "escolher_moldura"},
         {"trocar_modelo", "colunas_label", "posicao_elemento"}},
        {"flexible back cover, feature off",
         backFeatureOff,
         {kStyle, kTemplates, kMargins, kPosition, kVoice},
         {"trocar_modelo", "posicao_elemento"},
         {"tipo_classica"}},
        {"switches off, lock feature on",
         switchesOff,
         {kStyle, kTemplates, kLock},
         {"bloquear_pagina", "bloquear_todas", "desbloquear_todas", "definir_senha"},
         {"font_chooser", "protegido_label"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.inputs, QSize(340, 900));
        EXPECT_EQ(cardTitles(), c.cards);
        for (const QString& n : c.present)
            EXPECT_TRUE(has(n)) << n.toStdString();
        for (const QString& n : c.absent)
            EXPECT_FALSE(has(n)) << n.toStdString();
    }
    // The cover margin label names Imagem under the classic layout and Capa under the flexible
    // one; both show coverMarginPercent of 5.
    ToolbarInputs back = backFeatureOff;
    show(back, QSize(340, 900));
    EXPECT_EQ(text("margem_capa_label"), "Margem da Imagem: 5%");
    show(backFlexible, QSize(340, 900));
    EXPECT_EQ(text("margem_capa_label"), "Margem da Capa: 5%");
    EXPECT_EQ(find("panel_close")->toolTip(), "Fechar Painel");
}

TEST_F(Panel, StyleCardShowsWhatTheTargetHas) {
    // An inner page's body: size, four alignment buttons with bold, font, apply to all.
    show(side(innerPage()), QSize(340, 900));
    EXPECT_EQ(text("size_value"), "18");
    EXPECT_TRUE(find("align_justify")->property("current").toBool());
    ASSERT_TRUE(has("bold_button"));
    EXPECT_FALSE(find("bold_button")->property("current").toBool());
    // Applying to all is a plain action, recorded with no arguments.
    click("aplicar_todas");
    EXPECT_EQ(only().action, "applyAll");

    // A cover title: the size only; the panel's bold button lives in the alignment row.
    show(side(cover()), QSize(340, 900));
    EXPECT_TRUE(has("size_stepper"));
    EXPECT_FALSE(has("align_left"));
    EXPECT_FALSE(has("bold_button"));
}

// The label shows two decimals and an x, with (Negativa) on the three values under 1.0. Minus
// turns off at 0.6 and plus at 2.0.
TEST_F(Panel, LineHeightSpacingAndColumnsStepWithinTheirRanges) {
    ToolbarInputs in = side(cover());
    in.featureFlexibleCoverDiagram = true;
    in.tipoDiagramacao = QStringLiteral("flexivel");
    in.currentLineHeight = 0.9;
    in.columnProportion = 0.5;
    show(in, QSize(340, 1100));

    struct LineCase {
        double value;
        QString text;
        bool minus;
        bool plus;
        double sentMinus;
    };
    // From 0.62, a step of 0.05 would give 0.57, so minus sends the floor of 0.6; from 0.9 it
    // sends 0.85.
    for (const LineCase& c :
         std::vector<LineCase>{{0.9, "Entrelinha: 0.90x (Negativa)", true, true, 0.85},
                               {0.6, "Entrelinha: 0.60x (Negativa)", false, true, 0.6},
                               {2.0, "Entrelinha: 2.00x", true, false, 1.95},
                               {0.62, "Entrelinha: 0.62x (Negativa)", true, true, 0.6}}) {
        SCOPED_TRACE(c.value);
        in.currentLineHeight = c.value;
        toolbar->setInputs(in);
        EXPECT_EQ(text("entrelinha_label"), c.text);
        EXPECT_EQ(enabled("entrelinha_minus"), c.minus);
        EXPECT_EQ(enabled("entrelinha_plus"), c.plus);
        if (c.minus) {
            sent.clear();
            click("entrelinha_minus");
            EXPECT_EQ(only().action, "lineHeight");
            EXPECT_NEAR(*only().a, c.sentMinus, 1e-12) << "rounded to two decimals";
        }
    }
    sent.clear();
    auto* line = find<QSlider>("entrelinha_slider");
    // Moving the slider sends lineHeight with no button press; this position sends 2.0.
    line->setValue(28);
    EXPECT_NEAR(*only().a, 2.0, 1e-12);

    struct SpacingCase {
        double value;
        QString text;
        bool minus;
        bool plus;
    };
    // Spacing steps by 1 px within 0..30: minus is off at 0 and plus is off at 30.
    for (const SpacingCase& c : std::vector<SpacingCase>{{2, "Espaçamento: 2 px", true, true},
                                                         {30, "Espaçamento: 30 px", true, false},
                                                         {0, "Espaçamento: 0 px", false, true}}) {
        SCOPED_TRACE(c.value);
        in.rowSpacing = c.value;
        toolbar->setInputs(in);
        EXPECT_EQ(text("espacamento_label"), c.text);
        EXPECT_EQ(enabled("espacamento_minus"), c.minus);
        EXPECT_EQ(enabled("espacamento_plus"), c.plus);
    }
    sent.clear();
    // The last stored spacing is 0, so plus sends 1.
    click("espacamento_plus");
    EXPECT_EQ(only().action, "spacing");
    EXPECT_NEAR(*only().a, 1, 1e-12);

    struct ColumnCase {
        double value;
        QString text;
        QString highlighted;
    };
    // Percentages are whole numbers, and the right side is 100 minus the left, so 0.665 shows 67%
    // / 33%. A preset is highlighted near its value, as 0.35 is for preset_33, while 0.4 and 0.125
    // highlight none.
    for (const ColumnCase& c : std::vector<ColumnCase>{{0.5, "Colunas: 50% / 50%", "preset_50"},
                                                       {0.35, "Colunas: 35% / 65%", "preset_33"},
                                                       {0.4, "Colunas: 40% / 60%", ""},
                                                       {0.665, "Colunas: 67% / 33%", "preset_67"},
                                                       {0.125, "Colunas: 13% / 87%", ""}}) {
        SCOPED_TRACE(c.value);
        in.columnProportion = c.value;
        toolbar->setInputs(in);
        EXPECT_EQ(text("colunas_label"), c.text);
        for (const char* p : {"preset_33", "preset_50", "preset_67"})
            EXPECT_EQ(find(p)->property("highlighted").toBool(), c.highlighted == p) << p;
    }
    sent.clear();
    // A preset sends its own value, 0.33, not the rounded value a label would show.
    click("preset_33");
    EXPECT_NEAR(*only().a, 0.33, 1e-12);

    // With buttons: ±0.05 within 0.2..0.8.
    in.useButtonsInsteadOfSliders = true;
    in.columnProportion = 0.2;
    toolbar->setInputs(in);
    EXPECT_FALSE(has("colunas_slider"));
    EXPECT_FALSE(enabled("colunas_minus"));
    sent.clear();
    click("colunas_plus");
    EXPECT_NEAR(*only().a, 0.25, 1e-12);

    // Without the action there is no column control at all.
    ToolbarActions none = recordingActions();
    none.onColumnProportionChanged = nullptr;
    EditorCompactToolbar bare(none);
    bare.setInputs(in);
    EXPECT_EQ(bare.findChild<QWidget*>("colunas_label"), nullptr);
    EXPECT_NE(bare.findChild<QWidget*>("espacamento_label"), nullptr);
}

// Without a stored layout kind, the classic radio is checked. Each switch reports its new state:
// the border, stored as shown, sends false, and the template flag sends true.
TEST_F(Panel, LayoutKindAndTemplateSwitchesSend) {
    ToolbarInputs in = side(backCover());
    in.featureFlexibleCoverDiagram = true;
    in.tipoDiagramacao.reset();
    in.mostrarBorda = true;
    show(in, QSize(340, 1000));
    EXPECT_TRUE(find<QRadioButton>("tipo_classica")->isChecked()) << "classica when none";
    click("tipo_flexivel");
    EXPECT_EQ(only().word, QStringLiteral("flexivel"));
    sent.clear();
    click("exibir_moldura");
    click("marcar_modelo");
    click("escolher_moldura");
    click("trocar_modelo");
    // Four clicks give four calls, in click order.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].action, "mostrarBorda");
    EXPECT_EQ(sent[0].flag, std::optional<bool>(false));
    EXPECT_EQ(sent[1].action, "templateFlag");
    EXPECT_EQ(sent[1].flag, std::optional<bool>(true));
    EXPECT_EQ(sent[2].action, "border");
    EXPECT_EQ(sent[3].action, "template");
}

TEST_F(Panel, InnerMarginsUseTheirOwnRangesAndShowTheStoredValue) {
    ToolbarInputs in = side(innerPage());
    // Drawing with this stored value sends nothing: the label rounds 75.25 to 75.3%, and the
    // slider sits at its maximum.
    in.marginLeftPercent = 75.25; // outside 10..60
    in.marginTopPercent = 12.5;
    show(in, QSize(340, 1000));
    EXPECT_EQ(text("margem_esquerda_label"), "Margem Esquerda: 75.3%");
    EXPECT_EQ(text("margem_superior_label"), "Margem Superior: 12.5%");
    auto* left = find<QSlider>("margem_esquerda");
    EXPECT_EQ(left->value(), left->maximum()) << "clamped at the end of the slider";
    EXPECT_TRUE(sent.empty());
    // Moving the slider to its start sends the range floor of 10 as the left margin and leaves the
    // top value unset.
    left->setValue(0);
    EXPECT_EQ(only().action, "margins");
    EXPECT_NEAR(*only().a, 10, 1e-9);
    EXPECT_FALSE(only().b.has_value());
    // The panel uses sliders whatever the setting says.
    in.useButtonsInsteadOfSliders = true;
    toolbar->setInputs(in);
    EXPECT_NE(find<QSlider>("margem_superior"), nullptr);
}

// With a password, the card offers change and remove instead of set, and the page checkbox mirrors
// isPageLocked.
TEST_F(Panel, LockCardOffersPasswordActionsByProtection) {
    ToolbarInputs in = side(innerPage());
    in.featureBloqueioEdicao = true;
    in.hasPassword = true;
    in.isPageLocked = true;
    show(in, QSize(340, 1200));
    EXPECT_TRUE(has("protegido_label"));
    EXPECT_TRUE(has("alterar_senha"));
    EXPECT_TRUE(has("remover_senha"));
    EXPECT_FALSE(has("definir_senha"));
    EXPECT_TRUE(find<QCheckBox>("bloquear_pagina")->isChecked());
    // Each button sends its own plain action, recorded in click order.
    for (const char* b : {"bloquear_pagina", "bloquear_todas", "desbloquear_todas", "alterar_senha",
                          "remover_senha"})
        click(b);
    QStringList actions;
    for (const Sent& s : sent)
        actions << s.action;
    EXPECT_EQ(actions, (QStringList{"toggleLock", "lockAll", "unlockAll", "changePassword",
                                    "removePassword"}));
    // Without a password, only set is offered.
    in.hasPassword = false;
    toolbar->setInputs(in);
    sent.clear();
    click("definir_senha");
    EXPECT_EQ(only().action, "setPassword");
}

// Choosing an element, moving it and closing each go through their own actions; none of them is
// menu, and close comes last.
TEST_F(Panel, NeverChangesTheMenu) {
    ToolbarInputs in = side(cover());
    show(in, QSize(340, 1000));
    emit find<QComboBox>("posicao_elemento")->activated(1);
    click("posicao_subir");
    click("panel_close");
    for (const Sent& s : sent)
        EXPECT_NE(s.action, "menu");
    EXPECT_EQ(sent.back().action, "close");
}

} // namespace
} // namespace trovaleza::test
