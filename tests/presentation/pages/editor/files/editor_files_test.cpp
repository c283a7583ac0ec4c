/*
 * Drives the editor's file commands (open, save, save as, autosave, papiro mode, PDF, e-book and
 * EPUB exports, picture picking, the image studio and the metadata dialog) and checks what they
 * post to the editor and settings stores. The fixture's fake file dialog supplies the answers, and
 * it records what each dialog asked and which folder it started in. openWithSeams must follow
 * open(), because the seams belong to the page. After that, exports record a Preview instead of
 * pushing the preview screen, and the image studio records its title and bytes and returns
 * studioAnswer. run() starts a coroutine command and blocks until it finishes, so each check sees
 * the command's whole effect. Event lists (editorEvents, settingsEvents) accumulate across
 * commands, so counts and indices grow over a test.
 */
#include "presentation/pages/editor/editor_cordel_page_files.h"

#include "core/log/log.h"
#include "data/models/booklet_limits.h"
#include "logic/utils/papiro_texto.h"
#include "presentation/dialogs/files/epub_exportado_dialog.h"
#include "presentation/kit/labels.h"
#include "presentation/dialogs/files/estrofes_por_pagina_dialog.h"
#include "presentation/dialogs/metadata_dialog.h"
#include "presentation/pages/editor/editor_page_fixture.h"
#include "presentation/pages/editor/papiro/papiro_view.h"
#include "presentation/pages/preview/cordel_pdf_preview_page.h"
#include "presentation/snack_bar.h"
#include "presentation/support/fake_platform_plugins.h"
#include "presentation/widgets/page_views/page_view.h"
#include "presentation/widgets/visualizador_paginado.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace trovaleza {

