/*
 * Tests the editor page through the fixture: a test publishes store states, sends real clicks,
 * keys and wheel events, and then checks both the page's public state and the events each store
 * received. The covered behaviour includes zoom steps and limits, where the undo, redo and Delete
 * keys go, the adjustments panel's remembered width and state, page navigation and session keys,
 * password prompts for locks, style routing, the two layouts, and the hover behaviour of the zoom
 * card.
 */
#include "editor_page_fixture.h"

#include "presentation/pages/editor/editor_page_parts.h"
#include "presentation/widgets/editor_app_bar.h"
#include "presentation/widgets/page_views/page_view.h"
#include "presentation/widgets/visualizador_paginado.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace trovaleza;
using namespace trovaleza::test;
using namespace Qt::StringLiterals;

namespace {

// Returns null when no QToolButton has that object name, and the callers click the result without
// checking it.
QToolButton* zoomButton(EditorCordelPage& page, const char* name) {
    return page.findChild<QToolButton*>(QString::fromLatin1(name));
}

// Sends a wheel event at the target's centre, synchronously, with the given vertical angle delta.
// 120 is one notch.
void ctrlWheel(QWidget* target, int dy, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

} // namespace

// The page must fall back to an empty booklet titled "Novo Cordel" in every state that is not a
// loaded one. Only the loading state shows the progress bar.
TEST_F(EditorPageTest, EveryStateButALoadedOneShowsTheEmptyBooklet) {
    open();
    struct Case {
        const char* name;
        std::shared_ptr<const EditorCordelState> state;
        bool progress;
    };
    for (const auto& c : {Case{"initial", std::make_shared<EditorInitial>(), false},
                          Case{"loading", std::make_shared<EditorCarregando>(), true},
                          Case{"error", std::make_shared<EditorErro>(), false}}) {
        editor().set(c.state);
        QApplication::processEvents();
        EXPECT_EQ(page->cordel()->paginas->size(), 0) << c.name;
        EXPECT_EQ(page->cordel()->capa->titulo, u"Novo Cordel"_s) << c.name;
        EXPECT_FALSE(page->canUndo()) << c.name;
        EXPECT_FALSE(page->appBar()->findChild<QToolButton*>(u"desfazer"_s)->isEnabled());
        EXPECT_FALSE(page->appBar()->findChild<QToolButton*>(u"refazer"_s)->isEnabled());
        EXPECT_EQ(page->findChild<QProgressBar*>(u"EditorProgress"_s)->isVisible(), c.progress)
            << c.name;
        // With n inner pages the carousel has n + 3 cards, so 3 here and 5 for the two-page
        // booklet below.
        EXPECT_EQ(page->carousel()->count(), 3) << c.name; // cover, back cover, add card
    }
    editor().carregado(cordelComPaginas(2), true, false);
    QApplication::processEvents();
    EXPECT_TRUE(page->appBar()->findChild<QToolButton*>(u"desfazer"_s)->isEnabled());
    EXPECT_EQ(page->carousel()->count(), 5);
    // Capturing shows the progress too, and leaves the cards as they are (the add card stays):
    // captures draw views of their own.
    page->setCapturing(true, true);
    EXPECT_TRUE(page->findChild<QProgressBar*>(u"EditorProgress"_s)->isVisible());
    EXPECT_EQ(page->carousel()->count(), 5);
    page->setCapturing(false);
}

TEST_F(EditorPageTest, ZoomButtonsScaleAboutTheWindowCentre) {
    editor().carregado(cordelComPaginas(2));
    open();
    QTest::mouseClick(zoomButton(*page, "AmpliarZoom"), Qt::LeftButton);
    // One step scales by 1.2 about the centre of the 1280 × 800 window, (640, 400). The
    // translation is 640 × (1 − 1.2) = −128 and 400 × (1 − 1.2) = −80.
    const QTransform t = page->zoomTransform();
    EXPECT_NEAR(t.m11(), 1.2, 1e-12);
    EXPECT_NEAR(t.m22(), 1.2, 1e-12);
    EXPECT_NEAR(t.dx(), -128, 1e-9);
    EXPECT_NEAR(t.dy(), -80, 1e-9);
    EXPECT_EQ(page->carousel()->zoom(), t);

    // Twenty more steps of 0.2 would pass 4, so this checks that the scale stops at 4.0.
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(zoomButton(*page, "AmpliarZoom"), Qt::LeftButton);
    EXPECT_NEAR(page->zoomTransform().m11(), 4.0, 1e-9);
    QTest::mouseClick(zoomButton(*page, "RestaurarZoom"), Qt::LeftButton);
    EXPECT_TRUE(page->zoomTransform().isIdentity());

    // Three steps down from 1.4 end exactly at the identity, translation and all.
    page->aplicarZoom(0.4);
    EXPECT_NEAR(page->zoomTransform().m11(), 1.4, 1e-12);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(zoomButton(*page, "ReduzirZoom"), Qt::LeftButton);
    EXPECT_TRUE(page->zoomTransform().isIdentity());
    // A leftover translation at scale 1 snaps back.
    page->setZoomTransform(QTransform::fromTranslate(5, 0));
    EXPECT_TRUE(page->zoomTransform().isIdentity());
}

TEST_F(EditorPageTest, CtrlWheelOverTheCanvasZooms) {
    editor().carregado(cordelComPaginas(2));
    open();
    QWidget* viewport = page->carousel()->pageView(0)->viewport();
    // One notch is one step of 0.2. Two notches (240) add 0.4, which brings 1.2 to 1.6.
    ctrlWheel(viewport, 120);
    EXPECT_NEAR(page->zoomTransform().m11(), 1.2, 1e-12);
    ctrlWheel(viewport, 240);
    EXPECT_NEAR(page->zoomTransform().m11(), 1.6, 1e-12);
    ctrlWheel(viewport, -120, Qt::NoModifier); // no Ctrl: no zoom
    EXPECT_NEAR(page->zoomTransform().m11(), 1.6, 1e-12);
    // 1.6 + 3.0 passes the cap, so the page sits at 4.0 before this wheel event.
    page->aplicarZoom(3.0);
    ctrlWheel(viewport, 120); // at 4 nothing more
    EXPECT_NEAR(page->zoomTransform().m11(), 4.0, 1e-12);
    // Twenty notches down clamp at scale 1 and take the translation away too.
    ctrlWheel(viewport, -120 * 20);
    EXPECT_TRUE(page->zoomTransform().isIdentity());
    // Over the zoom card too, once per event.
    ctrlWheel(zoomButton(*page, "AmpliarZoom"), 120);
    EXPECT_NEAR(page->zoomTransform().m11(), 1.2, 1e-12);
    // The canvas turned no page.
    EXPECT_EQ(page->currentPage(), 0);
}

TEST_F(EditorPageTest, UndoKeysGoToTheFocusedFieldFirst) {
    editor().carregado(cordelComPaginas(2), true, true);
    open();
    QWidget* target = page->canvas();
    target->setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool undo;
    };
    // Ctrl or Meta with Z sends an undo. Ctrl or Meta with Y, and Shift with Ctrl or Meta with Z,
    // send a redo.
    for (const auto& c :
         {Case{Qt::Key_Z, Qt::ControlModifier, true}, Case{Qt::Key_Z, Qt::MetaModifier, true},
          Case{Qt::Key_Y, Qt::ControlModifier, false}, Case{Qt::Key_Y, Qt::MetaModifier, false},
          Case{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, false},
          Case{Qt::Key_Z, Qt::MetaModifier | Qt::ShiftModifier, false}}) {
        editorEvents.clear();
        QTest::keyClick(target, c.key, c.mods);
        EXPECT_EQ(editorEvents.count<DesfazerEdicao>(), c.undo ? 1 : 0) << c.key << " " << c.mods;
        EXPECT_EQ(editorEvents.count<RefazerEdicao>(), c.undo ? 0 : 1) << c.key << " " << c.mods;
        settle();
        // Each key may change the stored state, so the loaded state with both flags on is
        // published again before the next case.
        editor().carregado(cordelComPaginas(2), true, true);
    }
    // Held keys repeat.
    editorEvents.clear();
    // A key press followed by an auto-repeat event sends two undos, so repeats are not filtered
    // out.
    QTest::keyPress(target, Qt::Key_Z, Qt::ControlModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(target, &repeat);
    EXPECT_EQ(editorEvents.count<DesfazerEdicao>(), 2);

    // A text field with its own step to undo takes the key; without one the booklet does.
    auto* field = new QLineEdit(page->canvas());
    field->show();
    field->setFocus();
    QTest::keyClicks(field, u"abc"_s);
    editorEvents.clear();
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(editorEvents.count<DesfazerEdicao>(), 0);
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), u"abc"_s);
    EXPECT_EQ(editorEvents.count<RefazerEdicao>(), 0);
    QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier); // nothing left to redo in the field
    EXPECT_EQ(editorEvents.count<RefazerEdicao>(), 1);

    // Without history nothing is sent; on another tab the keys are not the editor's.
    editor().carregado(cordelComPaginas(2), false, false);
    QApplication::processEvents();
    target->setFocus();
    editorEvents.clear();
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    page->setActive(false);
    editor().carregado(cordelComPaginas(2), true, true);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editorEvents.size(), 0);
}

