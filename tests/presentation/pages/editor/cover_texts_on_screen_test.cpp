// The cover's texts as the editor screen shows them while the poet changes its template and its
// sizes: each change is made with a real click, and each text must still paint in its box.
#include "editor_page_fixture.h"

#include "presentation/dialogs/editor/pickers.h"
#include "presentation/widgets/page_views/capa_widget.h"
#include "presentation/widgets/page_views/page_view_test_support.h"
#include "presentation/widgets/tools/editor_compact_toolbar.h"
#include "presentation/widgets/visualizador_paginado.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTest>

namespace trovaleza::test {
namespace {

using editor_dialogs::TemplatePickerSheet;
using pageviews::CapaWidget;

// Adds helpers that change the cover only as a user would, by clicking the editor's compact
// toolbar and the template picker, and that read back what the cover view paints.
class CoverTextsOnScreenTest : public EditorPageTest {
protected:
    // The settings are published before the booklet and before open(), so the page's first frame
    // takes them: the workstation layout, the adjustments panel open and remembered, and the
    // flexible cover diagram off. settle() then lets the page's first reactions to the store
    // finish.
    void openCover(const CordelModel& cordel) {
        SettingsModel s;
        s.desktopLayoutMode = QStringLiteral("workstation");
        s.adjustmentsPanelOpen = true;
        s.rememberAdjustmentsPanelState = true;
        s.featureFlexibleCoverDiagram = false;
        fixedSettings().set(s);
        editor().carregado(cordel);
        open();
        settle();
    }
    // Index 0 of the carousel holds the cover. The cast gives null if the view there is not a
    // CapaWidget, and the callers assert on that.
    CapaWidget* cover() const { return qobject_cast<CapaWidget*>(page->carousel()->pageView(0)); }
    // Searches by object name only inside the EditorCompactToolbar, so a widget of the same name
    // elsewhere on the page is never returned. It gives null when the toolbar or the name is
    // missing, and press() turns that into a failure.
    template <typename T = QWidget> T* tool(const char* name) const {
        auto* tools = page->findChild<EditorCompactToolbar*>();
        return tools ? tools->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // A failing ASSERT here returns from this helper only, not from the test. The settle() after
    // the click lets the store's answer reach the screen before the next check reads it.
    void press(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        settle();
    }
    // The picker is found by polling every application widget for a visible TemplatePickerSheet,
    // because it is not a child of the page. The row whose text equals nome is clicked; if several
    // match, the last one wins.
    void chooseTemplate(const QString& nome) {
        press(tool("trocar_modelo"));
        TemplatePickerSheet* sheet = nullptr;
        waitUntil([&] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* d = qobject_cast<TemplatePickerSheet*>(w); d && d->isVisible())
                    sheet = d;
            return sheet != nullptr;
        });
        ASSERT_NE(sheet, nullptr);
        QAbstractButton* row = nullptr;
        for (QAbstractButton* r : sheet->rows())
            if (r->text() == nome)
                row = r;
        ASSERT_NE(row, nullptr) << nome.toStdString();
        // A QPointer becomes null if the sheet is deleted once a row is chosen, so the wait below
        // ends whether the sheet closes or goes away.
        const QPointer<TemplatePickerSheet> open(sheet);
        press(row);
        ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
        settle();
    }
    // Every cover text paints in its box, as the screen shows it now.
    void expectTextsShown(const QString& step) {
        SCOPED_TRACE(step.toStdString());
        CapaWidget* view = cover();
        ASSERT_NE(view, nullptr);
        // Runs any repaint the last change queued, so the pixels measured are the ones now on
        // screen.
        QApplication::processEvents();
        bool first = true;
        for (const char* key : {"capa_titulo", "capa_autor", "capa_rodape"}) {
            const pageviews::ElementInfo e = view->element(QString::fromLatin1(key));
            ASSERT_TRUE(e.visible) << key;
            // Only the first text of each step saves an image, named "cover_texts_" plus the step,
            // such as "cover_texts_modelo_2". The other texts pass an empty name.
            const double ink =
                inkShown(*view, e.rect, first ? QStringLiteral("cover_texts_") + step : QString());
            first = false;
            // More than 0.02 means at least 2% of the box carries ink.
            EXPECT_GT(ink, 0.02) << key << " paints nothing in its box";
        }
    }
};

// Trace: start on the default template, switch to model 2, then back to model 1. Each switch is
// checked in the view's inputs and then in the painted pixels. After that, one size step up, then
// two down, which ends one step below the starting size.
TEST_F(CoverTextsOnScreenTest, TextsPaintAfterEachTemplateChangeAndSizeStep) {
    CordelModel c = cordelComPaginas(2);
    c.capa = std::make_shared<const CapaModel>(
        CapaFields{.titulo = QStringLiteral("O Pavão Misterioso"),
                   .autor = QStringLiteral("José Camelo"),
                   .rodape = QStringLiteral("Literatura de Cordel")});
    openCover(c);
    expectTextsShown(QStringLiteral("start"));

    chooseTemplate(QStringLiteral("Capa Modelo 2"));
    ASSERT_EQ(cover()->inputs().capa->templateId, QStringLiteral("capa_modelo_2"));
    expectTextsShown(QStringLiteral("modelo_2"));

    chooseTemplate(QStringLiteral("Capa Modelo 1"));
    ASSERT_EQ(cover()->inputs().capa->templateId, QStringLiteral("capa_modelo_1"));
    expectTextsShown(QStringLiteral("modelo_1"));

    // The size steps act on the title, the cover's field until another is chosen.
    const double start = cover()->element(QStringLiteral("capa_titulo")).fontUnits;
    press(tool<QWidget>("size_plus"));
    EXPECT_GT(cover()->element(QStringLiteral("capa_titulo")).fontUnits, start);
    expectTextsShown(QStringLiteral("size_plus"));
    // Two steps down from start plus one step leaves the title at start minus one step, hence the
    // strict less-than below.
    press(tool<QWidget>("size_minus"));
    press(tool<QWidget>("size_minus"));
    EXPECT_LT(cover()->element(QStringLiteral("capa_titulo")).fontUnits, start);
    expectTextsShown(QStringLiteral("size_minus"));
}

TEST_F(CoverTextsOnScreenTest, AClickOnThePictureLabelUnderALongTitleOpensThePictureDialog) {
    CordelModel c = cordelComPaginas(2);
    // The title repeated three times on template model 2 makes a title box that covers the picture
    // label's centre, which is the overlap under test.
    c.capa = std::make_shared<const CapaModel>(CapaFields{
        .titulo = QStringLiteral("A Peleja do Cego Aderaldo com Zé Pretinho do Tucum ").repeated(3),
        .autor = QStringLiteral("Firmino Teixeira do Amaral"),
        .rodape = QStringLiteral("Literatura de Cordel"),
        .templateId = QStringLiteral("capa_modelo_2")});
    openCover(c);
    CapaWidget* view = cover();
    ASSERT_NE(view, nullptr);
    const pageviews::ElementInfo label = view->element(QStringLiteral("capa_imagem"));
    ASSERT_EQ(label.text, QStringLiteral("CLIQUE PARA ADICIONAR\nSUA XILOGRAVURA EM TELA CHEIA"));
    (void)inkShown(*view, label.rect, QStringLiteral("cover_label_long_title"));
    const pageviews::ElementInfo titulo = view->element(QStringLiteral("capa_titulo"));
    EXPECT_TRUE(titulo.rect.contains(label.rect.center())) << "the title spans the label";

    ASSERT_FALSE(view->element(QStringLiteral("capa_titulo")).focused);
    // The label's rectangle is in scene coordinates, so it is mapped into the viewport before
    // clicking.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->mapFromScene(label.rect.center()));
    settle();
    // The picture dialog shows up as a request to the fake file chooser that starts with "open ".
    // The wait allows up to 2000 ms.
    ASSERT_TRUE(waitUntil([&] { return !files.requests.isEmpty(); }, 2000));
    EXPECT_TRUE(files.requests.first().startsWith(QStringLiteral("open ")))
        << files.requests.first().toStdString();
    EXPECT_FALSE(view->element(QStringLiteral("capa_titulo")).focused);

    // The title's lines away from the words still take the caret.
    files.requests.clear();
    // This point sits 12 scene units below the title's top, at its centre x. It is inside the
    // title box but away from the label.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->mapFromScene(titulo.rect.center().x(), titulo.rect.top() + 12));
    settle();
    EXPECT_TRUE(view->element(QStringLiteral("capa_titulo")).focused);
    EXPECT_TRUE(files.requests.isEmpty());
}

TEST_F(CoverTextsOnScreenTest, ATitleThatCannotShrinkFurtherShowsItRunsPastItsRoom) {
    // Forty short lines, "Peleja 1" to "Peleja 40", are more than the title's room can hold even
    // at its smallest size.
    QStringList versos;
    for (int i = 1; i <= 40; ++i)
        versos << QStringLiteral("Peleja %1").arg(i);
    CordelModel c = cordelComPaginas(2);
    c.capa = std::make_shared<const CapaModel>(
        CapaFields{.titulo = versos.join(QLatin1Char('\n')),
                   .autor = QStringLiteral("José Camelo"),
                   .rodape = QStringLiteral("Literatura de Cordel")});
    openCover(c);
    CapaWidget* view = cover();
    ASSERT_NE(view, nullptr);
    const pageviews::ElementInfo titulo = view->element(QStringLiteral("capa_titulo"));
    EXPECT_LE(titulo.fontUnits, 8) << "shrunk as far as it goes";
    const pageviews::ElementInfo sign = view->element(QStringLiteral("capa_titulo_rolagem"));
    ASSERT_TRUE(sign.visible);
    EXPECT_GE(sign.rect.left(), titulo.rect.right());
    // Ink is measured against the paper colour here, and more than half the sign's box must differ
    // from it.
    EXPECT_GT(inkShown(*view, sign.rect, QStringLiteral("cover_title_overflow"),
                       pageviews::kPaperColor),
              0.5)
        << "the bar is on the screen";
    // A title that fits shows none.
    c.capa = std::make_shared<const CapaModel>(CapaFields{.titulo = QStringLiteral("Peleja")});
    // Publishing the booklet again with the short title must hide the sign. This shows the sign
    // follows the current cover, not the first one loaded.
    editor().carregado(c);
    settle();
    EXPECT_FALSE(cover()->element(QStringLiteral("capa_titulo_rolagem")).visible);
}

} // namespace
} // namespace trovaleza::test