namespace test {
namespace {

// Returns an empty string both when no bar exists and when it is hidden, so an empty result means
// nothing is shown to the poet.
QString snackText(QWidget* anchor) {
    SnackBar* bar = SnackBar::current(anchor);
    return bar && bar->isVisible() ? bar->text() : QString();
}

// Returns the first visible top-level dialog of type D, or null. Hidden ones are skipped so a
// dialog already closed but not yet deleted is not found again.
template <typename D> D* openDialogOf() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Matches the caption exactly and returns the first such button, or null.
QPushButton* buttonOf(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Two lines a stanza, stanzas separated by a blank line. For example, n = 2 gives "estrofe 1 linha
// a\nestrofe 1 linha b\n\nestrofe 2 linha a\nestrofe 2 linha b", with no trailing separator,
// matching how the papiro text of the styled booklet reads back.
QString estrofes(int n) {
    QStringList s;
    for (int i = 1; i <= n; ++i)
        s << QStringLiteral("estrofe %1 linha a\nestrofe %1 linha b").arg(i);
    return s.join(QStringLiteral("\n\n"));
}

// One call of the preview seam. capa and contraCapa hold PNG bytes when the covers were captured,
// and are nullopt when the export took no pictures.
struct Preview {
    CordelPtr cordel;
    TipoEnum tipo;
    std::optional<QByteArray> capa, contraCapa;
};

class EditorFilesTest : public EditorPageTest {
protected:
    // The studio seam's default answer is nullopt, which the page treats as a cancel. A test sets
    // studioAnswer before a call that should produce an edited picture.
    void openWithSeams() {
        open();
        EditorFilesPart::setSeams(
            *page,
            {.abrirPreviewPdf =
                 [this](CordelPtr c, TipoEnum t, std::optional<QByteArray> a,
                        std::optional<QByteArray> b) {
                     previews.push_back({std::move(c), t, std::move(a), std::move(b)});
                 },
             .abrirEstudioImagem = [this](QByteArray bytes,
                                          QString title) -> QCoro::Task<std::optional<QByteArray>> {
                 studioCalls << title;
                 studioBytes = bytes;
                 co_return studioAnswer;
             }});
    }
    // Runs a command of the screen to its end.
    void run(QCoro::Task<> task) {
        bool done = false;
        auto wrapper = [&](QCoro::Task<> t) -> QCoro::Task<> {
            co_await std::move(t);
            done = true;
        };
        wrapper(std::move(task));
        ASSERT_TRUE(waitUntil([&] { return done; }, 15000));
    }
    // With no name this is the temporary folder itself; every file a test writes stays under it
    // and is removed with it.
    QString dir(const QString& name = {}) { return QDir(tmp.path()).filePath(name); }
    // Starts from the settings store's current state so only the changed fields differ.
    // processEvents lets the page react, for example by rebuilding the autosave timer, before the
    // next check.
    void setSettings(const std::function<void(SettingsModel&)>& change) {
        SettingsModel s = stores.settingsBloc().state()->settings;
        change(s);
        fixedSettings().set(s);
        QApplication::processEvents();
    }

    QTemporaryDir tmp;
    std::vector<Preview> previews;
    QStringList studioCalls;
    QByteArray studioBytes;
    std::optional<QByteArray> studioAnswer;
};

TEST(SanitizarNomeArquivo, CleansTitlesIntoFileNames) {
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("O Pavão Misterioso: 2ª parte?"),
         QStringLiteral("O_Pav_o_Misterioso_2_parte_")},
        {QStringLiteral("Cordel - Vol. 1"), QStringLiteral("Cordel_-_Vol_1")},
        {QStringLiteral("???"), QStringLiteral("_")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("a\tb\nc"), QStringLiteral("a_b_c")},
    };
    for (const auto& [titulo, nome] : casos)
        EXPECT_EQ(sanitizarNomeArquivo(titulo), nome) << titulo.toStdString();
}

// ---- open, save, save as ----

TEST_F(EditorFilesTest, OpenOffersCrdTmpAndBakFromTheLibraryFolderAndRemembersTheFile) {
    editor().carregado(cordelComPaginas(1));
    openWithSeams();
    setSettings([&](SettingsModel& s) { s.storagePath = dir(QStringLiteral("acervo")); });
    // Cleared after the storage folder is set, so the single UpdateSettings counted below is the
    // one that records the opened file.
    settingsEvents.clear();
    // The fake dialog's request is logged as "open <title> [extensions]"; the answer is a backup
    // name to show that .bak files are accepted and remembered as they are.
    files.answer(QStringLiteral("/l/copia.crd.bak"));
    run(page->abrirCrd());
    EXPECT_EQ(files.requests.value(0), QStringLiteral("open Abrir cordel [crd,tmp,bak]"));
    EXPECT_EQ(files.startFolders, QStringList{dir(QStringLiteral("acervo"))});
    ASSERT_EQ(editorEvents.count<AbrirArquivoCrd>(), 1);
    EXPECT_EQ(editorEvents.of<AbrirArquivoCrd>()[0]->arquivo, QStringLiteral("/l/copia.crd.bak"));
    ASSERT_EQ(settingsEvents.count<UpdateSettings>(), 1);
    EXPECT_EQ(settingsEvents.of<UpdateSettings>()[0]->settings.ultimoArquivoAberto,
              QStringLiteral("/l/copia.crd.bak"));
}

TEST_F(EditorFilesTest, SaveWithoutAPathAsksForANameAndShowsNoSuccess) {
    editor().carregado(cordelComPaginas(1));
    openWithSeams();
    // A booklet without a path turns save into save as. A cancelled dialog posts no save and shows
    // no success message.
    files.answer(std::nullopt);
    run(page->salvarCrd());
    EXPECT_EQ(files.requests.value(0), QStringLiteral("save Salvar Projeto de Cordel Como... "
                                                      "A_Peleja_do_Editor_com_o_Zoom.crd [crd]"));
    EXPECT_EQ(editorEvents.count<AbrirSalvarCrd>(), 0);
    EXPECT_TRUE(snackText(page.get()).isEmpty());

    // An empty title and catalogue title suggest meu_cordel.crd.
    CordelModel semTitulo = cordelComPaginas(1);
    // Both the cover title (all blanks) and the catalogue title are empty, so the suggested name
    // falls back. It is request 1 because request 0 came from the save above.
    semTitulo.capa = semTitulo.capa->copyWith({.titulo = QStringLiteral("   ")});
    semTitulo.docTitulo.clear();
    editor().carregado(semTitulo);
    settle();
    files.answer(std::nullopt);
    run(page->salvarComoCrd());
    EXPECT_EQ(files.requests.value(1),
              QStringLiteral("save Salvar Projeto de Cordel Como... meu_cordel.crd [crd]"));
}

TEST_F(EditorFilesTest, SaveAsStartsBesideTheBookletOrInTheStorageFolder) {
    ASSERT_TRUE(QDir().mkpath(dir(QStringLiteral("acervo"))));
    ASSERT_TRUE(QDir().mkpath(dir(QStringLiteral("outra"))));
    setSettings([&](SettingsModel& s) { s.storagePath = dir(QStringLiteral("acervo")); });
    const CordelModel base = cordelComPaginas(1);
    // Each case gives the booklet's path and template flag and the folder the save-as dialog must
    // start in. A template, or a path whose folder no longer exists, falls back to the storage
    // folder.
    const struct {
        const char* caso;
        std::optional<QString> path;
        bool isTemplate;
        QString pasta;
    } casos[] = {
        {"never saved", std::nullopt, false, dir(QStringLiteral("acervo"))},
        {"saved elsewhere", dir(QStringLiteral("outra/x.crd")), false, dir(QStringLiteral("outra"))},
        {"a template", dir(QStringLiteral("outra/m.crd")), true, dir(QStringLiteral("acervo"))},
        {"folder gone", dir(QStringLiteral("sumiu/x.crd")), false, dir(QStringLiteral("acervo"))},
    };
    openWithSeams();
    for (const auto& c : casos) {
        CordelModel cordel = base;
        cordel.path = c.path;
        cordel.isTemplate = c.isTemplate;
        editor().carregado(cordel);
        settle();
        // Opening a saved booklet records it in the settings; once that is stored, the storage
        // folder is set again.
        ASSERT_TRUE(waitForIdle(stores.settingsBloc())) << c.caso;
        setSettings([&](SettingsModel& s) { s.storagePath = dir(QStringLiteral("acervo")); });
        // Cleared per case so the comparison sees only this case's dialog.
        files.startFolders.clear();
        files.answer(std::nullopt);
        run(page->salvarComoCrd());
        EXPECT_EQ(files.startFolders, QStringList{c.pasta}) << c.caso;
    }
}

TEST_F(EditorFilesTest, SaveAsAppendsCrdUnlessTheNameEndsInItAndSaveThenReportsSuccess) {
    editor().carregado(cordelComPaginas(1));
    openWithSeams();
    // "meu.txt" does not end in .crd, so ".crd" is appended: "meu.txt.crd". "OUTRO.CRD" further
    // down is kept as typed, so the ending is matched without regard to case.
    files.answer(dir(QStringLiteral("meu.txt")));
    run(page->salvarComoCrd());
    ASSERT_EQ(editorEvents.count<AbrirSalvarCrd>(), 1);
    const AbrirSalvarCrd* pedido = editorEvents.of<AbrirSalvarCrd>()[0];
    EXPECT_EQ(pedido->arquivo, dir(QStringLiteral("meu.txt.crd")));
    // The catalogue data follows the cover, and the thumbnail is the cover on paper colour.
    EXPECT_EQ(pedido->cordel->docTitulo, QStringLiteral("A Peleja do Editor com o Zoom"));
    ASSERT_TRUE(pedido->thumbnail.has_value());
    const QImage thumb = QImage::fromData(*pedido->thumbnail);
    // The thumbnail is 595 × 842 and its corner pixel is the paper colour, so the cover is drawn
    // on the paper background.
    EXPECT_EQ(thumb.size(), QSize(595, 842));
    EXPECT_EQ(thumb.pixelColor(1, 1), VisualizadorPaginado::kPaperColor);
    // The store must hold the new path before the plain save below, or that save would ask for a
    // name again.
    ASSERT_TRUE(waitUntil([&] {
        auto c = editor().stateAs<EditorCarregado>();
        return c && c->cordel->path == dir(QStringLiteral("meu.txt.crd"));
    }));
    EXPECT_TRUE(snackText(page.get()).isEmpty()); // save as shows nothing

    run(page->salvarCrd());
    ASSERT_EQ(editorEvents.count<AbrirSalvarCrd>(), 2);
    EXPECT_EQ(editorEvents.of<AbrirSalvarCrd>()[1]->arquivo, dir(QStringLiteral("meu.txt.crd")));
    ASSERT_TRUE(waitUntil([&] { return !snackText(page.get()).isEmpty(); }));
    EXPECT_EQ(snackText(page.get()), QStringLiteral("Projeto salvo com sucesso!"));

    files.answer(dir(QStringLiteral("OUTRO.CRD")));
    run(page->salvarComoCrd());
    EXPECT_EQ(editorEvents.of<AbrirSalvarCrd>()[2]->arquivo, dir(QStringLiteral("OUTRO.CRD")));
}

TEST_F(EditorFilesTest, FailedAndDroppedSavesShowTheirTextsAndNoSuccess) {
    // A file under /proc cannot be written, so the save fails and its error text is shown.
    editor().carregado(cordelComPaginas(1, {}, QStringLiteral("/proc/nao/pode.crd")));
    openWithSeams();
    run(page->salvarCrd());
    ASSERT_TRUE(waitUntil([&] { return !snackText(page.get()).isEmpty(); }));
    EXPECT_TRUE(snackText(page.get()).startsWith(QStringLiteral("Erro ao salvar o projeto: ")))
        << snackText(page.get()).toStdString();

    // A save that arrives while another runs is dropped. The other save is queued just ahead of
    // the screen's own (the observer runs before an event is queued), so the screen's request
    // always finds a save running, however fast the machine is.
    CordelModel outro = cordelComPaginas(1, {}, dir(QStringLiteral("a.crd")));
    editor().carregado(outro);
    settle();
    SnackBar::hideCurrent(page.get());
    bool injetado = false;
    // The guard flag makes the observer act only on the first AbrirSalvarCrd. The save it adds is
    // itself observed, and without the flag each added save would add another.
    editor().setEventObserver([&](std::type_index type, const EditorCordelBloc::EventPtr&) {
        if (type != std::type_index(typeid(AbrirSalvarCrd)) || injetado)
            return;
        injetado = true;
        editor().add(AbrirSalvarCrd{.arquivo = dir(QStringLiteral("a.crd")),
                                    .cordel = editor().stateAs<EditorCarregado>()->cordel});
    });
    run(page->salvarCrd());
    ASSERT_TRUE(waitUntil([&] { return !snackText(page.get()).isEmpty(); }));
    EXPECT_EQ(snackText(page.get()),
              QStringLiteral("Outro salvamento está em andamento. Tente novamente."));
    // Lets the injected save finish before teardown destroys the store.
    waitForIdle(stores.editorBloc(), 20000);
}

TEST_F(EditorFilesTest, AutosaveRunsOnlyOnTheActiveTabAtItsInterval) {
    editor().carregado(cordelComPaginas(1, {}, QStringLiteral("/l/a.crd")));
    openWithSeams();
    EditorFilesPart& part = EditorFilesPart::of(*page);
    // Pairs of setting in seconds and expected timer interval in ms. A setting of 5 gives 30000,
    // while 10 and 45 give their own value times 1000.
    const std::pair<int, int> casos[] = {{5, 30000}, {10, 10000}, {45, 45000}};
    for (const auto& [segundos, ms] : casos) {
        setSettings([&](SettingsModel& s) {
            s.autosaveEnabled = true;
            s.autosaveIntervalSeconds = segundos;
        });
        ASSERT_NE(part.autosaveTimer(), nullptr);
        EXPECT_EQ(part.autosaveTimer()->interval(), ms) << segundos;
        EXPECT_TRUE(part.autosaveTimer()->isActive());
    }
    // An inactive tab holds no timer at all, and turning it active again creates one.
    page->setActive(false);
    EXPECT_EQ(part.autosaveTimer(), nullptr);
    page->setActive(true);
    ASSERT_NE(part.autosaveTimer(), nullptr);
    setSettings([](SettingsModel& s) { s.autosaveEnabled = false; });
    EXPECT_EQ(part.autosaveTimer(), nullptr);
}

TEST_F(EditorFilesTest, AnAutosaveTickSavesSilentlyWithoutAThumbnail) {
    editor().carregado(cordelComPaginas(1, {}, dir(QStringLiteral("auto.crd"))));
    openWithSeams();
    setSettings([](SettingsModel& s) { s.autosaveEnabled = true; });
    EditorFilesPart& part = EditorFilesPart::of(*page);
    ASSERT_NE(part.autosaveTimer(), nullptr);
    QTimer* timer = part.autosaveTimer();
    // The timeout signal is emitted directly rather than waiting the interval; the braces build
    // the signal's private tag.
    emit timer->timeout({});
    ASSERT_EQ(editorEvents.count<AbrirSalvarCrd>(), 1);
    EXPECT_FALSE(editorEvents.of<AbrirSalvarCrd>()[0]->thumbnail.has_value());
    // The same timer object survives its own tick, so the tick neither rebuilds the timer nor
    // shifts the schedule.
    EXPECT_EQ(part.autosaveTimer(), timer); // not restarted by its own tick
    settle();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(dir(QStringLiteral("auto.crd"))); }));
    EXPECT_TRUE(snackText(page.get()).isEmpty());
}

