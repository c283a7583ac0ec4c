// The editor screen with its real password prompt, guarded deletion from the thumbnail strip
// and the flexible cover view in the carousel.

#include "presentation/dialogs/editor/editor_guards.h"
#include "presentation/pages/editor/editor_page_fixture.h"
#include "presentation/widgets/page_views/capa_flexivel_widget.h"
#include "presentation/widgets/thumbs/page_thumbnail.h"
#include "presentation/widgets/thumbs/seletor_thumbs.h"
#include "presentation/widgets/visualizador_paginado.h"

#include "core/utils/password_hash_helper.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

using namespace trovaleza;
using namespace trovaleza::test;

namespace {

const QString kSecret = QStringLiteral("mandacaru9");
const QString kPromptTitle = QStringLiteral("Cordel Protegido por Senha");

// Scans every live widget for a visible dialog with exactly this title and returns the first
// match, or nullptr. A hidden dialog with the same title is skipped, so one that was already
// closed does not count.
QDialog* visibleDialog(const QString& title) {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == title)
            return d;
    return nullptr;
}

// The dialog opens after the call that triggers it, so this polls visibleDialog for up to 3000 ms.
// The lambda stores each attempt in d, which ends up holding the dialog on success or nullptr on
// timeout.
QDialog* waitDialog(const QString& title) {
    QDialog* d = nullptr;
    waitUntil([&] { return (d = visibleDialog(title)) != nullptr; }, 3000);
    return d;
}

// Clicks the first descendant button whose text matches exactly. With no match it records a
// non-fatal gtest failure and returns, so the test goes on and its later expectations report what
// was not sent.
void clickButton(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->text() == text) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

class EditorGuardsPageTest : public EditorPageTest {
protected:
    // The screen with its own guards (no seams).
    void openReal() {
        // A sized top-level window gives the page real geometry, which the swipe test needs when
        // it maps points on a thumbnail tile to global coordinates.
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // With default-constructed Seams the page opens its own password prompt and confirmation
        // dialogs, which the tests then find by window title and answer through their buttons.
        page =
            std::make_unique<EditorCordelPage>(context(), EditorCordelPage::Seams{}, window.get());
        layout->addWidget(page.get());
        window->show();
        page->setActive(true);
        // Two passes of the event loop let events posted during show and setActive be handled
        // before a test queries the page's children.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Protects the booklet with the hash of kSecret, so unlocking pages and adding pages must go
    // through the prompt that answerPrompt fills in.
    CordelModel protegido(int n, QList<int> bloqueadas = {}) {
        CordelModel c = cordelComPaginas(n, bloqueadas);
        c.senhaBloqueioHash = PasswordHashHelper::hashPassword(kSecret);
        return c;
    }
    // Waits for the prompt and checks that one of its labels shows the expected question. It then
    // types kSecret and presses Confirmar when right is true, or presses Cancelar otherwise.
    // ASSERT_NE in a void helper only leaves the helper, so a missing dialog fails the test while
    // the caller keeps running.
    void answerPrompt(const QString& prompt, bool right) {
        QDialog* d = waitDialog(kPromptTitle);
        ASSERT_NE(d, nullptr) << prompt.toStdString();
        bool shown = false;
        for (auto* l : d->findChildren<QLabel*>())
            shown = shown || l->text() == prompt;
        EXPECT_TRUE(shown) << prompt.toStdString();
        if (right) {
            // findChild takes the dialog's first line edit, and keyClicks types the secret into it
            // before Confirmar is clicked.
            auto* f = d->findChild<QLineEdit*>();
            QTest::keyClicks(f, kSecret);
            clickButton(d, QStringLiteral("Confirmar"));
        } else {
            clickButton(d, QStringLiteral("Cancelar"));
        }
    }
};

TEST_F(EditorGuardsPageTest, PromptCallersAndTheirEvents) {
    SettingsModel s;
    s.adjustmentsPanelOpen = false;
    // The value 21 is what the add-page case later expects as the fontSize of its AdicionarPagina
    // event.
    s.defaultPageFontSize = 21;
    fixedSettings().set(s);
    // Two pages with index 1 locked and a password set, so toggling index 1 is an unlock that must
    // ask for the password.
    editor().carregado(protegido(2, {1}));
    openReal();
    struct Case {
        const char* name;
        std::function<void()> act;
        QString prompt;
        std::function<bool()> sent;
    };
    const Case cases[] = {
        {"add a page", [this] { page->adicionarPagina(); }, editor_dialogs::kPromptAdicionar,
         [this] {
             return editorEvents.count<AdicionarPagina>() == 1 &&
                    editorEvents.of<AdicionarPagina>()[0]->fontSize == 21;
         }},
        {"unlock one page", [this] { page->alternarBloqueioPagina(1); },
         editor_dialogs::kPromptDesbloquear,
         [this] {
             return editorEvents.count<AlternarBloqueioPagina>() == 1 &&
                    editorEvents.of<AlternarBloqueioPagina>()[0]->indiceGlobal == 1;
         }},
        {"unlock all", [this] { page->desbloquearTodas(); },
         editor_dialogs::kPromptDesbloquearTodas,
         [this] {
             return editorEvents.count<DefinirBloqueioTodasPaginas>() == 1 &&
                    !editorEvents.of<DefinirBloqueioTodasPaginas>()[0]->bloqueada;
         }},
    };
    // Each case runs twice, first cancelled and then confirmed. The log is cleared only once
    // before both runs, so the confirmed run's predicate also proves that the cancelled run added
    // nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cancelled prompt sends nothing; a right password sends the event.
        editorEvents.clear();
        c.act();
        answerPrompt(c.prompt, false);
        // settle gives a cancelled path time to finish, so an event sent late would still be
        // counted by the size check below.
        settle();
        EXPECT_EQ(editorEvents.size(), 0);
        c.act();
        answerPrompt(c.prompt, true);
        // The event follows the dialog's close, so it is polled for up to 2000 ms instead of being
        // checked at once.
        EXPECT_TRUE(waitUntil(c.sent, 2000));
    }
    // Locking never asks.
    editorEvents.clear();
    // Index 2 is not locked, so toggling it locks the page. bloquearTodas locks all pages. Neither
    // call should open the prompt.
    page->alternarBloqueioPagina(2);
    page->bloquearTodas();
    // One event pass lets a prompt appear if either call had opened one, before the check that
    // none is visible.
    QApplication::processEvents();
    EXPECT_EQ(visibleDialog(kPromptTitle), nullptr);
    EXPECT_EQ(editorEvents.count<AlternarBloqueioPagina>(), 1);
    EXPECT_EQ(editorEvents.count<DefinirBloqueioTodasPaginas>(), 1);
}

