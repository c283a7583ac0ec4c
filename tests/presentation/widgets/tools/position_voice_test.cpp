/*
 * Checks two sections of the adjustments tools: element position and voice reading. Each test
 * drives a ToolbarTest window by setting ToolbarInputs, redrawing with setInputs, clicking named
 * buttons and reading back the recorded Sent calls. The position tests pin the offset label
 * format, the range of -0.1 to 0.1 and the step of 0.005. They also check which elements each page
 * kind lists, and how the chosen element follows page turns and focused fields. The voice tests
 * check which buttons each TtsStateStatus shows, and that the side panel keeps its widgets while
 * only the voice row changes. They also check the events VoiceCommands::playPause builds for each
 * status and booklet state.
 */
#include "presentation/widgets/tools/toolbar_fixture.h"

#include "data/models/cordel_model.h"
#include "presentation/widgets/tools/voice_commands.h"

#include <QPushButton>

namespace trovaleza::test {
namespace {

using Position = ToolbarTest;

// Turns on the switch that gives the cover and the back cover a position section; every position
// test starts from cover() with this applied.
ToolbarInputs positionOn(ToolbarInputs in) {
    in.featureFlags.set(QStringLiteral("posicao_manual_elementos"), true);
    return in;
}

// Each case redraws the same open section with a new title offset. It then checks the label, which
// buttons are live and what one press of each sends. For example, from 0.0125 a SUBIR press sends
// 0.0175 and a DESCER press sends 0.0075.
TEST_F(Position, OffsetsShowOneDecimalAndStayWithinATenth) {
    struct Case {
        double offset;
        QString shown;
        bool canRise;
        bool canLower;
        double rise;  // sent by SUBIR
        double lower; // sent by DESCER
    };
    // The stored 0.25 row shows the clamp: DESCER sends 0.1 rather than 0.245, and SUBIR is off
    // because the value is already past the top, so its rise of 0.1 is never pressed.
    const std::vector<Case> cases = {
        {0.0, "0.0%", true, true, 0.005, -0.005},
        {0.1, "10.0%", false, true, 0.1, 0.095},
        {-0.1, "-10.0%", true, false, -0.095, -0.1},
        {0.25, "25.0%", false, true, 0.1, 0.1}, // stored outside the range
        {0.0125, "1.3%", true, true, 0.0175, 0.0075},
    };
    ToolbarInputs in = positionOn(cover());
    show(in);
    open("posicao");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Only the offset changes between cases; setInputs redraws the already open section in
        // place.
        in.tituloOffsetY = c.offset;
        toolbar->setInputs(in);
        EXPECT_EQ(text("posicao_valor"), c.shown);
        EXPECT_EQ(enabled("posicao_subir"), c.canRise);
        EXPECT_EQ(enabled("posicao_descer"), c.canLower);
        // Cleared per case so the checks below see only this case's presses.
        sent.clear();
        // A disabled button does nothing: press through click() only where it is enabled.
        if (c.canRise)
            click("posicao_subir");
        if (c.canLower)
            click("posicao_descer");
        // Built in press order, rise first, so it lines up index by index with sent.
        std::vector<double> expected;
        if (c.canRise)
            expected.push_back(c.rise);
        if (c.canLower)
            expected.push_back(c.lower);
        ASSERT_EQ(sent.size(), expected.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].action, "capaOffset");
            EXPECT_EQ(sent[i].word, QStringLiteral("titulo"));
            EXPECT_NEAR(*sent[i].a, expected[i], 1e-9);
        }
    }
}

// Twenty steps of 0.005 take 0 to 0.1, where SUBIR turns off.
TEST_F(Position, TwentyRisesFromZeroReachTheTopAndStop) {
    ToolbarInputs in = positionOn(cover());
    show(in);
    open("posicao");
    int presses = 0;
    // The cap of 30 ends the loop if the button never turns off, so the count check fails instead
    // of hanging.
    while (enabled("posicao_subir") && presses < 30) {
        click("posicao_subir");
        // The toolbar only reports the new offset; the test plays the editor's part and feeds it
        // back as the stored value before the next press.
        in.tituloOffsetY = *sent.back().a;
        toolbar->setInputs(in);
        ++presses;
    }
    EXPECT_EQ(presses, 20);
    EXPECT_EQ(text("posicao_valor"), "10.0%");
}