TEST_F(EditorFilesTest, ARefusedAutosaveSaysWhyOnceNamingTheFieldAndAgainOnlyAfterASave) {
    const QString arquivo = dir(QStringLiteral("longo.crd"));
    editor().carregado(cordelComPaginas(1, {}, arquivo));
    openWithSeams();
    setSettings([](SettingsModel& s) { s.autosaveEnabled = true; });
    EditorFilesPart& part = EditorFilesPart::of(*page);
    ASSERT_NE(part.autosaveTimer(), nullptr);
    const CapaModel& capa = *editor().stateAs<EditorCarregado>()->cordel->capa;
    const QString titulo = capa.titulo;
    // Each tick hides any message first, so an empty text afterwards means this tick showed
    // nothing. It also checks that exactly one more save was posted and waits for the store to
    // finish it.
    const auto tick = [&] {
        SnackBar::hideCurrent(page.get());
        QApplication::processEvents();
        const int antes = editorEvents.count<AbrirSalvarCrd>();
        emit part.autosaveTimer()->timeout({});
        EXPECT_EQ(editorEvents.count<AbrirSalvarCrd>(), antes + 1);
        ASSERT_TRUE(waitForIdle(stores.editorBloc(), 15000));
        QApplication::processEvents();
    };
    // The counts are written with a dot as the thousands separator, so the limit plus one reads
    // "100.001".
    const QString esperado =
        QStringLiteral("Erro ao salvar automaticamente: O cordel não foi salvo: o título da capa "
                       "tem 100.001 caracteres, e o limite é de 100.000. O arquivo anterior foi "
                       "mantido.");

    // The title past its limit, as its field writes it: the first refused tick says why.
    capa.titulo = QString(kMaxCaracteresPorCampo + 1, QLatin1Char('a'));
    tick();
    EXPECT_EQ(snackText(page.get()), esperado);
    test::saveScreenshot(window.get(), QStringLiteral("autosave_refused"));
    // The next ticks, refused for the same reason, say nothing more.
    tick();
    tick();
    EXPECT_EQ(snackText(page.get()), QString());
    EXPECT_FALSE(QFileInfo::exists(arquivo));

    // Another reason is told at once.
    capa.titulo = QString(kMaxCaracteresPorCampo + 2, QLatin1Char('a'));
    tick();
    EXPECT_TRUE(snackText(page.get()).contains(QStringLiteral("100.002")))
        << snackText(page.get()).toStdString();

    // A save that succeeds (in silence), then the same refusal again: told again.
    capa.titulo = titulo;
    tick();
    EXPECT_EQ(snackText(page.get()), QString());
    EXPECT_TRUE(QFileInfo::exists(arquivo));
    capa.titulo = QString(kMaxCaracteresPorCampo + 1, QLatin1Char('a'));
    tick();
    EXPECT_EQ(snackText(page.get()), esperado);
    capa.titulo = titulo;
}

// ---- papiro mode ----

