/*
 * Drives the editor store through its editing events and checks each result on the booklet it
 * publishes. Most single-field events sit in one table that runOneStepCases replays: it reloads
 * the same starting booklet for each case, sends one event, runs the case's checks, then undoes
 * and expects the original booklet object back with nothing left to undo. Further tests cover page
 * indices out of range, edits queued while a file is still opening, page renumbering, locking by
 * global index, password removal and row lists stored as sent. The PictureTest fixture gives each
 * test a working folder and a source folder, and checks that pictures land under assets with
 * generated names and that edits made during a copy survive.
 */
#include "editor_store_fixture.h"

#include "core/log/log.h"
#include "core/utils/password_hash_helper.h"
#include "support/booklets.h"
#include "support/test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace trovaleza::test {
namespace {

using EditingTest = EditorStoreTest;

// One table entry: a label for the failure trace, a callable that posts the event to the store,
// and the assertions run on the booklet published in response.
struct Case {
    const char* name;
    std::function<void()> send;
    std::function<void(const CordelModel&)> check;
};

// Each change is published once, and one undo brings back the very booklet shown before it.
void runOneStepCases(EditingTest& t, const CordelModel& inicial, const std::vector<Case>& cases,
                     const std::function<void(const CordelModel&)>& carregar) {
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Reloading before every case means each case starts from the same booklet with an empty
        // history, so a single undo is expected to empty canUndo again.
        carregar(inicial);
        // Kept as a pointer so the check after the undo compares object identity, not field
        // values.
        const CordelPtr antes = t.bloc->stateAs<EditorCarregado>()->cordel;
        k.send();
        // Handlers may finish after add returns, so state read before the store is idle could
        // still be the booklet from before the event.
        ASSERT_TRUE(waitForIdle(*t.bloc));
        auto depois = t.bloc->stateAs<EditorCarregado>();
        ASSERT_TRUE(depois);
        // A different pointer shows the handler published a new booklet object rather than the one
        // that was shown.
        EXPECT_NE(depois->cordel, antes);
        EXPECT_TRUE(depois->canUndo);
        k.check(*depois->cordel);
        t.bloc->add(DesfazerEdicao{});
        ASSERT_TRUE(waitForIdle(*t.bloc));
        // Pointer equality: the undo has to republish the very object held before the event, not a
        // rebuilt copy with equal fields.
        EXPECT_EQ(t.bloc->stateAs<EditorCarregado>()->cordel, antes);
        EXPECT_FALSE(t.bloc->canUndo());
    }
}

