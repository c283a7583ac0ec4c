#include "presentation/widgets/page_views/page_layout.h"

#include "logic/utils/template_color.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace trovaleza::pageviews {

namespace {

constexpr double W = kPageWidth;
constexpr double H = kPageHeight;

TextStyle makeStyle(const QString& family, double units, bool bold, Qt::Alignment alignment,
                    const QColor& color, const QStringList& fallbacks = {},
                    std::optional<double> lineHeightFactor = std::nullopt) {
    TextStyle style;
    style.font = pageFont(family, units, bold, fallbacks);
    style.alignment = alignment;
    style.color = color;
    if (lineHeightFactor)
        style.lineHeight = *lineHeightFactor * units;
    return style;
}

TextBox textBox(const QRectF& rect, double units, TextStyle style) {
    return TextBox{rect, units, std::move(style)};
}

// A field that grows with its text is measured no taller than this: twice the page, beyond which
// nothing more of it, or of what it pushes down, is on the page.
constexpr double kTallestField = 2 * kPageHeight;

// A field's height for its text: the measured lines, at most `maxLines` of them (0: no limit).
// A text taller than kTallestField is measured only that far.
double fieldHeight(const QString& text, const TextStyle& style, double width, int maxLines = 0) {
    const TextMeasure m = measureTextWithin(text, style, width, kTallestField, maxLines);
    if (maxLines > 0 && m.lines > maxLines)
        return m.height * maxLines / m.lines;
    return m.height;
}

// The sizes a shrinking text tries, from `start` down by 0.5 while above 8, and the first one at
// or below 8 last; the same subtractions the stepping makes, so the sizes are exactly its own.
std::vector<double> shrinkSteps(double start) {
    std::vector<double> steps{start};
    while (steps.back() > 8)
        steps.push_back(steps.back() - 0.5);
    return steps;
}

// The first of `steps` at which `fits` holds, the last one when none before it does. A smaller
// size never wraps into more lines nor grows taller (design metrics scale every advance with
// the size), so the sizes that fit are the tail of the steps and a bisection finds the first.
// With a guess, the search starts there and widens its steps until it brackets the answer: a
// good guess costs two measures.
double firstFitting(const std::vector<double>& steps, const std::function<bool(double)>& fits,
                    std::optional<size_t> guess = std::nullopt) {
    size_t lo = 0;                // the sizes before lo do not fit
    size_t hi = steps.size() - 1; // the last size is taken whether it fits or not
    if (guess && *guess > 0 && *guess < hi) {
        size_t g = *guess;
        if (fits(steps[g])) {
            hi = g;
            for (size_t stride = 1; hi > 0; stride *= 2) {
                const size_t at = hi > stride ? hi - stride : 0;
                if (!fits(steps[at])) {
                    lo = at + 1;
                    break;
                }
                hi = at;
            }
        } else {
            lo = g + 1;
            for (size_t stride = 1; lo < hi; stride *= 2) {
                const size_t at = std::min(hi, lo + stride - 1);
                if (at == hi || fits(steps[at])) {
                    hi = at;
                    break;
                }
                lo = at + 1;
            }
        }
    } else {
        if (fits(steps[lo]))
            return steps[lo];
        ++lo;
    }
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (fits(steps[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return steps[hi];
}

RoundButton insideTopRight(const QRectF& box, double inset, double radius) {
    return {QRectF(box.right() - inset - 2 * radius, box.top() + inset, 2 * radius, 2 * radius)};
}

QRectF inset(const QRectF& box, double dx, double dy) {
    QRectF r = box.adjusted(dx, dy, -dx, -dy);
    r.setWidth(std::max(0.0, r.width()));
    r.setHeight(std::max(0.0, r.height()));
    return r;
}

} // namespace

QRectF badgeRect(const QRectF& box) {
    return QRectF(box.right() - kBadgeInset - kBadgeSize, box.top() + kBadgeInset, kBadgeSize,
                  kBadgeSize);
}

// ---------------------------------------------------------------------------------------------

PaginaLayout layoutPagina(const PaginaLayoutInput& in) {
    const PaginaModel& p = in.pagina;
    const QStringList fallbacks = innerPageFallbacks(in.fonteMiolo);
    const QColor color = in.modoEdicao ? kText87 : QColor(Qt::black);

    PaginaLayout out;
    const double ml = in.marginLeftPercent * 0.004 * W;
    const double mt = in.marginTopPercent * 0.004 * H;
    out.column = inset(QRectF(0, 0, W, H), ml, mt);
    const QRectF& col = out.column;

    const double numeroUnits = std::max(p.fontSize / 2, 9.0);
    TextStyle numeroStyle =
        makeStyle(in.fonteMiolo, numeroUnits, true, Qt::AlignHCenter, color, fallbacks);
    const double numeroHeight =
        fieldHeight(QString::number(p.numeroPagina), numeroStyle, col.width());
    out.numero = textBox(QRectF(col.left(), col.bottom() - numeroHeight, col.width(), numeroHeight),
                         numeroUnits, std::move(numeroStyle));
    const double contentBottom = out.numero.rect.top() - 5;

    double y = col.top();
    if (in.modelo.hasHeaderOrDefault()) {
        const double units = in.modelo.headerFontSizeOrDefault() * p.headerFontSizeMultiplier / 2;
        TextStyle style = makeStyle(in.fonteMiolo, units, true, Qt::AlignHCenter, color, fallbacks);
        const QString text = in.headerText.value_or(p.tituloPagina.value_or(QString()));
        const double h = fieldHeight(text.isEmpty() ? kHeaderHint : text, style, col.width());
        out.header = textBox(QRectF(col.left(), y, col.width(), h), units, std::move(style));
        y += h + 4;
    }
    if (in.modelo.hasDividerOrDefault()) {
        out.dividerBand = QRectF(col.left(), y, col.width(), 8);
        y += 8;
    }
    if (in.modelo.hasImageOrDefault()) {
        const double h = std::max(0.0, in.modelo.imageHeightOrDefault() / 2);
        out.imagem = QRectF(col.left(), y, col.width(), h);
        out.imagemCrop = insideTopRight(*out.imagem, 5, 9);
        y += h + 6;
    }
    const double bodyUnits = p.fontSize / 2;
    out.body =
        textBox(QRectF(col.left(), y, col.width(), std::max(0.0, contentBottom - y)), bodyUnits,
                makeStyle(in.fonteMiolo, bodyUnits, p.bold, textAlignFrom(p.textAlign), color,
                          fallbacks, 1.5));
    out.badge = badgeRect(QRectF(0, 0, W, H));
    return out;
}

// ---------------------------------------------------------------------------------------------

double calcularAlturaTexto(const TextStyle& style, const QString& text, double size, double width) {
    if (text.isEmpty())
        return 0;
    TextStyle sized = style;
    sized.font = resizedPageFont(style.font, size);
    if (style.lineHeight)
        sized.lineHeight.reset(); // measured as the field draws it: no fixed lines on covers
    return measureText(text, sized, width).height;
}

double calcularTamanhoFonteAutoShrink(int maxLines, const TextStyle& style, const QString& text,
                                      double width, double start) {
    if (text.isEmpty())
        return start;
    std::vector<double> steps = shrinkSteps(start);
    steps.back() = 8; // below the sizes above 8, 8 itself
    TextStyle sized = style;
    return firstFitting(steps, [&](double s) {
        sized.font = resizedPageFont(style.font, s);
        return measureTextWithin(text, sized, width, std::numeric_limits<double>::infinity(),
                                 maxLines)
                   .lines <= maxLines;
    });
}

namespace {

// The cover title's size: the largest of its steps at which it is at most `maxHeight` tall.
double shrinkTitle(const TextStyle& style, const QString& text, double start, double width,
                   double maxHeight) {
    if (text.isEmpty())
        return start;
    TextStyle sized = style;
    sized.lineHeight.reset(); // measured as the field draws it: no fixed lines on covers
    const auto height = [&](double s) {
        sized.font = resizedPageFont(style.font, s);
        return measureTextWithin(text, sized, width, maxHeight).height;
    };
    const auto fits = [&](double s) { return height(s) <= maxHeight; };
    const std::vector<double> steps = shrinkSteps(start);
    if (shownLength(text, {2048, 16}) == text.size() || steps.size() < 3)
        return firstFitting(steps, fits);
    // A text that costs much to lay out (long, or with emoji) is measured at the smallest size
    // first: too tall there, it takes that size; otherwise its height there tells about where it
    // fits (a wrapped text's height grows with the square of its size), and the search starts
    // at that size.
    const double smallest = height(steps.back());
    if (smallest > maxHeight)
        return steps.back();
    const double estimate = steps.back() * std::sqrt(maxHeight / std::max(smallest, 1.0));
    const double index = std::ceil((start - estimate) / 0.5);
    return firstFitting(steps, fits,
                        size_t(std::clamp(index, 0.0, double(steps.size() - 1))));
}

} // namespace

QColor coverTextColor(const QString& textColor) {
    // The screen drops every "#" ("##00FF00" is green); the digits are then read as the print
    // reads them.
    const std::optional<TemplateColor> c =
        parseTemplateColor(QString(textColor).remove(QLatin1Char('#')));
    if (!c)
        return QColor(Qt::black);
    return QColor(c->red, c->green, c->blue, c->alpha);
}

CapaLayout layoutCapa(const CapaLayoutInput& in) {
    const CapaModel& capa = in.capa;
    const TemplateDefinition& t = in.modelo;
    const double m = capa.imagemMargemPercent / 100;
    const double h = 0.035 * H;
    const bool hasAutor = t.hasAutorOrDefault();
    const bool hasTitulo = t.hasTituloOrDefault();
    const bool hasRodape = t.hasRodapeOrDefault();

    CapaLayout out;
    out.fullScreen = t.isFullScreenImageOrDefault();
    out.color = coverTextColor(t.textColorOrDefault());
    out.shadow = t.hasTextShadowOrDefault();
    const QRectF page(0, 0, W, H);
    out.content = out.fullScreen ? page : inset(page, W * m, H * m);
    const double colLeft = out.content.left() + 0.05 * W;
    const double colWidth = std::max(0.0, out.content.width() - 0.1 * W);
    // Texts are sized at 0.9 W, but never wider than the column that shows them (a cover margin
    // narrows it): sized wider, a one-line author would wrap, and be cut, in its field.
    const double w = std::min(0.9 * W, colWidth);

    auto style = [&](bool bold, double units) {
        return makeStyle(in.fonteCapa, units, bold, Qt::AlignHCenter, out.color);
    };
    // Sized at w, placed at the column's width; 2 of padding above and below the text.
    auto field = [&](double top, TextStyle st, double units, const QString& text, int maxLines) {
        const double fh = fieldHeight(text, st, colWidth, maxLines) + 4;
        return textBox(QRectF(colLeft, top, colWidth, fh), units, std::move(st));
    };

    double y = out.content.top() + h;
    if (hasAutor) {
        const double s = calcularTamanhoFonteAutoShrink(1, style(capa.boldAutor, 8), capa.autor, w,
                                                        capa.fontSizeAutorMultiplier * H);
        out.autor = field(y, style(capa.boldAutor, s), s, capa.autor, 1);
        y += out.autor->rect.height() + 4;
    }
    if (hasTitulo) {
        double s = capa.fontSizeTituloMultiplier * H;
        out.tituloStart = s;
        const double L = std::clamp(
            H - (2 * h + (hasAutor ? 0.07 * H : 0) + (hasRodape ? 0.1 * H : 0) + 12), 0.0, H);
        out.tituloAlturaMaxima = std::clamp(L - 0.3 * H, 0.0, L);
        s = shrinkTitle(style(capa.boldTitulo, s), capa.titulo, s, w, out.tituloAlturaMaxima);
        out.titulo = field(y, style(capa.boldTitulo, s), s, capa.titulo, 0);
        y += out.titulo->rect.height() + 4;
    }
    double bottom = out.content.bottom() - h;
    if (hasRodape) {
        const double s = calcularTamanhoFonteAutoShrink(2, style(capa.boldRodape, 8), capa.rodape,
                                                        w, capa.fontSizeRodapeMultiplier * H);
        TextBox box = field(0, style(capa.boldRodape, s), s, capa.rodape, 2);
        box.rect.moveBottom(bottom);
        bottom = box.rect.top();
        out.rodape = std::move(box);
    }
    const double pictureBottom = bottom - 4;

    if (out.fullScreen) {
        out.imagem = inset(page, W * m, H * m); // never moved
        // 50 from the left, below the author line and the title so that it covers neither,
        // and above the footer while there is room for it.
        const double top = out.content.top() + 10;
        const double cropTop = std::clamp(y, top, std::max(top, pictureBottom - 36));
        out.imagemCrop = {QRectF(out.content.left() + 50, cropTop, 36, 36)};
    } else {
        out.imagem = QRectF(colLeft, y, colWidth, std::max(0.0, pictureBottom - y));
        out.imagem.translate(0, -capa.imagemOffsetY * H);
        out.imagemCrop = insideTopRight(out.imagem, 5, 18);
    }
    if (out.autor)
        out.autor->rect.translate(0, -capa.autorOffsetY * H);
    if (out.titulo)
        out.titulo->rect.translate(0, -capa.tituloOffsetY * H);
    if (out.rodape)
        out.rodape->rect.translate(0, -capa.rodapeOffsetY * H);
    if (out.titulo) {
        const QRectF& t = out.titulo->rect;
        const double end = std::min(H, out.rodape ? out.rodape->rect.top() - 4 : pictureBottom);
        out.tituloEspaco = QRectF(t.left(), t.top(), t.width(), std::max(0.0, end - t.top()));
    }
    out.badge = badgeRect(out.content);
    return out;
}

// ---------------------------------------------------------------------------------------------

ContraCapaLayout layoutContraCapa(const ContraCapaLayoutInput& in) {
    const ContraCapaModel& c = in.contraCapa;
    const double m = in.margemCapaPercent / 100;
    const QColor color = in.modoEdicao ? kText87 : QColor(Qt::black);

    ContraCapaLayout out;
    out.hideImages = in.modelo.hideImagesOrDefault();
    out.content = inset(QRectF(0, 0, W, H), W * m, H * m);
    out.inner = inset(out.content, 0.07 * W, 0.07 * W);
    const QRectF& inner = out.inner;

    TextStyle contatosStyle = makeStyle(in.fonteContraCapa, c.contatosFontSize, c.boldContatos,
                                        textAlignFrom(c.contatosTextAlign), color);
    const double hc = fieldHeight(c.contatos, contatosStyle, inner.width());
    out.contatos = textBox(QRectF(inner.left(), inner.bottom() - hc, inner.width(), hc),
                           c.contatosFontSize, std::move(contatosStyle));
    const double aboveContacts = out.contatos.rect.top() - 10;

    const double bioUnits =
        c.biografiaFontSize + (out.hideImages ? in.modelo.biografiaFontSizeOffsetOrDefault() : 0);
    TextStyle bioStyle = makeStyle(in.fonteContraCapa, bioUnits, c.boldBiografia,
                                   textAlignFrom(c.biografiaTextAlign), color);
    QRectF bio;
    if (out.hideImages) {
        bio = QRectF(inner.left(), inner.top(), inner.width(),
                     std::max(0.0, aboveContacts - inner.top()));
    } else {
        const double band = 0.25 * H;
        bio = QRectF(inner.left(), inner.top(), std::max(0.0, inner.width() - 10 - 0.25 * W), band);
        QRectF logo(inner.right() - 0.25 * W, inner.top(), 0.25 * W, 0.2 * H);
        logo.translate(0, -c.logoOffsetY * H);
        out.logo = logo;
        // Stands 10 out beyond the logo's top-right corner.
        out.logoCrop = {QRectF(logo.right() + 10 - 28, logo.top() - 10, 28, 28)};
        const double top = inner.top() + band;
        QRectF apoio(inner.left(), top, inner.width(), std::max(0.0, aboveContacts - top));
        apoio.translate(0, -c.imagensApoioOffsetY * H);
        out.apoio = apoio;
        out.apoioCrop = insideTopRight(apoio, 5, 18);
    }
    bio.translate(0, -c.biografiaOffsetY * H);
    out.biografia = textBox(bio, bioUnits, std::move(bioStyle));
    out.contatos.rect.translate(0, -c.contatosOffsetY * H);
    out.badge = badgeRect(out.content);
    return out;
}

} // namespace trovaleza::pageviews
