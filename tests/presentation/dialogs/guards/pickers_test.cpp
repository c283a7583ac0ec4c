// Template and border pickers, the apply-style dialog with its undo offer, and the add-row menu.

#include "presentation/dialogs/editor/editor_guards.h"
#include "presentation/dialogs/editor/pickers.h"
#include "presentation/dialogs/guards/guard_test_support.h"

#include "data/services/border_frames_service.h"
#include "data/services/template_registry.h"

#include <QMouseEvent>
#include <QTest>

using namespace trovaleza;
using namespace trovaleza::test;
using namespace trovaleza::editor_dialogs;

namespace {

// Page 3 of a four-page booklet is an inner page, so the sheet lists TemplateRegistry::paginas()
// and the event carries inner index 2, one below the page number because index 0 of the numbering
// is the cover.
TEST(TemplatePicker, InnerPageThreeSendsInnerIndexTwoEvenUnchanged) {
    EditorHarness h(booklet(4));
    const QString title = QStringLiteral("Escolher Template da Página 3");
    const QString current = h.cordel()->paginas->at(2)->templateId;
    // The picker runs without blocking so the test can find and drive its sheet; finish() below
    // lets that call end before the sent events are read.
    RunningVoid run(mostrarSeletorTemplates(h.screen, h.editor(), 3, h.cordel()));
    auto* sheet = waitDialog<TemplatePickerSheet>(title);
    ASSERT_NE(sheet, nullptr);
    const QList<TemplateDefinition> list = TemplateRegistry::paginas();
    ASSERT_EQ(sheet->rows().size(), list.size());
    // The bool property is added as 0 or 1, so the sum counts the rows marked as current; exactly
    // one row must match the page's own template.
    int checked = 0;
    for (int i = 0; i < list.size(); ++i) {
        EXPECT_EQ(sheet->rows()[i]->text(), list[i].nome());
        checked += sheet->rows()[i]->property("current").toBool();
    }
    EXPECT_EQ(checked, 1);
    saveScreenshot(sheet, QStringLiteral("guards_template_picker"));
    // The current template, chosen again, is sent all the same.
    for (QAbstractButton* row : sheet->rows())
        if (row->property("templateId").toString() == current)
            row->click();
    run.finish();
    // sentOf filters the harness's sent events by type, so the count of 1 also rules out a second
    // event of the same kind.
    const auto sent = h.sentOf<AlterarTemplatePagina>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->indice, 2);
    EXPECT_EQ(sent[0]->templateId, current);
}

// In a two-page booklet the numbering runs cover 0, inner pages 1 and 2, back cover 3, so 0 and 3
// pick the two outer templates.
TEST(TemplatePicker, CoverAndBackCoverTitlesListsAndEvents) {
    EditorHarness h(booklet(2));
    struct Case {
        int g;
        QString title;
        QList<TemplateDefinition> list;
    };
    // Each case keeps its own registry list, so the expected id after the loop is that list's last
    // entry.
    const Case cases[] = {
        {0, QStringLiteral("Escolher Template da Capa"), TemplateRegistry::capas()},
        {3, QStringLiteral("Escolher Template da Contra-Capa"), TemplateRegistry::contracapas()}};
    for (const Case& c : cases) {
        RunningVoid run(mostrarSeletorTemplates(h.screen, h.editor(), c.g, h.cordel()));
        auto* sheet = waitDialog<TemplatePickerSheet>(c.title);
        ASSERT_NE(sheet, nullptr) << c.title.toStdString();
        ASSERT_EQ(sheet->rows().size(), c.list.size());
        // The last row is clicked on both sheets, so each event must carry the id of the last
        // template in its own list.
        sheet->rows().last()->click();
        run.finish();
    }
    // Cover and back cover use separate event types, so one choice on each gives one event of each
    // type and neither is counted as the other.
    ASSERT_EQ(h.sentOf<AlterarTemplateCapa>().size(), 1u);
    EXPECT_EQ(h.sentOf<AlterarTemplateCapa>()[0]->templateId, cases[0].list.last().id());
    ASSERT_EQ(h.sentOf<AlterarTemplateContraCapa>().size(), 1u);
    EXPECT_EQ(h.sentOf<AlterarTemplateContraCapa>()[0]->templateId, cases[1].list.last().id());
}

