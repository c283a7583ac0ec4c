/*
 * Tests how the editor store opens, creates and saves booklets through a fake repository whose
 * abrir, abrirDosAssets and salvar are replaced per test, and how these handlers interact with
 * edits and with each other. Gates hold a repository call open so other events can be posted while
 * it runs; the tests then check which results are published and which are dropped. They also cover
 * the unsaved-edits flag, save requests that the program's end waits for, and the fallback from
 * the blank package to the built-in empty booklet.
 */
#include "editor_store_fixture.h"

#include "core/log/log.h"
#include "support/test_support.h"

#include <QTimer>

#include <functional>

namespace trovaleza::test {
namespace {

using OpenSaveTest = EditorStoreTest;

// True when the state holds the given state type, by dynamic cast.
template <typename S> bool is(const EditorCordelBloc::StatePtr& s) {
    return std::dynamic_pointer_cast<const S>(s) != nullptr;
}

// The blank package as a repository would return it: own metadata, a cover title that differs.
CordelModel pacoteEmBranco() {
    CordelModel b = cordelComPaginas(1);
    // A cover title that differs from docTitulo shows whether a new booklet rewrites the cover
    // from the metadata.
    b.capa = std::make_shared<const CapaModel>(CapaFields{.titulo = QStringLiteral("Capa velha")});
    b.baseDir = QStringLiteral("/tmp/trabalho");
    b.fonteMiolo = QStringLiteral("Fonte do Pacote");
    b.pageMarginLeftPercent = 11.0;
    b.pageMarginTopPercent = 12.0;
    b.docTitulo = QStringLiteral("Título do Pacote");
    b.docAutores = {QStringLiteral("Ana"), QStringLiteral("Bia")};
    b.docLocal = QStringLiteral("Recife");
    b.docData = QStringLiteral("2024");
    b.docGenero = QStringLiteral("Peleja");
    return b;
}

TEST_F(OpenSaveTest, NewBookletFromTheBlankPackage) {
    repo->abrirDosAssets = [] { return pacoteEmBranco(); };
    // No data in the event: the package's own title and authors are used and copied to the cover,
    // two authors joined with " e ".
    send(InicializarNovoCordel{});
    // Two states: loading first, then the loaded booklet.
    ASSERT_EQ(publicados.size(), 2u);
    EXPECT_TRUE(is<EditorCarregando>(publicados[0]));
    CordelPtr c = atual();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->docTitulo, QStringLiteral("Título do Pacote"));
    EXPECT_EQ(c->capa->titulo, QStringLiteral("Título do Pacote"));
    EXPECT_EQ(c->capa->autor, QStringLiteral("Ana e Bia"));
    EXPECT_EQ(c->docGenero, QStringLiteral("Peleja"));
    EXPECT_EQ(c->baseDir, QStringLiteral("/tmp/trabalho"));