TEST_F(EditorGuardsPageTest, ThumbnailSwipeDeletesThroughTheGuards) {
    SettingsModel s;
    s.adjustmentsPanelOpen = false;
    // Turns on quick deletion from thumbnails before the screen is opened, so the strip is built
    // with the dismissible entries used below.
    s.featureFlags.set(QStringLiteral("exclusao_rapida_thumbs"), true);
    fixedSettings().set(s);
    editor().carregado(cordelComPaginas(3));
    openReal();
    auto* strip = page->findChild<SeletorThumbs*>();
    ASSERT_NE(strip, nullptr);
    // The strip holds 6 entries for a three-page booklet, so its indices are not inner page
    // indices.
    EXPECT_EQ(strip->count(), 6);
    saveScreenshot(window.get(), QStringLiteral("guards_editor_with_thumbnails"));
    // Strip entry 2 is confirmed as "Página 2" and removed as RemoverPagina indice 1, a zero-based
    // inner index.
    DismissibleThumb* d = strip->dismissible(2);
    ASSERT_NE(d, nullptr);
    PageThumbnail* t = d->tile();
    const QPoint c = t->rect().center();
    // The swipe moves 80 px across the strip's axis: left (-80,0) in a vertical strip, up (0,-80)
    // in a horizontal one.
    const QPoint delta = strip->inputs().axis == Qt::Vertical ? QPoint(-80, 0) : QPoint(0, -80);
    // sendEvent delivers each event synchronously to the tile itself, with its global point mapped
    // from the tile, so no hit testing or cursor movement is involved.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons b, Qt::MouseButton btn) {
        QMouseEvent e(type, at, t->mapToGlobal(at), btn, b, Qt::NoModifier);
        QApplication::sendEvent(t, &e);
    };
    // Press, a move to halfway, a move to the full distance, then release. LeftButton is held
    // during the moves and released with no buttons held.
    send(QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, c + delta / 2, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, c + delta, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonRelease, c + delta, Qt::NoButton, Qt::LeftButton);
    QDialog* confirm = waitDialog(QStringLiteral("Excluir Página 2?"));
    ASSERT_NE(confirm, nullptr);
    clickButton(confirm, QStringLiteral("Excluir"));
    ASSERT_TRUE(waitUntil([&] { return editorEvents.count<RemoverPagina>() == 1; }));
    EXPECT_EQ(editorEvents.of<RemoverPagina>()[0]->indice, 1);
}