TEST(TemplatePicker, UnknownTemplateHasNoCheckMarkAndClosingSendsNothing) {
    CordelModel c = booklet(1);
    // The cover gets an id that matches no row's templateId, so the sheet still opens but no row
    // can be marked as current.
    c = c.copyWith({.capa = c.capa->copyWith({.templateId = QStringLiteral("nao_existe")})});
    EditorHarness h(c);
    RunningVoid run(mostrarSeletorTemplates(h.screen, h.editor(), 0, h.cordel()));
    auto* sheet = waitDialog<TemplatePickerSheet>(QStringLiteral("Escolher Template da Capa"));
    ASSERT_NE(sheet, nullptr);
    for (QAbstractButton* row : sheet->rows())
        EXPECT_FALSE(row->property("current").toBool());
    // reject() closes the sheet as a cancel; the empty sent list shows that no event of any type
    // is sent.
    sheet->reject();
    run.finish();
    EXPECT_TRUE(h.sent.empty());
}

// Ten numbered frames plus one without a number give eleven frames, and item 0 is the added
// "Nenhuma" entry, so there are twelve items and frame k sits at item k+1.
TEST(BorderPicker, ElevenFramesGiveTwelveItemsWithNumbersOrPositions) {
    QStringList frames;
    for (int i = 1; i <= 10; ++i)
        frames << QStringLiteral("assets/images/frames/borda_cordel_%1.png").arg(i);
    frames << QStringLiteral("assets/images/frames/sem_numero.png");
    QWidget parent;
    // frames[2] is the current frame, so item 3 must be the only one marked; its file
    // borda_cordel_3 and its position agree on the label "Borda 3".
    BorderPickerSheet sheet(frames, frames[2], *test::sourceAssets(), &parent);
    ASSERT_EQ(sheet.items().size(), 12);
    EXPECT_EQ(sheet.items()[0]->text(), QStringLiteral("Nenhuma"));
    EXPECT_EQ(sheet.items()[3]->text(), QStringLiteral("Borda 3"));
    EXPECT_EQ(sheet.items()[11]->text(), QStringLiteral("Borda 11")) << "no number: its position";
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(sheet.items()[k]->property("current").toBool(), k == 3) << k;
}