    // Title and authors in the event replace the package's, an unset local keeps "Recife", while
    // the font and left margin in the event are not applied to a package.
    send(InicializarNovoCordel{.fonteMiolo = QStringLiteral("Outra"),
                               .pageMarginLeftPercent = 40.0,
                               .titulo = QStringLiteral("Meu Cordel"),
                               .autores = QStringList{QStringLiteral("Caio")}});
    c = atual();
    EXPECT_EQ(c->docTitulo, QStringLiteral("Meu Cordel"));
    EXPECT_EQ(c->capa->titulo, QStringLiteral("Meu Cordel"));
    EXPECT_EQ(c->capa->autor, QStringLiteral("Caio"));
    EXPECT_EQ(c->docLocal, QStringLiteral("Recife"));
    EXPECT_EQ(c->fonteMiolo, QStringLiteral("Fonte do Pacote")); // the package's own stay
    EXPECT_EQ(c->pageMarginLeftPercent, 11.0);
}

TEST_F(OpenSaveTest, NewBookletFallsBackToTheEmptyBookletWhenTheBlankPackageFails) {
    struct Case {
        InicializarNovoCordel event;
        QString fonte, titulo, autor, genero;
        double left, top;
    } cases[] = {
        {{}, "Trovaleza", "Novo Cordel", "Autor Desconhecido", "Cultura Popular", 29.4, 20.8},
        {{.fonteMiolo = QStringLiteral("Outra"),
          .pageMarginLeftPercent = 30.0,
          .pageMarginTopPercent = 10.0,
          .titulo = QStringLiteral("T"),
          .autores =
              QStringList{QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio")},
          .genero = QStringLiteral("Romance")},
         "Outra",
         "T",
         "Ana, Bia e Caio",
         "Romance",
         30.0,
         10.0},
    };
    // The fixture's abrirDosAssets is not replaced here, and the test expects it to fail and log
    // "pacote em branco ausente"; one capture covers both cases.
    log::Capture capture;
    // The first case sends nothing and expects the built-in defaults; the second joins three
    // authors as "Ana, Bia e Caio" and applies its font and margins, unlike the package path.
    for (const Case& k : cases) {
        publicados.clear();
        send(k.event);
        ASSERT_EQ(publicados.size(), 2u);
        CordelPtr c = atual();
        ASSERT_TRUE(c); // never EditorErro
        EXPECT_EQ(c->fonteMiolo, k.fonte);
        EXPECT_EQ(c->docTitulo, k.titulo);
        EXPECT_EQ(c->capa->titulo, k.titulo);
        EXPECT_EQ(c->capa->autor, k.autor);
        EXPECT_EQ(c->docGenero, k.genero);
        EXPECT_EQ(c->pageMarginLeftPercent, k.left);
        EXPECT_EQ(c->pageMarginTopPercent, k.top);
        // The fallback booklet has neither working folder nor path.
        EXPECT_FALSE(c->baseDir.has_value());
        EXPECT_FALSE(c->path.has_value());
    }
    EXPECT_TRUE(capture.contains(QStringLiteral("pacote em branco ausente")));
}

TEST_F(OpenSaveTest, TemplateRulesOfTheTwoOpenEvents) {
    struct Case {
        const char* name;
        bool viaBiblioteca;
        bool comoModelo;
        QString arquivo;
        bool marcadoModelo;
        bool abreComoModelo;
    } cases[] = {
        {"plain open keeps path and mark", false, false, "/l/m.crd", true, false},
        {"library open of a marked package", true, false, "/l/m.crd", true, true},
        {"library open asked as template", true, true, "/l/a.crd", false, true},
        {"library open under assets/templates", true, false, "/x/assets/templates/a.crd", false,
         true},
        {"library open under assets\\templates", true, false, "C:\\x\\assets\\templates\\a.crd",
         false, true},
        {"the substring is case-sensitive", true, false, "/x/Assets/Templates/a.crd", false, false},
        {"library open of an own booklet", true, false, "/l/a.crd", false, false},
    };
    // A library open (CarregarProjeto) opens as template when the package is marked, when
    // comoModelo asks, or when the path contains assets/templates with either separator,
    // case-sensitively; a plain open (AbrirArquivoCrd) keeps path and mark.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Copied so the repository lambda captures a bool by value, not the loop's case.
        const bool marcado = k.marcadoModelo;
        repo->abrir = [marcado](const QString& arquivo) {
            CordelModel c = cordelComPaginas(1);
            c.path = arquivo;
            c.isTemplate = marcado;
            return c;
        };
        if (k.viaBiblioteca)
            send(CarregarProjeto{.arquivo = k.arquivo, .comoModelo = k.comoModelo});
        else
            send(AbrirArquivoCrd{.arquivo = k.arquivo});
        CordelPtr c = atual();
        ASSERT_TRUE(c);
        if (k.abreComoModelo) {
            // Opened as template: the path is dropped and the mark is cleared.
            EXPECT_FALSE(c->path.has_value());
            EXPECT_FALSE(c->isTemplate);
        } else {
            EXPECT_EQ(c->path, k.arquivo);
            EXPECT_EQ(c->isTemplate, k.marcadoModelo);
        }
    }
}

TEST_F(OpenSaveTest, FailedOpenTellsTheReasonAndGivesBackTheOpenBookletWithItsHistory) {
    carregar(cordelComPaginas(1));
    send(AtualizarTextoPagina{.indice = 0, .texto = QStringLiteral("não salvo")});
    send(AdicionarPagina{});
    send(DesfazerEdicao{}); // one step back, one to redo
    const CordelPtr antes = atual();
    ASSERT_TRUE(bloc->canUndo() && bloc->canRedo());
    publicados.clear();
    // Every open now throws with this message.
    repo->abrir = [](const QString&) -> CordelModel {
        throw Error(QStringLiteral("Arquivo não encontrado"));
    };
    log::Capture capture;
    for (bool comoBiblioteca : {true, false}) {
        SCOPED_TRACE(comoBiblioteca);
        publicados.clear();
        if (comoBiblioteca)
            send(CarregarProjeto{.arquivo = QStringLiteral("/nao/existe.crd")});
        else
            send(AbrirArquivoCrd{.arquivo = QStringLiteral("/nao/existe.crd")});
        // Three states: loading, the error, and then the booklet from before.
        ASSERT_EQ(publicados.size(), 3u);
        EXPECT_TRUE(is<EditorCarregando>(publicados[0]));
        auto erro = std::dynamic_pointer_cast<const EditorErro>(publicados[1]);
        ASSERT_TRUE(erro);
        EXPECT_EQ(erro->mensagem, QStringLiteral("Arquivo não encontrado"));
        EXPECT_EQ(atual(), antes); // the very same booklet, not a copy
        EXPECT_TRUE(carregado()->canUndo);
        EXPECT_TRUE(carregado()->canRedo);
    }
    EXPECT_TRUE(capture.contains(QStringLiteral("Arquivo não encontrado")));
    // The histories are the ones from before.
    send(RefazerEdicao{});
    EXPECT_EQ(atual()->paginas->size(), 2u);
    EXPECT_EQ(desfazerTudo(), 2);
    EXPECT_EQ(textoPagina(0), QStringLiteral("p1"));
}

TEST_F(OpenSaveTest, FailedOpenWithNothingOpenTellsTheReasonThenGivesANewBookletThatTakesEdits) {
    repo->abrirDosAssets = [] { return pacoteEmBranco(); };
    repo->abrir = [](const QString&) -> CordelModel {
        throw Error(QStringLiteral("Arquivo não encontrado"));
    };
    // With nothing open, a failed open shows the error and then a new booklet built from the blank
    // package.
    send(AbrirArquivoCrd{.arquivo = QStringLiteral("/nao/existe.crd")});
    ASSERT_EQ(publicados.size(), 3u);
    EXPECT_TRUE(is<EditorCarregando>(publicados[0]));
    auto erro = std::dynamic_pointer_cast<const EditorErro>(publicados[1]);
    ASSERT_TRUE(erro);
    EXPECT_EQ(erro->mensagem, QStringLiteral("Arquivo não encontrado"));
    // The new booklet, as a new-booklet request without data makes it: no path, nothing unsaved.
    CordelPtr novo = atual();
    ASSERT_TRUE(novo);
    EXPECT_FALSE(novo->path.has_value());
    EXPECT_EQ(novo->capa->titulo, QStringLiteral("Título do Pacote"));
    EXPECT_FALSE(bloc->canUndo());
    // The new booklet is not counted as holding unsaved edits.
    EXPECT_FALSE(bloc->temEdicoesNaoSalvas());
    send(AdicionarPagina{});
    EXPECT_EQ(atual()->paginas->size(), novo->paginas->size() + 1);
    EXPECT_TRUE(bloc->temEdicoesNaoSalvas());

    // With the blank package unreadable too, the built-in empty booklet.
    repo->abrirDosAssets = []() -> CordelModel { throw Error(QStringLiteral("sem pacote")); };
    // A separate store whose open and blank package both fail is expected to load the built-in
    // booklet titled "Novo Cordel".
    auto outro = std::make_unique<EditorCordelBloc>(repo);
    outro->add(AbrirArquivoCrd{.arquivo = QStringLiteral("/nao/existe.crd")});
    ASSERT_TRUE(waitForIdle(*outro));
    auto vazio = outro->stateAs<EditorCarregado>();
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->cordel->capa->titulo, QStringLiteral("Novo Cordel"));
}

