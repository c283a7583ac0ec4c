// Which texts a print product would cut, and the sentences the poet reads about them.
#include "data/models/booklet_limits.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/texto_cortado.h"
#include "support/booklets.h"
#include "support/pdf_tools.h"
#include "support/test_pictures.h"
#include "support/test_support.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace trovaleza;

namespace {

using Pagina = TextoCortado::Pagina;

// Joins n lines, each the word followed by its 1-based index, so linhas(3, "Bio") gives
// "Bio1\nBio2\nBio3". Each line holds the word exactly once, so counting the word in extracted
// text counts printed lines. An n of 0 gives an empty string.
QString linhas(int n, const QString& palavra) {
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("%1%2").arg(palavra).arg(i);
    return l.join(QLatin1Char('\n'));
}

// Builds a booklet with the given number of pages, each holding two short verses, plus short cover
// and back-cover texts and Helvetica for every font. The first test requires that nothing in it is
// cut, so each case below starts from it and lengthens one field to make exactly one cut.
CordelModel cabeTudo(int paginas = 2) {
    CordelModel c = test::folheto(
        paginas, [](int k) { return test::pagina(k, QStringLiteral("Verso um\nVerso dois")); });
    CapaFields capa;
    capa.titulo = QStringLiteral("Titulo");
    capa.autor = QStringLiteral("Autora");
    capa.rodape = QStringLiteral("Rodape");
    // The cover models are shared and const, so a filled fields value is moved into a new model
    // and the pointer is replaced.
    c.capa = std::make_shared<const CapaModel>(std::move(capa));
    ContraCapaFields contra;
    contra.biografia = QStringLiteral("Biografia curta");
    contra.contatos = QStringLiteral("Contato");
    c.contraCapa = std::make_shared<const ContraCapaModel>(std::move(contra));
    c.fonteCapa = c.fonteContraCapa = c.fonteMiolo = QStringLiteral("Helvetica");
    return c;
}

// Settings with both the fold line and the cut line turned off; every service in this file is
// built with them.
SettingsModel semGuias() {
    SettingsModel s;
    s.mostrarLinhaCorte = false;
    s.mostrarLinhaDobra = false;
    return s;
}

// Builds a fresh service on each call, so each report reflects the model exactly as passed.
// capasDoEditor goes to textosCortados as its second argument and defaults to false.
std::vector<TextoCortado> cortes(const CordelModel& c, TipoEnum tipo, bool capasDoEditor = false) {
    return CordelPdfService(c, semGuias(), test::sourceAssets()).textosCortados(tipo, capasDoEditor);
}

const TextoCortado* achar(const std::vector<TextoCortado>& todos, Pagina pagina,
                          const QString& campo) {
    for (const TextoCortado& c : todos)
        if (c.pagina == pagina && c.campo == campo)
            return &c;
    return nullptr;
}

// A text block with the given id and text at font size 14.
CapaBlocoPtr blocoTexto(const QString& id, const QString& texto) {
    return std::make_shared<const CapaBlocoModel>(
        CapaBlocoModel{.id = id, .texto = texto, .fontSize = 14});
}

// Built as a mutable line so its blocks can be set, then returned through the CapaLinhaPtr type.
CapaLinhaPtr linha(QList<CapaBlocoPtr> blocos) {
    auto l = std::make_shared<CapaLinhaModel>();
    l->blocos = std::move(blocos);
    return l;
}

} // namespace

TEST(TextosCortados, NothingWhenEveryTextFits) {
    const CordelModel c = cabeTudo();
    // The product is streamed as an int, so a failure names the product that reported a cut.
    for (TipoEnum tipo : {TipoEnum::capa, TipoEnum::conteudo, TipoEnum::ebook})
        EXPECT_TRUE(cortes(c, tipo).empty()) << int(tipo);
}

