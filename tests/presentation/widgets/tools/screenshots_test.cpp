// Pictures of every bottom-bar section and of the side panel on each page kind, for review.
#include "presentation/widgets/tools/toolbar_fixture.h"

#include <QFileInfo>

namespace trovaleza::test {
namespace {

using Screenshots = ToolbarTest;

// Turns on every switch the sections read, except exclusao_rapida_thumbs, which is set off. The
// title offset of 0.025 makes the position section show a value other than zero.
ToolbarInputs everything(ToolbarInputs in) {
    for (const char* f : {"editar_margens", "tts_cordel", "posicao_manual_elementos", "mudar_fonte",
                          "trocar_moldura"})
        in.featureFlags.set(QString::fromLatin1(f), true);
    in.featureFlags.set(QStringLiteral("exclusao_rapida_thumbs"), false);
    in.featureBloqueioEdicao = true;
    in.featureFlexibleCoverDiagram = true;
    in.tituloOffsetY = 0.025;
    return in;
}

TEST_F(Screenshots, BottomBarSections) {
    ToolbarInputs in = everything(cover());
    show(in, QSize(900, 64));
    EXPECT_TRUE(QFileInfo::exists(saveScreenshot(toolbar, "tools_bar_main")));
    for (const char* menu : {"texto", "margens", "paginas", "posicao", "voz"}) {
        SCOPED_TRACE(menu);
        in = everything(QString::fromLatin1(menu) == "texto" ? innerPage() : cover());
        // Playing status gives the voice section its pause and stop buttons in the picture.
        in.ttsStatus = TtsStateStatus::playing;
        toolbar->resetState();
        show(in, QSize(900, 95));
        open(QString::fromLatin1(menu));
        // Pending events run before saving so the newly opened section is drawn in the file.
        QApplication::processEvents();
        EXPECT_TRUE(QFileInfo::exists(
            saveScreenshot(toolbar, QStringLiteral("tools_bar_") + QString::fromLatin1(menu))));
    }
}

// Each page kind gets its own inputs: the inner page has a password, and the back cover is
// flexible, with line height and columns set so those controls are drawn.
TEST_F(Screenshots, SidePanelOnEachPageKind) {
    ToolbarInputs coverIn = everything(cover());
    coverIn.isSidePanel = true;
    ToolbarInputs inner = everything(innerPage());
    inner.isSidePanel = true;
    inner.hasPassword = true;
    ToolbarInputs back = everything(backCover());
    back.isSidePanel = true;
    back.tipoDiagramacao = QStringLiteral("flexivel");
    back.currentLineHeight = 0.9;
    back.columnProportion = 0.5;
    for (const auto& [name, in] :
         {std::pair{"tools_panel_cover", coverIn}, std::pair{"tools_panel_inner", inner},
          std::pair{"tools_panel_back_cover", back}}) {
        SCOPED_TRACE(name);
        show(in, QSize(340, 1300));
        QApplication::processEvents();
        EXPECT_TRUE(QFileInfo::exists(saveScreenshot(toolbar, QString::fromLatin1(name))));
    }
}

} // namespace
} // namespace trovaleza::test