TEST_F(OpenSaveTest, SaveMarksThePathKeepsTheHistoryAndUndoGoesBackToNoPath) {
    CordelModel modelo = cordelComPaginas(1);
    // No path and a template mark, as a template open leaves a booklet.
    modelo.path.reset();
    modelo.isTemplate = true;
    carregar(modelo);
    send(AtualizarEstiloPagina{.indice = 0, .bold = true});
    send(AbrirSalvarCrd{.arquivo = QStringLiteral("/l/novo.crd"),
                        .cordel = atual(),
                        .thumbnail = QByteArray("png")});
    // One write, at the chosen path with the given thumbnail.
    ASSERT_EQ(repo->salvos().size(), 1u);
    EXPECT_EQ(repo->salvos()[0].path, QStringLiteral("/l/novo.crd"));
    EXPECT_EQ(repo->salvos()[0].thumbnail, QByteArray("png"));
    CordelPtr c = atual();
    EXPECT_EQ(c->path, QStringLiteral("/l/novo.crd"));
    // Saving sets the path and clears the template mark.
    EXPECT_FALSE(c->isTemplate);
    // The save's path change is an undo step of its own.
    EXPECT_TRUE(carregado()->canUndo);
    send(DesfazerEdicao{});
    EXPECT_FALSE(atual()->path.has_value()); // the next save asks for a name again
}