// Each kind of box that clips its text, on the products that print it.
TEST(TextosCortados, EachClippingBoxReportsItsPageFieldAndLines) {
    // One case per clipping box. mudar lengthens one field of a cabeTudo booklet, and produtos
    // lists the products expected to report it. numero is the inner page number (0 on the covers),
    // and bloco is the expected block value (0 for fixed fields).
    struct Caso {
        const char* nome;
        std::function<void(CordelModel&)> mudar;
        std::vector<TipoEnum> produtos;
        Pagina pagina;
        qint64 numero;
        QString campo;
        int bloco;
    };
    // Copies the current back-cover fields, lets mudar edit the copy and installs a new shared
    // model. mudar is an auto parameter, so each case passes its own lambda; capa below does the
    // same for the front cover.
    const auto contra = [](CordelModel& c, auto mudar) {
        ContraCapaFields f = *c.contraCapa;
        mudar(f);
        c.contraCapa = std::make_shared<const ContraCapaModel>(std::move(f));
    };
    const auto capa = [](CordelModel& c, auto mudar) {
        CapaFields f = *c.capa;
        mudar(f);
        c.capa = std::make_shared<const CapaModel>(std::move(f));
    };
    const std::vector<Caso> casos = {
        {"biografia beside the logo",
         [&](CordelModel& c) {
             // Thirty lines of biography are enough to overflow the box in the default back-cover
             // template.
             contra(c, [](ContraCapaFields& f) { f.biografia = linhas(30, "Bio"); });
         },
         {TipoEnum::capa, TipoEnum::ebook}, Pagina::contraCapa, 0, "biografia", 0},
        {"biografia without pictures",
         [&](CordelModel& c) {
             contra(c, [](ContraCapaFields& f) {
                 // With this template the case needs 80 lines to overflow, where the default
                 // template needs 30.
                 f.templateId = QStringLiteral("contracapa_modelo_2");
                 f.biografia = linhas(80, "Bio");
             });
         },
         {TipoEnum::capa, TipoEnum::ebook}, Pagina::contraCapa, 0, "biografia", 0},
        {"contatos past the page's bottom",
         [&](CordelModel& c) {
             contra(c, [](ContraCapaFields& f) { f.contatos = linhas(60, "Contato"); });
         },
         {TipoEnum::capa, TipoEnum::ebook}, Pagina::contraCapa, 0, "contatos", 0},
        {"autor wider than its line",
         [&](CordelModel& c) {
             capa(c, [](CapaFields& f) {
                 f.autor = QStringLiteral("Maria das Dores da Silva Xavier de Albuquerque Lins");
             });
         },
         {TipoEnum::capa, TipoEnum::ebook}, Pagina::capa, 0, "autor", 0},
        {"rodape wider than its line",
         [&](CordelModel& c) {
             capa(c, [](CapaFields& f) {
                 f.rodape = QStringLiteral("Literatura de cordel da serra do Araripe, Juazeiro "
                                           "do Norte, Ceara, Brasil, edicao de dois mil");
             });
         },
         {TipoEnum::capa, TipoEnum::ebook}, Pagina::capa, 0, "rodape", 0},
        {"flexible text block past the page",
         [&](CordelModel& c) {
             contra(c, [](ContraCapaFields& f) {
                 f.tipoDiagramacao = QStringLiteral("flexivel");
                 // The first row holds a short block that fits; the second row holds a 60-line
                 // block, and the case expects bloco 2 for it.
                 f.linhasFlexiveis = LinhasFlexiveis{
                     linha({blocoTexto("a", "Curto")}),
                     linha({blocoTexto("b", linhas(60, "Linha"))})};
             });
         },
         {TipoEnum::capa, TipoEnum::ebook}, Pagina::contraCapa, 0, "bloco", 2},
        {"verses past an inner page's bottom",
         [](CordelModel& c) {
             PaginaList paginas = *c.paginas;
             // Index 1 is booklet page 2, which is why this case expects numero 2.
             paginas[1] = test::pagina(2, linhas(70, "Verso"));
             c.paginas = std::make_shared<const PaginaList>(std::move(paginas));
         },
         {TipoEnum::conteudo, TipoEnum::ebook}, Pagina::miolo, 2, "versos", 0},
        {"inner page title wider than its line",
         [](CordelModel& c) {
             PaginaList paginas = *c.paginas;
             PaginaFields f = *paginas[0];
             f.templateId = QStringLiteral("pagina_modelo_2"); // with a title
             f.tituloPagina = QStringLiteral("O encontro do vaqueiro valente com a moca do sertao "
                                             "bravio nas terras do Cariri");
             paginas[0] = test::pagina(std::move(f));
             c.paginas = std::make_shared<const PaginaList>(std::move(paginas));
         },
         {TipoEnum::conteudo, TipoEnum::ebook}, Pagina::miolo, 1, "header", 0},
    };
    // Each case gets its own cabeTudo booklet, so a change made by one case never reaches the
    // next.
    for (const Caso& caso : casos) {
        CordelModel c = cabeTudo();
        caso.mudar(c);
        for (TipoEnum tipo : caso.produtos) {
            const auto todos = cortes(c, tipo);
            // Each listed product must report exactly one cut. ASSERT ends the whole test on a
            // mismatch, because every case runs inside this one test body.
            ASSERT_EQ(todos.size(), 1u) << caso.nome << " / " << int(tipo);
            const TextoCortado& corte = todos[0];
            EXPECT_EQ(corte.pagina, caso.pagina) << caso.nome;
            EXPECT_EQ(corte.numero, caso.numero) << caso.nome;
            EXPECT_EQ(corte.campo, caso.campo) << caso.nome;
            EXPECT_EQ(corte.bloco, caso.bloco) << caso.nome;
            EXPECT_GT(corte.linhasFora, 0) << caso.nome;
        }
        // The products that do not print the box report nothing.
        for (TipoEnum tipo : {TipoEnum::capa, TipoEnum::conteudo, TipoEnum::ebook}) {
            // Products missing from produtos must report nothing for the same booklet.
            if (std::find(caso.produtos.begin(), caso.produtos.end(), tipo) ==
                caso.produtos.end()) {
                EXPECT_TRUE(cortes(c, tipo).empty()) << caso.nome << " / " << int(tipo);
            }
        }
        // With the editor's pictures for the covers, their texts are not the layout's to report.
        if (caso.pagina != Pagina::miolo) {
            // Passing true for capasDoEditor must silence cover and back-cover cuts. Inner-page
            // cases are skipped here because their cuts still apply.
            EXPECT_TRUE(cortes(c, TipoEnum::ebook, true).empty()) << caso.nome;
        }
    }
}