// Four pages of two stanzas each, every page with a style of its own.
CordelModel cordelComEstilos(const QString& path) {
    // Page i holds stanzas 2i+1 and 2i+2, with font size 14+i, the i-th alignment, bold only on
    // the fourth page, and template pagina_modelo_i+1. For example, i = 2 gives stanzas 5 and 6,
    // size 16, aligned right.
    const QString alinhamentos[] = {QStringLiteral("center"), QStringLiteral("left"),
                                    QStringLiteral("right"), QStringLiteral("center")};
    PaginaList paginas;
    for (int i = 0; i < 4; ++i) {
        const QString texto = QStringLiteral("estrofe %1 linha a\nestrofe %1 linha b\n\n"
                                             "estrofe %2 linha a\nestrofe %2 linha b")
                                  .arg(2 * i + 1)
                                  .arg(2 * i + 2);
        paginas << test::pagina(PaginaFields{.numeroPagina = i + 1,
                                             .conteudo = texto,
                                             .texto = texto,
                                             .fontSize = 14.0 + i,
                                             .textAlign = alinhamentos[i],
                                             .bold = i == 3,
                                             .templateId = QStringLiteral("pagina_modelo_%1")
                                                               .arg(i + 1)});
    }
    CordelModel c = cordelComPaginas(4, {}, path);
    c.paginas = std::make_shared<const PaginaList>(paginas);
    return c;
}

// Compares the four style fields; i labels each failure with the page index.
void expectEstilo(const PaginaModel& pagina, const PaginaModel& de, int i) {
    EXPECT_EQ(pagina.fontSize, de.fontSize) << i;
    EXPECT_EQ(pagina.textAlign, de.textAlign) << i;
    EXPECT_EQ(pagina.bold, de.bold) << i;
    EXPECT_EQ(pagina.templateId, de.templateId) << i;
}

TEST_F(EditorFilesTest, AnAutosaveInPapiroModePoursTheTextIntoThePagesAsTheyStand) {
    const CordelModel base = cordelComEstilos(dir(QStringLiteral("p.crd")));
    editor().carregado(base);
    openWithSeams();
    setSettings([](SettingsModel& s) { s.autosaveEnabled = true; });
    run(page->entrarModoPapiro(page->cordel()));
    ASSERT_TRUE(page->isPapiroMode());
    EditorFilesPart& part = EditorFilesPart::of(*page);
    auto* view = page->findChild<PapiroView*>();
    ASSERT_NE(view, nullptr);
    // Entering papiro mode joins the stanzas of all four pages into one text: estrofes(8).
    EXPECT_EQ(part.papiroTexto(), estrofes(8));
    saveScreenshot(page.get(), QStringLiteral("papiro_mode_editor"));

    struct Caso {
        const char* nome;
        QString texto;
        // Stanzas on each page after the save.
        QList<int> estrofesPorPagina;
    };
    const Caso casos[] = {
        {"unchanged", estrofes(8), {2, 2, 2, 2}},
        // The stanzas beyond the pages go on a new page in the last page's style.
        {"grown", estrofes(11), {2, 2, 2, 2, 3}},
        // No page is dropped: the last ones hold less, or nothing.
        {"shrunk", estrofes(3), {2, 1, 0, 0}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Passing through a loading state makes the next load count as a newly opened booklet, so
        // the papiro text is reloaded from base. A second load of the same booklet keeps what was
        // typed, as a later test shows.
        editor().set(std::make_shared<const EditorCarregando>());
        editor().carregado(base);
        settle();
        ASSERT_EQ(part.papiroTexto(), estrofes(8));
        view->setTexto(caso.texto);
        editorEvents.clear();
        ASSERT_NE(part.autosaveTimer(), nullptr);
        emit part.autosaveTimer()->timeout({});
        ASSERT_EQ(editorEvents.count<AbrirSalvarCrd>(), 1);
        // Nothing to pour, nothing posted: not even an undo step.
        EXPECT_EQ(editorEvents.count<AtualizarCordelTotal>(),
                  caso.texto == estrofes(8) ? 0 : 1);
        const CordelPtr salvo = editorEvents.of<AbrirSalvarCrd>()[0]->cordel;
        ASSERT_EQ(salvo->paginas->size(), caso.estrofesPorPagina.size());
        QStringList todas;
        for (int i = 0; i < salvo->paginas->size(); ++i) {
            const PaginaModel& p = *salvo->paginas->at(i);
            const QStringList dela = papiro::dividirEstrofes(p.texto);
            EXPECT_EQ(dela.size(), caso.estrofesPorPagina[i]) << i;
            EXPECT_EQ(p.conteudo, p.texto) << i;
            EXPECT_EQ(p.numeroPagina, i + 1);
            // Pages past the fourth take the fourth page's style; std::min(i, 3) makes page index
            // 4 of the grown case compare against the last original page.
            expectEstilo(p, *base.paginas->at(std::min(i, 3)), i);
            todas << dela;
        }
        // The stanzas across all saved pages, in order, are exactly the typed stanzas, so none is
        // lost or repeated while being distributed.
        EXPECT_EQ(todas, papiro::dividirEstrofes(caso.texto));
        // The store holds the poured booklet with its file, the typed text stays as typed.
        settle();
        ASSERT_TRUE(waitUntil([&] {
            auto c = editor().stateAs<EditorCarregado>();
            return c && c->cordel->paginas->size() == caso.estrofesPorPagina.size();
        }));
        EXPECT_EQ(part.papiroTexto(), caso.texto);
        EXPECT_TRUE(page->isPapiroMode());
        ASSERT_TRUE(waitUntil([&] { return stores.editorBloc().isIdle(); }));
        // The file is read back from disk to prove the styles were written, not only held in
        // memory.
        CordelRepository repository(test::sourceAssets());
        const CordelModel lido = repository.abrirArquivoCrd(dir(QStringLiteral("p.crd")));
        ASSERT_EQ(lido.paginas->size(), caso.estrofesPorPagina.size());
        for (int i = 0; i < lido.paginas->size(); ++i)
            expectEstilo(*lido.paginas->at(i), *base.paginas->at(std::min(i, 3)), i);
    }
}

TEST_F(EditorFilesTest, SalvarInPapiroModeKeepsThePagesAndLeavingSplitsAtTheChosenCount) {
    editor().carregado(cordelComEstilos(dir(QStringLiteral("s.crd"))));
    openWithSeams();
    run(page->entrarModoPapiro(page->cordel()));
    page->findChild<PapiroView*>()->setTexto(estrofes(8));
    run(page->salvarCrd());
    ASSERT_EQ(editorEvents.count<AbrirSalvarCrd>(), 1);
    // A plain save in papiro mode keeps the four pages as they stand; no re-split happens until
    // leaving.
    EXPECT_EQ(editorEvents.of<AbrirSalvarCrd>()[0]->cordel->paginas->size(), 4);
    EXPECT_TRUE(page->isPapiroMode());
    settle();

    // Only "Confirmar" re-splits: two stanzas a page, then one.
    bool done = false;
    auto sair = [&]() -> QCoro::Task<> {
        co_await page->retornarModoConvencional(page->cordel());
        done = true;
    };
    sair();
    EstrofesPorPaginaDialog* d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = openDialogOf<EstrofesPorPaginaDialog>()); }));
    // One stanza a page turns the eight stanzas into eight pages.
    d->field()->setText(QStringLiteral("1"));
    buttonOf(d, QStringLiteral("Confirmar"))->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(editorEvents.count<AtualizarCordelTotal>(), 1);
    EXPECT_EQ(editorEvents.of<AtualizarCordelTotal>()[0]->cordel->paginas->size(), 8);
}