TEST_F(EditorGuardsPageTest, TheFlexibleCoverIsShownAndSendsItsRows) {
    CordelModel c = cordelComPaginas(2);
    // A single text block of size 20 in one simple row. Its generated id names both the field key
    // and the selected key checked below.
    auto bloco = CapaBlocoModel::novoTexto(QStringLiteral("Capa flexivel"), 20);
    c.capa = c.capa->copyWith({.tipoDiagramacao = QStringLiteral("flexivel"),
                               .linhasFlexiveis = LinhasFlexiveis{CapaLinhaModel::simples(bloco)}});
    editor().carregado(c);
    openReal();
    // pageView(0) is the cover. qobject_cast yields nullptr unless the flexible layout draws it,
    // and the assert catches that case.
    auto* flex = qobject_cast<pageviews::CapaFlexivelWidget*>(page->carousel()->pageView(0));
    ASSERT_NE(flex, nullptr);
    const QString key = QStringLiteral("input_") + bloco->id;
    ASSERT_TRUE(flex->element(key).exists);
    pageviews::PageTextField* field = flex->field(key);
    flex->setFocus();
    field->setFocus();
    QTest::keyClicks(flex, QStringLiteral("!"));
    ASSERT_TRUE(waitUntil([&] { return editorEvents.count<AtualizarLinhasCapaFlexivel>() >= 1; }));
    // Typing into the block selects it under the "flexivel_bloco_" key prefix, the same prefix
    // StyleRouting resolves to a block.
    EXPECT_TRUE(
        page->selectedFieldKey().value_or(QString()).startsWith(QStringLiteral("flexivel_bloco_")));
}

TEST_F(EditorGuardsPageTest, PickersTargetThePageOnScreen) {
    editor().carregado(cordelComPaginas(2));
    openReal();
    // In a two-page booklet, global index 3 is the back cover, so the pickers below must change
    // back-cover data only.
    page->navegarPara(3);
    ASSERT_TRUE(waitUntil([&] { return page->currentPage() == 3; }, 3000));
    auto borders = page->mostrarSeletorBordas(page->cordel());
    QDialog* sheet = waitDialog(QStringLiteral("Escolher Moldura do Cordel"));
    ASSERT_NE(sheet, nullptr);
    QAbstractButton* second = nullptr;
    // The !second check keeps the first button titled "Borda 2" if several share that text.
    for (auto* b : sheet->findChildren<QAbstractButton*>())
        if (!second && b->text() == QStringLiteral("Borda 2"))
            second = b;
    ASSERT_NE(second, nullptr);
    second->click();
    ASSERT_TRUE(waitUntil([&] { return editorEvents.count<AtualizarCordelTotal>() == 1; }));
    const CordelPtr sent = editorEvents.of<AtualizarCordelTotal>()[0]->cordel;
    EXPECT_EQ(sent->contraCapa->bordaUrl,
              QStringLiteral("assets/images/frames/borda_cordel_2.png"));
    // The cover's border is left as the booklet had it. Only the back cover takes the chosen
    // frame.
    EXPECT_EQ(sent->capa->bordaUrl, page->cordel()->capa->bordaUrl);

    // Opened while the back cover is on screen, so the chosen row is added to the back cover's
    // rows, as the two counts below confirm.
    auto rows = page->mostrarMenuAdicionarLinhaFlexivel(page->cordel(), 18);
    QDialog* menu = waitDialog(QStringLiteral("Adicionar Linha na Capa Flexível"));
    ASSERT_NE(menu, nullptr);
    clickButton(menu, QStringLiteral("Dividida: [ Texto | Texto ] (2 Colunas de Texto)"));
    ASSERT_TRUE(
        waitUntil([&] { return editorEvents.count<AtualizarLinhasContraCapaFlexivel>() == 1; }));
    EXPECT_EQ(editorEvents.count<AtualizarLinhasCapaFlexivel>(), 0) << "the back cover's rows";
}

} // namespace