TEST_F(EditingTest, EachEventChangesItsFieldAsOneUndoStep) {
    // Three pages plus a back cover whose biography size is 9.0 and alignment is "left", so cases
    // that leave a field unset can see the preset value survive.
    CordelModel base = cordelComPaginas(3);
    base.contraCapa = std::make_shared<const ContraCapaModel>(
        ContraCapaFields{.biografiaFontSize = 9.0, .biografiaTextAlign = QStringLiteral("left")});
    // Reads page i of the booklet under check; every case using it stays within the three pages,
    // or four after a page is added.
    const auto pagina = [](const CordelModel& c, int i) { return c.paginas->at(i); };
    // Field words are matched exactly: the "Titulo" case, capital T, leaves tituloOffsetY at 0.0,
    // yet the runner still expects a new booklet and one undo step, so an unknown word still
    // records a copy.
    std::vector<Case> cases = {
        {"cover offset autor",
         [&] { bloc->add(AtualizarOffsetVerticalCapa{.campo = "autor", .offset = 0.05}); },
         [](const CordelModel& c) { EXPECT_EQ(c.capa->autorOffsetY, 0.05); }},
        {"cover offset titulo",
         [&] { bloc->add(AtualizarOffsetVerticalCapa{.campo = "titulo", .offset = -0.1}); },
         [](const CordelModel& c) { EXPECT_EQ(c.capa->tituloOffsetY, -0.1); }},
        {"cover offset imagem",
         [&] { bloc->add(AtualizarOffsetVerticalCapa{.campo = "imagem", .offset = 0.02}); },
         [](const CordelModel& c) { EXPECT_EQ(c.capa->imagemOffsetY, 0.02); }},
        {"cover offset rodape",
         [&] { bloc->add(AtualizarOffsetVerticalCapa{.campo = "rodape", .offset = 0.03}); },
         [](const CordelModel& c) { EXPECT_EQ(c.capa->rodapeOffsetY, 0.03); }},
        {"back offset biografia",
         [&] {
             bloc->add(AtualizarOffsetVerticalContraCapa{.campo = "biografia", .offset = 0.01});
         },
         [](const CordelModel& c) { EXPECT_EQ(c.contraCapa->biografiaOffsetY, 0.01); }},
        {"back offset logo",
         [&] { bloc->add(AtualizarOffsetVerticalContraCapa{.campo = "logo", .offset = 0.02}); },
         [](const CordelModel& c) { EXPECT_EQ(c.contraCapa->logoOffsetY, 0.02); }},
        {"back offset apoio",
         [&] { bloc->add(AtualizarOffsetVerticalContraCapa{.campo = "apoio", .offset = 0.03}); },
         [](const CordelModel& c) { EXPECT_EQ(c.contraCapa->imagensApoioOffsetY, 0.03); }},
        {"back offset contatos",
         [&] { bloc->add(AtualizarOffsetVerticalContraCapa{.campo = "contatos", .offset = 0.04}); },
         [](const CordelModel& c) { EXPECT_EQ(c.contraCapa->contatosOffsetY, 0.04); }},
        {"unknown offset word still records a copy",
         [&] { bloc->add(AtualizarOffsetVerticalCapa{.campo = "Titulo", .offset = 0.05}); },
         [](const CordelModel& c) { EXPECT_EQ(c.capa->tituloOffsetY, 0.0); }},
        {"cover style titulo",
         [&] {
             // Both optional members are set, so the check expects the title's size multiplier and
             // its bold flag to change together.
             bloc->add(AtualizarEstiloCapa{.campo = "titulo", .multiplicador = 0.1, .bold = true});
         },
         [](const CordelModel& c) {
             EXPECT_EQ(c.capa->fontSizeTituloMultiplier, 0.1);
             EXPECT_TRUE(c.capa->boldTitulo);
         }},
        {"cover style autor keeps absent size",
         [&] { bloc->add(AtualizarEstiloCapa{.campo = "autor", .bold = true}); },
         [](const CordelModel& c) {
             // No multiplier is sent, so the author multiplier is expected to stay at 0.035, the
             // value the loaded cover already held; only bold changes.
             EXPECT_EQ(c.capa->fontSizeAutorMultiplier, 0.035);
             EXPECT_TRUE(c.capa->boldAutor);
         }},
        {"cover style rodape",
         [&] { bloc->add(AtualizarEstiloCapa{.campo = "rodape", .multiplicador = 0.05}); },
         [](const CordelModel& c) { EXPECT_EQ(c.capa->fontSizeRodapeMultiplier, 0.05); }},
        {"unknown cover style word",
         [&] { bloc->add(AtualizarEstiloCapa{.campo = "imagem", .bold = true}); },
         [](const CordelModel& c) {
             // "imagem" is not a style word, so no bold flag on the cover turns on, though the
             // runner still sees a new object and an undo step.
             EXPECT_FALSE(c.capa->boldTitulo || c.capa->boldAutor || c.capa->boldRodape);
         }},
        {"back style biografia keeps absent alignment",
         [&] {
             // The alignment is left unset, so the check below expects the "left" preset from base
             // to be kept next to the new size and bold flag.
             bloc->add(
                 AtualizarEstiloContraCapa{.campo = "biografia", .fontSize = 12.0, .bold = true});
         },
         [](const CordelModel& c) {
             EXPECT_EQ(c.contraCapa->biografiaFontSize, 12.0);
             EXPECT_EQ(c.contraCapa->biografiaTextAlign, QStringLiteral("left"));
             EXPECT_TRUE(c.contraCapa->boldBiografia);
         }},
        {"back style contatos",
         [&] { bloc->add(AtualizarEstiloContraCapa{.campo = "contatos", .textAlign = "center"}); },
         [](const CordelModel& c) {
             EXPECT_EQ(c.contraCapa->contatosTextAlign, QStringLiteral("center"));
             // The contacts size is not sent; 10.0 is the size already present, showing that only
             // the alignment was applied.
             EXPECT_EQ(c.contraCapa->contatosFontSize, 10.0);
         }},
        {"page style with only bold",
         [&] { bloc->add(AtualizarEstiloPagina{.indice = 1, .bold = true}); },
         [&](const CordelModel& c) {
             // Only bold is sent, so the 18.0 size and "justify" alignment checked next are the
             // page's existing values, untouched.
             EXPECT_TRUE(pagina(c, 1)->bold);
             EXPECT_EQ(pagina(c, 1)->fontSize, 18.0);
             EXPECT_EQ(pagina(c, 1)->textAlign, QStringLiteral("justify"));
         }},
        {"style on every page",
         [&] { bloc->add(AplicarEstiloEmTodoMiolo{.fontSize = 14.0, .textAlign = "center"}); },
         [&](const CordelModel& c) {
             // The event reaches all three pages; bold is not part of it, and each page is
             // expected to stay not bold.
             for (int i = 0; i < 3; ++i) {
                 EXPECT_EQ(pagina(c, i)->fontSize, 14.0);
                 EXPECT_EQ(pagina(c, i)->textAlign, QStringLiteral("center"));
                 EXPECT_FALSE(pagina(c, i)->bold);
             }
         }},
        {"page text keeps conteudo",
         [&] { bloc->add(AtualizarTextoPagina{.indice = 2, .texto = "novo"}); },
         [&](const CordelModel& c) {
             EXPECT_EQ(pagina(c, 2)->texto, QStringLiteral("novo"));
             // Setting the text leaves the separate conteudo field empty, as it was in the loaded
             // page.
             EXPECT_EQ(pagina(c, 2)->conteudo, QString());
         }},
        {"page header",
         [&] { bloc->add(AtualizarTituloPagina{.indice = 0, .titulo = "Título\nAutor"}); },
         [&](const CordelModel& c) {
             // A header with a line break between title and author is stored exactly as sent.
             EXPECT_EQ(pagina(c, 0)->tituloPagina, QStringLiteral("Título\nAutor"));
         }},
        {"page template",
         [&] { bloc->add(AlterarTemplatePagina{.indice = 1, .templateId = "pagina_modelo_3"}); },
         [&](const CordelModel& c) {
             EXPECT_EQ(pagina(c, 1)->templateId, QStringLiteral("pagina_modelo_3"));
         }},
        {"page header size",
         [&] { bloc->add(AlterarTamanhoFonteCabecalhoPagina{.indice = 1, .multiplicador = 1.5}); },
         [&](const CordelModel& c) { EXPECT_EQ(pagina(c, 1)->headerFontSizeMultiplier, 1.5); }},
        {"cover template, any id",
         [&] { bloc->add(AlterarTemplateCapa{.templateId = "inexistente"}); },
         [](const CordelModel& c) {
             // Cover template ids are not checked against known templates: an id no template has
             // is stored as sent.
             EXPECT_EQ(c.capa->templateId, QStringLiteral("inexistente"));
         }},
        {"back template",
         [&] { bloc->add(AlterarTemplateContraCapa{.templateId = "contracapa_modelo_2"}); },
         [](const CordelModel& c) {
             EXPECT_EQ(c.contraCapa->templateId, QStringLiteral("contracapa_modelo_2"));
         }},
        {"inner font", [&] { bloc->add(AtualizarFonteMiolo{.fonte = "Lora"}); },
         [](const CordelModel& c) { EXPECT_EQ(c.fonteMiolo, QStringLiteral("Lora")); }},
        {"cover font", [&] { bloc->add(AtualizarFonteCapa{.fonte = "Lora"}); },
         [](const CordelModel& c) { EXPECT_EQ(c.fonteCapa, QStringLiteral("Lora")); }},
        {"back font", [&] { bloc->add(AtualizarFonteContraCapa{.fonte = "Lora"}); },
         [](const CordelModel& c) { EXPECT_EQ(c.fonteContraCapa, QStringLiteral("Lora")); }},
        {"left margin only keeps top", [&] { bloc->add(AtualizarMargensMiolo{.left = 30.0}); },
         [](const CordelModel& c) {
             EXPECT_EQ(c.pageMarginLeftPercent, 30.0);
             // Only the left margin is sent; the top margin is expected to keep its 20.8.
             EXPECT_EQ(c.pageMarginTopPercent, 20.8);
         }},
        {"cover margin", [&] { bloc->add(AtualizarMargemImagemCapa{.percent = 4.0}); },
         [](const CordelModel& c) { EXPECT_EQ(c.capa->imagemMargemPercent, 4.0); }},
        {"metadata with two authors",
         [&] {
             bloc->add(AtualizarMetadados{.titulo = "A Peleja",
                                          .autores = {"Ana", "Bia"},
                                          .local = "Recife",
                                          .data = "2024",
                                          .genero = "Peleja"});
         },
         [](const CordelModel& c) {
             EXPECT_EQ(c.docTitulo, QStringLiteral("A Peleja"));
             EXPECT_EQ(c.docAutores, (QStringList{"Ana", "Bia"}));
             EXPECT_EQ(c.docLocal, QStringLiteral("Recife"));
             EXPECT_EQ(c.docData, QStringLiteral("2024"));
             EXPECT_EQ(c.docGenero, QStringLiteral("Peleja"));
             // Metadata also rewrites the cover: the title is copied, and the two authors are
             // joined with " e " into "Ana e Bia".
             EXPECT_EQ(c.capa->titulo, QStringLiteral("A Peleja"));
             EXPECT_EQ(c.capa->autor, QStringLiteral("Ana e Bia"));
         }},
        {"cover layout kind, any text",
         [&] { bloc->add(AlterarTipoDiagramacaoCapa{.tipo = "flexivel"}); },
         [](const CordelModel& c) {
             // Any layout word is stored, and switching to "flexivel" is expected not to create
             // flexible rows by itself.
             EXPECT_EQ(c.capa->tipoDiagramacao, QStringLiteral("flexivel"));
             EXPECT_FALSE(c.capa->linhasFlexiveis.has_value());
         }},
        {"back layout kind",
         [&] { bloc->add(AlterarTipoDiagramacaoContraCapa{.tipo = "flexivel"}); },
         [](const CordelModel& c) {
             EXPECT_EQ(c.contraCapa->tipoDiagramacao, QStringLiteral("flexivel"));
         }},
        {"lock every page", [&] { bloc->add(DefinirBloqueioTodasPaginas{.bloqueada = true}); },
         [](const CordelModel& c) {
             // todasAsPaginas holds the cover and back cover as well as the inner pages, five
             // entries here, and the event locks every one of them.
             for (const auto& p : c.todasAsPaginas())
                 EXPECT_TRUE(p->isBloqueada());
         }},
        {"set password stores only its hash",
         [&] { bloc->add(DefinirSenhaProtecao{.senha = "segredo"}); },
         [](const CordelModel& c) {
             // The field holds the helper's hash of "segredo", and verificarSenha accepts the
             // plain text against it.
             EXPECT_EQ(c.senhaBloqueioHash, PasswordHashHelper::hashPassword("segredo"));
             EXPECT_TRUE(c.verificarSenha("segredo"));
         }},
        {"add page after number 3", [&] { bloc->add(AdicionarPagina{.fontSize = 16.0}); },
         [&](const CordelModel& c) {
             // The page is added after the three loaded ones.
             ASSERT_EQ(c.paginas->size(), 4);
             const PaginaPtr p = pagina(c, 3);
             // Numbered 4, one past the last page's number 3.
             EXPECT_EQ(p->numeroPagina, 4);
             EXPECT_EQ(p->texto, QStringLiteral("Nova página de cordel..."));
             EXPECT_EQ(p->conteudo, QString());
             EXPECT_EQ(p->fontSize, 16.0);
             EXPECT_EQ(p->textAlign, QStringLiteral("justify"));
             EXPECT_EQ(p->templateId, QStringLiteral("pagina_modelo_1"));
             EXPECT_EQ(p->headerFontSizeMultiplier, 1.0);
             // The new page starts unbolded and unlocked, with no header and no picture.
             EXPECT_FALSE(p->bold || p->isBloqueada() || p->tituloPagina || p->imagemUrl);
         }},
    };
    // carregar is wrapped so the free function can reload through the fixture for each case.
    runOneStepCases(*this, base, cases, [this](const CordelModel& c) { carregar(c); });
}