// The cover lists four elements, the full-screen cover drops Imagem, and the back cover has its
// own four; each entry carries its own stored offset and its own action.
TEST_F(Position, DropDownListsThePageKindsElements) {
    ToolbarInputs in = positionOn(cover());
    show(in);
    open("posicao");
    EXPECT_EQ(comboItems("posicao_elemento"), (QStringList{"Título", "Autor", "Imagem", "Rodapé"}));
    in.isFullScreenCover = true;
    toolbar->setInputs(in);
    EXPECT_EQ(comboItems("posicao_elemento"), (QStringList{"Título", "Autor", "Rodapé"}));

    // Choosing an entry moves that element, with its own offset.
    in.rodapeOffsetY = -0.03;
    toolbar->setInputs(in);
    // Index 2 in the full-screen list is Rodapé, so the label switches to rodapeOffsetY, and -0.03
    // shows as -3.0%.
    emit find<QComboBox>("posicao_elemento")->activated(2);
    EXPECT_EQ(toolbar->selectedElement(), "rodape");
    EXPECT_EQ(text("posicao_valor"), "-3.0%");

    // With three pages, index 4 is the back cover, as in backCover(); its list opens on Biografia.
    in.paginaAtual = in.totalPaginas + 1;
    in.contatosOffsetY = 0.02;
    toolbar->setInputs(in);
    EXPECT_EQ(comboItems("posicao_elemento"),
              (QStringList{"Biografia", "Logo", "Apoio", "Contatos"}));
    EXPECT_EQ(find<QComboBox>("posicao_elemento")->currentText(), "Biografia");
    // Index 3 is Contatos: DESCER lowers its 0.02 by 0.005 to 0.015, and the value goes through
    // the back-cover action.
    emit find<QComboBox>("posicao_elemento")->activated(3);
    sent.clear();
    click("posicao_descer");
    EXPECT_EQ(only().action, "contraCapaOffset");
    EXPECT_EQ(only().word, QStringLiteral("contatos"));
    EXPECT_NEAR(*only().a, 0.015, 1e-9);
}

// Without a key, turning to the cover or the back cover picks its first element (titulo,
// biografia). A key that names an element of the current page selects it. Inner-page keys, and
// keys that name no element, keep the last choice.
TEST_F(Position, ChoiceFollowsPageTurnsAndFocusedFields) {
    struct Step {
        int page;
        std::optional<QString> key;
        QString expected;
    };
    // In order: each step is a redraw with new inputs.
    const std::vector<Step> steps = {
        {0, QStringLiteral("capa_autor"), "autor"},
        {4, std::nullopt, "biografia"}, // turning to the back cover
        {4, QStringLiteral("contracapa_logo"), "logo"},
        {2, QStringLiteral("pagina_body"), "logo"}, // inner page and a page key change nothing
        {0, std::nullopt, "titulo"},                // turning to the cover
        {0, QStringLiteral("capa_rodape"), "rodape"},
        {0, QStringLiteral("capa_imagem"), "imagem"},
        {0, QStringLiteral("flexivel_bloco_x"), "imagem"},
    };
    ToolbarInputs in = positionOn(cover());
    show(in);
    // All steps share one window and each depends on the choice left by the step before, so their
    // order matters.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.expected.toStdString());
        in.paginaAtual = s.page;
        in.selectedFieldKey = s.key;
        toolbar->setInputs(in);
        EXPECT_EQ(toolbar->selectedElement(), s.expected);
    }
}

TEST_F(Position, FullScreenTemplateKeepsMovingTheChosenPicture) {
    ToolbarInputs in = positionOn(cover());
    in.imagemOffsetY = 0.01;
    show(in);
    open("posicao");
    in.selectedFieldKey = QStringLiteral("capa_imagem"); // the picture tapped
    toolbar->setInputs(in);
    in.isFullScreenCover = true;
    toolbar->setInputs(in);
    EXPECT_EQ(find<QComboBox>("posicao_elemento")->currentIndex(), -1);
    sent.clear();
    click("posicao_subir");
    EXPECT_EQ(only().word, QStringLiteral("imagem"));
    EXPECT_NEAR(*only().a, 0.015, 1e-9);
}

using Voice = ToolbarTest;

// Stopped shows only play; playing and paused add stop; loading swaps play for a loading
// indicator. The tip reads Pausar only while playing.
TEST_F(Voice, ButtonsFollowTheReadingStatus) {
    struct Case {
        TtsStateStatus status;
        bool playPause;
        bool stop;
        bool loading;
        QString tip;
    };
    // The loading row's empty tip is never checked, since there is no play button in that status.
    const std::vector<Case> cases = {
        {TtsStateStatus::stopped, true, false, false, "Ler página"},
        {TtsStateStatus::playing, true, true, false, "Pausar"},
        {TtsStateStatus::paused, true, true, false, "Ler página"},
        {TtsStateStatus::loading, false, true, true, ""},
    };
    ToolbarInputs in = innerPage();
    setFlag(in, "tts_cordel", true);
    show(in);
    open("voz");
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        in.ttsStatus = c.status;
        toolbar->setInputs(in);
        EXPECT_EQ(has("tts_play_pause"), c.playPause);
        EXPECT_EQ(has("tts_stop"), c.stop);
        EXPECT_EQ(has("tts_loading"), c.loading);
        if (c.playPause) {
            EXPECT_EQ(find("tts_play_pause")->toolTip(), c.tip);
        }
    }
    // Paused shows both buttons, so both can be pressed, and they are recorded in click order.
    in.ttsStatus = TtsStateStatus::paused;
    toolbar->setInputs(in);
    sent.clear();
    click("tts_play_pause");
    click("tts_stop");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].action, "playPause");
    EXPECT_EQ(sent[1].action, "stop");
}