TEST_F(EditorPageTest, UndoKeysReachAFocusedPageField) {
    editor().carregado(cordelComPaginas(2), true, true);
    open();
    page->carousel()->jumpToPage(1);
    auto* view = qobject_cast<pageviews::PageView*>(page->carousel()->pageView(1));
    ASSERT_TRUE(view);
    pageviews::PageTextField* body = view->field(u"pagina_body"_s);
    ASSERT_TRUE(body);
    // The view takes focus first, then the body field inside it, so the key events sent to the
    // viewport below reach that text field.
    view->setFocus();
    body->setFocus(Qt::MouseFocusReason);
    QTextCursor c = body->textCursor();
    c.movePosition(QTextCursor::End);
    body->setTextCursor(c);
    // The cursor was moved to the end beforehand, so the typed text lands at the end, as the
    // endsWith check requires.
    QTest::keyClicks(view->viewport(), u"xy"_s);
    const QString typed = body->toPlainText();
    ASSERT_TRUE(typed.endsWith(u"xy"_s));
    editorEvents.clear();
    QTest::keyClick(view->viewport(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(body->toPlainText(), typed);
    EXPECT_EQ(editorEvents.count<DesfazerEdicao>(), 0);
}

// With 3 inner pages the carousel runs 0 cover, 1 to 3 inner pages, 4 back cover, 5 add card.
// Carousel page 2 is passed to the seam as index 1.
TEST_F(EditorPageTest, DeleteRemovesOnlyInnerPagesFromTheCanvas) {
    editor().carregado(cordelComPaginas(3));
    open();
    const auto pressDelete = [&](QWidget* target) {
        QTest::keyClick(target, Qt::Key_Delete);
        QApplication::processEvents();
    };
    // Cover and back cover: nothing.
    page->canvas()->setFocus();
    pressDelete(page->canvas());
    page->carousel()->jumpToPage(4);
    pressDelete(page->canvas());
    EXPECT_TRUE(deletions.isEmpty());
    // An inner page, with the canvas or the page view focused.
    page->carousel()->jumpToPage(2);
    page->canvas()->setFocus();
    pressDelete(page->canvas());
    EXPECT_EQ(deletions, QList<int>{1});
    // The seam received the booklet as it was at the time, with its 3 pages.
    EXPECT_EQ(deletedFrom->paginas->size(), 3);
    page->carousel()->pageView(2)->setFocus();
    pressDelete(page->carousel()->pageView(2)->viewport());
    EXPECT_EQ(deletions, (QList<int>{1, 1}));
    // A selected field elsewhere than the canvas, or a text field: the key edits text.
    page->onFieldSelected(u"pagina_body"_s, 1);
    page->carousel()->pageView(2)->setFocus();
    pressDelete(page->carousel()->pageView(2)->viewport());
    auto* field = new QLineEdit(u"abc"_s, page->canvas());
    field->show();
    page->carousel()->jumpToPage(3);
    field->setFocus();
    field->setCursorPosition(0);
    // Delete with the cursor at position 0 removes the "a".
    pressDelete(field);
    EXPECT_EQ(field->text(), u"bc"_s);
    EXPECT_EQ(deletions, (QList<int>{1, 1}));
}

TEST_F(EditorPageTest, PanelMemoryIsTakenFromTheSettingsWithinItsLimits) {
    SettingsModel s;
    s.rememberAdjustmentsPanelState = true;
    s.adjustmentsPanelOpen = true;
    // 900 is above the limit, so the page starts at 600.
    s.adjustmentsPanelWidth = 900;
    fixedSettings().set(s);
    editor().carregado(cordelComPaginas(2));
    open();
    EXPECT_TRUE(page->adjustmentsPanelOpen());
    EXPECT_EQ(page->adjustmentsPanelWidth(), 600);
    QWidget* panel = page->findChild<QWidget*>(u"AdjustmentsSidePanel"_s);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), 600);

    // Dragging the divider to the right narrows the panel; the end of the drag saves it.
    auto* divider = page->findChild<editor_page::PanelDivider*>();
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->width(), 10);
    EXPECT_EQ(divider->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(5, 100));
    // Dragging the divider 200 to the right, from x 5 to x 205, takes 200 from the width: 600 −
    // 200 = 400.
    QMouseEvent move(QEvent::MouseMove, QPointF(205, 100), divider->mapToGlobal(QPointF(205, 100)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(divider, &move);
    EXPECT_EQ(page->adjustmentsPanelWidth(), 400);
    // A 900 drag would give a negative width, so the width stops at the minimum, 260. Only the
    // release, not each move, sends the UpdateSettings.
    QMouseEvent far(QEvent::MouseMove, QPointF(905, 100), divider->mapToGlobal(QPointF(905, 100)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(divider, &far);
    EXPECT_EQ(page->adjustmentsPanelWidth(), 260);
    settingsEvents.clear();
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(905, 100));
    ASSERT_EQ(settingsEvents.count<UpdateSettings>(), 1);
    EXPECT_EQ(settingsEvents.of<UpdateSettings>()[0]->settings.adjustmentsPanelWidth, 260);

    // The switch closes it and remembers that too.
    QTest::mouseClick(page->appBar()->findChild<QToolButton*>(u"tools"_s), Qt::LeftButton);
    EXPECT_FALSE(page->adjustmentsPanelOpen());
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(settingsEvents.count<UpdateSettings>(), 2);
    EXPECT_FALSE(settingsEvents.of<UpdateSettings>()[1]->settings.adjustmentsPanelOpen);
}

TEST_F(EditorPageTest, WithoutRememberThePanelStartsClosedAndNothingIsSaved) {
    SettingsModel s;
    s.rememberAdjustmentsPanelState = false;
    s.adjustmentsPanelOpen = true;
    s.adjustmentsPanelWidth = 500;
    fixedSettings().set(s);
    open();
    EXPECT_FALSE(page->adjustmentsPanelOpen());
    // With remembering off, the stored 500 is ignored and the width is 320.
    EXPECT_EQ(page->adjustmentsPanelWidth(), 320);
    page->toggleAdjustmentsPanel();
    EXPECT_TRUE(page->adjustmentsPanelOpen());
    auto* divider = page->findChild<editor_page::PanelDivider*>();
    QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(5, 100));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(5, 100));
    EXPECT_EQ(settingsEvents.count<UpdateSettings>(), 0);
}