TEST_F(EditingTest, PageEventsOutOfRangePublishNothing) {
    // Each event is sent at -1 and at 3, one below the first and one past the last of the three
    // pages.
    std::vector<std::pair<const char*, std::function<void(int)>>> events = {
        {"remove", [&](int i) { bloc->add(RemoverPagina{.indice = i}); }},
        {"text", [&](int i) { bloc->add(AtualizarTextoPagina{.indice = i, .texto = "x"}); }},
        {"header", [&](int i) { bloc->add(AtualizarTituloPagina{.indice = i, .titulo = "x"}); }},
        {"style", [&](int i) { bloc->add(AtualizarEstiloPagina{.indice = i, .bold = true}); }},
        {"template",
         [&](int i) { bloc->add(AlterarTemplatePagina{.indice = i, .templateId = "x"}); }},
        {"header size",
         [&](int i) {
             bloc->add(AlterarTamanhoFonteCabecalhoPagina{.indice = i, .multiplicador = 2});
         }},
        {"lock (global index)",
         [&](int i) { bloc->add(AlternarBloqueioPagina{.indiceGlobal = i < 0 ? -1 : i + 2}); }},
    };
    // Loaded once: since no case is allowed to publish or record a step, each case still sees the
    // same booklet and history.
    carregar(cordelComPaginas(3));
    for (const auto& [name, send] : events) {
        for (int indice : {-1, 3}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(indice));
            send(indice);
            ASSERT_TRUE(waitForIdle(*bloc));
            // An out-of-range index is expected to publish no state at all, not even an unchanged
            // copy, and to leave no undo step.
            EXPECT_TRUE(publicados.empty());
            EXPECT_FALSE(bloc->canUndo());
        }
    }
}

