// Every box of the page views that clips its text shows, while editing, a bar beside it when the
// text runs past it: over none of the page's letters, and not in captures. The view tells which
// texts it shows cut, as a capture of it prints them.
#include "page_view_test_support.h"

#include "presentation/widgets/page_views/capa_flexivel_widget.h"
#include "presentation/widgets/page_views/capa_widget.h"
#include "presentation/widgets/page_views/contra_capa_widget.h"
#include "presentation/widgets/page_views/pagina_widget.h"
#include "support/booklets.h"
#include "support/test_support.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace trovaleza::pageviews {
namespace {

// Checks that each clipping text box of the page views shows a bar element beside it when its text
// runs over in edit mode. The bar must overlap none of the listed elements, must really be
// painted, and must vanish from captures when editing is off, while textosForaDaCaixa still
// reports the cut field. vistas builds one view of each kind, with a setter that switches between
// a fitting and an overflowing text, the ids of the field, the bar and the report name, and the
// elements to avoid. The overflowing texts come from linhas, which joins n numbered lines:
// linhas(2, "Verso") gives "Verso 1\nVerso 2".
QString linhas(int n, const QString& palavra) {
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("%1 %2").arg(palavra).arg(i);
    return l.join(QLatin1Char('\n'));
}

// One view of each kind, with a text that fits or one that runs past its box.
struct Vista {
    // Owns the view. The set lambda holds a raw pointer to the same widget, so it may only be
    // called while this pointer holds it.
    std::unique_ptr<PageView> view;
    // longo picks the overflowing text. modoEdicao false is the state captures are checked in.
    std::function<void(bool longo, bool modoEdicao)> set;
    QString field;  // the text field whose box clips
    QString sign;   // the bar beside it
    // The name expected in the single entry of textosForaDaCaixa.
    QString campo;  // what the view reports of it
    // May be empty when the view has no other element to check against.
    std::vector<QString> outros; // other elements the bar must not cover
};

// Each block creates a view, writes a setter that captures it, and passes ownership into the
// Vista.
std::vector<Vista> vistas() {
    std::vector<Vista> v;
    {
        auto* view = new CapaWidget(test::sourceAssets());
        auto set = [view](bool longo, bool modoEdicao) {
            CapaFields f;
            f.titulo = QStringLiteral("O Pavão Misterioso");
            // One author name, long enough to run past the author's box.
            f.autor = longo ? QStringLiteral("Maria das Dores da Silva Xavier de Albuquerque "
                                             "Lins e Vasconcelos Cavalcanti de Holanda Pinto")
                            : QStringLiteral("José Camelo");
            f.rodape = QStringLiteral("Literatura de Cordel");
            view->setInputs({.capa = std::make_shared<const CapaModel>(std::move(f)),
                             .modoEdicao = modoEdicao});
        };
        v.push_back({std::unique_ptr<PageView>(view), set, "capa_autor", "capa_autor_rolagem",
                     "autor", {"capa_titulo", "capa_rodape", "capa_imagem"}});
    }
    {
        auto* view = new CapaWidget(test::sourceAssets());
        auto set = [view](bool longo, bool modoEdicao) {
            CapaFields f;
            f.titulo = QStringLiteral("O Pavão Misterioso");
            f.autor = QStringLiteral("José Camelo");
            // Two long numbered lines that together run past the footer's box.
            f.rodape = longo ? linhas(2, QStringLiteral("Literatura de cordel da serra do "
                                                        "Araripe, Juazeiro do Norte, Ceará, "
                                                        "edição número"))
                             : QStringLiteral("Literatura de Cordel");
            view->setInputs({.capa = std::make_shared<const CapaModel>(std::move(f)),
                             .modoEdicao = modoEdicao});
        };
        v.push_back({std::unique_ptr<PageView>(view), set, "capa_rodape", "capa_rodape_rolagem",
                     "rodape", {"capa_titulo", "capa_autor", "capa_imagem"}});
    }
    {
        // The title is never clipped; at its smallest size a long one runs over the footer.
        auto* view = new CapaWidget(test::sourceAssets());
        auto set = [view](bool longo, bool modoEdicao) {
            CapaFields f;
            // Forty short lines, too many for the title even at its smallest size.
            f.titulo = longo ? linhas(40, QStringLiteral("Peleja")) : QStringLiteral("O Pavão");
            f.autor = QStringLiteral("José Camelo");
            f.rodape = QStringLiteral("Literatura de Cordel");
            view->setInputs({.capa = std::make_shared<const CapaModel>(std::move(f)),
                             .modoEdicao = modoEdicao});
        };
        v.push_back({std::unique_ptr<PageView>(view), set, "capa_titulo", "capa_titulo_rolagem",
                     "titulo", {"capa_autor", "capa_rodape", "capa_imagem"}});
    }
    {
        auto* view = new ContraCapaWidget(test::sourceAssets());
        auto set = [view](bool longo, bool modoEdicao) {
            ContraCapaFields f;
            // Thirteen lines, more than the biography box holds.
            f.biografia = longo ? linhas(13, QStringLiteral("Nasceu no sertão, verso"))
                                : QStringLiteral("Poeta do sertão.");
            f.contatos = QStringLiteral("poeta@cordel.br");
            f.biografiaTextAlign = QStringLiteral("right"); // letters up to the right edge
            view->setInputs({.contraCapa = std::make_shared<const ContraCapaModel>(std::move(f)),
                             .modoEdicao = modoEdicao});
        };
        v.push_back({std::unique_ptr<PageView>(view), set, "contracapa_biografia",
                     "contracapa_biografia_rolagem", "biografia",
                     {"contracapa_logo", "contracapa_contatos", "contracapa_apoio"}});
    }
    {
        auto* view = new PaginaWidget;
        auto set = [view](bool longo, bool modoEdicao) {
            // Right alignment sets the letters against the edge the bar sits beside. indice 1 goes
            // with page number 2.
            view->setInputs({.pagina = test::pagina(
                                 {.numeroPagina = 2,
                                  .texto = longo ? linhas(60, QStringLiteral("Verso"))
                                                 : QStringLiteral("Verso curto"),
                                  .textAlign = QStringLiteral("right")}),
                             .indice = 1,
                             .modoEdicao = modoEdicao});
        };
        v.push_back({std::unique_ptr<PageView>(view), set, "pagina_body", "pagina_body_rolagem",
                     "versos", {"pagina_numero"}});
    }
    {
        auto* view = new CapaFlexivelWidget(test::sourceAssets());
        // The block is made once, so its id, and with it the field id "input_" + id, stays the
        // same across set calls. Each call copies the block, changes its text and alignment, and
        // places it alone in one simple row.
        auto bloco = CapaBlocoModel::novoTexto(QStringLiteral("x"), 16);
        const QString id = bloco->id;
        auto set = [view, bloco](bool longo, bool modoEdicao) {
            CapaBlocoModel m = *bloco;
            m.texto = longo ? linhas(40, QStringLiteral("Linha")) : QStringLiteral("Curto");
            m.textAlign = QStringLiteral("right");
            auto b = std::make_shared<const CapaBlocoModel>(std::move(m));
            CapaFlexivelWidget::Inputs in;
            in.linhas = {CapaLinhaModel::simples(b)};
            in.modoEdicao = modoEdicao;
            in.mostrarBorda = false;
            view->setInputs(in);
        };
        v.push_back({std::unique_ptr<PageView>(view), set, "input_" + id, "flexivel_rolagem",
                     "bloco", {}});
    }
    return v;
}

// Each view goes through three states: fitting text in edit mode, overflowing text in edit mode,
// and overflowing text with editing off.
TEST(OverflowSigns, EveryClippingBoxShowsItsOverflowBesideItsLetters) {
    for (Vista& v : vistas()) {
        const std::string nome = v.field.toStdString();
        test::showPage(*v.view);
        v.set(false, true);
        // Inputs are set after the view is shown, and events are processed so the layout settles
        // before elements are read.
        QApplication::processEvents();
        EXPECT_FALSE(v.view->element(v.sign).visible) << nome << ": the text fits";
        EXPECT_TRUE(v.view->textosForaDaCaixa().isEmpty()) << nome;

        v.set(true, true);
        QApplication::processEvents();
        const ElementInfo sign = v.view->element(v.sign);
        const ElementInfo field = v.view->element(v.field);
        ASSERT_TRUE(sign.exists) << nome;
        EXPECT_TRUE(sign.visible) << nome << ": the text runs past its box";
        // Beside the field's box, inside the page, over no other element.
        EXPECT_GE(sign.rect.left(), field.rect.right()) << nome;
        EXPECT_LE(sign.rect.right(), kPageWidth) << nome;
        EXPECT_GE(sign.rect.top(), field.rect.top() - 1e-6) << nome;
        for (const QString& outro : v.outros) {
            const ElementInfo o = v.view->element(outro);
            // Only visible elements are checked for overlap.
            if (o.visible) {
                EXPECT_FALSE(o.rect.intersects(sign.rect))
                    << nome << " over " << outro.toStdString();
            }
        }
        const auto fora = v.view->textosForaDaCaixa();
        // Exactly one cut text is reported, under the expected name, with a positive line count.
        ASSERT_EQ(fora.size(), 1) << nome;
        EXPECT_EQ(fora[0].campo, v.campo) << nome;
        EXPECT_GT(fora[0].linhas, 0) << nome;

        // The bar is painted where its element says.
        const QImage with = v.view->capture(3, Qt::white);
        // section('_', 0, 1) keeps the first two underscore parts of the field id for the file
        // name, for example "capa_autor".
        test::saveScreenshot(with, QStringLiteral("overflow_sign_") + v.field.section('_', 0, 1));
        // Element rects are in page units and the capture is at scale 3. The rect is therefore
        // tripled and rounded outward to whole pixels before counting.
        const QRect bar = QRectF(sign.rect.topLeft() * 3, sign.rect.size() * 3).toAlignedRect();
        EXPECT_GT(test::darkPixels(with, bar, 250), 0) << nome << ": the bar is drawn";

        // A capture is paper: no bar, and the view still tells what it shows cut.
        v.set(true, false);
        QApplication::processEvents();
        EXPECT_FALSE(v.view->element(v.sign).visible) << nome;
        const QImage paper = v.view->capture(3, Qt::white);
        EXPECT_EQ(test::darkPixels(paper, bar, 250), 0) << nome << ": nothing there on paper";
        EXPECT_EQ(v.view->textosForaDaCaixa().size(), 1) << nome;
    }
}

} // namespace
} // namespace trovaleza::pageviews