TEST_F(EditorPageTest, PanelMemoryIsTakenOnceByTheFirstFrameLoadedOrNot) {
    SettingsModel loading;
    loading.adjustmentsPanelOpen = true;
    loading.adjustmentsPanelWidth = 300;
    // The second argument marks the settings as still loading. The page's first frame still takes
    // them.
    fixedSettings().set(loading, true); // still loading: the first frame takes these
    open();
    EXPECT_TRUE(page->adjustmentsPanelOpen());
    EXPECT_EQ(page->adjustmentsPanelWidth(), 300);
    SettingsModel loaded;
    loaded.adjustmentsPanelOpen = false;
    loaded.adjustmentsPanelWidth = 450;
    fixedSettings().set(loaded, false);
    // The settings published after open() change nothing until the page becomes active again.
    EXPECT_TRUE(page->adjustmentsPanelOpen());
    EXPECT_EQ(page->adjustmentsPanelWidth(), 300);
    // Coming back to the tab takes the remembered values again.
    page->setActive(false);
    page->setActive(true);
    EXPECT_FALSE(page->adjustmentsPanelOpen());
    EXPECT_EQ(page->adjustmentsPanelWidth(), 450);
}

TEST_F(EditorPageTest, PageChangesStopReadingAndClearTheSelection) {
    editor().carregado(cordelComPaginas(3));
    open();
    // A zoom above 1, so the page change can be seen to reset it.
    page->aplicarZoom(0.2);
    page->onFieldSelected(u"capa_autor"_s, 0);
    page->carousel()->jumpToPage(2);
    EXPECT_EQ(page->currentPage(), 2);
    EXPECT_FALSE(page->selectedFieldKey());
    EXPECT_TRUE(page->zoomTransform().isIdentity());
    EXPECT_EQ(ttsEvents.count<StopReading>(), 1);
    // With no field selected on an inner page, style changes go to pagina_body.
    EXPECT_EQ(page->styleRouting().effectiveKey(), u"pagina_body"_s);

    page->onFieldSelected(u"pagina_header"_s, 1);
    page->navegarPara(4);
    EXPECT_FALSE(page->selectedFieldKey());
    // navegarPara clears the selection at once, but currentPage follows only when the carousel
    // arrives, hence the wait.
    EXPECT_EQ(page->currentPage(), 2); // until the carousel settles
    ASSERT_TRUE(waitUntil([&] { return page->currentPage() == 4; }));
    EXPECT_EQ(QApplication::focusWidget(), page->canvas());
    // The add card is no page: unlocked, no target.
    page->carousel()->jumpToPage(5);
    EXPECT_FALSE(page->paginaAtualBloqueada());
    EXPECT_FALSE(page->styleRouting().effectiveKey());
}