TEST_F(EditingTest, EditingWithoutALoadedBookletChangesNothing) {
    auto gate = std::make_shared<Gate>();
    // The open blocks on the gate, keeping the store in EditorCarregando while the two edits
    // arrive.
    repo->abrir = [gate](const QString&) {
        gate->wait();
        return cordelComPaginas(1);
    };
    bloc->add(AbrirArquivoCrd{.arquivo = QStringLiteral("/l/a.crd")});
    // Edits are sent only once the loading state is visible, so they reach the store with no
    // booklet loaded.
    ASSERT_TRUE(waitUntil([&] { return bloc->stateAs<EditorCarregando>() != nullptr; }));
    bloc->add(AdicionarPagina{.fontSize = 18.0});
    bloc->add(AtualizarCordelTotal{.cordel = std::make_shared<const CordelModel>()});
    // The gate is released only after a single handler, the blocked open, is left pending.
    ASSERT_TRUE(waitUntil([&] { return bloc->pendingCount() == 1; }));
    gate->release();
    ASSERT_TRUE(waitForIdle(*bloc));
    // The booklet has the one page the open returned: the queued page and the whole-booklet
    // replacement had no effect, and no undo step exists.
    EXPECT_EQ(atual()->paginas->size(), 1);
    EXPECT_FALSE(bloc->canUndo());
}