// The lines said to be left out are those the printed file lacks.
TEST(TextosCortados, LinesLeftOutAreTheLinesMissingFromThePrintedFile) {
    // With one page, the checks below read the inner page from PDF page 2 and the back cover from
    // PDF page 3 of the ebook.
    CordelModel c = cabeTudo(1);
    ContraCapaFields contra = *c.contraCapa;
    // Thirteen numbered lines at size 14. The checks below require printed lines plus reported
    // lines to add up to this total.
    contra.biografia = linhas(13, "Bio");
    contra.biografiaFontSize = 14;
    c.contraCapa = std::make_shared<const ContraCapaModel>(std::move(contra));
    // The verses share the page with a picture, which the check does not read: the picture
    // box keeps its height either way.
    QTemporaryDir pasta;
    // A 40 by 30 red PNG is written to a temporary folder, and baseDir points there so the page's
    // relative "foto.png" resolves.
    ASSERT_TRUE(test::writeFile(pasta.filePath(QStringLiteral("foto.png")),
                                test::pngOf(Qt::red, {40, 30})));
    c.baseDir = pasta.path();
    PaginaList paginas = *c.paginas;
    paginas[0] = test::pagina(1, linhas(40, "Verso"),
                              {.templateId = QStringLiteral("pagina_modelo_3"),
                               .imagemUrl = QStringLiteral("foto.png")});
    c.paginas = std::make_shared<const PaginaList>(std::move(paginas));

    // One service serves both the reports and the generated files, so both come from the same
    // model and settings.
    const CordelPdfService servico(c, semGuias(), test::sourceAssets());
    // Extracts a single page (-f and -l set to the same number) to standard output and counts the
    // word. Because linhas puts the word once per line, the count equals that field's printed
    // lines on the page.
    auto impressas = [](const QString& pdf, const QString& palavra, int pagina) {
        const QString texto = test::runTool(QStringLiteral("pdftotext"),
                                            {QStringLiteral("-f"), QString::number(pagina),
                                             QStringLiteral("-l"), QString::number(pagina), pdf,
                                             QStringLiteral("-")})
                                  .out;
        return int(texto.count(palavra));
    };

    // On the cover product, only the back-cover biography overflows.
    const auto capa = servico.textosCortados(TipoEnum::capa, false);
    ASSERT_EQ(capa.size(), 1u);
    const QString folha =
        test::writePdf(servico.gerarPdfCapasAgora()->save(), QStringLiteral("cortes_capa.pdf"));
    // Two halves of the sheet, each with the back cover.
    const int naFolha = impressas(folha, QStringLiteral("Bio"), 1) / 2;
    EXPECT_GT(naFolha, 0);
    // For example, 20 "Bio" hits on the sheet mean 10 per half, so linhasFora must be 3.
    EXPECT_EQ(naFolha + capa[0].linhasFora, 13);

    const auto ebook = servico.textosCortados(TipoEnum::ebook, false);
    const QString livro =
        test::writePdf(servico.gerarPdfEbookAgora()->save(), QStringLiteral("cortes_ebook.pdf"));
    const TextoCortado* versos = achar(ebook, Pagina::miolo, QStringLiteral("versos"));
    ASSERT_NE(versos, nullptr);
    // The verses printed on PDF page 2 plus the verses reported as cut must give back all 40.
    EXPECT_EQ(impressas(livro, QStringLiteral("Verso"), 2) + versos->linhasFora, 40);
    const TextoCortado* bio = achar(ebook, Pagina::contraCapa, QStringLiteral("biografia"));
    ASSERT_NE(bio, nullptr);
    // The same rule for the biography on the ebook's back cover, PDF page 3.
    EXPECT_EQ(impressas(livro, QStringLiteral("Bio"), 3) + bio->linhasFora, 13);
}

