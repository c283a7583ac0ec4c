// Every page view's texts as the screen shows them after their fields are restyled (a new size,
// colour or width on a field that already holds its text): ink in each box on the visible
// viewport. A scene render lays the fields out again and would hide a stale one.
#include "page_view_test_support.h"

#include "data/models/capa_bloco_model.h"
#include "data/models/capa_linha_model.h"
#include "presentation/widgets/page_views/capa_flexivel_widget.h"
#include "presentation/widgets/page_views/capa_widget.h"
#include "presentation/widgets/page_views/contra_capa_widget.h"
#include "presentation/widgets/page_views/pagina_widget.h"
#include "support/booklets.h"
#include "support/test_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace trovaleza::pageviews {
namespace {

// One page view under test: make builds and fills it, restyles are applied in order to that same
// view, and keys name the elements whose boxes must show ink after every step.
struct Case {
    const char* name;
    std::function<std::unique_ptr<PageView>()> make;
    // The same texts restyled, step by step.
    std::vector<std::function<void(PageView&)>> restyles;
    QStringList keys;
};

// Unchecked downcast: the caller must pass a view built as V, as each case's make does.
template <typename V> V& as(PageView& v) {
    return static_cast<V&>(v);
}

CapaFields capaFields() {
    return {.titulo = QStringLiteral("O Pavão Misterioso"),
            .autor = QStringLiteral("José Camelo"),
            .rodape = QStringLiteral("Literatura de Cordel")};
}

// Starts from the same three texts each call, so a restyle changes only what change touches; a
// fresh CapaModel is built every time.
void setCapa(PageView& v, const std::function<void(CapaFields&)>& change) {
    CapaFields f = capaFields();
    change(f);
    as<CapaWidget>(v).setInputs({.capa = std::make_shared<const CapaModel>(f)});
}

// The verses hold a blank line between stanzas; the size, template and alignment word vary per
// step.
PaginaPtr verses(double fontSize, const QString& templateId, const QString& align) {
    return test::pagina({.numeroPagina = 3,
                         .texto = QStringLiteral("Vou contar uma história\nQue se passou no "
                                                 "sertão,\n\nDe um vaqueiro valente"),
                         .fontSize = fontSize,
                         .textAlign = align,
                         .templateId = templateId,
                         .tituloPagina = QStringLiteral("A Peleja")});
}

// Both texts get the same size and weight, so one argument restyles both fields at once.
ContraCapaPtr contraCapa(double size, bool bold) {
    return std::make_shared<const ContraCapaModel>(
        ContraCapaFields{.biografia = QStringLiteral("Poeta do sertão, nascido em Juazeiro."),
                         .contatos = QStringLiteral("poeta@cordel.br"),
                         .biografiaFontSize = size,
                         .contatosFontSize = size,
                         .boldBiografia = bold,
                         .boldContatos = bold});
}

// Static, so the key built from its id and every setFlex call refer to the one block.
const CapaBlocoPtr& flexBlock() {
    static const CapaBlocoPtr b = CapaBlocoModel::novoTexto(QStringLiteral("A Peleja"), 16);
    return b;
}

void setFlex(PageView& v, double size, bool bold) {
    CapaFlexivelWidget::Inputs in;
    // A single simple line holding the block restyled by copyWith, with its text unchanged.
    in.linhas = {CapaLinhaModel::simples(flexBlock()->copyWith({.bold = bold, .fontSize = size}))};
    as<CapaFlexivelWidget>(v).setInputs(in);
}

TEST(TextsShownAfterRestyle, EveryViewPaintsItsTextsInTheirBoxes) {
    const std::vector<Case> cases = {
        {"classic cover",
         [] {
             auto v = std::make_unique<CapaWidget>(test::sourceAssets());
             setCapa(*v, [](CapaFields&) {});
             return v;
         },
         {[](PageView& v) {
              // Switches to the full-screen template, and the next step returns to the default one
              // with the same texts.
              setCapa(v, [](CapaFields& f) { f.templateId = QStringLiteral("capa_modelo_2"); });
          },
          [](PageView& v) { setCapa(v, [](CapaFields&) {}); },
          [](PageView& v) { setCapa(v, [](CapaFields& f) { f.fontSizeTituloMultiplier = 0.1; }); },
          [](PageView& v) {
              setCapa(v, [](CapaFields& f) {
                  f.boldAutor = true;
                  f.boldRodape = true;
                  f.imagemMargemPercent = 10;
              });
          }},
         {QStringLiteral("capa_titulo"), QStringLiteral("capa_autor"),
          QStringLiteral("capa_rodape")}},
        {"inner page",
         [] {
             auto v = std::make_unique<PaginaWidget>();
             v->setInputs({.pagina = verses(18, QStringLiteral("pagina_modelo_2"), "justify")});
             return v;
         },
         {[](PageView& v) {
              as<PaginaWidget>(v).setInputs(
                  {.pagina = verses(22, QStringLiteral("pagina_modelo_2"), "justify")});
          },
          [](PageView& v) {
              as<PaginaWidget>(v).setInputs(
                  {.pagina = verses(22, QStringLiteral("pagina_modelo_2"), "center")});
          },
          [](PageView& v) {
              as<PaginaWidget>(v).setInputs(
                  {.pagina = verses(22, QStringLiteral("pagina_modelo_2"), "center"),
                   .fonteMiolo = QStringLiteral("Helvetica"),
                   .marginLeftPercent = 10});
          }},
         {QStringLiteral("pagina_header"), QStringLiteral("pagina_body"),
          QStringLiteral("pagina_numero")}},
        {"back cover",
         [] {
             auto v = std::make_unique<ContraCapaWidget>(test::sourceAssets());
             v->setInputs({.contraCapa = contraCapa(10, false)});
             return v;
         },
         {[](PageView& v) {
              as<ContraCapaWidget>(v).setInputs({.contraCapa = contraCapa(13, false)});
          },
          [](PageView& v) {
              as<ContraCapaWidget>(v).setInputs({.contraCapa = contraCapa(13, true)});
          },
          [](PageView& v) {
              // A cover margin moves both back-cover fields inward while they keep their text.
              as<ContraCapaWidget>(v).setInputs(
                  {.contraCapa = contraCapa(13, true), .margemCapaPercent = 12});
          }},
         {QStringLiteral("contracapa_biografia"), QStringLiteral("contracapa_contatos")}},
        {"flexible cover",
         [] {
             auto v = std::make_unique<CapaFlexivelWidget>(test::sourceAssets());
             setFlex(*v, 16, false);
             return v;
         },
         {[](PageView& v) { setFlex(v, 24, false); }, [](PageView& v) { setFlex(v, 24, true); }},
         {QStringLiteral("input_") + flexBlock()->id}},
    };
    for (const Case& c : cases) {
        // Step 0 checks the view as first filled; step n applies the nth restyle on top of the
        // earlier ones.
        SCOPED_TRACE(c.name);
        std::unique_ptr<PageView> view = c.make();
        test::showPage(*view);
        for (size_t step = 0; step <= c.restyles.size(); ++step) {
            SCOPED_TRACE(step);
            if (step > 0)
                c.restyles[step - 1](*view);
            // Lets queued work, such as a field resync deferred to the next frame, run before the
            // elements are read.
            QApplication::processEvents();
            for (const QString& key : c.keys) {
                const ElementInfo e = view->element(key);
                // A hidden element has no box to check, so the step stops there.
                ASSERT_TRUE(e.visible) << key.toStdString();
                // Only the first key names a screenshot, such as restyled_classic_cover_2; the
                // other keys pass an empty name.
                const QString shot = key == c.keys.front()
                                         ? QStringLiteral("restyled_%1_%2")
                                               .arg(QString::fromLatin1(c.name).replace(' ', '_'))
                                               .arg(step)
                                         : QString();
                // The ink is read from the visible viewport rather than a fresh scene render, so a
                // field still drawn with stale styling fails here.
                EXPECT_GT(test::inkShown(*view, e.rect, shot), 0.002)
                    << key.toStdString() << " paints nothing in its box";
            }
        }
    }
}

} // namespace
} // namespace trovaleza::pageviews