TEST_F(EditingTest, RemovingAPageRenumbersTheRest) {
    CordelModel c = cordelComPaginas(3);
    PaginaList paginas = *c.paginas;
    // The third page gets its own size, alignment and lock so the test can see that removal moves
    // it intact.
    paginas[2] = paginas[2]->copyWith(
        {.fontSize = 22.0, .textAlign = QStringLiteral("right"), .isBloqueada = true});
    c.paginas = std::make_shared<const PaginaList>(paginas);
    carregar(c);
    // Removing index 1 shifts the page holding "p3" to index 1 and renumbers it from 3 to 2.
    send(RemoverPagina{.indice = 1});
    const PaginaList& r = *atual()->paginas;
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0]->numeroPagina, 1);
    EXPECT_EQ(r[1]->numeroPagina, 2);
    EXPECT_EQ(r[1]->texto, QStringLiteral("p3"));
    EXPECT_EQ(r[1]->fontSize, 22.0);
    EXPECT_EQ(r[1]->textAlign, QStringLiteral("right"));
    EXPECT_TRUE(r[1]->isBloqueada());
}

TEST_F(EditingTest, NewPageNumberFollowsTheLastPageNotTheCount) {
    struct {
        std::vector<qint64> numeros;
        qint64 esperado;
    } cases[] = {{{}, 1}, {{3, 7}, 8}};
    for (const auto& k : cases) {
        PaginaList paginas;
        for (qint64 n : k.numeros)
            paginas << test::pagina(PaginaFields{.numeroPagina = n});
        CordelModel c;
        c.paginas = std::make_shared<const PaginaList>(paginas);
        carregar(c);
        send(AdicionarPagina{.fontSize = 18.0});
        EXPECT_EQ(atual()->paginas->last()->numeroPagina, k.esperado);
    }
}

TEST_F(EditingTest, LockToggleUsesTheGlobalIndex) {
    carregar(cordelComPaginas(3));
    // Global indices 0 to 4 are the five entries of todasAsPaginas for three pages, cover and back
    // cover included.
    for (int global = 0; global <= 4; ++global) {
        SCOPED_TRACE(global);
        // Taken again on each pass, since the toggles add up without reloading.
        const auto antes = atual()->todasAsPaginas();
        send(AlternarBloqueioPagina{.indiceGlobal = global});
        const auto depois = atual()->todasAsPaginas();
        for (int i = 0; i <= 4; ++i)
            EXPECT_EQ(depois[i]->isBloqueada(), antes[i]->isBloqueada() != (i == global));
    }
}