TEST_F(EditorFilesTest, LeavingPapiroAsksForTheCountAndEndsOnTheCover) {
    editor().carregado(cordelComPaginas(1));
    openWithSeams();
    run(page->entrarModoPapiro(page->cordel()));
    page->findChild<PapiroView*>()->setTexto(estrofes(7));

    // Cancelled: nothing changes.
    bool done = false;
    auto sair = [&]() -> QCoro::Task<> {
        co_await page->retornarModoConvencional(page->cordel());
        done = true;
    };
    sair();
    EstrofesPorPaginaDialog* d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = openDialogOf<EstrofesPorPaginaDialog>()); }));
    // Cancel ends the leave command but keeps papiro mode and posts nothing.
    buttonOf(d, QStringLiteral("Cancelar"))->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(page->isPapiroMode());
    EXPECT_EQ(editorEvents.count<AtualizarCordelTotal>(), 0);

    done = false;
    sair();
    waitWithDeletes([] { return openDialogOf<EstrofesPorPaginaDialog>() != nullptr; });
    ASSERT_TRUE(waitUntil([&] { return (d = openDialogOf<EstrofesPorPaginaDialog>()); }));
    d->field()->setText(QStringLiteral("2"));
    buttonOf(d, QStringLiteral("Confirmar"))->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(page->isPapiroMode());
    ASSERT_EQ(editorEvents.count<AtualizarCordelTotal>(), 1);
    // Seven stanzas at two a page gives 2, 2, 2, 1: four pages.
    EXPECT_EQ(editorEvents.of<AtualizarCordelTotal>()[0]->cordel->paginas->size(), 4);
    settle();
    QTest::qWait(400);
    // The short wait lets any page turn play out; the carousel ends on the cover, index 0.
    EXPECT_EQ(page->currentPage(), 0); // not the new last page
}

TEST_F(EditorFilesTest, AnotherBookletOpenedInPapiroModeBringsItsText) {
    editor().carregado(cordelComPaginas(1));
    openWithSeams();
    run(page->entrarModoPapiro(page->cordel()));
    EditorFilesPart& part = EditorFilesPart::of(*page);
    editor().set(std::make_shared<const EditorCarregando>());
    CordelModel outro = cordelComPaginas(2);
    outro.paginas = std::make_shared<const PaginaList>(
        PaginaList{test::pagina(PaginaFields{.texto = QStringLiteral("novo")})});
    editor().carregado(outro);
    settle();
    EXPECT_EQ(part.papiroTexto(), QStringLiteral("novo"));
    // An edit of the same booklet keeps what was typed.
    page->findChild<PapiroView*>()->setTexto(QStringLiteral("digitado"));
    editor().carregado(outro);
    settle();
    EXPECT_EQ(part.papiroTexto(), QStringLiteral("digitado"));
}

// ---- captures and exports ----

TEST_F(EditorFilesTest, EbookExportCapturesBothCoversOnWhiteAndReturnsToThePage) {
    editor().carregado(cordelComPaginas(4, {}, dir(QStringLiteral("e.crd"))));
    openWithSeams();
    // Turns to page 3 first so the test can check that the export returns there after capturing
    // the covers.
    page->navegarPara(3);
    ASSERT_TRUE(waitUntil([&] { return page->currentPage() == 3; }));
    run(page->exportarEbookPdf(page->cordel()));
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].tipo, TipoEnum::ebook);
    ASSERT_TRUE(previews[0].capa && previews[0].contraCapa);
    for (const auto& png : {*previews[0].capa, *previews[0].contraCapa}) {
        const QImage imagem = QImage::fromData(png);
        // Both covers come out as 1191 × 1684 PNGs with a white corner, so they are drawn on white
        // rather than the paper colour.
        EXPECT_EQ(imagem.size(), QSize(1191, 1684));
        EXPECT_EQ(imagem.pixelColor(2, 2), QColor(Qt::white));
    }
    EXPECT_EQ(page->currentPage(), 3);
    EXPECT_EQ(page->carousel()->currentIndex(), 3);
    EXPECT_FALSE(page->isCapturing());
    // After the export neither the capture flag nor the export background is left set.
    EXPECT_FALSE(page->exportBackground());
    // The saved booklet is the one the preview gets.
    EXPECT_EQ(previews[0].cordel->path, dir(QStringLiteral("e.crd")));
}

