#pragma once

// The page views' geometry as pure functions: a record, its template and the view's inputs in,
// rectangles in page units (0,0 = the page's top-left corner, y down) and text styles out. The
// views place their items from these; tests check them without pixels.

#include "data/models/capa_model.h"
#include "data/models/contra_capa_model.h"
#include "data/models/pagina_model.h"
#include "data/services/template_definition.h"
#include "presentation/widgets/page_views/page_units.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

namespace trovaleza::pageviews {

// One text field: where it is painted (vertical offset applied) and how its text is laid out.
struct TextBox {
    QRectF rect;
    double fontUnits = 0;
    TextStyle style;
};

// A round button's bounding square.
struct RoundButton {
    QRectF rect;
    double radius() const { return rect.width() / 2; }
};

// The lock badge in the top-right corner of `box`.
QRectF badgeRect(const QRectF& box);

// ---------------------------------------------------------------------------------------------
// Inner page

struct PaginaLayoutInput {
    const PaginaModel& pagina;
    const TemplateDefinition& modelo;
    QString fonteMiolo;
    double marginLeftPercent = 29.4;
    double marginTopPercent = 20.8;
    bool modoEdicao = true;
    // The header field's current text (it can be ahead of the record while the user types);
    // none: the record's.
    std::optional<QString> headerText;
};

inline const QString kHeaderHint = QStringLiteral("Título da página\ne Autor...");

struct PaginaLayout {
    QRectF column; // the page inside its margins
    std::optional<TextBox> header;
    std::optional<QRectF> dividerBand; // the line runs across its middle
    std::optional<QRectF> imagem;
    RoundButton imagemCrop; // meaningful only with a picture box
    TextBox body;
    TextBox numero;
    QRectF badge;
};

PaginaLayout layoutPagina(const PaginaLayoutInput& in);

// ---------------------------------------------------------------------------------------------
// Classic cover

struct CapaLayoutInput {
    const CapaModel& capa;
    const TemplateDefinition& modelo;
    QString fonteCapa;
};

struct CapaLayout {
    bool fullScreen = false;
    QRectF content;                // the border frame is stretched over it
    std::optional<TextBox> autor;  // 1 line
    std::optional<TextBox> titulo; // any number of lines
    std::optional<TextBox> rodape; // at most 2 lines
    QRectF imagem;                 // framed box or full-screen picture
    RoundButton imagemCrop;
    QRectF badge;
    double tituloStart = 0;        // the title's size before shrinking
    double tituloAlturaMaxima = 0; // T: the height the title shrinks to fit
    // The room the column leaves the title, from its top down to the footer (or the column's
    // end), at most the page: a title taller than this runs over the footer or off the page.
    QRectF tituloEspaco;
    QColor color; // the template's text colour
    bool shadow = false;
};

// Texts are sized at the narrower of 0.9 × W and the column (the print does the same).
CapaLayout layoutCapa(const CapaLayoutInput& in);

// The largest of start, start − 0.5, … above 8 at which `text` wraps into at most `maxLines`
// lines at `width`; 8 when none does; `start` itself for an empty text.
double calcularTamanhoFonteAutoShrink(int maxLines, const TextStyle& style, const QString& text,
                                      double width, double start);
// The height of `text` at `size` wrapped at `width`; 0 for an empty text.
double calcularAlturaTexto(const TextStyle& style, const QString& text, double size, double width);

// The cover's text colour: the template's, read as the print reads it; unreadable is black.
QColor coverTextColor(const QString& textColor);

// ---------------------------------------------------------------------------------------------
// Classic back cover

struct ContraCapaLayoutInput {
    const ContraCapaModel& contraCapa;
    const TemplateDefinition& modelo;
    QString fonteContraCapa;
    double margemCapaPercent = 0;
    bool modoEdicao = true;
};

struct ContraCapaLayout {
    QRectF content; // inset by the cover's margin; the border frame is stretched over it
    QRectF inner;   // content less its padding
    bool hideImages = false;
    TextBox biografia; // its rect is the scrolling area
    std::optional<QRectF> logo;
    std::optional<QRectF> apoio;
    RoundButton logoCrop;
    RoundButton apoioCrop;
    TextBox contatos;
    QRectF badge;
};

ContraCapaLayout layoutContraCapa(const ContraCapaLayoutInput& in);

} // namespace trovaleza::pageviews