TEST_F(EditingTest, RemovingThePasswordKeepsLocksAndIsUndone) {
    carregar(cordelComPaginas(1));
    send(DefinirSenhaProtecao{.senha = QStringLiteral("abc")});
    // Global index 1 is the only inner page of this booklet, so page 0 becomes locked.
    send(AlternarBloqueioPagina{.indiceGlobal = 1});
    send(RemoverSenhaProtecao{});
    // Removing the password clears the hash while the page lock set under it stays.
    EXPECT_FALSE(atual()->senhaBloqueioHash.has_value());
    EXPECT_TRUE(atual()->paginas->at(0)->isBloqueada());
    send(DesfazerEdicao{});
    // One undo restores the hash held before the removal, the hash of "abc".
    EXPECT_EQ(atual()->senhaBloqueioHash, PasswordHashHelper::hashPassword(QStringLiteral("abc")));
}

TEST_F(EditingTest, WholeBookletAndRowListsAreStoredAsSent) {
    carregar(cordelComPaginas(1));
    auto outro = std::make_shared<const CordelModel>(cordelComPaginas(4));
    send(AtualizarCordelTotal{.cordel = outro});
    // Pointer equality: the whole-booklet event publishes the sent object itself.
    EXPECT_EQ(atual(), outro);

    const LinhasFlexiveis linhas = {CapaLinhaModel::simples(CapaBlocoModel::novoTexto("a", 16)),
                                    CapaLinhaModel::simples(CapaBlocoModel::novaImagem(80.0))};
    // The fake clock sets the time each row edit is stamped with, which decides whether the two
    // are merged.
    clock->ms = 0;
    send(AtualizarLinhasCapaFlexivel{.linhas = linhas});
    clock->ms = 100;
    send(AtualizarLinhasContraCapaFlexivel{.linhas = linhas});
    ASSERT_TRUE(atual()->capa->linhasFlexiveis);
    ASSERT_TRUE(atual()->contraCapa->linhasFlexiveis);
    EXPECT_EQ(atual()->capa->linhasFlexiveis->at(0), linhas[0]); // the very rows, not copies
    EXPECT_EQ(atual()->contraCapa->linhasFlexiveis->at(1), linhas[1]);
    // Both row lists are continuous edits: 100 ms apart they are one step.
    send(DesfazerEdicao{});
    // One undo skips both row edits and returns to outro, the booklet sent whole, not to the first
    // one loaded.
    EXPECT_EQ(atual(), outro);
}

// ---- pictures ----