// While an e-book export saves and takes its pictures, the canvas shows nothing else: the
// carousel stays on the poet's page with its editing look, the strip does not scroll, and the
// window keeps answering (a loose bound: a loaded machine or a sanitizer may be slow, but a
// picture drawn at print size in one go is slower still).
TEST_F(EditorFilesTest, EbookExportsLeaveTheCanvasOnItsPageAndTheWindowAnswering) {
    CordelModel c = cordelComPaginas(8, {}, dir(QStringLiteral("k.crd")));
    ASSERT_TRUE(QDir().mkpath(dir(QStringLiteral("trabalho"))));
    c.baseDir = dir(QStringLiteral("trabalho"));
    // A photo over the whole cover with shadowed texts: the heaviest cover to draw.
    QImage foto(1600, 1200, QImage::Format_RGB32);
    // A pattern that varies in every pixel, so the image cannot compress into a trivial draw.
    for (int y = 0; y < foto.height(); ++y)
        for (int x = 0; x < foto.width(); ++x)
            foto.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    ASSERT_TRUE(foto.save(dir(QStringLiteral("foto.png"))));
    c.capa = c.capa->copyWith({.imagemUrl = dir(QStringLiteral("foto.png")),
                               .templateId = QStringLiteral("capa_modelo_2")});
    editor().carregado(c);
    openWithSeams();
    page->navegarPara(5);
    ASSERT_TRUE(waitUntil(
        [&] { return page->currentPage() == 5 && !page->carousel()->isAnimating(); }));
    settle();
    auto* strip = page->findChild<QScrollArea*>(QStringLiteral("ThumbnailStrip"));
    ASSERT_NE(strip, nullptr);
    const auto posicaoDaFaixa = [strip] {
        return QPoint(strip->horizontalScrollBar()->value(), strip->verticalScrollBar()->value());
    };
    // The strip follows the turn on its own; it is left to settle where it goes.
    QPoint faixa = posicaoDaFaixa();
    // Waits until 30 samples in a row (about 600 ms) show the strip still, giving up after 500
    // samples (about 10 s).
    for (int quieta = 0, i = 0; quieta < 30 && i < 500; ++i) {
        QTest::qWait(20);
        quieta = posicaoDaFaixa() == faixa ? quieta + 1 : 0;
        faixa = posicaoDaFaixa();
    }
    QSet<int> indices;
    QSet<int> paginas;
    QList<QPoint> faixas;
    bool semModoEdicao = false;
    qint64 maiorIntervalo = 0;
    QElapsedTimer intervalo;
    intervalo.start();
    // Every 5 ms this records the carousel index, the current page, whether the editing look was
    // lost, any strip movement, and the longest gap between ticks. A gap of 1500 ms or more means
    // the event loop was blocked.
    auto* observador = new QTimer(page.get());
    QObject::connect(observador, &QTimer::timeout, [&] {
        maiorIntervalo = std::max(maiorIntervalo, intervalo.restart());
        indices << page->carousel()->currentIndex();
        paginas << page->currentPage();
        semModoEdicao = semModoEdicao || !page->carousel()->inputs().modoEdicao;
        if (posicaoDaFaixa() != faixa)
            faixas << posicaoDaFaixa();
    });
    observador->start(5);

    run(page->exportarEbookPdf(page->cordel()));
    bool epubPronto = false;
    auto epub = [&]() -> QCoro::Task<> {
        co_await page->exportarEbookEpub(page->cordel());
        epubPronto = true;
    };
    epub();
    EpubExportadoDialog* d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = openDialogOf<EpubExportadoDialog>()); }, 20000))
        << snackText(page.get()).toStdString();
    // The EPUB export waits on this dialog; closing it lets the coroutine finish.
    buttonOf(d, QStringLiteral("Fechar"))->click();
    ASSERT_TRUE(waitUntil([&] { return epubPronto; }));
    observador->stop();

    ASSERT_EQ(previews.size(), 1u);
    ASSERT_TRUE(previews[0].capa && previews[0].contraCapa);
    EXPECT_EQ(indices, QSet<int>{5});
    EXPECT_EQ(paginas, QSet<int>{5});
    EXPECT_FALSE(semModoEdicao) << "the cards lost their editing look";
    EXPECT_TRUE(faixas.isEmpty()) << "the strip scrolled from " << faixa.y() << " to "
                                  << (faixas.isEmpty() ? 0 : faixas.first().y()) << " ("
                                  << faixas.size() << " times)";
    EXPECT_LT(maiorIntervalo, 1500);

    // The cover drawn in bands is the cover drawn at once, seams and shadows included.
    const std::unique_ptr<QGraphicsView> vista =
        page->carousel()->makeCaptureView(0, previews[0].cordel);
    auto* capa = qobject_cast<pageviews::PageView*>(vista.get());
    ASSERT_NE(capa, nullptr);
    const QImage inteira = capa->capture(4.0, Qt::white).convertToFormat(QImage::Format_RGB32);
    const QImage exportada =
        QImage::fromData(*previews[0].capa).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(exportada.size(), inteira.size());
    int diferentes = 0;
    int maiorDiferenca = 0;
    for (int y = 0; y < inteira.height(); ++y)
        for (int x = 0; x < inteira.width(); ++x) {
            const QRgb a = inteira.pixel(x, y);
            const QRgb b = exportada.pixel(x, y);
            // The largest difference over the three channels; up to 2 per channel is allowed for
            // rounding between the two ways of drawing.
            const int dif = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
            diferentes += dif > 0;
            maiorDiferenca = std::max(maiorDiferenca, dif);
        }
    EXPECT_LE(maiorDiferenca, 2) << diferentes << " pixels differ";
}

TEST_F(EditorFilesTest, ExportsInPapiroModeUseThePapiroTextInThePagesAsTheyStand) {
    editor().carregado(cordelComPaginas(1, {}, dir(QStringLiteral("pp.crd"))));
    openWithSeams();
    run(page->entrarModoPapiro(page->cordel()));
    page->findChild<PapiroView*>()->setTexto(estrofes(7));
    run(page->exportarEbookPdf(page->cordel()));
    ASSERT_EQ(previews.size(), 1u);
    // The one page keeps its one stanza; the six more go three to a new page.
    ASSERT_EQ(previews[0].cordel->paginas->size(), 3);
    EXPECT_EQ(previews[0].cordel->paginas->at(2)->texto,
              QStringLiteral("estrofe 5 linha a\nestrofe 5 linha b\n\n"
                             "estrofe 6 linha a\nestrofe 6 linha b\n\n"
                             "estrofe 7 linha a\nestrofe 7 linha b"));
    EXPECT_TRUE(previews[0].capa && previews[0].contraCapa);
    EXPECT_TRUE(page->isPapiroMode());
}

TEST_F(EditorFilesTest, CoverSheetCapturesNothingWithTheSettingOffAndInnerPdfNever) {
    editor().carregado(cordelComPaginas(3, {}, dir(QStringLiteral("c.crd"))));
    openWithSeams();
    // With cover-as-image off, the cover PDF takes no pictures; the inner-pages PDF never does.
    setSettings([](SettingsModel& s) { s.renderizarCapaComoImagem = false; });
    page->navegarPara(2);
    ASSERT_TRUE(waitUntil([&] { return page->currentPage() == 2; }));
    QList<int> indices;
    auto* observador = new QTimer(page.get());
    QObject::connect(observador, &QTimer::timeout,
                     [&] { indices << page->carousel()->currentIndex(); });
    observador->start(5);
    run(page->gerarPdfCapa(page->cordel()));
    run(page->gerarPdfMiolo(page->cordel()));
    observador->stop();
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].tipo, TipoEnum::capa);
    EXPECT_FALSE(previews[0].capa || previews[0].contraCapa);
    EXPECT_EQ(previews[1].tipo, TipoEnum::conteudo);
    EXPECT_FALSE(previews[1].capa || previews[1].contraCapa);
    // The saves' thumbnails turn to the cover; nothing turns to the back cover.
    EXPECT_FALSE(indices.contains(4));

    // With the setting on, the cover PDF carries both cover pictures.
    setSettings([](SettingsModel& s) { s.renderizarCapaComoImagem = true; });
    run(page->gerarPdfCapa(page->cordel()));
    ASSERT_EQ(previews.size(), 3u);
    EXPECT_TRUE(previews[2].capa && previews[2].contraCapa);
}

TEST_F(EditorFilesTest, WithoutASeamTheRealPreviewIsPushedAndItsBackButtonPopsIt) {
    editor().carregado(cordelComPaginas(1, {}, dir(QStringLiteral("r.crd"))));
    open();
    // A placeholder screen below, so depth 1 after the back signal proves only the preview was
    // popped.
    screens.push(new QWidget);
    run(page->gerarPdfMiolo(page->cordel()));
    auto* preview = qobject_cast<CordelPdfPreviewPage*>(screens.top());
    ASSERT_NE(preview, nullptr);
    emit preview->backRequested();
    EXPECT_EQ(screens.depth(), 1);
}