TEST_F(OpenSaveTest, SecondSaveWhileOneRunsIsDroppedWithItsLogLine) {
    carregar(cordelComPaginas(1));
    auto gate = std::make_shared<Gate>();
    // The first save blocks, so the second arrives while it runs.
    repo->salvar = [gate](const CordelModel&, const QString&) { gate->wait(); };
    log::Capture capture;
    std::vector<ResultadoSalvar> respostas;
    const auto guardar = [&](const ResultadoSalvar& r) { respostas.push_back(r); };
    bloc->add(AbrirSalvarCrd{
        .arquivo = QStringLiteral("/l/1.crd"), .cordel = atual(), .resposta = guardar});
    bloc->add(AbrirSalvarCrd{
        .arquivo = QStringLiteral("/l/2.crd"), .cordel = atual(), .resposta = guardar});
    // With the second save dropped, only the blocked first one stays pending.
    ASSERT_TRUE(waitUntil([&] { return bloc->pendingCount() == 1; }));
    ASSERT_EQ(respostas.size(), 1u);
    // The dropped save answers at once, before the first finishes.
    EXPECT_EQ(respostas[0].tipo, ResultadoSalvar::Tipo::descartado);
    EXPECT_TRUE(capture.contains(
        QStringLiteral("Salvamento em andamento: ignorando requisição concorrente.")));
    gate->release();
    ASSERT_TRUE(waitForIdle(*bloc));
    ASSERT_EQ(respostas.size(), 2u);
    // The first save answers once the gate opens.
    EXPECT_EQ(respostas[1].tipo, ResultadoSalvar::Tipo::salvo);
    ASSERT_EQ(repo->salvos().size(), 1u);
    // Only the first path was written, and the booklet carries it.
    EXPECT_EQ(repo->salvos()[0].path, QStringLiteral("/l/1.crd"));
    EXPECT_EQ(atual()->path, QStringLiteral("/l/1.crd"));
    // The flag is cleared: a later save runs.
    send(AbrirSalvarCrd{.arquivo = QStringLiteral("/l/3.crd"), .cordel = atual()});
    EXPECT_EQ(repo->salvos().size(), 2u);
}