// Reading starts, plays and stops while the poet works in the side panel: only the voice row
// changes, so the panel's other controls, and the focus in them, stay.
TEST_F(Voice, TheSidePanelKeepsItsOtherControlsWhileTheStatusChanges) {
    ToolbarInputs in = innerPage();
    in.isSidePanel = true;
    setFlag(in, "tts_cordel", true);
    show(in, QSize(340, 1300));
    // The widget pointers and the focus are taken once, before any status change, so they can be
    // compared after each redraw.
    QWidget* panel = find("ToolsSidePanel");
    QWidget* close = find("panel_close");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(close, nullptr);
    close->setFocus();
    for (const TtsStateStatus status : {TtsStateStatus::loading, TtsStateStatus::playing,
                                        TtsStateStatus::paused, TtsStateStatus::stopped}) {
        SCOPED_TRACE(int(status));
        in.ttsStatus = status;
        toolbar->setInputs(in);
        // Equal pointers mean the panel and its close button were kept, not rebuilt.
        EXPECT_EQ(find("ToolsSidePanel"), panel);
        EXPECT_EQ(find("panel_close"), close);
        EXPECT_EQ(has("tts_loading"), status == TtsStateStatus::loading);
        EXPECT_EQ(has("tts_stop"), status != TtsStateStatus::stopped);
        // Whichever control stands in the play slot for this status must be visible, not just
        // present.
        QWidget* shown = find(status == TtsStateStatus::loading ? "tts_loading" : "tts_play_pause");
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
    }
    // The focus set before the loop is still on the close button after four redraws.
    EXPECT_EQ(QApplication::focusWidget(), close);
    click("tts_play_pause");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().action, "playPause");
}

// The events the play button turns into.
TEST(VoiceCommandsTest, PlayPausesOrReadsThePageOnScreen) {
    // Speed, pitch, provider, key and voice name each get a distinct value so each can be traced
    // into the events.
    SettingsModel s;
    s.ttsSpeed = 0.7;
    s.ttsPitch = 1.2;
    s.ttsProvider = QStringLiteral("gemini");
    s.geminiApiKey = QStringLiteral("chave-de-teste-secreta");
    s.geminiVoiceName = QStringLiteral("Kore");
    CordelModel c = CordelModel::vazio();
    ContraCapaFields fields;
    fields.biografia = QStringLiteral("Nasceu no sertão.");
    c.contraCapa = std::make_shared<const ContraCapaModel>(fields);
    const auto loaded = std::make_shared<const EditorCarregado>(
        std::make_shared<const CordelModel>(c), false, false);
    // Index 0 is the cover and the pages follow, so size + 1 is the back cover, whose reading text
    // carries the biography.
    const int back = int(c.paginas->size()) + 1;

    // While playing, play/pause only pauses: one PauseReading and no settings update.
    const auto playing = VoiceCommands::playPause(TtsStateStatus::playing, s, loaded, back);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<PauseReading>(playing[0]));

    // From stopped or paused, the settings update comes first, then the reading of that page's
    // text with the provider, voice and key taken from the settings.
    for (TtsStateStatus status : {TtsStateStatus::stopped, TtsStateStatus::paused}) {
        const auto out = VoiceCommands::playPause(status, s, loaded, back);
        ASSERT_EQ(out.size(), 2u);
        const auto& update = std::get<UpdateTtsSettings>(out[0]);
        EXPECT_DOUBLE_EQ(update.speed, 0.7);
        EXPECT_DOUBLE_EQ(update.pitch, 1.2);
        const auto& start = std::get<StartReading>(out[1]);
        EXPECT_TRUE(start.texto.contains(QStringLiteral("Nasceu no sertão.")));
        EXPECT_TRUE(start.texto.startsWith(QStringLiteral("Contracapa")));
        EXPECT_EQ(start.provider, "gemini");
        EXPECT_EQ(start.voiceName, "Kore");
        // Compared without printing: the key must never reach the test output.
        EXPECT_TRUE(start.apiKey == s.geminiApiKey);
        EXPECT_EQ(start.cacheDir, "") << "a booklet without a working folder";
    }

    // No booklet loaded, or no page at that index: only the settings.
    const auto initial = std::make_shared<const EditorInitial>();
    EXPECT_EQ(VoiceCommands::playPause(TtsStateStatus::stopped, s, initial, 0).size(), 1u);
    // back + 1 is one past the back cover and -1 is before the cover; both yield the settings
    // event alone.
    EXPECT_EQ(VoiceCommands::playPause(TtsStateStatus::stopped, s, loaded, back + 1).size(), 1u);
    EXPECT_EQ(VoiceCommands::playPause(TtsStateStatus::stopped, s, loaded, -1).size(), 1u);

    // Once the booklet has a baseDir, it becomes the reading's cacheDir.
    c.baseDir = QStringLiteral("/tmp/trabalho");
    const auto withFolder = std::make_shared<const EditorCarregado>(
        std::make_shared<const CordelModel>(c), false, false);
    const auto out = VoiceCommands::playPause(TtsStateStatus::stopped, s, withFolder, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::get<StartReading>(out[1]).cacheDir, "/tmp/trabalho");
}

} // namespace
} // namespace trovaleza::test