TEST_F(EditorFilesTest, UnsavedBookletsEpubLandsBesideTheChosenFile) {
    // A new booklet has a working folder but no package yet.
    CordelModel novo = cordelComPaginas(2);
    ASSERT_TRUE(QDir().mkpath(dir(QStringLiteral("trabalho"))));
    novo.baseDir = dir(QStringLiteral("trabalho"));
    editor().carregado(novo);
    openWithSeams();
    // The new booklet has no saved package, so the export asks where to save first and gets
    // livro.crd.
    files.answer(dir(QStringLiteral("livro.crd")));
    bool done = false;
    auto exportar = [&]() -> QCoro::Task<> {
        co_await page->exportarEbookEpub(page->cordel());
        done = true;
    };
    exportar();
    EpubExportadoDialog* d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = openDialogOf<EpubExportadoDialog>()); }, 20000))
        << snackText(page.get()).toStdString();
    // The EPUB is written to an "ebook" folder beside the chosen file.
    QDirIterator it(dir(QStringLiteral("ebook")), {QStringLiteral("*.epub")});
    ASSERT_TRUE(it.hasNext());
    const QString epub = it.next();
    auto* texto = d->findChild<QLabel*>(QStringLiteral("EpubExportadoTexto"));
    auto* caminho = d->findChild<QLabel*>(QStringLiteral("EpubExportadoCaminho"));
    ASSERT_NE(texto, nullptr);
    ASSERT_NE(caminho, nullptr);
    EXPECT_EQ(texto->text(), QStringLiteral("O livro foi exportado com sucesso em:"));
    EXPECT_EQ(caminho->text(), QDir::toNativeSeparators(epub));
    // The path label is plain text, so characters in the path are never read as markup.
    EXPECT_EQ(caminho->textFormat(), Qt::PlainText);
    buttonOf(d, QStringLiteral("Fechar"))->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
}

TEST_F(EditorFilesTest, EpubWithoutAnyPackageShowsTheError) {
    editor().carregado(cordelComPaginas(1));
    openWithSeams();
    // The save-as is cancelled, so no package exists and the export ends with its error text.
    files.answer(std::nullopt); // the save-as is cancelled, the export goes on
    run(page->exportarEbookEpub(page->cordel()));
    EXPECT_TRUE(snackText(page.get()).startsWith(QStringLiteral("Erro ao gerar EPUB: ")))
        << snackText(page.get()).toStdString();
}

TEST(EpubExportadoDialog, OpensTheFolderAndStaysOpenWhenTheLauncherFails) {
    applyTheme();
    QWidget janela;
    janela.resize(900, 600);
    janela.show();
    auto launcher = std::make_shared<FakeLauncher>();
    // A launcher that fails makes the dialog show an error message while staying open.
    launcher->succeeds = false;
    bool done = false;
    auto mostrar = [&]() -> QCoro::Task<> {
        co_await EpubExportadoDialog::mostrar(
            QStringLiteral("/home/poeta/Cordeis/ebook/A_Peleja_ebook.epub"), launcher, &janela);
        done = true;
    };
    mostrar();
    EpubExportadoDialog* d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = openDialogOf<EpubExportadoDialog>()); }));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("EPUB Exportado"));
    saveScreenshot(d, QStringLiteral("epub_exported_dialog"));
    buttonOf(d, QStringLiteral("Abrir local do arquivo"))->click();
    ASSERT_TRUE(waitUntil([&] { return !snackText(&janela).isEmpty(); }));
    EXPECT_EQ(snackText(&janela), QStringLiteral("Não foi possível abrir o local do arquivo"));
    ASSERT_EQ(launcher->opened.size(), 1);
    // The launcher is asked for the folder holding the EPUB, not the file itself.
    EXPECT_EQ(launcher->opened[0],
              QUrl::fromLocalFile(QStringLiteral("/home/poeta/Cordeis/ebook")));
    EXPECT_TRUE(d->isVisible());
    buttonOf(d, QStringLiteral("Fechar"))->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
}

TEST(EpubExportadoDialog, ALongPathIsCutInItsMiddleKeepingItsFileNameAndShowsWholeInItsTip) {
    applyTheme();
    QWidget janela;
    janela.resize(900, 600);
    janela.show();
    // A path far wider than the dialog: 40 repeated letters in one folder name.
    const QString longo = QStringLiteral("/home/poeta/") + QString(40, QLatin1Char('p')) +
                          QStringLiteral("/Cordeis de Feira/ebook/A_Peleja_do_Cego_ebook.epub");
    bool done = false;
    auto mostrar = [&]() -> QCoro::Task<> {
        co_await EpubExportadoDialog::mostrar(longo, nullptr, &janela);
        done = true;
    };
    mostrar();
    EpubExportadoDialog* d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = openDialogOf<EpubExportadoDialog>()); }));
    auto* caminho = d->findChild<ElidedLabel*>(QStringLiteral("EpubExportadoCaminho"));
    ASSERT_NE(caminho, nullptr);
    ASSERT_TRUE(waitUntil([&] { return caminho->width() > 0; }));
    const QString shown = caminho->shownText();
    // The shown text fits the label's contents width, keeps both ends, and has an ellipsis
    // (U+2026) in the middle; the tooltip holds the whole path.
    EXPECT_LE(caminho->fontMetrics().horizontalAdvance(shown), caminho->contentsRect().width());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("_ebook.epub"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(caminho->toolTip().contains(longo));
    saveScreenshot(d, QStringLiteral("epub_exported_dialog_long_path"));
    buttonOf(d, QStringLiteral("Fechar"))->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
}

// ---- pictures ----

TEST_F(EditorFilesTest, PicturesArePickedAmongTheFourFormats) {
    setSettings([&](SettingsModel& s) { s.storagePath = dir(QStringLiteral("acervo")); });
    editor().carregado(cordelComPaginas(2));
    openWithSeams();
    files.answer(QStringLiteral("/fotos/capa.webp"));
    run(page->selecionarImagemCapa());
    files.answer(QStringLiteral("/outras/logo.png"));
    run(page->selecionarImagem(true));
    files.answer(std::nullopt);
    run(page->selecionarImagemPagina(1));
    // Every picture dialog offers the same four extensions.
    EXPECT_EQ(files.requests.value(0),
              QStringLiteral("open Selecionar imagem [jpg,jpeg,png,webp]"));
    // The first dialog of a booklet never saved starts in the storage folder; each next one
    // where the last picture came from; a cancel keeps that folder.
    files.answer(std::nullopt);
    run(page->selecionarImagemCapa());
    // Start folders in order: the storage folder for the first dialog, then the folder of each
    // picked file. The cancelled page picture leaves /outras for the next dialog.
    EXPECT_EQ(files.startFolders,
              QStringList({dir(QStringLiteral("acervo")), QStringLiteral("/fotos"),
                           QStringLiteral("/outras"), QStringLiteral("/outras")}));
    ASSERT_EQ(editorEvents.count<AtualizarImagemCapa>(), 1);
    EXPECT_EQ(editorEvents.of<AtualizarImagemCapa>()[0]->arquivo,
              QStringLiteral("/fotos/capa.webp"));
    ASSERT_EQ(editorEvents.count<AtualizarImagemContraCapa>(), 1);
    EXPECT_TRUE(editorEvents.of<AtualizarImagemContraCapa>()[0]->isLogo);
    // The cancelled page pick posts no AtualizarImagemPagina.
    EXPECT_EQ(editorEvents.count<AtualizarImagemPagina>(), 0);
}

