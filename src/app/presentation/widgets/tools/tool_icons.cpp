/*
 * Builds single-colour icons from small SVG drawings kept as text in a table keyed by name.
 * drawings() builds that table once, on its first call, and icon() turns one entry into a QIcon.
 * icon() swaps every quoted 'C' placeholder for the requested colour, wraps the fragment in an svg
 * element whose coordinates match the drawings, and rasterises it at several pixel sizes into one
 * icon. Most drawings are stroked outlines that share one attribute string; the rest are filled
 * shapes with white detail, and that white does not change with the colour.
 */
#include "presentation/widgets/tools/tool_icons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace trovaleza::tool_icons {
namespace {

// 24 × 24 drawings; "C" stands for the colour.
const QHash<QString, QString>& drawings() {
    // Shared outline attributes, inserted into each drawing through %1. QString::arg replaces
    // every %1 in a literal with the same text, so a drawing that uses %1 twice, such as margens
    // or mais, gets the attributes on both of its elements.
    static const QString stroke =
        QStringLiteral("fill='none' stroke='C' stroke-width='2' stroke-linecap='round' "
                       "stroke-linejoin='round'");
    // A function-local static, so the language builds it once, on the first call. Entries without
    // %1 (fechar, play, pause, stop, escudo) write their attributes inline. For example, fechar
    // uses a thicker 2.4 stroke and sets no line join, and the filled ones fill with 'C'.
    static const QHash<QString, QString> d = {
        {QStringLiteral("texto"),
         QStringLiteral("<path d='M5 6 V4.5 H19 V6 M12 4.5 V19.5 M9 19.5 H15' %1/>").arg(stroke)},
        {QStringLiteral("margens"),
         QStringLiteral("<rect x='4' y='3' width='16' height='18' rx='1.5' %1/>"
                        "<path d='M8 7 H16 M8 11 H16 M8 15 H13' %1 stroke-dasharray='2 2'/>")
             .arg(stroke)},
        {QStringLiteral("paginas"),
         QStringLiteral("<path d='M7 3.5 H15 L19 7.5 V20.5 H7 Z M15 3.5 V7.5 H19 M4 6.5 V22 H16' "
                        "%1/>")
             .arg(stroke)},
        {QStringLiteral("voz"),
         QStringLiteral("<path d='M4 9.5 H7.5 L12 5.5 V18.5 L7.5 14.5 H4 Z' %1/>"
                        "<path d='M15.5 9 Q17.5 12 15.5 15 M18 6.5 Q22 12 18 17.5' %1/>")
             .arg(stroke)},
        {QStringLiteral("posicao"),
         QStringLiteral("<path d='M12 3 V21 M8.5 6.5 L12 3 L15.5 6.5 M8.5 17.5 L12 21 L15.5 "
                        "17.5 M5 12 H19' %1/>")
             .arg(stroke)},
        {QStringLiteral("fechar"),
         QStringLiteral("<path d='M6.5 6.5 L17.5 17.5 M17.5 6.5 L6.5 17.5' fill='none' "
                        "stroke='C' stroke-width='2.4' stroke-linecap='round'/>")},
        {QStringLiteral("voltar"),
         QStringLiteral("<path d='M19.5 12 H5 M11 6 L5 12 L11 18' %1/>").arg(stroke)},
        {QStringLiteral("alinhar_left"),
         QStringLiteral("<path d='M4 6 H20 M4 10 H14 M4 14 H20 M4 18 H14' %1/>").arg(stroke)},
        {QStringLiteral("alinhar_center"),
         QStringLiteral("<path d='M4 6 H20 M7 10 H17 M4 14 H20 M7 18 H17' %1/>").arg(stroke)},
        {QStringLiteral("alinhar_right"),
         QStringLiteral("<path d='M4 6 H20 M10 10 H20 M4 14 H20 M10 18 H20' %1/>").arg(stroke)},
        {QStringLiteral("alinhar_justify"),
         QStringLiteral("<path d='M4 6 H20 M4 10 H20 M4 14 H20 M4 18 H20' %1/>").arg(stroke)},
        {QStringLiteral("subir"),
         QStringLiteral("<path d='M12 19 V5 M6 11 L12 5 L18 11' %1/>").arg(stroke)},
        {QStringLiteral("descer"),
         QStringLiteral("<path d='M12 5 V19 M6 13 L12 19 L18 13' %1/>").arg(stroke)},
        {QStringLiteral("play"),
         QStringLiteral("<circle cx='12' cy='12' r='10' fill='C'/>"
                        "<path d='M10 7.5 L16.5 12 L10 16.5 Z' fill='white'/>")},
        {QStringLiteral("pause"),
         QStringLiteral("<circle cx='12' cy='12' r='10' fill='C'/>"
                        "<path d='M9.5 8 V16 M14.5 8 V16' stroke='white' stroke-width='2.4' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("stop"),
         QStringLiteral("<circle cx='12' cy='12' r='10' fill='C'/>"
                        "<rect x='8.5' y='8.5' width='7' height='7' rx='1' fill='white'/>")},
        {QStringLiteral("cadeado"),
         QStringLiteral("<rect x='5' y='10.5' width='14' height='10' rx='2' %1/>"
                        "<path d='M8 10.5 V7.5 A4 4 0 0 1 16 7.5 V10.5' %1/>")
             .arg(stroke)},
        {QStringLiteral("cadeado_aberto"),
         QStringLiteral("<rect x='5' y='10.5' width='14' height='10' rx='2' %1/>"
                        "<path d='M8 10.5 V7.5 A4 4 0 0 1 15.6 5.8' %1/>")
             .arg(stroke)},
        {QStringLiteral("ajustes"),
         QStringLiteral("<path d='M4 7 H20 M4 12 H20 M4 17 H20' %1/>"
                        "<circle cx='9' cy='7' r='2.2' fill='white' stroke='C' stroke-width='2'/>"
                        "<circle cx='15' cy='12' r='2.2' fill='white' stroke='C' "
                        "stroke-width='2'/><circle cx='7' cy='17' r='2.2' fill='white' "
                        "stroke='C' stroke-width='2'/>")
             .arg(stroke)},
        {QStringLiteral("chave"),
         QStringLiteral("<circle cx='8' cy='12' r='4' %1/><path d='M12 12 H21 M18 12 V15.5 "
                        "M15 12 V14.5' %1/>")
             .arg(stroke)},
        {QStringLiteral("lapis"),
         QStringLiteral("<path d='M4 20 L5 15.5 L15.5 5 L19 8.5 L8.5 19 Z M13.5 7 L17 10.5' "
                        "%1/>")
             .arg(stroke)},
        {QStringLiteral("escudo"),
         QStringLiteral("<path d='M12 3 L19.5 6 V11.5 Q19.5 17.5 12 21 Q4.5 17.5 4.5 11.5 V6 Z' "
                        "fill='C'/><path d='M8.5 12 L11 14.5 L15.5 9.5' fill='none' "
                        "stroke='white' stroke-width='2' stroke-linecap='round' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("adicionar"),
         QStringLiteral("<path d='M12 5 V19 M5 12 H19' %1/>").arg(stroke)},
        {QStringLiteral("excluir"),
         QStringLiteral("<path d='M5 7 H19 M10 7 V4.5 H14 V7 M7 7 L8 20 H16 L17 7 M10.5 10.5 "
                        "V16.5 M13.5 10.5 V16.5' %1/>")
             .arg(stroke)},
        {QStringLiteral("layout"),
         QStringLiteral("<rect x='4' y='4' width='16' height='16' rx='1.5' %1/>"
                        "<path d='M4 10 H20 M11 10 V20' %1/>")
             .arg(stroke)},
        {QStringLiteral("moldura"),
         QStringLiteral("<rect x='3.5' y='3.5' width='17' height='17' rx='1' %1/>"
                        "<rect x='7' y='7' width='10' height='10' %1 stroke-dasharray='2 1.5'/>")
             .arg(stroke)},
        {QStringLiteral("menos"),
         QStringLiteral("<circle cx='12' cy='12' r='9' %1/><path d='M7.5 12 H16.5' %1/>")
             .arg(stroke)},
        {QStringLiteral("mais"),
         QStringLiteral("<circle cx='12' cy='12' r='9' %1/><path d='M12 7.5 V16.5 M7.5 12 "
                        "H16.5' %1/>")
             .arg(stroke)},
    };
    // Returning a reference is valid because the static table lives until the program ends.
    return d;
}

} // namespace

// Each call parses the SVG again and paints five pixmaps, because nothing here caches the result
// per name and colour.
QIcon icon(const QString& name, const QColor& color) {
    // constFind does a single lookup without detaching the shared table. An unknown name returns a
    // null QIcon before any SVG work.
    const auto it = drawings().constFind(name);
    if (it == drawings().constEnd())
        return QIcon();
    QString body = *it;
    // Matching the quotes as well limits the swap to attribute values written as 'C'.
    // QColor::name() gives the #rrggbb form, so pure red becomes '#ff0000', and any alpha in the
    // colour is dropped.
    body.replace(QStringLiteral("'C'"), QStringLiteral("'%1'").arg(color.name()));
    // The 0 0 24 24 viewBox is the coordinate space of every drawing, so rendering into a size ×
    // size rectangle scales them evenly. At size 48, for example, the point (12, 12) lands at (24,
    // 24).
    const QByteArray svg =
        (QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>") + body +
         QStringLiteral("</svg>"))
            .toUtf8();
    // The renderer parses the SVG once and is reused for every size below.
    QSvgRenderer renderer(svg);
    QIcon result;
    // Each size is drawn from the vector source rather than scaled from one bitmap. QIcon then
    // picks the stored pixmap that best fits the size it is asked for.
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // The contents of a new QPixmap are undefined, so it must be cleared to transparent before
        // drawing, or stray pixels would show around the strokes.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        // The painter must be ended before the pixmap is handed to the icon, so that the drawing
        // is finished first.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace trovaleza::tool_icons