class PictureTest : public EditorStoreTest {
protected:
    // Every picture test starts from a three-page booklet whose baseDir is the temporary working
    // folder, so copies land where the test can list them.
    void SetUp() override {
        EditorStoreTest::SetUp();
        // QTemporaryDir can fail to create its folder; the assertion stops the setup before
        // anything is loaded.
        ASSERT_TRUE(trabalho.isValid() && origens.isValid());
        CordelModel c = cordelComPaginas(3);
        c.baseDir = trabalho.path();
        carregar(c);
    }
    // Writes a source file with the given bytes into the source folder and returns its path;
    // distinct bytes let a later read tell which picture landed where.
    QString origem(const QString& nome, const QByteArray& bytes = "imagem") {
        const QString path = QDir(origens.path()).filePath(nome);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    QStringList emAssets(const QString& pasta) const {
        // Lists the files directly under the folder's assets, sorted by name; a folder without
        // assets gives an empty list.
        return QDir(QDir(pasta).filePath("assets")).entryList(QDir::Files, QDir::Name);
    }
    // The file a relative picture path names, read from the booklet's working folder.
    QByteArray lido(const std::optional<QString>& relativo) const {
        // No path reads as an empty array, which none of the tests' non-empty byte strings equals.
        if (!relativo)
            return {};
        // Dereferences baseDir, so callers need a loaded booklet that has a working folder.
        return readFile(QDir(*atual()->baseDir).filePath(*relativo));
    }

    // The booklet's working folder; both QTemporaryDir members delete their folders when the
    // fixture is destroyed.
    QTemporaryDir trabalho;
    // Holds the source pictures the tests copy from.
    QTemporaryDir origens;
};

TEST_F(PictureTest, PicturesAreCopiedUnderTheirNamesAndPointedAt) {
    // The platform separator is escaped into the pattern, so the expected relative path is assets,
    // the separator, then the generated name.
    const QString sep = QDir::separator();
    struct {
        const char* name;
        std::function<void(const QString&)> send;
        std::function<std::optional<QString>(const CordelModel&)> campo;
        QString padrao;
    } cases[] = {
        {"cover", [&](const QString& f) { bloc->add(AtualizarImagemCapa{.arquivo = f}); },
         [](const CordelModel& c) { return c.capa->imagemUrl; }, "capa_\\d+\\.png"},
        {"logo",
         [&](const QString& f) {
             bloc->add(AtualizarImagemContraCapa{.arquivo = f, .isLogo = true});
         },
         [](const CordelModel& c) { return c.contraCapa->imagemLogoUrl; }, "logo_\\d+\\.png"},
        {"sponsor",
         [&](const QString& f) {
             bloc->add(AtualizarImagemContraCapa{.arquivo = f, .isLogo = false});
         },
         [](const CordelModel& c) { return c.contraCapa->imagensApoioUrl; }, "apoio_\\d+\\.png"},
        {"page 2, extension case kept",
         [&](const QString& f) { bloc->add(AtualizarImagemPagina{.indice = 2, .arquivo = f}); },
         [](const CordelModel& c) { return c.paginas->at(2)->imagemUrl; }, "pagina_2_\\d+\\.JPG"},
    };
    // Source names in the order of the cases; the last one, with an uppercase .JPG, goes to page
    // 2, whose copy is expected as pagina_2_ plus digits plus .JPG.
    const char* nomes[] = {"a.png", "b.png", "c.png", "gravura.JPG"};
    int i = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The case name goes into the bytes, so each copy's content is unique.
        const QByteArray bytes = QByteArray("conteudo ") + k.name;
        const QString f = origem(QString::fromLatin1(nomes[i++]), bytes);
        // Cleared per case so the count below sees only this event's states.
        publicados.clear();
        k.send(f);
        ASSERT_TRUE(waitForIdle(*bloc));
        // Each picture event publishes exactly one state.
        ASSERT_EQ(publicados.size(), 1u);
        const std::optional<QString> rel = k.campo(*atual());
        ASSERT_TRUE(rel);
        EXPECT_TRUE(QRegularExpression("^assets" + QRegularExpression::escape(sep) + k.padrao + "$")
                        .match(*rel)
                        .hasMatch())
            << rel->toStdString();
        // The booklet already had a working folder, so it is kept.
        EXPECT_EQ(atual()->baseDir, trabalho.path());
        EXPECT_EQ(lido(rel), bytes);
    }
    // Four picture events, four undo steps.
    EXPECT_EQ(desfazerTudo(), 4);
}

TEST_F(PictureTest, ExtensionComesFromTheFileNameOnly) {
    // The folder name has dots but the file has none, so the copy must get no extension: the url
    // is expected to end in capa_ and digits.
    QDir(origens.path()).mkpath("pasta.com.ponto");
    const QString f = origem("pasta.com.ponto/gravura");
    send(AtualizarImagemCapa{.arquivo = f});
    ASSERT_TRUE(atual()->capa->imagemUrl);
    EXPECT_TRUE(QRegularExpression("capa_\\d+$").match(*atual()->capa->imagemUrl).hasMatch())
        << atual()->capa->imagemUrl->toStdString();
}

TEST_F(PictureTest, ProcessedPictureTargets) {
    // Each target word is either written to assets as processed_, the word, digits and .png, or
    // refused with a log line.
    struct {
        QString alvo;
        bool escrito;
        std::function<std::optional<QString>(const CordelModel&)> campo; // null: nothing published
    } cases[] = {
        {"capa", true, [](const CordelModel& c) { return c.capa->imagemUrl; }},
        {"logo", true, [](const CordelModel& c) { return c.contraCapa->imagemLogoUrl; }},
        {"apoio", true, [](const CordelModel& c) { return c.contraCapa->imagensApoioUrl; }},
        {"outro", true, nullptr},
        {"", false, nullptr},
        {"..", false, nullptr},
        {"../fora", false, nullptr},
        {"a\\b", false, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.alvo.toStdString());
        publicados.clear();
        // Listing assets before and after keeps earlier cases' files out of the count.
        const QStringList antes = emAssets(trabalho.path());
        // A capture per case, so a log line from one refused target cannot satisfy the next.
        log::Capture capture;
        send(AtualizarImagemProcessada{.bytes = "png!", .alvo = k.alvo});
        const QStringList depois = emAssets(trabalho.path());
        EXPECT_EQ(depois.size(), antes.size() + (k.escrito ? 1 : 0));
        if (k.escrito) {
            const QStringList novos =
                depois.filter(QRegularExpression("^processed_" + k.alvo + "_\\d+\\.png$"));
            EXPECT_EQ(novos.size(), 1);
        } else {
            // Empty, "..", "../fora" and a name with a backslash are refused with this log line.
            EXPECT_TRUE(capture.contains("Erro ao salvar imagem processada"));
        }
        // A state is published only when the target maps to a booklet field; "outro" writes a file
        // but publishes nothing.
        EXPECT_EQ(publicados.size(), k.campo ? 1u : 0u);
        if (k.campo) {
            // The field points at the bytes just written.
            EXPECT_EQ(lido(k.campo(*atual())), QByteArray("png!"));
        }
    }
    // Nothing was written outside the working folder's "assets".
    EXPECT_FALSE(QFileInfo::exists(QDir(trabalho.path()).filePath("fora")));
}