TEST_F(EditorPageTest, StoreListenerFollowsPagesPathsAndSessions) {
    editor().carregado(cordelComPaginas(2));
    open();
    const QString first = page->sessionKey();
    // A booklet without a path is keyed by the time it was opened, in milliseconds since the
    // epoch.
    EXPECT_EQ(first, QString::number(now.toMSecsSinceEpoch()));

    // A new inner page: the carousel goes to it after the next frame.
    page->aplicarZoom(0.2);
    editor().carregado(cordelComPaginas(3));
    // A new inner page resets the zoom at once, and the carousel then moves to the new last inner
    // page, 3.
    EXPECT_TRUE(page->zoomTransform().isIdentity());
    ASSERT_TRUE(waitUntil([&] { return page->currentPage() == 3; }));
    // Typing changes nothing of that.
    editor().carregado(cordelComPaginas(3));
    QApplication::processEvents();
    EXPECT_EQ(page->currentPage(), 3);

    // The first save keeps the session and records the file as recent.
    editor().carregado(cordelComPaginas(3, {}, u"/livros/a.crd"_s));
    EXPECT_EQ(page->sessionKey(), first);
    ASSERT_EQ(settingsEvents.count<AdicionarRecente>(), 1);
    EXPECT_EQ(settingsEvents.of<AdicionarRecente>()[0]->path, u"/livros/a.crd"_s);
    // Another package: a new session, on the cover.
    editor().carregado(cordelComPaginas(3, {}, u"/livros/b.crd"_s));
    EXPECT_EQ(page->sessionKey(), u"/livros/b.crd"_s);
    EXPECT_EQ(page->carousel()->currentIndex(), 0);
    EXPECT_EQ(page->currentPage(), 0);
    // A new booklet after a saved one: a new session named by the time.
    now = now.addSecs(5);
    editor().carregado(cordelComPaginas(1));
    EXPECT_EQ(page->sessionKey(), QString::number(now.toMSecsSinceEpoch()));

    // No jump to a new page while the papiro view hides the carousel.
    page->setPapiroMode(true);
    editor().carregado(cordelComPaginas(2));
    settle();
    EXPECT_EQ(page->currentPage(), 0);
}