// Presses the sheet's top part at a global height and moves there, as a mouse drag does.
void dragSheet(QWidget* sheet, int fromGlobalY, int toGlobalY) {
    // Every event uses the sheet's horizontal centre in global coordinates, so the pointer stays
    // within the sheet's width whatever height it is dragged to.
    const int x = sheet->mapToGlobal(QPoint(sheet->width() / 2, 0)).x();
    // Each event is built from a global point mapped into the sheet's local coordinates and is
    // delivered straight to the sheet with sendEvent, without going through the window system.
    const auto send = [&](QEvent::Type type, int y, Qt::MouseButtons buttons) {
        const QPointF global(x, y);
        QMouseEvent e(type, sheet->mapFromGlobal(global), global, Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(sheet, &e);
    };
    send(QEvent::MouseButtonPress, fromGlobalY, Qt::LeftButton);
    // The drag passes a midpoint before the end point; for example, from 300 to 220 it moves to
    // 260 and then to 220.
    send(QEvent::MouseMove, (fromGlobalY + toGlobalY) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, toGlobalY, Qt::LeftButton);
    // On the release no button is held any more, so the buttons argument is NoButton while the
    // button that changed is still the left one.
    send(QEvent::MouseButtonRelease, toGlobalY, Qt::NoButton);
}

TEST(BorderPicker, OpensAtSixTenthsDragsBetweenFourAndEightTenthsWithPortraitItems) {
    // The frame list comes from the border service's task on the source assets, and the task is
    // awaited before the sheet is built.
    const QStringList frames = [] {
        auto t = BorderFramesService::getAvailableBorderAssets(test::sourceAssets());
        return awaitTask(std::move(t));
    }();
    QWidget window;
    // The sheet's heights scale with the window: for a 700 px window, 60 % is 420, 80 % is 560 and
    // 40 % is 280.
    window.resize(900, 700);
    window.show();
    BorderPickerSheet sheet(frames, std::nullopt, *test::sourceAssets(), &window);
    sheet.show();
    // Pending events are processed so that showing and laying out the window and sheet take effect
    // before any size is read.
    QCoreApplication::processEvents();
    // windowBottom is the window's bottom edge in global coordinates; the sheet's bottom must stay
    // on it at each height the sheet takes.
    const int windowBottom = window.mapToGlobal(QPoint(0, window.height())).y();
    const auto checkSheet = [&](int height, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(sheet.height(), height);
        EXPECT_EQ(sheet.mapToGlobal(QPoint(0, sheet.height())).y(), windowBottom)
            << "the sheet stays on the window's bottom edge";
        for (QAbstractButton* item : sheet.items()) {
            ASSERT_GT(item->height(), 0);
            // Width over height must be 0.7 within 0.01, so an item 175 px wide is 250 px tall.
            EXPECT_NEAR(double(item->width()) / item->height(), 0.7, 0.01);
        }
        EXPECT_GT(sheet.items().first()->width(), 150) << "three columns across the sheet";
    };
    checkSheet(420, "opened");
    saveScreenshot(&sheet, QStringLiteral("guards_border_picker_opened"));
    const int top = sheet.mapToGlobal(QPoint(0, 0)).y();
    // The press is 20 px below the sheet's top and the release 60 px above it, an 80 px drag, so
    // 420 becomes 500.
    dragSheet(&sheet, top + 20, top - 60);
    checkSheet(500, "dragged up by 80");
    // Dragging to global y 0 goes well beyond 80 % of the window, so the height stops at 560.
    dragSheet(&sheet, sheet.mapToGlobal(QPoint(0, 0)).y() + 20, 0);
    checkSheet(560, "dragged past the top: 80 %");
    saveScreenshot(&sheet, QStringLiteral("guards_border_picker_tall"));
    // Dragging down to the window's bottom edge would shrink the sheet to nothing, so the height
    // stops at the 40 % floor of 280.
    dragSheet(&sheet, sheet.mapToGlobal(QPoint(0, 0)).y() + 20, windowBottom);
    checkSheet(280, "dragged to the bottom: 40 %");
    // A press on the grid chooses, it does not drag.
    const int before = sheet.height();
    // Item 1 is the first frame, since item 0 is "Nenhuma"; frames.value(0) gives an empty string
    // instead of failing if the list is empty.
    QTest::mouseClick(sheet.items()[1], Qt::LeftButton);
    EXPECT_EQ(sheet.height(), before);
    EXPECT_EQ(sheet.chosen(), frames.value(0));
}

TEST(BorderPicker, NoneClearsTheCoverAndIsOutlinedOnReopening) {
    const QStringList frames = [] {
        auto t = BorderFramesService::getAvailableBorderAssets(test::sourceAssets());
        return awaitTask(std::move(t));
    }();
    // At least three frames are needed so that frames[2] exists and can be set as the cover's
    // border.
    ASSERT_GE(frames.size(), 3);
    CordelModel c = booklet(2);
    // The switch is turned on along with the URL so the test can show that choosing "Nenhuma"
    // clears only the URL.
    c = c.copyWith({.capa = c.capa->copyWith({.bordaUrl = frames[2], .mostrarBorda = true})});
    EditorHarness h(c);
    {
        RunningVoid run(
            mostrarSeletorBordas(h.screen, h.editor(), 0, h.cordel(), test::sourceAssets()));
        auto* sheet = waitDialog<BorderPickerSheet>(BorderPickerSheet::kTitle);
        ASSERT_NE(sheet, nullptr);
        // One item per frame plus the "Nenhuma" item at index 0.
        ASSERT_EQ(sheet->items().size(), frames.size() + 1);
        EXPECT_TRUE(sheet->items()[3]->property("current").toBool());
        EXPECT_FALSE(sheet->items()[0]->property("current").toBool());
        saveScreenshot(sheet, QStringLiteral("guards_border_picker"));
        // A change published while the sheet is open survives the choice.
        h.editor().add(AtualizarTextoPagina{.indice = 0, .texto = QStringLiteral("novo verso")});
        // The edit is processed before the click, so it is already in the model when the border
        // choice is applied.
        ASSERT_TRUE(waitForIdle(h.editor()));
        sheet->items()[0]->click();
        run.finish();
    }
    ASSERT_TRUE(waitForIdle(h.editor()));
    EXPECT_FALSE(h.cordel()->capa->bordaUrl.has_value());
    EXPECT_TRUE(h.cordel()->capa->mostrarBorda) << "the switch is untouched";
    EXPECT_EQ(h.cordel()->paginas->at(0)->texto, QStringLiteral("novo verso"));
    {
        RunningVoid run(
            mostrarSeletorBordas(h.screen, h.editor(), 0, h.cordel(), test::sourceAssets()));
        auto* sheet = waitDialog<BorderPickerSheet>(BorderPickerSheet::kTitle);
        ASSERT_NE(sheet, nullptr);
        // With the URL cleared, the reopened sheet marks item 0 as current.
        EXPECT_TRUE(sheet->items()[0]->property("current").toBool());
        sheet->reject();
        run.finish();
    }
}

// Page 3 of a two-page booklet is the back cover, so choosing item 1, the first frame, sets the
// back cover's border.
TEST(BorderPicker, TheBackCoverIsTheTargetOnItsPage) {
    const QStringList frames = [] {
        auto t = BorderFramesService::getAvailableBorderAssets(test::sourceAssets());
        return awaitTask(std::move(t));
    }();
    ASSERT_GE(frames.size(), 1);
    EditorHarness h(booklet(2));
    RunningVoid run(
        mostrarSeletorBordas(h.screen, h.editor(), 3, h.cordel(), test::sourceAssets()));
    auto* sheet = waitDialog<BorderPickerSheet>(BorderPickerSheet::kTitle);
    ASSERT_NE(sheet, nullptr);
    sheet->items()[1]->click();
    run.finish();
    ASSERT_TRUE(waitForIdle(h.editor()));
    EXPECT_EQ(h.cordel()->contraCapa->bordaUrl, frames[0]);
    // The cover is compared with a fresh booklet(2) to show that the choice leaves the cover's
    // border as it was.
    EXPECT_EQ(h.cordel()->capa->bordaUrl, booklet(2).capa->bordaUrl);
}

// 16.5 is shown as "16 pt", an alignment word with no label ("foo") is shown as stored, and the
// first line uses the page number and page count given to the constructor.
TEST(ApplyStyle, LabelsShowWholeSizeAndStoredAlignment) {
    struct Case {
        double size;
        QString align;
        bool bold;
        QString sizeLine, alignLine, boldLine;
    };
    const Case cases[] = {
        {16.5, QStringLiteral("center"), true, QStringLiteral("• Tamanho da Fonte: 16 pt"),
         QStringLiteral("• Alinhamento: Centralizado"), QStringLiteral("• Negrito: Sim")},
        {18, QStringLiteral("foo"), false, QStringLiteral("• Tamanho da Fonte: 18 pt"),
         QStringLiteral("• Alinhamento: foo"), QStringLiteral("• Negrito: Não")},
    };
    for (const Case& c : cases) {
        QWidget parent;
        // The arguments are the page number shown, the inner page count, then size, alignment and
        // bold.
        AplicarEstiloDialog d(2, 5, c.size, c.align, c.bold, &parent);
        ASSERT_EQ(d.lines().size(), 4);
        EXPECT_EQ(d.lines()[0], QStringLiteral("Deseja aplicar a formatação da Página 2 em todas "
                                               "as 5 páginas do miolo?"));
        EXPECT_EQ(d.lines()[1], c.sizeLine);
        EXPECT_EQ(d.lines()[2], c.alignLine);
        EXPECT_EQ(d.lines()[3], c.boldLine);
    }
    // The remaining alignment words each map to their own label.
    for (const auto& [word, label] :
         {std::pair{"left", "À Esquerda"}, {"right", "À Direita"}, {"justify", "Justificado"}})
        EXPECT_EQ(AplicarEstiloDialog::alignmentLabel(QString::fromUtf8(word)),
                  QString::fromUtf8(label));
}

// Pages of differing styles; page 2 (inner index 1) is 16.5, centred, bold.
CordelModel styledBooklet() {
    // Three inner pages: index 0 is set to 20 and left-aligned, index 1 is the styled page, and
    // index 2 keeps the booklet's defaults.
    CordelModel c = booklet(3);
    PaginaList paginas = *c.paginas;
    paginas[0] = paginas[0]->copyWith({.fontSize = 20, .textAlign = QStringLiteral("left")});
    paginas[1] = paginas[1]->copyWith(
        {.fontSize = 16.5, .textAlign = QStringLiteral("center"), .bold = true});
    return c.copyWith({.paginas = paginas});
}

// The label shows 16 pt, but the event and every page get the exact 16.5, and a single undo
// returns all three pages to their earlier styles.
TEST(ApplyStyle, AppliesExactSizeAndUndoRestoresAllPagesInOneStep) {
    EditorHarness h(styledBooklet());
    const CordelPtr before = h.cordel();
    // The last argument is the inner index of the source page, so 1 is the page labelled Página 2.
    RunningVoid run(mostrarDialogoAplicarEstiloMiolo(h.screen, h.editor(), h.cordel(), 1));
    auto* d = waitDialog(AplicarEstiloDialog::kTitle);
    ASSERT_NE(d, nullptr);
    saveScreenshot(d, QStringLiteral("guards_apply_style"));
    click(d, QStringLiteral("Aplicar a Todas"));
    run.finish();
    ASSERT_EQ(h.sentOf<AplicarEstiloEmTodoMiolo>().size(), 1u);
    EXPECT_EQ(h.sentOf<AplicarEstiloEmTodoMiolo>()[0]->fontSize, 16.5);
    ASSERT_TRUE(waitForIdle(h.editor()));
    for (const PaginaPtr& p : *h.cordel()->paginas) {
        EXPECT_EQ(p->fontSize, 16.5);
        EXPECT_EQ(p->textAlign, QStringLiteral("center"));
        EXPECT_TRUE(p->bold);
    }
    SnackBar* bar = SnackBar::current(h.screen);
    ASSERT_NE(bar, nullptr);
    // The message counts the inner pages that were styled, three in this booklet.
    EXPECT_EQ(bar->text(), QStringLiteral("Estilo aplicado a todas as 3 páginas do miolo."));
    EXPECT_NE(bar->findChild<QWidget*>(QStringLiteral("SnackBarClose")), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the dialog's barrier
    saveScreenshot(&h.window, QStringLiteral("guards_apply_style_snackbar"));
    click(bar, QStringLiteral("Desfazer"));
    ASSERT_TRUE(waitForIdle(h.editor()));
    // Exactly one undo event is sent, and it restores every page's size, alignment and bold
    // together.
    EXPECT_EQ(h.sentOf<DesfazerEdicao>().size(), 1u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h.cordel()->paginas->at(i)->fontSize, before->paginas->at(i)->fontSize) << i;
        EXPECT_EQ(h.cordel()->paginas->at(i)->textAlign, before->paginas->at(i)->textAlign) << i;
        EXPECT_EQ(h.cordel()->paginas->at(i)->bold, before->paginas->at(i)->bold) << i;
    }
    // The bar must disappear once the undo has been carried out.
    EXPECT_TRUE(waitWithDeletes([&] { return SnackBar::current(h.screen) == nullptr; }));
}

TEST(ApplyStyle, TheUndoOfferStaysUntilALaterChange) {
    EditorHarness h(styledBooklet());
    RunningVoid run(mostrarDialogoAplicarEstiloMiolo(h.screen, h.editor(), h.cordel(), 1));
    auto* d = waitDialog(AplicarEstiloDialog::kTitle);
    ASSERT_NE(d, nullptr);
    click(d, QStringLiteral("Aplicar a Todas"));
    run.finish();
    ASSERT_TRUE(waitForIdle(h.editor()));
    // The short wait gives any delayed reaction to the style update time to run, so the offer is
    // shown to survive more than the first moment.
    QTest::qWait(50);
    ASSERT_NE(SnackBar::current(h.screen), nullptr) << "the style change itself keeps it";
    // A later, unrelated text edit is the change that must take the undo offer away.
    h.editor().add(AtualizarTextoPagina{.indice = 0, .texto = QStringLiteral("outra coisa")});
    ASSERT_TRUE(waitForIdle(h.editor()));
    EXPECT_TRUE(waitWithDeletes([&] { return SnackBar::current(h.screen) == nullptr; }));
}

// A two-page booklet has inner indices 0 and 1, so index 2 opens no dialog and the call simply
// ends.
TEST(ApplyStyle, AnIndexOutsideThePagesShowsNothing) {
    EditorHarness h(booklet(2));
    RunningVoid run(mostrarDialogoAplicarEstiloMiolo(h.screen, h.editor(), h.cordel(), 2));
    run.finish();
    EXPECT_TRUE(noDialogShown());
}

// --- add row --------------------------------------------------------------------------------

TEST(AddRow, SixKindsBuildTheirBlocks) {
    // Each block is written as a string so one list comparison checks block order, kind, text and
    // image height together.
    struct Case {
        TipoLinha tipo;
        QStringList blocks; // "texto:<text>" or "imagem:<height>"
    };
    const Case cases[] = {
        {TipoLinha::texto, {QStringLiteral("texto:Novo Texto")}},
        {TipoLinha::imagem, {QStringLiteral("imagem:180")}},
        {TipoLinha::textoImagem,
         {QStringLiteral("texto:Texto ao lado"), QStringLiteral("imagem:140")}},
        {TipoLinha::imagemTexto,
         {QStringLiteral("imagem:140"), QStringLiteral("texto:Texto ao lado")}},
        {TipoLinha::imagemImagem, {QStringLiteral("imagem:100"), QStringLiteral("imagem:100")}},
        {TipoLinha::textoTexto,
         {QStringLiteral("texto:Coluna 1"), QStringLiteral("texto:Coluna 2")}},
    };
    for (const Case& c : cases) {
        // Every block gets flex 1, text blocks take the given size of 21, and images have no URL;
        // the image height depends on the kind: 180 alone, 140 beside text, 100 in a pair.
        const CapaLinhaPtr row = novaLinhaFlexivel(c.tipo, 21);
        SCOPED_TRACE(AddRowSheet::label(c.tipo).toStdString());
        QStringList got;
        for (const CapaBlocoPtr& b : row->blocos) {
            got << (b->tipo == TipoBloco::texto
                        ? QStringLiteral("texto:") + b->texto
                        : QStringLiteral("imagem:%1").arg(b->altura.value_or(-1)));
            EXPECT_EQ(b->flex, 1);
            if (b->tipo == TipoBloco::texto)
                EXPECT_EQ(b->fontSize, 21);
            else
                EXPECT_FALSE(b->imagemUrl.has_value());
        }
        EXPECT_EQ(got, c.blocks);
        // Every kind of row gets the same vertical spacing of 2.0.
        EXPECT_EQ(row->espacamentoVertical, 2.0);
    }
}

TEST(AddRow, MenuAppendsInOrderToTheCoverAndTheBackCover) {
    EditorHarness h(booklet(2));
    // The expected labels follow the order of tipos(), so the menu must list each kind in that
    // order.
    const QStringList expected = [] {
        QStringList l;
        for (TipoLinha t : AddRowSheet::tipos())
            l << AddRowSheet::label(t);
        return l;
    }();
    // The cover is targeted twice and the back cover, page 3, once, to show that rows are appended
    // and that each target gets its own event type.
    for (int pagina : {0, 0, 3}) {
        RunningVoid run(mostrarMenuAdicionarLinhaFlexivel(h.screen, h.editor(), pagina, 19));
        auto* sheet = waitDialog<AddRowSheet>(AddRowSheet::kTitle);
        ASSERT_NE(sheet, nullptr) << "the same title on the back cover";
        QStringList labels;
        for (QAbstractButton* e : sheet->entries())
            labels << e->text();
        EXPECT_EQ(labels, expected);
        if (pagina == 3)
            saveScreenshot(sheet, QStringLiteral("guards_add_row_menu"));
        // Entry 0 is picked when the cover has no rows yet or on the back cover, and entry 4 once
        // the cover holds rows; the checks below expect a text row first and a two-block row
        // second.
        sheet->entries()[pagina == 0 && h.cordel()->capa->linhasFlexiveis ? 4 : 0]->click();
        run.finish();
        ASSERT_TRUE(waitForIdle(h.editor()));
    }
    const LinhasFlexiveis capa = h.cordel()->capa->linhasFlexiveis.value();
    ASSERT_EQ(capa.size(), 2);
    EXPECT_EQ(capa[0]->blocos[0]->texto, QStringLiteral("Novo Texto"));
    EXPECT_EQ(capa[0]->blocos[0]->fontSize, 19);
    EXPECT_EQ(capa[1]->blocos.size(), 2) << "appended after the first";
    // Each new row gets its own id, so two rows added one after the other never share one.
    EXPECT_NE(capa[0]->id, capa[1]->id);
    const LinhasFlexiveis contra = h.cordel()->contraCapa->linhasFlexiveis.value();
    ASSERT_EQ(contra.size(), 1);
    EXPECT_EQ(contra[0]->blocos[0]->texto, QStringLiteral("Novo Texto"));
    // One event per pick, sorted by target: two for the cover and one for the back cover.
    EXPECT_EQ(h.sentOf<AtualizarLinhasCapaFlexivel>().size(), 2u);
    EXPECT_EQ(h.sentOf<AtualizarLinhasContraCapaFlexivel>().size(), 1u);
}

TEST(AddRow, ExistingRowsKeepTheirIdsAndClosingAddsNothing) {
    CordelModel c = booklet(1);
    const CapaLinhaPtr first = novaLinhaFlexivel(TipoLinha::texto, 18);
    // The text is changed after creation, so the check below shows the existing row is kept as it
    // is and not rebuilt.
    first->blocos[0]->texto = QStringLiteral("meu texto");
    c = c.copyWith({.capa = c.capa->copyWith({.linhasFlexiveis = LinhasFlexiveis{first}})});
    EditorHarness h(c);
    {
        RunningVoid run(mostrarMenuAdicionarLinhaFlexivel(h.screen, h.editor(), 0, 18));
        auto* sheet = waitDialog<AddRowSheet>(AddRowSheet::kTitle);
        ASSERT_NE(sheet, nullptr);
        sheet->reject();
        run.finish();
        EXPECT_TRUE(h.sent.empty());
    }
    // The row is added directly, without the menu; page 0 sends it to the cover, after the
    // existing row.
    adicionarLinhaFlexivel(h.editor(), TipoLinha::imagemImagem, 0, 18);
    ASSERT_TRUE(waitForIdle(h.editor()));
    const LinhasFlexiveis rows = h.cordel()->capa->linhasFlexiveis.value();
    ASSERT_EQ(rows.size(), 2);
    // The first row keeps its id and text, so adding a row appends to the list and does not
    // replace it.
    EXPECT_EQ(rows[0]->id, first->id);
    EXPECT_EQ(rows[0]->blocos[0]->texto, QStringLiteral("meu texto"));
}

} // namespace