// Each sentence names the page ("Capa", "Contra-capa", or "Página" with its number) and the field
// with its article. The verb is singular or plural to match the field. The count uses "linha fica"
// for 1 and "linhas ficam" otherwise.
TEST(TextosCortados, SentencesNameThePageTheFieldAndTheLines) {
    struct Caso {
        TextoCortado corte;
        const char* frase;
    };
    const std::vector<Caso> casos = {
        {{.pagina = Pagina::contraCapa, .campo = "biografia", .linhasFora = 5},
         "Contra-capa: a biografia não cabe no espaço (5 linhas ficam de fora)"},
        {{.pagina = Pagina::contraCapa, .campo = "contatos", .linhasFora = 1},
         "Contra-capa: os contatos não cabem no espaço (1 linha fica de fora)"},
        {{.pagina = Pagina::capa, .campo = "autor", .linhasFora = 1},
         "Capa: o autor não cabe no espaço (1 linha fica de fora)"},
        {{.pagina = Pagina::capa, .campo = "rodape", .linhasFora = 2},
         "Capa: o rodapé não cabe no espaço (2 linhas ficam de fora)"},
        {{.pagina = Pagina::capa, .campo = "bloco", .bloco = 3, .linhasFora = 4},
         "Capa: o bloco de texto 3 não cabe no espaço (4 linhas ficam de fora)"},
        {{.pagina = Pagina::miolo, .numero = 7, .campo = "versos", .linhasFora = 12},
         "Página 7: os versos não cabem no espaço (12 linhas ficam de fora)"},
        {{.pagina = Pagina::miolo, .numero = 2, .campo = "header", .linhasFora = 1},
         "Página 2: o título da página não cabe no espaço (1 linha fica de fora)"},
    };
    // The expected sentences are narrow literals with accented characters, so they are read as
    // UTF-8.
    for (const Caso& c : casos)
        EXPECT_EQ(descreverCorte(c.corte), QString::fromUtf8(c.frase));

    // Joined: one per field, the larger count, cover first and back cover last.
    const auto juntos = juntarCortes({
        {.pagina = Pagina::contraCapa, .campo = "biografia", .linhasFora = 3},
        {.pagina = Pagina::miolo, .numero = 2, .campo = "versos", .linhasFora = 1},
        {.pagina = Pagina::contraCapa, .campo = "biografia", .linhasFora = 5},
        {.pagina = Pagina::capa, .campo = "autor", .linhasFora = 1},
        {.pagina = Pagina::capa, .campo = "rodape", .linhasFora = 0},
    });
    // From five reports, the two biografia entries merge and keep the larger count, 5, and the
    // rodape entry with 0 lines is dropped. The three left come ordered cover (autor), inner page
    // (versos), back cover (biografia).
    ASSERT_EQ(juntos.size(), 3u);
    EXPECT_EQ(juntos[0].campo, "autor");
    EXPECT_EQ(juntos[1].campo, "versos");
    EXPECT_EQ(juntos[2].linhasFora, 5);
}