TEST_F(EditorPageTest, UndoingAPageDeletionShowsTheRestoredPage) {
    editor().carregado(cordelComPaginas(4));
    open();
    page->carousel()->jumpToPage(2);
    // RemoverPagina index 1 removes the inner page shown at carousel index 2, whose text is "Verso
    // da página 2".
    editor().add(RemoverPagina{.indice = 1});
    settle();
    ASSERT_EQ(page->cordel()->paginas->size(), 3);
    page->carousel()->jumpToPage(1);
    editor().add(DesfazerEdicao{});
    settle();
    ASSERT_EQ(page->cordel()->paginas->size(), 4);
    // Page 2 is back where it was and on screen, not the last page.
    QTest::qWait(500);
    EXPECT_EQ(page->currentPage(), 2);
    EXPECT_EQ(page->carousel()->currentIndex(), 2);
    EXPECT_EQ(page->cordel()->paginas->at(1)->texto, u"Verso da página 2"_s);
}

TEST_F(EditorPageTest, AddPageAndLocksAskThePasswordWhereNeeded) {
    SettingsModel s;
    s.defaultPageFontSize = 21;
    s.featureBloqueioEdicao = true;
    fixedSettings().set(s);
    editor().carregado(cordelComPaginas(2, {1}));
    open();
    // With 2 inner pages, card 4 is the add card, and 3 is the back cover next to it.
    page->carousel()->jumpToPage(3);
    auto* add = page->carousel()->card(4)->findChild<QPushButton*>(u"AdicionarPaginaBotao"_s);
    ASSERT_TRUE(add);
    promptAnswer = false;
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(prompts.last(), u"Digite a senha do autor para adicionar novas páginas:"_s);
    EXPECT_EQ(editorEvents.count<AdicionarPagina>(), 0);
    promptAnswer = true;
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(editorEvents.count<AdicionarPagina>(), 1);
    // The new page takes its font size from the settings' defaultPageFontSize.
    EXPECT_EQ(editorEvents.of<AdicionarPagina>()[0]->fontSize, 21);
    settle();

    // Unlocking a locked page asks; locking an unlocked one does not.
    prompts.clear();
    promptAnswer = false;
    // Page 1 was created locked, so unlocking it asks for the password. The false answer stops the
    // event.
    page->alternarBloqueioPagina(1);
    EXPECT_EQ(prompts, QStringList{u"Digite a senha do autor para desbloquear esta página:"_s});
    EXPECT_EQ(editorEvents.count<AlternarBloqueioPagina>(), 0);
    promptAnswer = true;
    page->alternarBloqueioPagina(1);
    page->alternarBloqueioPagina(2);
    // Two prompts, both for page 1 (the refused one and the accepted one). Locking page 2 asked
    // nothing.
    EXPECT_EQ(prompts.size(), 2);
    ASSERT_EQ(editorEvents.count<AlternarBloqueioPagina>(), 2);
    EXPECT_EQ(editorEvents.of<AlternarBloqueioPagina>()[1]->indiceGlobal, 2);
    prompts.clear();
    // promptAnswer is still true, so the unlock of all pages below is accepted after its prompt.
    page->bloquearTodas();
    EXPECT_TRUE(prompts.isEmpty());
    page->desbloquearTodas();
    EXPECT_EQ(prompts,
              QStringList{u"Digite a senha do autor para desbloquear todas as páginas:"_s});
    const auto all = editorEvents.of<DefinirBloqueioTodasPaginas>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0]->bloqueada);
    EXPECT_FALSE(all[1]->bloqueada);
    EXPECT_TRUE(page->carousel()->inputs().lockToolsEnabled);
}

