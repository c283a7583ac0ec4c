/*
 * Exercises the settings page through a screen harness. Each test writes config.json, opens the
 * page, drives its switches, fields, sliders, combo boxes and dialogs, then waits for the settings
 * service to go idle and reads the file back to see what was saved. Widgets are found by object
 * name, or by a "title" property where several share a name, and visibility is judged relative to
 * the page. Some tests also check the editor's loaded booklet, the file-picker stub and the screen
 * stack.
 */
#include "presentation/pages/settings/settings_page.h"

#include "core/constants/app_info.h"
#include "data/models/cordel_model.h"
#include "data/services/font_catalog.h"
#include "presentation/pages/feed_generator/feed_generator_page.h"
#include "presentation/pages/library/package_fixtures.h"
#include "presentation/pages/library/screen_harness.h"
#include "presentation/pages/settings/settings_dialogs.h"
#include "presentation/widgets/accessibility_adjuster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace trovaleza::test;

namespace {

class SettingsPageTest : public ::testing::Test {
protected:
    // Points StoragePath at the harness folder unless the test sets one, writes the config, builds
    // and shows the page, and waits for the settings to load. processEvents lets the first layout
    // and visibility updates run.
    SettingsPage& open(json::Json config = json::Json::object()) {
        if (!config.contains("StoragePath"))
            config["StoragePath"] = h.storage.toStdString();
        h.writeConfig(std::move(config));
        page = new SettingsPage(h.context);
        h.show(page);
        EXPECT_TRUE(h.waitLoaded());
        QApplication::processEvents();
        return *page;
    }
    // Waits until every change was saved and published, then reads config.json.
    json::Json saved() {
        QTest::qWait(10); // a closed dialog's wait resumes on the next event-loop pass
        // Every queued change must be applied first, so quick successive edits are read in their
        // final state.
        EXPECT_TRUE(waitForIdle(h.settings()));
        return h.readConfig();
    }
    // A missing child is reported without aborting the test, and the null pointer is returned.
    template <typename W = QWidget> W* child(const char* name) {
        W* w = page->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // All switches share the object name "Switch"; the title property tells them apart.
    QCheckBox* switchTitled(const QString& title) {
        for (QCheckBox* box : page->findChildren<QCheckBox*>("Switch"))
            if (box->property("title").toString() == title)
                return box;
        ADD_FAILURE() << "no switch " << title.toStdString();
        return nullptr;
    }
    QWidget* tapRow(const QString& title) {
        for (QWidget* row : page->findChildren<QWidget*>("TapRow"))
            if (row->property("title").toString() == title)
                return row;
        ADD_FAILURE() << "no row " << title.toStdString();
        return nullptr;
    }
    // The label text ends with the current value, so rows are matched by prefix. The row is the
    // label's parent widget.
    QWidget* sliderRow(const QString& prefix) {
        for (QLabel* text : page->findChildren<QLabel*>("SliderText"))
            if (text->text().startsWith(prefix))
                return text->parentWidget();
        ADD_FAILURE() << "no slider row " << prefix.toStdString();
        return nullptr;
    }
    // setCurrentIndex does not emit activated, so the user signal is emitted by hand with the same
    // index.
    void selectInCombo(QComboBox* box, const QString& data) {
        const int index = box->findData(data);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    bool shows(const QString& text) { return visibleTexts(page).contains(text); }

    ScreenHarness h;
    SettingsPage* page = nullptr;
};

// Plus at 72 stays at 72 and minus at 10 stays at 10, since those are the limits. Two presses from
// 18 add up to 20. Three presses from 11 stop at 10.
TEST_F(SettingsPageTest, FontSizeStepsAreClampedAndQuickPressesAddUp) {
    struct Case {
        double stored;
        const char* button;
        int presses;
        double expected;
    };
    const Case cases[] = {
        {72, "FontSizePlus", 1, 72},
        {10, "FontSizeMinus", 1, 10},
        {18, "FontSizePlus", 2, 20},
        {11, "FontSizeMinus", 3, 10},
    };
    open();
    for (const Case& c : cases) {
        // The stored size is set through the settings service and the test waits for it before
        // pressing.
        h.settings().add(
            UpdateSettings{.settings = h.current().copyWith({.defaultPageFontSize = c.stored})});
        ASSERT_TRUE(waitForIdle(h.settings()));
        for (int i = 0; i < c.presses; ++i)
            child<QToolButton>(c.button)->click(); // faster than the saves
        EXPECT_EQ(saved()["DefaultPageFontSize"].get<double>(), c.expected) << c.stored;
        // The value label shows the size as a whole number.
        EXPECT_EQ(child<QLabel>("FontSizeValue")->text(), QString::number(int(c.expected)));
    }
}

// Below ten (9), empty and non-numeric text never change the saved value, but the typed text stays
// in the field.
TEST_F(SettingsPageTest, AutosaveIntervalIsSentOnlyAsAWholeNumberOfAtLeastTen) {
    open({{"AutosaveIntervalSeconds", 30}});
    auto* field = child<QLineEdit>("AutosaveInterval");
    EXPECT_EQ(field->text(), "30");
    field->setFocus();
    for (const char* text : {"9", "", "abc"}) {
        field->selectAll();
        QTest::keyClicks(field, text);
        // Typing an empty string sends no keys, so Backspace clears the selected text.
        if (QString(text).isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(saved()["AutosaveIntervalSeconds"].get<int>(), 30) << text;
        EXPECT_EQ(field->text(), QString(text)); // the typed text stays
    }
    field->selectAll();
    QTest::keyClicks(field, "15");
    // A valid number is saved directly.
    EXPECT_EQ(saved()["AutosaveIntervalSeconds"].get<int>(), 15);

    // The field is shown only while autosave is on.
    switchTitled("Salvamento Automático")->click();
    // Turning autosave off is saved and hides the interval field.
    EXPECT_FALSE(saved()["AutosaveEnabled"].get<bool>());
    EXPECT_FALSE(field->isVisibleTo(page));
}

// parseGuideColor accepts #RRGGBB and 0xAARRGGBB, with either case of x and with surrounding
// spaces, and adds full alpha to six digits. Six non-hex letters, five digits or empty text give
// 0xFFE5E5E5, the same value Restaurar Padrão puts in the field.
TEST_F(SettingsPageTest, TheGuideColourRuleAndDialog) {
    struct Case {
        const char* text;
        QRgb colour;
    };
    const Case cases[] = {
        {"#1976D2", 0xFF1976D2}, {"0x80112233", 0x80112233}, {" 0X000000 ", 0xFF000000},
        {"GGGGGG", 0xFFE5E5E5},  {"#ABCDE", 0xFFE5E5E5},     {"", 0xFFE5E5E5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseGuideColor(c.text).rgba(), c.colour) << c.text;

    // An invalid stored value is shown as stored in the row, while the swatch paints the fallback
    // colour.
    open({{"CorLinhasGuiaImpressao", "#GGGGGG"}});
    EXPECT_TRUE(shows("Cor atual: #GGGGGG"));
    EXPECT_EQ(child<QToolButton>("GuideSwatch")->property("color").value<QColor>().rgba(),
              0xFFE5E5E5u);

    // Six letters that are not hex digits are stored as they are.
    tapRow("Cor das Linhas Guia")->setFocus();
    // Focus is set first; the click opens the dialog with the stored text minus its # sign.
    QTest::mouseClick(tapRow("Cor das Linhas Guia"), Qt::LeftButton);
    auto* dialog = qobject_cast<GuideColorDialog*>(dialogTitled(page, "Cor das Linhas Guia"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->hexField()->text(), "GGGGGG");
    saveScreenshot(dialog, "settings_guide_colour_dialog");
    buttonWithText(dialog, "Salvar Cor")->click();
    // Saving without edits keeps the non-hex letters, with # in front again.
    EXPECT_EQ(saved()["CorLinhasGuiaImpressao"], "#GGGGGG");

    // A chip sets the field; five characters save the default; cancel saves nothing.
    child<QToolButton>("GuideSwatch")->click();
    dialog = qobject_cast<GuideColorDialog*>(dialogTitled(page, "Cor das Linhas Guia"));
    ASSERT_NE(dialog, nullptr);
    buttonWithText(dialog, "Grafite")->click();
    EXPECT_EQ(dialog->hexField()->text(), "424242");
    EXPECT_EQ(dialog->currentColor(), QColor("#424242"));
    EXPECT_TRUE(buttonWithText(dialog, "Grafite")->font().bold());
    dialog->hexField()->selectAll();
    QTest::keyClicks(dialog->hexField(), "ABCDE");
    EXPECT_EQ(dialog->currentColor(), QColor("#424242")); // five characters: the preview stays
    buttonWithText(dialog, "Salvar Cor")->click();
    // Five characters save the fallback, #E5E5E5.
    EXPECT_EQ(saved()["CorLinhasGuiaImpressao"], "#E5E5E5");

    child<QToolButton>("GuideSwatch")->click();
    dialog = qobject_cast<GuideColorDialog*>(dialogTitled(page, "Cor das Linhas Guia"));
    ASSERT_NE(dialog, nullptr);
    buttonWithText(dialog, "Preto")->click();
    // Restaurar Padrão fills the field with E5E5E5, and Cancel then leaves the stored value
    // untouched.
    buttonWithText(dialog, "Restaurar Padrão")->click();
    EXPECT_EQ(dialog->hexField()->text(), "E5E5E5");
    buttonWithText(dialog, "Cancelar")->click();
    EXPECT_EQ(saved()["CorLinhasGuiaImpressao"], "#E5E5E5");
    // Lets the closed dialog's pending wait resume before the test ends.
    QTest::qWait(20);
}

// With the tts flag on, the voice section shows. The key, the voice and the cache button appear
// only for the gemini provider, and the key field masks its text.
TEST_F(SettingsPageTest, GeminiRowsFollowTheProviderAndTheKeyIsMasked) {
    open({{"FeatureFlags", {{"tts_cordel", true}}}, {"TtsProvider", "native"}});
    auto* key = child<QLineEdit>("GeminiApiKey");
    EXPECT_TRUE(child("VoiceSection")->isVisibleTo(page));
    EXPECT_FALSE(key->isVisibleTo(page));
    selectInCombo(child<QComboBox>("TtsProvider"), "gemini");
    EXPECT_TRUE(key->isVisibleTo(page));
    EXPECT_TRUE(child("GeminiVoice")->isVisibleTo(page));
    EXPECT_TRUE(buttonWithText(page, "Limpar Cache de Voz do Projeto")->isVisibleTo(page));
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_EQ(saved()["TtsProvider"], "gemini");

    const QString secret = QStringLiteral("chave-de-teste-123");
    key->setFocus();
    QTest::keyClicks(key, secret);
    ASSERT_TRUE(waitForIdle(h.settings()));
    // Compared without printing: the key never appears in test output.
    EXPECT_TRUE(h.current().geminiApiKey == secret);
    // The key is held in the settings state, but its text does not appear in the settings file.
    EXPECT_FALSE(QString::fromUtf8(readFile(SettingsService::settingsFilePath())).contains(secret));
    selectInCombo(child<QComboBox>("GeminiVoice"), "Puck");
    EXPECT_EQ(saved()["GeminiVoiceName"], "Puck");

    selectInCombo(child<QComboBox>("TtsProvider"), "native");
    EXPECT_FALSE(key->isVisibleTo(page));

    // Without the flag the voice section is absent.
    h.settings().add(UpdateSettings{
        .settings = h.current().copyWith({.featureFlags = FeatureFlags{{"tts_cordel", false}}})});
    ASSERT_TRUE(waitForIdle(h.settings()));
    EXPECT_FALSE(child("VoiceSection")->isVisibleTo(page));
}

// Without a loaded booklet the cache button only warns. With one, it removes the booklet's
// audio_cache folder entirely.
TEST_F(SettingsPageTest, TheVoiceCacheButtonNeedsAnOpenBooklet) {
    open({{"FeatureFlags", {{"tts_cordel", true}}}, {"TtsProvider", "gemini"}});
    buttonWithText(page, "Limpar Cache de Voz do Projeto")->click();
    EXPECT_EQ(snackText(h.window), "Nenhum projeto ativo para limpar o cache.");

    h.editor().add(InicializarNovoCordel{});
    ASSERT_TRUE(waitUntil([&] { return h.editor().stateAs<EditorCarregado>() != nullptr; }));
    const QString baseDir = *h.editor().stateAs<EditorCarregado>()->cordel->baseDir;
    // A cache file, so the folder exists before clearing.
    ASSERT_TRUE(writeFile(baseDir + "/audio_cache/tts_cache_x.wav", "RIFF"));
    buttonWithText(page, "Limpar Cache de Voz do Projeto")->click();
    ASSERT_TRUE(waitUntil(
        [&] { return snackText(h.window) == "Cache de áudio do projeto limpo com sucesso!"; }));
    EXPECT_FALSE(QDir(baseDir + "/audio_cache").exists());
}

// A stored font missing from the catalogue is appended as a 22nd item and selected. An unknown
// layout leaves the combo box at -1, and its text is saved unchanged. Picking a catalogue font
// removes the extra item.
TEST_F(SettingsPageTest, AnUnknownFontIsOfferedLastAndAnUnknownLayoutSelectsNothing) {
    open({{"DefaultFonteMiolo", "MinhaFonte"}, {"DesktopLayoutMode", "outro"}});
    auto* fonte = child<QComboBox>("FonteMiolo");
    ASSERT_EQ(fonte->count(), 22);
    EXPECT_EQ(fonte->itemText(21), "MinhaFonte");
    EXPECT_EQ(fonte->currentIndex(), 21);
    EXPECT_EQ(fonte->itemData(0, Qt::FontRole).value<QFont>().family(),
              FontCatalog::qtFamily("Trovaleza"));
    EXPECT_FALSE(fonte->itemData(1, Qt::FontRole).isValid()); // Helvetica in the default face
    EXPECT_EQ(child<QComboBox>("LayoutMode")->currentIndex(), -1);
    // The layout description is still visible though no layout item is selected.
    EXPECT_TRUE(shows("Clássico (Miniaturas e Painel de Ajustes na base)"));
    EXPECT_EQ(saved()["DesktopLayoutMode"], "outro");

    selectInCombo(fonte, "Oswald");
    EXPECT_EQ(saved()["DefaultFonteMiolo"], "Oswald");
    EXPECT_EQ(fonte->count(), 21);
}

// Margins are always saved to the settings, but they reach the editor's booklet only once one is
// loaded. In stepper mode each plus press adds 1.
TEST_F(SettingsPageTest, MarginsReachTheOpenBookletOnlyWhenOneIsLoaded) {
    open({{"DefaultPageMarginLeftPercent", 29.4}});
    QWidget* row = sliderRow("Margem Esquerda do Miolo: ");
    // 29.4 is shown with one decimal; the slider then sets whole numbers.
    EXPECT_EQ(row->findChild<QLabel*>("SliderText")->text(), "Margem Esquerda do Miolo: 29.4%");
    row->findChild<QSlider*>()->setValue(35);
    EXPECT_DOUBLE_EQ(saved()["DefaultPageMarginLeftPercent"].get<double>(), 35.0);
    // No booklet is loaded yet, so the editor has nothing to update.
    EXPECT_EQ(h.editor().stateAs<EditorCarregado>(), nullptr);

    h.editor().add(InicializarNovoCordel{});
    ASSERT_TRUE(waitUntil([&] { return h.editor().stateAs<EditorCarregado>() != nullptr; }));
    sliderRow("Margem Superior do Miolo: ")->findChild<QSlider*>()->setValue(12);
    EXPECT_DOUBLE_EQ(saved()["DefaultPageMarginTopPercent"].get<double>(), 12.0);
    ASSERT_TRUE(waitForIdle(h.editor()));
    EXPECT_DOUBLE_EQ(h.editor().stateAs<EditorCarregado>()->cordel->pageMarginTopPercent, 12.0);

    // With buttons instead of sliders the same row is a stepper of step 1.
    switchTitled("Usar botões (+/-) em vez de barras (Sliders)")->click();
    ASSERT_TRUE(waitForIdle(h.settings()));
    auto* stepper = sliderRow("Margem Superior do Miolo: ")->findChild<AccessibilityAdjuster*>();
    ASSERT_TRUE(stepper->isVisibleTo(page));
    EXPECT_FALSE(row->findChild<QSlider*>()->isVisibleTo(page));
    stepper->plusButton()->click();
    stepper->plusButton()->click();
    // Two plus presses from 12 give 14, saved and pushed to the booklet.
    EXPECT_DOUBLE_EQ(saved()["DefaultPageMarginTopPercent"].get<double>(), 14.0);
    ASSERT_TRUE(waitForIdle(h.editor()));
    EXPECT_DOUBLE_EQ(h.editor().stateAs<EditorCarregado>()->cordel->pageMarginTopPercent, 14.0);
}

// The storage row asks the file stub for a folder. A cancelled pick (nullopt) keeps the old path,
// while a chosen folder is saved and shown. Both requests are of kind folder.
TEST_F(SettingsPageTest, TheStorageRowAsksForAFolderWithoutTitleOrStart) {
    open();
    const QString other = h.workRoot.filePath("Outra");
    h.files.answer(std::nullopt);
    QTest::mouseClick(tapRow("Caminho de Armazenamento"), Qt::LeftButton);
    // The answer has been consumed once the stub's queue is empty.
    ASSERT_TRUE(waitUntil([&] { return h.files.answers.empty(); }));
    EXPECT_EQ(saved()["StoragePath"], h.storage.toStdString());
    h.files.answer(other);
    QTest::mouseClick(tapRow("Caminho de Armazenamento"), Qt::LeftButton);
    // saved() runs inside the wait because the pick finishes asynchronously.
    EXPECT_TRUE(waitUntil([&] { return saved()["StoragePath"] == other.toStdString(); }));
    EXPECT_EQ(h.files.requests, (QStringList{"folder", "folder"}));
    EXPECT_TRUE(shows(other));
}

// For both a wide and a narrow window, the list is min(900, viewport) wide and centred within one
// pixel.
TEST_F(SettingsPageTest, OnAWideWindowTheListIsAtMost900WideAndCentred) {
    open();
    auto* scroll = page->findChild<QScrollArea*>("SettingsScroll");
    ASSERT_NE(scroll, nullptr);
    for (const int width : {1600, 700}) {
        h.window.resize(width, 800);
        QApplication::processEvents();
        const QWidget* list = scroll->widget();
        const int viewport = scroll->viewport()->width();
        EXPECT_EQ(list->width(), std::min(900, viewport)) << width;
        EXPECT_NEAR(list->x() + list->width() / 2.0, viewport / 2.0, 1.0) << width;
    }
    h.window.resize(1600, 800);
    QApplication::processEvents();
    saveScreenshot(&h.window, "settings_wide");
}

TEST_F(SettingsPageTest, TheAdvancedBlockFollowsDeveloperModeInTheSamePage) {
    // The advanced block is part of the page from the start and stays hidden until developer mode
    // is toggled.
    open({{"FeatureFlags", {{"exclusao_rapida_thumbs", true}, {"mudar_fonte", false}}}});
    QWidget* block = child("AdvancedBlock");
    EXPECT_FALSE(block->isVisibleTo(page));
    saveScreenshot(&h.window, "settings_locked");

    h.settings().add(ToggleDeveloperMode{});
    ASSERT_TRUE(waitUntil([&] { return block->isVisibleTo(page); }));
    EXPECT_TRUE(shows("Funcionalidades Avançadas"));
    EXPECT_TRUE(shows("DEV"));
    EXPECT_TRUE(shows("Exibe 'Feito com Trovaleza • " + AppInfo::webAddress() +
                      "' na borda da contracapa"));
    auto* scroll = page->findChild<QScrollArea*>("SettingsScroll");
    scroll->verticalScrollBar()->setValue(block->y());
    saveScreenshot(&h.window, "settings_unlocked");

    // A flag absent from the map shows off; switching it on keeps every other key.
    QCheckBox* moldura = switchTitled("Modificar Moldura");
    EXPECT_FALSE(moldura->isChecked());
    moldura->click();
    // Keys already in the map keep their values, and the new flag is added beside them.
    json::Json flags = saved()["FeatureFlags"];
    EXPECT_EQ(flags, json::Json({{"exclusao_rapida_thumbs", true},
                                 {"mudar_fonte", false},
                                 {"trocar_moldura", true}}));
    // This switch writes a top-level key as well as a flag in the map, without dropping
    // trocar_moldura.
    switchTitled("Bloqueio e Proteção de Páginas")->click();
    const json::Json config = saved();
    EXPECT_TRUE(config["FeatureBloqueioEdicao"].get<bool>());
    EXPECT_TRUE(config["FeatureFlags"]["bloqueio_edicao"].get<bool>());
    EXPECT_TRUE(config["FeatureFlags"]["trocar_moldura"].get<bool>());

    h.settings().add(ToggleDeveloperMode{});
    // Toggling developer mode again hides the block on the same page.
    EXPECT_TRUE(waitUntil([&] { return !block->isVisibleTo(page); }));
}

// Only trimmed lines that start with a lower-case https scheme are kept: the ftp line and the
// upper-case scheme line are dropped, and empty lines are ignored.
TEST_F(SettingsPageTest, TheSourcesDialogKeepsOnlyTrimmedHttpAddresses) {
    open();
    h.settings().add(ToggleDeveloperMode{});
    ASSERT_TRUE(waitUntil([&] { return child("AdvancedBlock")->isVisibleTo(page); }));
    EXPECT_TRUE(shows("Nenhuma fonte cadastrada (toque para adicionar URLs de repositórios JSON)"));
    QTest::mouseClick(tapRow("Fontes Externas de Cordéis"), Qt::LeftButton);
    auto* dialog = qobject_cast<FeedSourcesDialog*>(dialogTitled(page, "Fontes de Cordéis"));
    ASSERT_NE(dialog, nullptr);
    // The placeholder spans several lines.
    EXPECT_TRUE(dialog->field()->placeholderText().contains('\n'));
    saveScreenshot(dialog, "settings_sources_dialog");
    dialog->field()->setPlainText("\nftp://acervo.org/feed.json\n  https://acervo.org/feed.json  "
                                  "\nHTTPS://MAIUSCULAS.ORG/feed.json\n");
    buttonWithText(dialog, "Salvar")->click();
    EXPECT_EQ(saved()["FontesCordelsRemotas"], json::Json::array({"https://acervo.org/feed.json"}));
    // The snack message and the row both report the number of sources kept, not the number of
    // lines typed.
    EXPECT_EQ(snackText(h.window), "1 fonte(s) salva(s)!");
    EXPECT_TRUE(shows("1 fonte(s) cadastrada(s)"));
    QTest::qWait(20);
}

// The catalogue generator is pushed over the settings screen, making depth 2, and scans the
// storage folder, where it finds the one package. Back returns to settings.
TEST_F(SettingsPageTest, TheGeneratorOpensOverTheHomeScreenOnTheStorageFolder) {
    QDir().mkpath(h.storage);
    writePackage(h.storage + "/peleja.crd", {.titulo = "A Peleja"});
    open();
    h.settings().add(ToggleDeveloperMode{});
    ASSERT_TRUE(waitUntil([&] { return child("AdvancedBlock")->isVisibleTo(page); }));
    QTest::mouseClick(tapRow("Gerador de Catálogo de Cordéis (Feed JSON)"), Qt::LeftButton);
    auto* generator = qobject_cast<FeedGeneratorPage*>(h.screens.top());
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(h.screens.depth(), 2);
    ASSERT_TRUE(waitUntil([&] { return generator->items().size() == 1; }));
    generator->findChild<QToolButton*>("BackButton")->click();
    EXPECT_EQ(h.screens.top(), page);

    // Without a storage folder the generator starts with no folder.
    h.settings().add(UpdateSettings{.settings = h.current().copyWith({.storagePath = QString()})});
    ASSERT_TRUE(waitUntil([&] { return h.current().storagePath.isEmpty(); }));
    QTest::mouseClick(tapRow("Gerador de Catálogo de Cordéis (Feed JSON)"), Qt::LeftButton);
    generator = qobject_cast<FeedGeneratorPage*>(h.screens.top());
    ASSERT_NE(generator, nullptr);
    // With an empty storage path the folder field is empty and no scan starts.
    EXPECT_EQ(generator->findChild<QLineEdit*>("CampoPasta")->text(), "");
    EXPECT_FALSE(generator->isScanning());
}

} // namespace