TEST_F(EditorFilesTest, MissingAndEscapingPicturesOpenNoStudio) {
    ASSERT_TRUE(QDir().mkpath(dir(QStringLiteral("trabalho/assets"))));
    ASSERT_TRUE(writeFile(dir(QStringLiteral("fora.png")), QByteArray("png")));
    ASSERT_TRUE(writeFile(dir(QStringLiteral("trabalho/assets/apoio.png")), QByteArray("apoio")));
    CordelModel c = cordelComPaginas(1);
    c.baseDir = dir(QStringLiteral("trabalho"));
    // The logo names a file that does not exist, and the support picture climbs out of the working
    // folder with "../". Both get the not-found message and open no studio.
    c.contraCapa = c.contraCapa->copyWith({.imagemLogoUrl = QStringLiteral("assets/apagado.png"),
                                           .imagensApoioUrl = QStringLiteral("../fora.png")});
    c.capa = c.capa->copyWith({.imagemUrl = dir(QStringLiteral("fora.png"))});
    editor().carregado(c);
    openWithSeams();
    for (const char* alvo : {"logo", "apoio"}) {
        SnackBar::hideCurrent(page.get());
        run(page->editarImagem(QString::fromLatin1(alvo)));
        EXPECT_EQ(snackText(page.get()),
                  QStringLiteral("Imagem original não encontrada. Salve o projeto primeiro."))
            << alvo;
    }
    EXPECT_TRUE(studioCalls.isEmpty());

    // An absolute path (a picked file not yet copied) opens as it is; cancelling sends nothing.
    run(page->editarImagem(QStringLiteral("capa")));
    EXPECT_EQ(studioCalls, QStringList{QStringLiteral("Estúdio de Imagem: capa")});
    EXPECT_EQ(studioBytes, QByteArray("png"));
    EXPECT_EQ(editorEvents.count<AtualizarImagemProcessada>(), 0);

    // With an answer set, the edited bytes are posted for the target named "apoio".
    studioAnswer = QByteArray("novo");
    c.contraCapa = c.contraCapa->copyWith({.imagensApoioUrl = QStringLiteral("assets/apoio.png")});
    editor().carregado(c);
    settle();
    run(page->editarImagem(QStringLiteral("apoio")));
    EXPECT_EQ(studioBytes, QByteArray("apoio"));
    ASSERT_EQ(editorEvents.count<AtualizarImagemProcessada>(), 1);
    EXPECT_EQ(editorEvents.of<AtualizarImagemProcessada>()[0]->alvo, QStringLiteral("apoio"));
    EXPECT_EQ(editorEvents.of<AtualizarImagemProcessada>()[0]->bytes, QByteArray("novo"));
}

TEST_F(EditorFilesTest, SecondPagesPictureIsWrittenUnderItsIndexInTheWorkingFolder) {
    ASSERT_TRUE(QDir().mkpath(dir(QStringLiteral("trabalho/assets"))));
    ASSERT_TRUE(writeFile(dir(QStringLiteral("trabalho/assets/p2.png")), QByteArray("p2")));
    CordelModel c = cordelComPaginas(2);
    c.baseDir = dir(QStringLiteral("trabalho"));
    editor().carregado(c);
    openWithSeams();
    run(page->editarImagemPagina(1, QStringLiteral("assets/p2.png")));
    EXPECT_EQ(studioCalls, QStringList{QStringLiteral("Estúdio de Imagem: Página 2")});
    EXPECT_EQ(editorEvents.count<AtualizarImagemPagina>(), 0); // cancelled

    studioAnswer = QByteArray("pronta");
    run(page->editarImagemPagina(1, QStringLiteral("assets/p2.png")));
    ASSERT_EQ(editorEvents.count<AtualizarImagemPagina>(), 1);
    const AtualizarImagemPagina* e = editorEvents.of<AtualizarImagemPagina>()[0];
    EXPECT_EQ(e->indice, 1);
    // The processed picture is named after the page index and the fixture's fixed clock in ms,
    // inside the working folder's assets, and holds the studio's bytes.
    EXPECT_EQ(e->arquivo, dir(QStringLiteral("trabalho/assets/processed_pagina_1_%1.png")
                                  .arg(now.toMSecsSinceEpoch())));
    EXPECT_EQ(readFile(e->arquivo), QByteArray("pronta"));

    // Without a working folder: a private folder under the temporary one.
    CordelModel solto = cordelComPaginas(1);
    solto.paginas = std::make_shared<const PaginaList>(PaginaList{
        test::pagina(PaginaFields{.imagemUrl = dir(QStringLiteral("trabalho/assets/p2.png"))})});
    editor().carregado(solto);
    settle();
    run(page->editarImagemPagina(0, dir(QStringLiteral("trabalho/assets/p2.png"))));
    ASSERT_EQ(editorEvents.count<AtualizarImagemPagina>(), 2);
    const QFileInfo privado(editorEvents.of<AtualizarImagemPagina>()[1]->arquivo);
    EXPECT_TRUE(privado.absoluteFilePath().startsWith(QDir::tempPath()));
    // Without a working folder the picture goes into a folder under the system temporary path.
    // That folder's parent allows no group or other read or write.
    EXPECT_EQ(QFileInfo(privado.absolutePath() + QStringLiteral("/..")).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(EditorFilesTest, MetadataDialogEditsTheCatalogueData) {
    CordelModel c = cordelComPaginas(1);
    c.docLocal = QStringLiteral("Caruaru");
    editor().carregado(c);
    openWithSeams();
    bool done = false;
    auto abrir = [&]() -> QCoro::Task<> {
        co_await page->abrirDialogoMetadados(page->cordel());
        done = true;
    };
    abrir();
    MetadataDialog* d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = openDialogOf<MetadataDialog>()); }));
    // The dialog starts filled from the booklet; the place survives unchanged while only the title
    // is edited.
    EXPECT_EQ(d->localField()->text(), QStringLiteral("Caruaru"));
    d->tituloField()->setText(QStringLiteral("Novo titulo"));
    buttonOf(d, QStringLiteral("Salvar"))->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(editorEvents.count<AtualizarMetadados>(), 1);
    EXPECT_EQ(editorEvents.of<AtualizarMetadados>()[0]->titulo, QStringLiteral("Novo titulo"));
    EXPECT_EQ(editorEvents.of<AtualizarMetadados>()[0]->local, QStringLiteral("Caruaru"));
}

} // namespace
} // namespace test
} // namespace trovaleza
