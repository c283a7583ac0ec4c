/*
 * Exercises the compact toolbar's bottom bar through the ToolbarTest fixture. Each test builds
 * inputs for a cover or an inner page, shows them, opens a section by name, then clicks or moves
 * widgets found by object name and checks the records gathered in `sent`: an action, two optional
 * numbers `a` and `b`, an optional word and an optional flag. Inputs are set again with setInputs
 * to check that the bar follows page turns and switches. The same path also checks that values the
 * editor sets produce no record.
 */
#include "presentation/widgets/tools/toolbar_fixture.h"

#include "data/services/font_catalog.h"
#include "presentation/widgets/accessibility_adjuster.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>

namespace trovaleza::test {
namespace {

using Bar = ToolbarTest;

// The size stepper: the number shown and what minus and plus send, on the three scales.
TEST_F(Bar, SizeStepperShowsAndStepsOnEachScale) {
    // `value` is the size given to the bar, `shown` is the stepper's text, and `minus` and `plus`
    // are what its two buttons send. For example, 0.08 steps by 0.005 to 0.075 and 0.085, 1.0
    // steps by 0.05 and 18 steps by 1. Values past a scale's bound, such as 0.29 and 3.0, send the
    // same bound from both buttons.
    struct Case {
        double value;
        QString shown;
        double minus;
        double plus;
    };
    const std::vector<Case> cases = {
        {0.08, "8", 0.075, 0.085}, // cover multiplier
        {0.2, "20", 0.195, 0.2},   // at the top of its range
        {0.02, "2", 0.02, 0.025},
        {0.29, "29", 0.2, 0.2}, // read after rounding to 9 decimals; clamped into 0.02..0.2
        {1.0, "1", 0.95, 1.05}, // header multiplier
        {0.75, "0", 0.7, 0.8},
        {3.0, "3", 2.0, 2.0}, // 3 is still a header multiplier
        {4.0, "4", 3.0, 5.0}, // point size
        {18.0, "18", 17.0, 19.0},
        {72.0, "72", 71.0, 72.0},
    };
    ToolbarInputs in = innerPage();
    show(in);
    open("texto");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        in.currentFontSize = c.value;
        // Bold is set so that each record's flag can be checked against it below.
        in.currentBold = true;
        toolbar->setInputs(in);
        EXPECT_EQ(text("size_value"), c.shown);
        EXPECT_TRUE(enabled("size_minus") && enabled("size_plus")) << "never disabled";
        // Cleared on every case so that sent[0] is the minus click and sent[1] the plus click.
        sent.clear();
        click("size_minus");
        click("size_plus");
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_NEAR(*sent[0].a, c.minus, 1e-9);
        EXPECT_NEAR(*sent[1].a, c.plus, 1e-9);
        for (const Sent& s : sent) {
            EXPECT_EQ(s.action, "style");
            EXPECT_FALSE(s.word.has_value());
            EXPECT_EQ(s.flag, std::optional<bool>(true)) << "the bold flag is sent as it is";
        }
    }
}

TEST_F(Bar, AlignmentAndBoldSendOnlyTheirOwnValue) {
    ToolbarInputs in = innerPage();
    show(in);
    open("texto");
    // The inner page starts justified, and the chooser marks that button with its "current"
    // property.
    EXPECT_TRUE(find("align_justify")->property("current").toBool());
    EXPECT_FALSE(find("align_left")->property("current").toBool());
    click("align_center");
    EXPECT_EQ(only().word, QStringLiteral("center"));
    EXPECT_FALSE(only().a.has_value());
    // Alignment carries only a word; the flag here is false while the bold button's own record
    // below carries true.
    EXPECT_EQ(only().flag, std::optional<bool>(false));
    // Cleared so that only() looks at the bold click alone.
    sent.clear();
    click("bold_button");
    EXPECT_FALSE(only().a.has_value());
    EXPECT_FALSE(only().word.has_value());
    EXPECT_EQ(only().flag, std::optional<bool>(true));
    EXPECT_EQ(find("bold_button")->toolTip(), "Negrito");

    // A cover title has a size and a bold flag but no alignment.
    show(cover());
    EXPECT_TRUE(has("size_stepper"));
    EXPECT_TRUE(has("bold_button"));
    EXPECT_FALSE(has("align_left"));
}

TEST_F(Bar, FontChooserListsTheFamiliesAndAForeignOneLast) {
    ToolbarInputs in = innerPage();
    show(in);
    open("texto");
    // With the default font, the chooser lists exactly the catalog's families.
    EXPECT_EQ(comboItems("font_chooser"), FontCatalog::fontesDisponiveis());
    EXPECT_EQ(find<QComboBox>("font_chooser")->currentText(), "Trovaleza");

    // A family outside the catalog is appended after the catalog's entries, making 22 items, and
    // selected at index 21.
    in.currentFont = QStringLiteral("Comic Neue");
    toolbar->setInputs(in);
    const QStringList items = comboItems("font_chooser");
    ASSERT_EQ(items.size(), 22);
    EXPECT_EQ(items.last(), "Comic Neue");
    EXPECT_EQ(find<QComboBox>("font_chooser")->currentIndex(), 21);
    // Activating index 2 sends the family at that position as the word of a "font" record.
    emit find<QComboBox>("font_chooser")->activated(2);
    EXPECT_EQ(only().action, "font");
    EXPECT_EQ(only().word, QStringLiteral("Times New Roman"));

    // With the mudar_fonte switch off, the chooser is not built at all.
    setFlag(in, "mudar_fonte", false);
    toolbar->setInputs(in);
    EXPECT_FALSE(has("font_chooser"));
}

TEST_F(Bar, MainRowOffersTheSectionsItsSwitchesAllow) {
    struct Case {
        const char* name;
        ToolbarInputs inputs;
        QStringList present;
        QStringList absent;
    };
    // allOn and allOff differ only in three switches; the inner-page and back-cover cases reuse
    // allOn at pages 2 and 4.
    ToolbarInputs allOn = cover();
    for (const char* f : {"editar_margens", "tts_cordel", "posicao_manual_elementos"})
        setFlag(allOn, f, true);
    ToolbarInputs allOff = cover();
    for (const char* f : {"editar_margens", "tts_cordel", "posicao_manual_elementos"})
        setFlag(allOff, f, false);
    ToolbarInputs inner = allOn;
    inner.paginaAtual = 2;
    ToolbarInputs back = allOn;
    back.paginaAtual = 4;
    const std::vector<Case> cases = {
        {"all on, cover", allOn, {"texto", "margens", "paginas", "voz", "posicao"}, {}},
        {"all off", allOff, {"texto", "paginas"}, {"margens", "voz", "posicao"}},
        {"inner page", inner, {"margens", "voz"}, {"posicao"}},
        {"back cover", back, {"posicao"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.inputs);
        for (const QString& m : c.present)
            EXPECT_TRUE(has("menu_" + m)) << m.toStdString();
        for (const QString& m : c.absent)
            EXPECT_FALSE(has("menu_" + m)) << m.toStdString();
    }
    // 64 px is the bar's height with no section open; opening one raises it to 95 below.
    EXPECT_EQ(find("tools_close")->toolTip(), "Fechar Ferramentas");
    EXPECT_EQ(find("ToolsBottomBar")->height(), 64);
}

TEST_F(Bar, SectionsOpenCloseAndStayOpenAcrossPageTurns) {
    ToolbarInputs in = cover();
    setFlag(in, "editar_margens", true);
    show(in);
    // Opening a section sends a "menu" record whose word is the section's name.
    click("menu_margens");
    EXPECT_EQ(toolbar->activeMenu(), QStringLiteral("margens"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, "menu");
    EXPECT_EQ(sent[0].word, QStringLiteral("margens"));
    EXPECT_EQ(find("ToolsBottomBar")->height(), 95);
    EXPECT_TRUE(has("margem_capa"));
    EXPECT_EQ(text("margem_capa_label"), "Capa: 5%");
    EXPECT_EQ(text("margem_esquerda_label"), "Esquerda: 29%");
    EXPECT_EQ(text("margem_superior_label"), "Superior: 21%");

    // Turning to an inner page keeps the section, without the cover's control.
    in.paginaAtual = 2;
    toolbar->setInputs(in);
    EXPECT_EQ(toolbar->activeMenu(), QStringLiteral("margens"));
    EXPECT_FALSE(has("margem_capa"));
    EXPECT_TRUE(has("margem_esquerda"));

    sent.clear();
    // The back arrow sends "menu" with no word and brings back the main row.
    click("tools_back");
    EXPECT_FALSE(toolbar->activeMenu().has_value());
    EXPECT_EQ(only().action, "menu");
    EXPECT_FALSE(only().word.has_value());
    EXPECT_TRUE(has("menu_texto"));

    // Closing the tools forgets the section.
    open("paginas");
    // resetState forgets the open section without sending anything.
    toolbar->resetState();
    EXPECT_FALSE(toolbar->activeMenu().has_value());
}

TEST_F(Bar, MarginControlsSendTheirSideAndStepBySetting) {
    ToolbarInputs in = cover();
    setFlag(in, "editar_margens", true);
    show(in);
    open("margens");
    sent.clear();
    auto* cover = find("margem_capa")->findChild<QSlider*>();
    auto* left = find("margem_esquerda")->findChild<QSlider*>();
    auto* top = find("margem_superior")->findChild<QSlider*>();
    ASSERT_TRUE(cover && left && top);
    // The left margin travels in `a` and the top margin in `b`, each record leaving the other
    // unset: half the left slider sends a = 50, the top slider's minimum sends b = 0.
    cover->setValue(cover->maximum());
    left->setValue(left->maximum() / 2);
    top->setValue(top->minimum());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].action, "coverMargin");
    EXPECT_NEAR(*sent[0].a, 20, 1e-9);
    EXPECT_NEAR(*sent[1].a, 50, 1e-9);
    EXPECT_FALSE(sent[1].b.has_value());
    EXPECT_FALSE(sent[2].a.has_value());
    EXPECT_NEAR(*sent[2].b, 0, 1e-9);
    sent.clear();
    click("encaixar_altura");
    EXPECT_EQ(only().action, "fit");

    // With steppers: 1 for the cover margin, 2 for the page margins, clamped by the stepper.
    in.useButtonsInsteadOfSliders = true;
    in.coverMarginPercent = 20;
    in.marginLeftPercent = 99;
    toolbar->setInputs(in);
    auto* coverStep = find("margem_capa")->findChild<AccessibilityAdjuster*>();
    auto* leftStep = find("margem_esquerda")->findChild<AccessibilityAdjuster*>();
    ASSERT_TRUE(coverStep && leftStep);
    EXPECT_EQ(coverStep->label(), "20%");
    EXPECT_FALSE(coverStep->plusButton()->isEnabled());
    sent.clear();
    coverStep->minusButton()->click();
    leftStep->plusButton()->click();
    leftStep->minusButton()->click();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NEAR(*sent[0].a, 19, 1e-9);
    EXPECT_NEAR(*sent[1].a, 100, 1e-9);
    EXPECT_NEAR(*sent[2].a, 97, 1e-9);
}

TEST_F(Bar, PagesSectionFollowsSwitchesAndPageKind) {
    ToolbarInputs in = cover();
    setFlag(in, "trocar_moldura", true);
    setFlag(in, "exclusao_rapida_thumbs", false);
    in.featureBloqueioEdicao = true;
    in.isPageLocked = true;
    in.mostrarBorda = false;
    show(in);
    open("paginas");
    // Labels come in the section's child order, which the expected list fixes.
    const auto buttonTexts = [this] {
        QStringList out;
        for (auto* b : find("section_paginas")->findChildren<QPushButton*>())
            out << b->text();
        return out;
    };
    EXPECT_EQ(buttonTexts(),
              (QStringList{"Adicionar", "Layout", "Excluir", "Desbloquear", "Moldura"}));
    EXPECT_FALSE(find<QCheckBox>("bordas_check")->isChecked());
    sent.clear();
    // Clicking by label in that order makes the recorded actions come out in the same order.
    for (const QString& label : buttonTexts())
        for (auto* b : find("section_paginas")->findChildren<QPushButton*>())
            if (b->text() == label)
                b->click();
    find<QCheckBox>("bordas_check")->click();
    QStringList actions;
    for (const Sent& s : sent)
        actions << s.action;
    EXPECT_EQ(actions, (QStringList{"addPage", "template", "deletePage", "toggleLock", "border",
                                    "mostrarBorda"}));
    // mostrarBorda is false, so ticking the border box sends true.
    EXPECT_EQ(sent.back().flag, std::optional<bool>(true));

    // Quick deletion on, an inner page, unlocked.
    setFlag(in, "exclusao_rapida_thumbs", true);
    in.paginaAtual = 2;
    in.isPageLocked = false;
    toolbar->setInputs(in);
    EXPECT_EQ(buttonTexts(), (QStringList{"Layout", "Bloquear"}));
    EXPECT_FALSE(has("bordas_check"));
}

TEST_F(Bar, ValuesSetByTheEditorSendNothing) {
    ToolbarInputs in = cover();
    setFlag(in, "editar_margens", true);
    show(in);
    open("margens");
    sent.clear();
    // Each pass changes values as the editor would. Setting them must move the controls without
    // sending anything. A margin of 150 lies past the slider, which stays at its end.
    for (int i = 0; i < 3; ++i) {
        in.coverMarginPercent = 3 + i;
        in.marginLeftPercent = 150; // outside the slider: kept at its end, sending nothing
        in.fitToHeight = !in.fitToHeight;
        in.isTemplate = !in.isTemplate;
        toolbar->setInputs(in);
    }
    click("tools_back");
    in.isTemplate = true;
    toolbar->setInputs(in);
    // Only the back arrow's click sent a record during all those updates.
    ASSERT_EQ(sent.size(), 1u) << "only the back arrow";
    EXPECT_TRUE(find<QCheckBox>("modelo_check")->isChecked());
    // The box was ticked from isTemplate, so clicking it sends the opposite, false.
    find<QCheckBox>("modelo_check")->click();
    EXPECT_EQ(sent.back().action, "templateFlag");
    EXPECT_EQ(sent.back().flag, std::optional<bool>(false));
    click("tools_close");
    EXPECT_EQ(sent.back().action, "close");
}

TEST_F(Bar, UnknownSectionShowsAnEmptyRow) {
    show(cover());
    // A section name the bar does not know still gets a section widget, with no children in it.
    EditorCompactToolbarTestAccess::open(*toolbar, QStringLiteral("outra"));
    ASSERT_TRUE(has("section_outra"));
    EXPECT_TRUE(find("section_outra")->findChildren<QWidget*>().isEmpty());
}

} // namespace
} // namespace trovaleza::test