TEST_F(EditorPageTest, StyleCallbacksRouteTheSelectedElement) {
    editor().carregado(cordelComPaginas(2));
    open();
    // On the cover with no field selected, the style goes to its titulo field.
    page->onUpdateStyleCallback(0.1, u"left"_s, true);
    ASSERT_EQ(editorEvents.count<AtualizarEstiloCapa>(), 1);
    EXPECT_EQ(editorEvents.of<AtualizarEstiloCapa>()[0]->campo, u"titulo"_s);
    page->carousel()->jumpToPage(2);
    // On carousel page 2 the style goes to inner page index 1.
    page->onUpdateStyleCallback(20, std::nullopt, std::nullopt);
    ASSERT_EQ(editorEvents.count<AtualizarEstiloPagina>(), 1);
    EXPECT_EQ(editorEvents.of<AtualizarEstiloPagina>()[0]->indice, 1);
    // Selecting papiro_body sends the next size to the page's papiro font size.
    page->onFieldSelected(u"papiro_body"_s, 0);
    page->onUpdateStyleCallback(24, std::nullopt, std::nullopt);
    EXPECT_EQ(page->papiroFontSize(), 24);
}

TEST_F(EditorPageTest, BothLayoutsForReview) {
    for (const QString& mode : {u"workstation"_s, u"classic"_s}) {
        SettingsModel s;
        s.desktopLayoutMode = mode;
        s.adjustmentsPanelOpen = true;
        s.featureFlags.set(u"modo_papiro"_s, true);
        fixedSettings().set(s);
        editor().carregado(cordelComPaginas(3), true, false);
        open();
        page->carousel()->jumpToPage(1);
        QApplication::processEvents();
        EXPECT_EQ(page->isWorkstationLayout(), mode == u"workstation"_s);
        EXPECT_EQ(page->carousel()->inputs().axis,
                  mode == u"workstation"_s ? Qt::Vertical : Qt::Horizontal);
        auto* zoom = page->findChild<editor_page::ZoomControls*>();
        ASSERT_TRUE(zoom);
        // 16 from the canvas's right and bottom edges.
        EXPECT_EQ(page->canvas()->width() - zoom->geometry().right() - 1, 16);
        EXPECT_EQ(page->canvas()->height() - zoom->geometry().bottom() - 1, 16);
        saveScreenshot(window.get(), u"editor_page_"_s + mode);
        page->carousel()->jumpToPage(0);
        page->aplicarZoom(0.2);
        QApplication::processEvents();
        saveScreenshot(window.get(), u"editor_page_"_s + mode + u"_capa_zoom"_s);
        // Destroyed in the same order as in TearDown, so the next round's open() builds a fresh
        // page and window.
        page.reset();
        window.reset();
    }
}

