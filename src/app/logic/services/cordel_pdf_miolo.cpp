// The imposed inner pages: four booklet pages on each side of an A4 sheet, cut across the middle
// into two folds that nest into the booklet.
#include "logic/services/cordel_pdf_capas.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/cordel_pdf_worker.h"

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "data/services/template_registry.h"
#include "logic/services/pdf/pdf_document.h"
#include "logic/services/pdf/pdf_font.h"

#include <algorithm>
#include <exception>

namespace trovaleza {

using namespace pdf;

// The result feeds the body line spacing in _buildQuadrante as (1.5 - factor) * size. For example,
// Courier at size 6 gives 0.37 * 6 = 2.22 points. Any family not listed here, Helvetica included,
// uses 1.156.
double CordelPdfService::fatorEspacamento(const QString& familia) {
    if (familia == QStringLiteral("Courier")) {
        return 1.13;
    }
    if (familia == QStringLiteral("Times New Roman")) {
        return 1.116;
    }
    if (familia == QStringLiteral("Zaruvevid")) {
        return 1.15;
    }
    return 1.156;
}

// Each fold holds four booklet pages, and each sheet carries two folds, one in the upper half and
// one in the lower. Every sheet adds two entries, one for each side. Example: n = 8 gives a = 8,
// dobras = 2 and one sheet, so the result is {2,7,4,5} followed by {8,1,6,3}. Numbers above n
// become empty slots, which are printed blank. n <= 0 gives no sheets.
std::vector<CordelPdfService::FolhaImposta> CordelPdfService::ordemImposicao(int n) {
    std::vector<FolhaImposta> folhas;
    if (n <= 0) {
        return folhas;
    }
    // Rounds n up to a multiple of four, so n = 5 gives a = 8 and pages 6 to 8 are blank.
    const int a = (n + 3) / 4 * 4;
    const int dobras = a / 4;
    auto numero = [&](int k) -> std::optional<int> {
        return k <= n ? std::optional<int>(k) : std::nullopt;
    };
    // Side 1 and side 2 of fold i (1-based), left and right; a fold past the last is blank.
    auto lado = [&](int i, int side) -> std::array<std::optional<int>, 2> {
        if (i > dobras) {
            return {std::nullopt, std::nullopt};
        }
        if (side == 1) {
            return {numero(a - 2 * i + 2), numero(2 * i - 1)};
        }
        return {numero(2 * i), numero(a - 2 * i + 1)};
    };
    // (dobras + 1) / 2 rounds up, so an odd count of folds still gets a sheet, and that sheet's
    // lower half is blank.
    for (int p = 1; p <= (dobras + 1) / 2; ++p) {
        // Odd sheets list side 2 first and even sheets list side 1 first. Each side becomes one
        // PDF page in that order.
        const int frente = p % 2 == 1 ? 2 : 1;
        const int verso = frente == 2 ? 1 : 2;
        for (int side : {frente, verso}) {
            const auto upper = lado(2 * p - 1, side);
            const auto lower = lado(2 * p, side);
            // The order is upper-left, upper-right, lower-left, lower-right. This is the same
            // order gerarMiolo reads with its quadrant index q.
            folhas.push_back({upper[0], upper[1], lower[0], lower[1]});
        }
    }
    return folhas;
}

// Accepts "#RRGGBB", "0xRRGGBB" or eight digits, in which case the first two digits are dropped.
// Example: "#1A2B3C" gives rgb(26, 43, 60). A length other than six after stripping falls back to
// gray BDBDBD, while six characters that are not hex throw Error.
PdfColor CordelPdfService::corLinhasGuia(const QString& texto) {
    QString cor = texto;
    cor.remove(QLatin1Char('#'));
    cor.remove(QStringLiteral("0x"));
    cor.remove(QStringLiteral("0X"));
    cor = cor.trimmed();
    if (cor.size() == 8) {
        cor = cor.mid(2);
    }
    if (cor.size() != 6) {
        return PdfColor::rgb(0xBD, 0xBD, 0xBD);
    }
    bool ok = false;
    const uint rgb = cor.toUInt(&ok, 16);
    // toUInt accepts a leading sign, so a six-character string such as "+12345" would otherwise
    // parse; the sign check makes it throw.
    if (!ok || cor.contains(QLatin1Char('+')) || cor.contains(QLatin1Char('-'))) {
        throw Error(QStringLiteral("Cor das linhas guia inválida: ") + texto);
    }
    return PdfColor::rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// When both guides are off, this returns an empty box that draws nothing. Otherwise the cut line
// is dashed and horizontal at half height, and the fold line is solid and vertical at half width.
WidgetPtr CordelPdfService::_drawGuiasDeCorte(const SettingsModel& settings) {
    const bool dobra = settings.mostrarLinhaDobra;
    const bool corte = settings.mostrarLinhaCorte;
    if (!dobra && !corte) {
        return sized({}, {});
    }
    const PdfColor cor = corLinhasGuia(settings.corLinhasGuiaImpressao);
    // The flags and colour are captured by value because the painter runs later, during layout,
    // when settings may be gone.
    return std::make_shared<CustomPaint>([dobra, corte, cor](PdfCanvas& canvas, const Size& size) {
        canvas.setStrokeColor(cor);
        canvas.setLineWidth(0.8);
        if (corte) {
            canvas.setLineDash({8, 4});
            canvas.moveTo(0, size.height / 2);
            canvas.lineTo(size.width, size.height / 2);
            canvas.stroke();
        }
        if (dobra) {
            canvas.setLineDash({});
            canvas.moveTo(size.width / 2, size.height);
            canvas.lineTo(size.width / 2, 0);
            canvas.stroke();
        }
        // Clears the dash so anything stroked on this canvas afterwards is solid.
        canvas.setLineDash({});
    });
}

// With no number, the quadrant is an empty box of the given size. The page is found by
// numeroPagina, not by position, and a number with no page throws. Header, picture and body sizes
// are halved because the quadrant is a quarter of an A4 page.
WidgetPtr CordelPdfService::_buildQuadrante(std::optional<int> numero, const Fontes& fontes,
                                            const std::vector<std::shared_ptr<PdfImage>>& imagens,
                                            const Size& quadrante) const {
    if (!numero) {
        return sized(quadrante.width, quadrante.height);
    }
    const int k = *numero;
    const auto& paginas = *m_cordel.paginas;
    const auto found = std::find_if(paginas.begin(), paginas.end(),
                                    [k](const PaginaPtr& p) { return p->numeroPagina == k; });
    if (found == paginas.end()) {
        throw Error(QStringLiteral("A página %1 do miolo não foi encontrada no cordel").arg(k));
    }
    const PaginaModel& pagina = **found;
    // The picture of the page whose number is printed here.
    const auto imagem = imagens[static_cast<size_t>(found - paginas.begin())];
    const TemplateDefinition modelo = TemplateRegistry::getPagina(pagina.templateId);

    Widgets coluna;
    const QString titulo = pagina.tituloPagina.value_or(QString());
    // The header appears only when the template has one and the title is not empty. Its size is
    // the template size times the page multiplier, halved.
    if (modelo.hasHeaderOrDefault() && !titulo.isEmpty()) {
        coluna.push_back(_renderizarTextoSeguro(
            titulo, fontes.regular,
            modelo.headerFontSizeOrDefault() * pagina.headerFontSizeMultiplier / 2, std::nullopt,
            std::nullopt, marcaPagina(k, QStringLiteral("header"))));
        coluna.push_back(sized({}, 4));
    }
    if (modelo.hasDividerOrDefault()) {
        coluna.push_back(sized({}, 4));
        coluna.push_back(std::make_shared<Divider>(8, 0.5));
    }
    // The picture box keeps half the template's image height whether or not the picture loaded, so
    // the verses' room does not depend on the picture.
    if (modelo.hasImageOrDefault()) {
        WidgetPtr conteudo;
        if (imagem) {
            conteudo = std::make_shared<Image>(imagem, BoxFit::Contain);
        } else {
            TextStyle estilo;
            estilo.font = fontes.regular;
            estilo.fontSize = 6;
            conteudo = center(text(QStringLiteral("SEM IMAGEM"), estilo));
        }
        // A negative template height is clamped to zero.
        coluna.push_back(sized({}, std::max(0.0, modelo.imageHeightOrDefault() / 2), conteudo));
        coluna.push_back(sized({}, 6));
    }

    const double s = pagina.fontSize / 2;
    TextStyle corpo;
    corpo.font = pagina.bold ? fontes.bold : fontes.regular;
    corpo.fontSize = s;
    corpo.lineSpacing = (1.5 - fatorEspacamento(m_cordel.fonteMiolo)) * s;
    // Any textAlign other than left, center or right is justified.
    TextAlign alinhamento = TextAlign::Justify;
    if (pagina.textAlign == QStringLiteral("left")) {
        alinhamento = TextAlign::Left;
    } else if (pagina.textAlign == QStringLiteral("center")) {
        alinhamento = TextAlign::Center;
    } else if (pagina.textAlign == QStringLiteral("right")) {
        alinhamento = TextAlign::Right;
    }
    auto body = std::make_shared<RichText>(
        std::vector<TextSpan>{{normalizarTextoParaPdf(pagina.texto), corpo}}, alinhamento);
    // The tag names this body in the fit report that textosCortados reads back.
    body->setFitTag(marcaPagina(k, QStringLiteral("versos")));
    body->setOverflowHandler([k] {
        log::warning(QStringLiteral("O texto da página não cabe no quadrante e foi cortado"),
                     QString::number(k));
    });
    // Expanded, the body gets the height left between the header block and the page number; lines
    // past it are cut by the clip.
    coluna.push_back(expanded(body));

    // "Bold weight with the regular face": the regular font draws the number.
    TextStyle numeroEstilo;
    numeroEstilo.font = fontes.regular;
    // The page number is never smaller than 9 points, even when the body text is smaller.
    numeroEstilo.fontSize = std::max(s, 9.0);

    // The margin is the percent times 0.004 of the quadrant's size, so 10 gives 4% of the width on
    // each side.
    const double horizontal = m_cordel.pageMarginLeftPercent * 0.004 * quadrante.width;
    const double vertical = m_cordel.pageMarginTopPercent * 0.004 * quadrante.height;
    // Clipped to the quadrant: nothing is ever printed over a neighbouring page.
    return std::make_shared<ClipRect>(
        sized(quadrante.width, quadrante.height,
              padding(EdgeInsets{horizontal, vertical, horizontal, vertical},
                      column({expanded(column(std::move(coluna), CrossAxisAlignment::Stretch)),
                              center(text(QString::number(k), numeroEstilo))},
                             CrossAxisAlignment::Stretch))));
}

// All pictures are loaded first, in the order of paginas, because _buildQuadrante indexes them by
// position. Each imposed side becomes one A4 page, and finish runs once after the last page.
CordelPdfService::DocumentPtr CordelPdfService::gerarMiolo(const PedidoPdf& pedido) const {
    DocumentPtr document = CordelPdfRecursos::criarDocumento(
        m_cordel, protecaoEfetiva(pedido.protect), QStringLiteral("Miolo"), pedido.saida);
    const CordelPdfRecursos recursos(m_cordel, *document, *m_assets);
    const Fontes fontes = recursos.fontes(m_cordel.fonteMiolo);

    const auto& paginas = *m_cordel.paginas;
    std::vector<std::shared_ptr<PdfImage>> imagens(static_cast<size_t>(paginas.size()));
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        imagens[static_cast<size_t>(i)] = recursos.imagem(paginas[i]->imagemUrl);
    }

    const PageFormat a4 = PageFormat::a4();
    const Size quadrante{a4.width / 2, a4.height / 2};
    const auto folhas = ordemImposicao(static_cast<int>(paginas.size()));
    for (size_t index = 0; index < folhas.size(); ++index) {
        // The page range counts imposed sides (PDF pages), not booklet page numbers; a side that
        // was not asked for produces no page.
        const int numeroPdf = static_cast<int>(index) + 1;
        if (pedido.pageRange && !pedido.pageRange->contains(numeroPdf)) {
            continue;
        }
        Widgets camadas;
        for (int q = 0; q < 4; ++q) {
            Positioned::Place lugar;
            // q 0 and 1 fill the top half and q 2 and 3 the bottom half, left then right.
            lugar.left = q % 2 == 0 ? 0 : quadrante.width;
            lugar.top = q < 2 ? 0 : quadrante.height;
            lugar.width = quadrante.width;
            lugar.height = quadrante.height;
            camadas.push_back(std::make_shared<Positioned>(
                lugar, _buildQuadrante(folhas[index][static_cast<size_t>(q)], fontes, imagens,
                                       quadrante)));
        }
        // The guides are added last so they paint over all four quadrants.
        camadas.push_back(Positioned::fill(_drawGuiasDeCorte(m_settings)));
        layoutPage(*document, a4,
                   std::make_shared<ClipRect>(std::make_shared<Stack>(std::move(camadas))),
                   PageTheme{fontes.regular, fontes.bold});
    }
    document->finish();
    return document;
}

CordelPdfService::DocumentPtr
CordelPdfService::gerarPdfMioloAgora(std::optional<bool> protect,
                                     const PageRange& pageRange) const {
    // gerarPdfAgora sends conteudo on to gerarMiolo with this request.
    return gerarPdfAgora(TipoEnum::conteudo, PedidoPdf{{}, {}, protect, pageRange, nullptr});
}

QCoro::Task<CordelPdfService::DocumentPtr>
CordelPdfService::gerarPdfMiolo(std::optional<bool> protect, PageRange pageRange) const {
    // The service is a value: the worker gets its own copy.
    return gerarPdf(TipoEnum::conteudo, PedidoPdf{{}, {}, protect, pageRange, nullptr});
}

} // namespace trovaleza