TEST_F(OpenSaveTest, FailedSavePublishesNothingAndAllowsTheNextSave) {
    carregar(cordelComPaginas(1));
    const CordelPtr antes = atual();
    repo->salvar = [](const CordelModel&, const QString&) {
        throw Error(QStringLiteral("Disco cheio"));
    };
    log::Capture capture;
    std::optional<ResultadoSalvar> resposta;
    send(AbrirSalvarCrd{.arquivo = QStringLiteral("/l/1.crd"),
                        .cordel = antes,
                        .resposta = [&](const ResultadoSalvar& r) { resposta = r; }});
    // The answer callback carries the failure and the repository's message.
    ASSERT_TRUE(resposta.has_value());
    EXPECT_EQ(resposta->tipo, ResultadoSalvar::Tipo::falhou);
    EXPECT_EQ(resposta->mensagem, QStringLiteral("Disco cheio"));
    // A failed save publishes no state and keeps the booklet as it was.
    EXPECT_TRUE(publicados.empty());
    EXPECT_EQ(atual(), antes);
    EXPECT_TRUE(capture.contains(QStringLiteral("Disco cheio")));
    repo->salvar = [](const CordelModel&, const QString&) {};
    send(AbrirSalvarCrd{.arquivo = QStringLiteral("/l/1.crd"), .cordel = antes});
    // The next save runs and publishes one state.
    EXPECT_EQ(publicados.size(), 1u);
}

// ---- handlers that wait must not lose what was published meanwhile ----

TEST_F(OpenSaveTest, OpenFinishingAfterANewerOneIsDiscarded) {
    auto gate = std::make_shared<Gate>();
    // Only the slow file's open blocks, so the second open finishes first.
    repo->abrir = [gate](const QString& arquivo) {
        if (arquivo == QStringLiteral("/l/lento.crd"))
            gate->wait();
        CordelModel c = cordelComPaginas(1);
        c.path = arquivo;
        return c;
    };
    bloc->add(AbrirArquivoCrd{.arquivo = QStringLiteral("/l/lento.crd")});
    bloc->add(AbrirArquivoCrd{.arquivo = QStringLiteral("/l/rapido.crd")});
    ASSERT_TRUE(waitUntil([&] { return atual() != nullptr; }));
    EXPECT_EQ(atual()->path, QStringLiteral("/l/rapido.crd"));
    const size_t antes = publicados.size();
    gate->release();
    ASSERT_TRUE(waitForIdle(*bloc));
    // The slow open, finishing after the newer one, publishes nothing.
    EXPECT_EQ(publicados.size(), antes);
    EXPECT_EQ(atual()->path, QStringLiteral("/l/rapido.crd"));
}

TEST_F(OpenSaveTest, SaveFinishingAfterAnotherBookletWasOpenedPublishesNothing) {
    carregar(cordelComPaginas(1));
    auto gate = std::make_shared<Gate>();
    repo->salvar = [gate](const CordelModel&, const QString&) { gate->wait(); };
    bloc->add(AbrirSalvarCrd{.arquivo = QStringLiteral("/l/velho.crd"), .cordel = atual()});
    // Waits until the save is inside the repository call before another booklet is opened.
    ASSERT_TRUE(waitUntil([&] { return gate->reached(); }));
    repo->abrir = [](const QString& arquivo) {
        CordelModel c = cordelComPaginas(3);
        c.path = arquivo;
        return c;
    };
    bloc->add(AbrirArquivoCrd{.arquivo = QStringLiteral("/l/outro.crd")});
    // The open has published while the save is still pending.
    ASSERT_TRUE(waitUntil([&] { return bloc->pendingCount() == 1 && atual(); }));
    const size_t antes = publicados.size();
    gate->release();
    ASSERT_TRUE(waitForIdle(*bloc));
    // The late save publishes nothing over the other booklet.
    EXPECT_EQ(publicados.size(), antes);
    EXPECT_EQ(atual()->path, QStringLiteral("/l/outro.crd"));
    EXPECT_EQ(atual()->paginas->size(), 3);
}