TEST_F(EditorPageTest, ZoomCardRisesAndShowsItsHintUnderThePointer) {
    open();
    auto* zoom = page->findChild<editor_page::ZoomControls*>();
    ASSERT_TRUE(zoom);
    EXPECT_EQ(zoom->hintOpacity(), 0.0);
    // The enter event is sent directly, so the hover does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), zoom->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(zoom, &enter);
    EXPECT_TRUE(zoom->isHovered());
    EXPECT_TRUE(zoom->styleSheet().contains(u"#795548"_s));
    // The hint fades in and out, so each opacity is polled for up to 1000 ms.
    ASSERT_TRUE(waitUntil([&] { return zoom->hintOpacity() == 1.0; }, 1000));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(zoom, &leave);
    EXPECT_FALSE(zoom->isHovered());
    ASSERT_TRUE(waitUntil([&] { return zoom->hintOpacity() == 0.0; }, 1000));
    for (const char* name : {"ReduzirZoom", "AmpliarZoom", "RestaurarZoom"})
        EXPECT_FALSE(page->findChild<QToolButton*>(QString::fromLatin1(name))->toolTip().isEmpty());
    EXPECT_EQ(page->findChild<QToolButton*>(u"RestaurarZoom"_s)->toolTip(),
              u"Restaurar Zoom (100%)"_s);
}