TEST_F(PictureTest, FailuresAndOutOfRangePageLogAndPublishNothing) {
    log::Capture capture;
    // Missing sources for cover, back cover and page 0 each log a message of their own.
    send(AtualizarImagemCapa{.arquivo = QDir(origens.path()).filePath("nao_existe.png")});
    send(AtualizarImagemContraCapa{.arquivo = QDir(origens.path()).filePath("nao_existe.png")});
    send(AtualizarImagemPagina{.indice = 0, .arquivo = QDir(origens.path()).filePath("x.png")});
    EXPECT_TRUE(capture.contains("Erro ao atualizar imagem capa: "));
    EXPECT_TRUE(capture.contains("Erro ao atualizar imagem contra-capa: "));
    EXPECT_TRUE(capture.contains("Erro ao atualizar imagem de página: "));
    // An out-of-range page: the copy is made, nothing is published.
    send(AtualizarImagemPagina{.indice = 3, .arquivo = origem("p.png")});
    // The copy for page 3 is made under the name pagina_3_, although the booklet has only pages 0
    // to 2.
    EXPECT_EQ(emAssets(trabalho.path()).filter(QRegularExpression("^pagina_3_")).size(), 1);
    EXPECT_TRUE(publicados.empty());
}

TEST_F(PictureTest, BookletWithoutWorkingFolderGetsOneOfItsOwn) {
    carregar(cordelComPaginas(1)); // no baseDir
    send(AtualizarImagemCapa{.arquivo = origem("a.png", "um")});
    const std::optional<QString> pasta = atual()->baseDir;
    ASSERT_TRUE(pasta);
    const QDir temp(QDir::tempPath());
    // The folder made is a child of the system temp folder, not the temp folder itself.
    EXPECT_NE(QDir(*pasta).absolutePath(), temp.absolutePath());
    // Its parent is exactly the system temp folder.
    EXPECT_EQ(QFileInfo(*pasta).absoluteDir().absolutePath(), temp.absolutePath());
    EXPECT_EQ(lido(atual()->capa->imagemUrl), QByteArray("um"));
    // Undo goes back to the booklet without folder; the next picture joins the same folder.
    send(DesfazerEdicao{});
    // Undo brings back the booklet without baseDir.
    ASSERT_FALSE(atual()->baseDir);
    send(AtualizarImagemContraCapa{.arquivo = origem("b.png", "dois"), .isLogo = true});
    // The second picture reuses the folder made for the first, so its assets hold both copies.
    EXPECT_EQ(atual()->baseDir, pasta);
    EXPECT_EQ(emAssets(*pasta).size(), 2);
    // This folder lies outside the QTemporaryDir members, so the test removes it itself.
    QDir(*pasta).removeRecursively();
}

TEST_F(PictureTest, ChangesPublishedWhileAPictureIsCopiedSurvive) {
    // Sent back to back: all three handlers start from the same booklet before either copy ends.
    bloc->add(AtualizarImagemCapa{.arquivo = origem("a.png", "capa")});
    bloc->add(AtualizarImagemPagina{.indice = 1, .arquivo = origem("b.png", "pagina")});
    bloc->add(AtualizarEstiloPagina{.indice = 0, .bold = true});
    // After idle, all three changes are in the last published booklet.
    ASSERT_TRUE(waitForIdle(*bloc));
    CordelPtr c = atual();
    EXPECT_EQ(lido(c->capa->imagemUrl), QByteArray("capa"));
    EXPECT_EQ(lido(c->paginas->at(1)->imagemUrl), QByteArray("pagina"));
    EXPECT_TRUE(c->paginas->at(0)->bold);
    // One undo step per event; undoing all three clears both pictures.
    EXPECT_EQ(desfazerTudo(), 3);
    EXPECT_FALSE(atual()->capa->imagemUrl);
    EXPECT_FALSE(atual()->paginas->at(1)->imagemUrl);
}

} // namespace
} // namespace trovaleza::test