// Every field as long as a booklet may hold: the check ends in bounded work on its worker (a
// generous bound; the layout of each text is linear in its length) and names the cut texts.
TEST(TextosCortados, FieldsAtTheLimitAreCheckedInBoundedWork) {
    // The phrase is 32 characters long. Repeating it kMaxCaracteresPorCampo / 32 + 1 times always
    // reaches the limit, and left() trims the result to exactly the limit; a limit of 100 would
    // give 4 repetitions, 128 characters, cut to 100.
    const QString verso = QStringLiteral("Vou contar uma peleja do sertão ");
    const QString limite =
        verso.repeated(kMaxCaracteresPorCampo / verso.size() + 1).left(kMaxCaracteresPorCampo);
    CordelModel c = cabeTudo(1);
    // A single inner page with template 2, so both its verses and its title carry the limit-length
    // text.
    c.paginas = std::make_shared<const QList<PaginaPtr>>(
        QList<PaginaPtr>{test::pagina({.numeroPagina = 1,
                                       .texto = limite,
                                       .templateId = QStringLiteral("pagina_modelo_2"),
                                       .tituloPagina = limite})});
    // Every cover and back-cover text field is also filled to the limit.
    c.capa = std::make_shared<const CapaModel>(
        CapaFields{.titulo = limite, .autor = limite, .rodape = limite});
    c.contraCapa = std::make_shared<const ContraCapaModel>(
        ContraCapaFields{.biografia = limite, .contatos = limite});
    QElapsedTimer timer;
    timer.start();
    for (TipoEnum tipo : {TipoEnum::capa, TipoEnum::conteudo, TipoEnum::ebook}) {
        const std::vector<TextoCortado> todos = cortes(c, tipo);
        // Every product must report at least one cut.
        EXPECT_FALSE(todos.empty());
        // The cover product prints no inner page, so only the other two products are required to
        // report a verses cut.
        if (tipo != TipoEnum::capa) {
            EXPECT_NE(achar(todos, Pagina::miolo, QStringLiteral("versos")), nullptr);
        }
    }
    // A single bound of 30 seconds, in milliseconds, covers all three products together.
    EXPECT_LT(timer.elapsed(), 30000);
}