TEST_F(OpenSaveTest, SaveSentWhileABookletOpensDoesNotReplaceTheOpenedOne) {
    carregar(cordelComPaginas(1));
    auto abrindo = std::make_shared<Gate>();
    auto salvando = std::make_shared<Gate>();
    repo->abrir = [abrindo](const QString& arquivo) {
        abrindo->wait();
        CordelModel c = cordelComPaginas(2);
        c.path = arquivo;
        return c;
    };
    repo->salvar = [salvando](const CordelModel&, const QString&) { salvando->wait(); };
    const CordelPtr velho = atual();
    bloc->add(AbrirArquivoCrd{.arquivo = QStringLiteral("/l/novo.crd")});
    // The save names the old booklet and is sent right after the open.
    bloc->add(AbrirSalvarCrd{.arquivo = QStringLiteral("/l/velho.crd"), .cordel = velho});
    // Both repository calls are running at once.
    ASSERT_TRUE(waitUntil([&] { return abrindo->reached() && salvando->reached(); }));
    // The open finishes first; the save then ends with the new booklet showing and must not bring
    // the old one back.
    abrindo->release();
    ASSERT_TRUE(waitUntil([&] { return atual() != nullptr; }));
    salvando->release();
    ASSERT_TRUE(waitForIdle(*bloc));
    EXPECT_EQ(atual()->path, QStringLiteral("/l/novo.crd"));
    EXPECT_EQ(atual()->paginas->size(), 2);
}

TEST_F(OpenSaveTest, EditsPublishedDuringASaveAreKeptAndMarkedWithThePath) {
    carregar(cordelComPaginas(1));
    auto gate = std::make_shared<Gate>();
    repo->salvar = [gate](const CordelModel&, const QString&) { gate->wait(); };
    bloc->add(AbrirSalvarCrd{.arquivo = QStringLiteral("/l/s.crd"), .cordel = atual()});
    ASSERT_TRUE(waitUntil([&] { return gate->reached(); }));
    // The user keeps typing into the shared cover and editing while the worker writes.
    atual()->capa->titulo = QStringLiteral("Depois do pedido");
    bloc->add(AtualizarEstiloPagina{.indice = 0, .bold = true});
    // The edit is handled while the save still waits.
    ASSERT_TRUE(waitUntil([&] { return atual()->paginas->at(0)->bold; }));
    gate->release();
    ASSERT_TRUE(waitForIdle(*bloc));
    CordelPtr c = atual();
    EXPECT_TRUE(c->paginas->at(0)->bold);
    // The save marks its path on the current booklet, which keeps the edit and its undo step.
    EXPECT_EQ(c->path, QStringLiteral("/l/s.crd"));
    EXPECT_TRUE(carregado()->canUndo);
    // The worker wrote the copy taken when the save started.
    ASSERT_EQ(repo->salvos().size(), 1u);
    EXPECT_NE(repo->salvos()[0].cordel.capa->titulo, QStringLiteral("Depois do pedido"));
    EXPECT_FALSE(repo->salvos()[0].cordel.paginas->at(0)->bold);
}

} // namespace
} // namespace trovaleza::test

