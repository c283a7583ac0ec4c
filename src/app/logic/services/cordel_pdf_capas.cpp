// The cover layouts shared by the cover sheet and the e-book.
#include "logic/services/cordel_pdf_capas.h"

#include "core/constants/app_info.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "data/services/template_registry.h"
#include "logic/services/pdf/pdf_document.h"
#include "logic/services/pdf/pdf_font.h"
#include "logic/utils/template_color.h"

#include <algorithm>
#include <climits>

namespace trovaleza {

using namespace pdf;

namespace {

// Offsets are fractions of the area's height and move up when positive; layout y grows down.
WidgetPtr subir(double fracao, double altura, WidgetPtr child) {
    // Translate shifts the child by the negated fraction of the height, so a positive offset moves
    // it up. For example, fracao 0.1 on an area 400 high moves the child 40 points up.
    return std::make_shared<Translate>(0, -fracao * altura, std::move(child));
}

// The white box is inserted first, so it is the bottom layer and every later layer is drawn over
// white wherever pictures leave gaps. Expand makes the stack fill whatever area the parent gives
// it.
WidgetPtr fundoBranco(Widgets camadas) {
    camadas.insert(camadas.begin(),
                   std::make_shared<DecoratedBox>(PdfColor::white(), std::nullopt, nullptr));
    return std::make_shared<Stack>(std::move(camadas), Alignment::topLeft(), StackFit::Expand);
}

// Fill stretches the picture over the whole box without keeping its aspect ratio. The borders and
// the full-screen picture use it so they cover their area edge to edge.
WidgetPtr preencher(const CordelPdfCapas::Imagem& imagem) {
    return std::make_shared<Image>(imagem, BoxFit::Fill);
}

// Contain keeps the aspect ratio and centres the picture, leaving empty bands on the sides where
// the proportions differ from the box's.
WidgetPtr conter(const CordelPdfCapas::Imagem& imagem) {
    return std::make_shared<Image>(imagem, BoxFit::Contain, Alignment::center());
}

// `m` is a fraction of each dimension, not a fixed distance. For example, m 0.05 on a 300 x 400
// area insets 15 points left and right and 20 points top and bottom.
WidgetPtr margem(double m, double largura, double altura, WidgetPtr child) {
    return padding(EdgeInsets::symmetric(m * largura, m * altura), std::move(child));
}

// The back cover's texts: the three named alignments, anything else justified.
TextAlign alinhamentoOuJustificado(const QString& valor) {
    // Comparisons are exact and case-sensitive, so "Left" or an empty value is justified.
    if (valor == QStringLiteral("left")) {
        return TextAlign::Left;
    }
    if (valor == QStringLiteral("center")) {
        return TextAlign::Center;
    }
    if (valor == QStringLiteral("right")) {
        return TextAlign::Right;
    }
    return TextAlign::Justify;
}

// A flexible text block: "left", "right" and "justify", anything else centred.
TextAlign alinhamentoOuCentro(const QString& valor) {
    // "center" has no test of its own: it reaches the default, like any unknown or empty value.
    if (valor == QStringLiteral("left")) {
        return TextAlign::Left;
    }
    if (valor == QStringLiteral("right")) {
        return TextAlign::Right;
    }
    if (valor == QStringLiteral("justify")) {
        return TextAlign::Justify;
    }
    return TextAlign::Center;
}

// Builds one span in a single style. The fit tag is always set, even when `marca` is empty, so any
// field that must appear in the fit report passes its name here.
WidgetPtr texto(const QString& conteudo, const std::shared_ptr<PdfFont>& fonte, double tamanho,
                TextAlign alinhamento, std::optional<PdfColor> cor = std::nullopt,
                double espacamento = 0, const QString& marca = QString()) {
    TextStyle estilo;
    estilo.font = fonte;
    estilo.fontSize = tamanho;
    estilo.color = cor;
    estilo.lineSpacing = espacamento;
    auto rich =
        std::make_shared<RichText>(std::vector<TextSpan>{{conteudo, estilo}}, alinhamento);
    rich->setFitTag(marca);
    return rich;
}

// A framed box with a picture fitted in it, or a small placeholder text.
WidgetPtr caixaComImagem(const CordelPdfCapas::Imagem& imagem,
                         const std::shared_ptr<PdfFont>& fonte, const QString& marcador) {
    // An Imagem that tests false gets the placeholder at size 8, centred, so the framed box still
    // shows where the picture would go.
    WidgetPtr conteudo =
        imagem ? conter(imagem) : center(texto(marcador, fonte, 8, TextAlign::Center));
    // No fill, only a black border half a point wide.
    return std::make_shared<DecoratedBox>(std::nullopt, BorderSide{PdfColor::black(), 0.5},
                                          std::move(conteudo));
}

// A block's flex is clamped to 1..INT_MAX before narrowing to int, so a zero, negative or
// oversized model value never gives a zero or wrapped share. For example, flex 0 gives 1 and flex
// 5 stays 5.
int partes(qint64 flex) {
    return static_cast<int>(std::clamp<qint64>(flex, 1, INT_MAX));
}

// Both the type "flexivel" and rows that are present are needed. A cover typed flexible but
// without rows falls back to the classic layout.
bool flexivel(const QString& tipo, const std::optional<LinhasFlexiveis>& linhas) {
    return tipo == QStringLiteral("flexivel") && linhas.has_value();
}

} // namespace

// For example, numero 3 and campo "versos" give "pagina:3|versos".
QString marcaPagina(qint64 numero, const QString& campo) {
    return QStringLiteral("pagina:") + QString::number(numero) + QLatin1Char('|') + campo;
}

// The credit goes through the same normalisation as the other printed texts before it is drawn.
QString CordelPdfCapas::textoCredito() {
    return CordelPdfService::normalizarTextoParaPdf(QStringLiteral("Feito com Trovaleza ") +
                                                    QChar(0x2022) + QLatin1Char(' ') +
                                                    AppInfo::webAddress());
}

PdfColor CordelPdfCapas::corDoModelo(const QString& texto) {
    // An unparsable colour throws instead of falling back, and the message quotes the offending
    // text so the bad template value can be found.
    const std::optional<TemplateColor> cor = parseTemplateColor(texto);
    if (!cor) {
        throw Error(QStringLiteral("Cor de texto inválida no modelo da capa: \"") + texto +
                    QStringLiteral("\""));
    }
    return PdfColor::rgb(cor->red, cor->green, cor->blue, cor->alpha);
}

// ---------------------------------------------------------------------------------------------
// Classic front cover

WidgetPtr CordelPdfCapas::_renderizarTituloCapa(const QString& conteudo,
                                                const std::shared_ptr<PdfFont>& fonte,
                                                const PdfColor& cor, double alturaMaxima,
                                                double larguraLinha, double tamanho) const {
    // Text without a newline still yields one line, so an empty title produces one empty box
    // rather than none.
    const QStringList linhas = CordelPdfService::_sanitizarTexto(conteudo).split(QLatin1Char('\n'));
    // Every line gets the same height: the maximum height shared by the line count, clamped to
    // 0..tamanho. For example, 84 points over 3 lines gives 28, so a requested 40 becomes 28 while
    // a requested 20 stays 20.
    const double tamanhoLinha =
        std::clamp(alturaMaxima / static_cast<double>(linhas.size()), 0.0, std::max(0.0, tamanho));
    Widgets caixas;
    for (const QString& linha : linhas) {
        TextStyle estilo;
        estilo.font = fonte;
        estilo.fontSize = tamanhoLinha;
        // A line wider than its box would wrap inside a box one line high and lose its words:
        // its type is reduced until it fits the width (the box keeps its height).
        const double largura = fonte->width(linha.toStdU32String()) * tamanhoLinha;
        // Requiring largura > 0 avoids dividing by zero on an empty line. The 0.999 leaves a
        // little slack against rounding. For example, size 28 with a measured width of 300 in a
        // 200-wide box gives 28 x 200 / 300 x 0.999, about 18.65.
        if (largura > larguraLinha && largura > 0) {
            estilo.fontSize = tamanhoLinha * larguraLinha / largura * 0.999;
        }
        estilo.color = cor;
        std::vector<TextSpan> spans;
        // Each code point becomes its own span, and all of them share the line's style.
        for (char32_t c : linha.toStdU32String()) {
            spans.push_back({QString::fromStdU32String(std::u32string(1, c)), estilo});
        }
        // An empty line still gets one empty span, so its box is built and the blank line keeps
        // its height.
        if (spans.empty()) {
            spans.push_back({QString(), estilo});
        }
        // Each box is larguraLinha x tamanhoLinha, so the column of lines is never taller than
        // alturaMaxima.
        caixas.push_back(
            sized(larguraLinha, tamanhoLinha,
                  center(std::make_shared<RichText>(std::move(spans), TextAlign::Center, true))));
    }
    return column(std::move(caixas), CrossAxisAlignment::Center, MainAxisSize::Min);
}

WidgetPtr CordelPdfCapas::_conteudoCapa(const Fontes& fontes, const Imagem& imagem,
                                        const Imagem& borda, double W, double H) const {
    // Dereferences the optional cover model: it must be present before any classic front cover is
    // built.
    const CapaModel& capa = *m_cordel.capa;
    const TemplateDefinition modelo = TemplateRegistry::getCapa(capa.templateId);
    const PdfColor cor = corDoModelo(modelo.textColorOrDefault());
    const bool telaCheia = modelo.isFullScreenImageOrDefault();
    // The setting is a percentage: 5 becomes 0.05 per side, applied to both width and height by
    // margem.
    const double m = capa.imagemMargemPercent / 100;

    // The title lines are 0.9 x W wide, never wider than the column that holds them.
    const double larguraTitulo =
        std::min(0.9 * W, std::max(0.0, (telaCheia ? W : W * (1 - 2 * m)) - 0.1 * W));

    // The column runs: top spacer, author, title, expanding picture area, footer, bottom spacer.
    // For the title width with W 300 and m 0.05 on a framed cover: min(270, 270 - 30) = 240; with
    // a full-screen picture: min(270, 300 - 30) = 270.
    Widgets coluna;
    coluna.push_back(sized({}, 0.035 * H));
    // The author is uppercased in a box 0.07 x H high. Its font size scales with H through the
    // model's multiplier, so the same model fits a quadrant or a whole page.
    if (modelo.hasAutorOrDefault()) {
        coluna.push_back(
            subir(capa.autorOffsetY, H,
                  sized({}, 0.07 * H,
                        center(CordelPdfService::_renderizarTextoSeguro(
                            capa.autor.toUpper(), capa.boldAutor ? fontes.bold : fontes.regular,
                            capa.fontSizeAutorMultiplier * H, cor, 0.07 * H,
                            QStringLiteral("capa|autor"))))));
    }
    if (modelo.hasTituloOrDefault()) {
        // The title's maximum height of 0.21 x H is both the cap on its box and the height split
        // among its lines, so the two agree.
        coluna.push_back(subir(
            capa.tituloOffsetY, H,
            std::make_shared<ConstrainedBox>(
                BoxConstraints{0, kInfinity, 0, 0.21 * H},
                _renderizarTituloCapa(capa.titulo, capa.boldTitulo ? fontes.bold : fontes.regular,
                                      cor, 0.21 * H, larguraTitulo,
                                      capa.fontSizeTituloMultiplier * H))));
    }
    // Without a picture the expanded slot still holds an empty box. It takes the spare height,
    // which keeps the footer at the bottom.
    WidgetPtr areaImagem = sized({}, {});
    // A full-screen picture is drawn as a background layer further down, not in the column.
    if (!telaCheia && imagem) {
        areaImagem =
            subir(capa.imagemOffsetY, H, padding(EdgeInsets::symmetric(0, 10), conter(imagem)));
    }
    coluna.push_back(expanded(areaImagem));
    if (modelo.hasRodapeOrDefault()) {
        coluna.push_back(
            subir(capa.rodapeOffsetY, H,
                  sized({}, 0.065 * H,
                        center(CordelPdfService::_renderizarTextoSeguro(
                            capa.rodape, capa.boldRodape ? fontes.bold : fontes.regular,
                            capa.fontSizeRodapeMultiplier * H, cor, 0.065 * H,
                            QStringLiteral("capa|rodape"))))));
    }
    coluna.push_back(sized({}, 0.035 * H));

    // The content is inset 5% of each dimension inside the cover, and the column centres it
    // vertically.
    WidgetPtr conteudo = padding(EdgeInsets::symmetric(0.05 * W, 0.05 * H),
                                 column(std::move(coluna), CrossAxisAlignment::Center,
                                        MainAxisSize::Max, MainAxisAlignment::Center));

    Widgets camadas;
    // Layers run from bottom to top: white (added by fundoBranco), full-screen picture inside the
    // margin, border, then the texts.
    if (telaCheia && imagem) {
        camadas.push_back(margem(m, W, H, preencher(imagem)));
    }
    if (borda) {
        camadas.push_back(preencher(borda));
    }
    camadas.push_back(std::move(conteudo));
    WidgetPtr capaInteira = fundoBranco(std::move(camadas));
    // A full-screen picture carries the margin itself; otherwise the whole cover is inset.
    return telaCheia ? capaInteira : margem(m, W, H, capaInteira);
}

// ---------------------------------------------------------------------------------------------
// Classic back cover

WidgetPtr CordelPdfCapas::_conteudoContraCapa(const Fontes& fontes, const Imagem& logo,
                                              const Imagem& apoio, const Imagem& borda, double W,
                                              double H) const {
    // Both covers' models must be present: the back cover reads the front cover's margin, so the
    // two covers are inset alike.
    const CordelModel& cordel = m_cordel;
    const ContraCapaModel& contra = *cordel.contraCapa;
    const TemplateDefinition modelo = TemplateRegistry::getContraCapa(contra.templateId);
    const double m = cordel.capa->imagemMargemPercent / 100;

    const auto fonteBiografia = contra.boldBiografia ? fontes.bold : fontes.regular;
    // The biography is a lambda taking the font size because the layout without images adds the
    // template's size offset.
    auto biografia = [&](double tamanho) {
        return subir(contra.biografiaOffsetY, H,
                     texto(CordelPdfService::normalizarTextoParaPdf(contra.biografia),
                           fonteBiografia, tamanho,
                           alinhamentoOuJustificado(contra.biografiaTextAlign), PdfColor::black(),
                           0, QStringLiteral("contracapa|biografia")));
    };
    WidgetPtr contatos =
        subir(contra.contatosOffsetY, H,
              texto(CordelPdfService::normalizarTextoParaPdf(contra.contatos),
                    contra.boldContatos ? fontes.bold : fontes.regular, contra.contatosFontSize,
                    alinhamentoOuJustificado(contra.contatosTextAlign), PdfColor::black(), 0,
                    QStringLiteral("contracapa|contatos")));

    Widgets coluna;
    // Without images the biography takes all spare height above the contacts. With images the top
    // row is 0.25 x H, holding the biography beside a 60 x 80 logo box, and the support box takes
    // the remaining height.
    if (modelo.hideImagesOrDefault()) {
        coluna.push_back(expanded(
            biografia(contra.biografiaFontSize + modelo.biografiaFontSizeOffsetOrDefault())));
        coluna.push_back(sized({}, 10));
        coluna.push_back(contatos);
    } else {
        WidgetPtr caixaLogo =
            subir(contra.logoOffsetY, H,
                  sized(60, 80, caixaComImagem(logo, fontes.regular, QStringLiteral("LOGO"))));
        coluna.push_back(
            sized({}, 0.25 * H,
                  row({expanded(biografia(contra.biografiaFontSize)), sized(10, {}), caixaLogo},
                      CrossAxisAlignment::Start)));
        coluna.push_back(
            expanded(subir(contra.imagensApoioOffsetY, H,
                           caixaComImagem(apoio, fontes.regular,
                                          QStringLiteral("APOIO / PATROC") + QChar(0x00CD) +
                                              QStringLiteral("NIO")))));
        coluna.push_back(sized({}, 10));
        coluna.push_back(contatos);
    }

    Widgets camadas;
    if (borda) {
        camadas.push_back(preencher(borda));
    }
    // Stretch gives every child the full inner width, so the justified texts span the cover.
    camadas.push_back(padding(EdgeInsets::symmetric(0.05 * W, 0.05 * H),
                              column(std::move(coluna), CrossAxisAlignment::Stretch)));
    return margem(m, W, H, fundoBranco(std::move(camadas)));
}

// ---------------------------------------------------------------------------------------------
// Flexible layout

WidgetPtr CordelPdfCapas::_renderizarBlocoPdf(const CapaBlocoModel& bloco, const Fontes& fontes,
                                              const ImagensBlocos& imagens,
                                              const QString& pagina) const {
    // A text block has no colour of its own (nullopt). It is tagged only when a page name is
    // given, e.g. "capa|bloco:" followed by the block id.
    if (bloco.tipo == TipoBloco::texto) {
        return texto(CordelPdfService::normalizarTextoParaPdf(bloco.texto),
                     bloco.bold ? fontes.bold : fontes.regular, bloco.fontSize,
                     alinhamentoOuCentro(bloco.textAlign), std::nullopt, 0,
                     pagina.isEmpty() ? QString() : pagina + QStringLiteral("|bloco:") + bloco.id);
    }
    // A picture block is 180 points high when its height is unset. A missing or empty picture
    // leaves a sized box with no child, so the space stays reserved but blank.
    const auto found = imagens.find(bloco.id);
    return sized({}, bloco.altura.value_or(180),
                 found != imagens.end() && found->second ? conter(found->second) : nullptr);
}

WidgetPtr CordelPdfCapas::_conteudoFlexivelPdf(const LinhasFlexiveis& linhas, const Fontes& fontes,
                                               const ImagensBlocos& imagens, const Imagem& borda,
                                               double W, double H, const QString& pagina) const {
    // Uses the front cover's margin even when laying out the back cover.
    const double m = m_cordel.capa->imagemMargemPercent / 100;
    Widgets coluna;
    for (const auto& linha : linhas) {
        const auto& blocos = linha->blocos;
        // An empty row is skipped entirely, including its vertical spacing.
        if (blocos.isEmpty()) {
            continue;
        }
        if (blocos.size() == 1) {
            coluna.push_back(_renderizarBlocoPdf(*blocos[0], fontes, imagens, pagina));
        } else {
            // A row shows at most two blocks.
            coluna.push_back(
                row({expanded(_renderizarBlocoPdf(*blocos[0], fontes, imagens, pagina),
                              partes(blocos[0]->flex)),
                     sized(8, {}),
                     expanded(_renderizarBlocoPdf(*blocos[1], fontes, imagens, pagina),
                              partes(blocos[1]->flex))},
                    CrossAxisAlignment::Center));
        }
        // Negative spacing from the model is clamped to zero instead of pulling the next row up.
        coluna.push_back(sized({}, std::max(0.0, linha->espacamentoVertical)));
    }

    Widgets camadas;
    if (borda) {
        camadas.push_back(preencher(borda));
    }
    // The inset is 4% of the width when a border is drawn and 2% without one.
    camadas.push_back(padding(EdgeInsets::all((borda ? 0.04 : 0.02) * W),
                              column(std::move(coluna), CrossAxisAlignment::Stretch)));
    return margem(m, W, H, fundoBranco(std::move(camadas)));
}

// ---------------------------------------------------------------------------------------------
// Credit line and quadrant

WidgetPtr CordelPdfCapas::_buildCreditoTrovaleza(const std::shared_ptr<PdfFont>& fonte) const {
    // Returning null lets the caller leave the credit layer out altogether.
    if (!m_settings.mostrarCreditosTrovaleza) {
        return nullptr;
    }
    // "Bold weight with the regular face": the regular font draws the line.
    WidgetPtr faixa = std::make_shared<DecoratedBox>(
        PdfColor::white(), std::nullopt,
        padding(EdgeInsets{4, 1, 4, 1}, texto(textoCredito(), fonte, 5.5, TextAlign::Left,
                                              PdfColor::rgb(0x44, 0x44, 0x44))));
    // A quarter turn clockwise: read from top to bottom, letter tops to the right.
    return std::make_shared<RotatedBox>(1, faixa);
}

// An editor picture, when present, takes precedence over both the classic and the flexible
// layouts.
WidgetPtr CordelPdfCapas::_buildQuadranteCapa(bool frente, const Recursos& recursos, double W,
                                              double H, BoxFit ajustePng) const {
    const CordelModel& cordel = m_cordel;
    WidgetPtr conteudo;
    const Imagem& png = frente ? recursos.capaPng : recursos.contraCapaPng;
    if (png) {
        conteudo = std::make_shared<Image>(png, ajustePng, Alignment::center());
    } else if (frente) {
        const CapaModel& capa = *cordel.capa;
        // Each cover draws with its own fonts, block pictures and border. The page name "capa" or
        // "contracapa" tags its text blocks in the fit report.
        conteudo =
            flexivel(capa.tipoDiagramacao, capa.linhasFlexiveis)
                ? _conteudoFlexivelPdf(*capa.linhasFlexiveis, recursos.fontesCapa,
                                       recursos.blocosCapa, recursos.bordaCapa, W, H,
                                       QStringLiteral("capa"))
                : _conteudoCapa(recursos.fontesCapa, recursos.imagemCapa, recursos.bordaCapa, W, H);
    } else {
        const ContraCapaModel& contra = *cordel.contraCapa;
        conteudo =
            flexivel(contra.tipoDiagramacao, contra.linhasFlexiveis)
                ? _conteudoFlexivelPdf(*contra.linhasFlexiveis, recursos.fontesContraCapa,
                                       recursos.blocosContraCapa, recursos.bordaContraCapa, W, H,
                                       QStringLiteral("contracapa"))
                : _conteudoContraCapa(recursos.fontesContraCapa, recursos.logo, recursos.apoio,
                                      recursos.bordaContraCapa, W, H);
    }
    Widgets camadas{conteudo};
    // Only the back cover carries the credit.
    if (!frente) {
        if (WidgetPtr credito = _buildCreditoTrovaleza(recursos.fontesContraCapa.regular)) {
            // Top and bottom 0 stretch the slot over the whole height, right 2 keeps it 2 points
            // from the edge, and center places the rotated strip halfway down.
            Positioned::Place lugar;
            lugar.top = 0;
            lugar.bottom = 0;
            lugar.right = 2;
            camadas.push_back(std::make_shared<Positioned>(lugar, center(credito)));
        }
    }
    // Clipped: an offset never carries one cover over its neighbour.
    return std::make_shared<ClipRect>(sized(W, H, fundoBranco(std::move(camadas))));
}

// ---------------------------------------------------------------------------------------------
// E-book inner page

WidgetPtr CordelPdfCapas::paginaEbook(const PaginaModel& pagina, const Fontes& fontes,
                                      const Imagem& imagem, double W, double H) const {
    const CordelModel& cordel = m_cordel;
    const TemplateDefinition modelo = TemplateRegistry::getPagina(pagina.templateId);

    Widgets coluna;
    // A page without a title counts as empty, so its header is skipped even when the template has
    // one.
    const QString titulo = pagina.tituloPagina.value_or(QString());
    if (modelo.hasHeaderOrDefault() && !titulo.isEmpty()) {
        coluna.push_back(CordelPdfService::_renderizarTextoSeguro(
            titulo, fontes.regular,
            modelo.headerFontSizeOrDefault() * pagina.headerFontSizeMultiplier, std::nullopt,
            std::nullopt, marcaPagina(pagina.numeroPagina, QStringLiteral("header"))));
        coluna.push_back(sized({}, 6));
    }
    if (modelo.hasDividerOrDefault()) {
        coluna.push_back(sized({}, 4));
        coluna.push_back(std::make_shared<Divider>(8, 0.5));
    }
    if (modelo.hasImageOrDefault()) {
        WidgetPtr conteudo =
            imagem
                ? conter(imagem)
                : center(texto(QStringLiteral("SEM IMAGEM"), fontes.regular, 8, TextAlign::Left));
        // A negative template image height is clamped to zero. Without a picture the slot shows a
        // small placeholder so the reserved area stays visible.
        coluna.push_back(sized({}, std::max(0.0, modelo.imageHeightOrDefault()), conteudo));
        coluna.push_back(sized({}, 8));
    }
    // Line spacing is (1.5 - fatorEspacamento(fonteMiolo)) x s. For example, with s 12 and a
    // factor of 1.2 it would be 3.6.
    const double s = pagina.fontSize;
    auto corpo = std::make_shared<RichText>(
        std::vector<TextSpan>{
            {CordelPdfService::normalizarTextoParaPdf(pagina.texto),
             TextStyle{pagina.bold ? fontes.bold : fontes.regular, false, s, std::nullopt,
                       (1.5 - CordelPdfService::fatorEspacamento(cordel.fonteMiolo)) * s}}},
        alinhamentoOuJustificado(pagina.textAlign));
    const qint64 numero = pagina.numeroPagina;
    // Tags the verses for the fit report, e.g. "pagina:7|versos".
    corpo->setFitTag(marcaPagina(numero, QStringLiteral("versos")));
    // Text that does not fit is cut on this page and not carried to another one; the handler only
    // logs the page number.
    corpo->setOverflowHandler([numero] {
        log::warning(QStringLiteral("O texto da página do e-book não cabe na página e foi cortado"),
                     QString::number(numero));
    });
    coluna.push_back(expanded(corpo));

    // Margins are the setting times 0.004 of the dimension. For example, 10 on a width of 420
    // gives 16.8 points on each side.
    const double horizontal = cordel.pageMarginLeftPercent * 0.004 * W;
    const double vertical = cordel.pageMarginTopPercent * 0.004 * H;
    // The page's column takes all height above the number. The number is centred at the body size,
    // but never below 18.
    return sized(W, H,
                 padding(EdgeInsets{horizontal, vertical, horizontal, vertical},
                         column({expanded(column(std::move(coluna), CrossAxisAlignment::Stretch)),
                                 center(texto(QString::number(numero), fontes.regular,
                                              std::max(s, 18.0), TextAlign::Left))},
                                CrossAxisAlignment::Stretch)));
}

} // namespace trovaleza