namespace trovaleza::test {
namespace {

TEST_F(OpenSaveTest, TellsWhetherTheBookletHoldsEditsNoSaveHasWritten) {
    carregar(cordelComPaginas(1));
    EXPECT_FALSE(bloc->temEdicoesNaoSalvas()); // just opened
    send(AdicionarPagina{});
    EXPECT_TRUE(bloc->temEdicoesNaoSalvas());

    repo->salvar = [](const CordelModel&, const QString&) {
        throw Error(QStringLiteral("Disco cheio"));
    };
    send(AbrirSalvarCrd{.arquivo = QStringLiteral("/l/1.crd"), .cordel = atual()});
    // A failed save leaves the edits unsaved and sets the failure flag.
    EXPECT_TRUE(bloc->temEdicoesNaoSalvas());
    EXPECT_TRUE(bloc->ultimoSalvamentoFalhou());
    // A refused open gives the booklet back as unsaved as it was.
    repo->abrir = [](const QString&) -> CordelModel {
        throw Error(QStringLiteral("Arquivo não encontrado"));
    };
    send(AbrirArquivoCrd{.arquivo = QStringLiteral("/nao/existe.crd")});
    EXPECT_TRUE(bloc->temEdicoesNaoSalvas());
    EXPECT_TRUE(bloc->ultimoSalvamentoFalhou());

    repo->salvar = [](const CordelModel&, const QString&) {};
    send(AbrirSalvarCrd{.arquivo = QStringLiteral("/l/1.crd"), .cordel = atual()});
    // A successful save clears both flags.
    EXPECT_FALSE(bloc->temEdicoesNaoSalvas());
    EXPECT_FALSE(bloc->ultimoSalvamentoFalhou());
    // Undo is an edit too, until the next save.
    send(DesfazerEdicao{});
    EXPECT_TRUE(bloc->temEdicoesNaoSalvas());
    carregar(cordelComPaginas(2));
    // Loading another booklet starts it as saved.
    EXPECT_FALSE(bloc->temEdicoesNaoSalvas());

    // The cover's and back cover's fields write their texts in place, with no event: a letter
    // typed there is unsaved too, until a save writes it.
    struct Campo {
        const char* nome;
        std::function<void(const CordelModel&)> digitar;
    };
    const Campo campos[] = {
        {"cover title", [](const CordelModel& c) { c.capa->titulo += QStringLiteral("á"); }},
        {"cover footer", [](const CordelModel& c) { c.capa->rodape += QStringLiteral("x"); }},
        {"back cover contacts",
         [](const CordelModel& c) { c.contraCapa->contatos += QStringLiteral("x"); }},
    };
    for (const Campo& campo : campos) {
        SCOPED_TRACE(campo.nome);
        // A letter typed in place, with no event sent, is expected to make the booklet unsaved.
        campo.digitar(*atual());
        EXPECT_TRUE(bloc->temEdicoesNaoSalvas());
        send(AbrirSalvarCrd{.arquivo = QStringLiteral("/l/1.crd"), .cordel = atual()});
        EXPECT_FALSE(bloc->temEdicoesNaoSalvas());
    }
}

TEST_F(OpenSaveTest, TheProgramsEndWaitsForASaveAskedForBeforeTheStoreHearsOfIt) {
    carregar(cordelComPaginas(1));
    // The request counts as pending from here, before any save event reaches the store, until it
    // is reset.
    EditorCordelBloc::PedidoSalvar pedido = bloc->pedirSalvar();
    EXPECT_EQ(bloc->salvamentosPedidos(), 1);
    std::optional<QString> salvo;
    repo->salvar = [&](const CordelModel&, const QString& arquivo) { salvo = arquivo; };
    // The editor sends the save 200 ms later (the capture), then lets go of its request.
    QTimer::singleShot(200, [&] {
        bloc->add(AbrirSalvarCrd{.arquivo = QStringLiteral("/l/2.crd"), .cordel = atual()});
        pedido.reset();
    });
    // Waits up to 10 s; the test expects the wait to cover the request and the save sent 200 ms
    // later.
    EXPECT_TRUE(bloc->concluirTrabalhoPendente(std::chrono::seconds(10)));
    EXPECT_EQ(salvo, QStringLiteral("/l/2.crd"));
    // Resetting the request counts it down to 0.
    EXPECT_EQ(bloc->salvamentosPedidos(), 0);
    // A request let go of after the store is gone finds nothing to count down.
    EditorCordelBloc::PedidoSalvar tardio = bloc->pedirSalvar();
    bloc.reset();
    tardio.reset();
    // A new store is put back so bloc is not left empty for the rest of the fixture.
    bloc = std::make_unique<EditorCordelBloc>(repo, clock);
}

} // namespace
} // namespace trovaleza::test
