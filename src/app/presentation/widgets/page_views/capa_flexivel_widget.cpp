/*
 * Lays out and draws a page built from rows of one or two picture or text blocks inside a frame,
 * and lets the user edit them. setInputs stores the rows and calls rebuild(). rebuild() drops the
 * previous items, syncs the text fields, and measures the column through layoutCapaFlexivel. It
 * then clamps the scroll, which may cost one more pass, and recreates the frame, rows, controls,
 * overflow sign, empty-page text and lock badge. Row moves, deletions, height, picture and split
 * changes build a new row list and hand it to onRowsChanged without touching the stored input;
 * typed text is written into the shared block and rebuilt at once. Text fields persist across
 * rebuilds in m_fields keyed by block id, while every other item is recreated and tracked by
 * m_itemKeys.
 */
#include "presentation/widgets/page_views/capa_flexivel_widget.h"

#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/page_views/page_layout.h"
#include "presentation/widgets/page_views/picture_resolver.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QWheelEvent>

#include <cmath>

namespace trovaleza::pageviews {

namespace {

// Fill of the strips drawn behind the row and picture control buttons.
const QColor kStrip{0x21, 0x21, 0x21, 0xD9};
// Split handle size in page units; the width is also the gap between the two blocks of a row while
// the page is editable.
constexpr double kHandleWidth = 14;
constexpr double kHandleHeight = 36;
// Gap between the two blocks of a row when no handle is shown.
constexpr double kGap = 8;
constexpr double kButton = 13; // one control button, page units
// Padding between a strip's edge and the buttons it holds.
constexpr double kStripPad = 2;

// The picture a block or frame path names: the file inside the working folder (or the
// absolute file itself), else the asset of an "assets/" path.
QImage loadFlexPicture(const AssetBundle& assets, const std::optional<QString>& url,
                       const std::optional<QString>& baseDir) {
    // A missing or empty path yields a null image, which callers treat as "no picture".
    if (!url || url->isEmpty())
        return {};
    // A resolved file that fails to load does not end the search; the asset route below is still
    // tried.
    if (const std::optional<QString> file = resolvePicturePath(url, baseDir)) {
        QImage image = loadPicture(*file);
        if (!image.isNull())
            return image;
    }
    // Only paths under "assets/" are looked up in the bundle; any other path without a loadable
    // file gives a null image.
    if (url->startsWith(QLatin1String("assets/")))
        return loadBorder(assets, true, url, std::nullopt);
    return {};
}

// Every kind of item the view is built of; each reports what a user sees of it.
class FlexItem : public QGraphicsObject, public PageElement {
public:
    // Row and Container draw nothing; they exist so their geometry and visibility can be reported
    // through elementInfo.
    enum class Kind { Frame, Row, Container, Picture, Strip, Label, Button, Handle };

    // Only buttons, handles and pictures take mouse buttons; every other kind lets presses pass to
    // the items below it or to the view.
    FlexItem(Kind kind, const QRectF& rect) : m_kind(kind), m_rect(rect) {
        if (kind != Kind::Button && kind != Kind::Handle && kind != Kind::Picture)
            setAcceptedMouseButtons(Qt::NoButton);
    }

    Kind kind() const { return m_kind; }
    void setImage(QImage image) { m_image = std::move(image); }
    void setText(const QString& text) { m_text = text; }
    // An empty picture block shows its "select a picture" hint; a capture shows nothing there.
    void setPlaceholder(bool on) { m_placeholder = on; }
    void setIcon(const QString& icon) { m_icon = icon; }
    void setEnabledLook(bool on) { m_on = on; }
    void setPlainLine(bool on) { m_line = on; }
    // The cursor also tells the kinds apart: a tappable handle shows the horizontal split cursor,
    // other tappable items a pointing hand.
    void setTappable(bool on) {
        m_tappable = on;
        setCursor(on ? (m_kind == Kind::Handle ? Qt::SplitHCursor : Qt::PointingHandCursor)
                     : Qt::ArrowCursor);
    }
    void setTip(const QString& tip) { setToolTip(tip); }

    // onPress fires on a release that is still inside the item; onDragStart fires on the press,
    // and only for a handle.
    std::function<void()> onPress;
    std::function<void(double sceneX)> onDragStart;

    // A picture reports its hint text only while it shows the placeholder. A frame counts as
    // framed only when it draws a line or a border picture.
    ElementInfo elementInfo() const override {
        ElementInfo info;
        info.exists = true;
        info.visible = isVisible();
        info.rect = mapRectToScene(m_rect);
        info.text = m_kind == Kind::Picture && !m_placeholder ? QString() : m_text;
        info.tooltip = toolTip();
        info.cursor = cursor().shape();
        info.enabled = m_on;
        info.editable = m_tappable;
        info.hasPicture = !m_image.isNull();
        info.framed = m_kind == Kind::Frame && (m_line || !m_image.isNull());
        return info;
    }
    // Two units of slack around the rect so strokes and antialiased edges along its border fall
    // inside the repaint area.
    QRectF boundingRect() const override { return m_rect.adjusted(-2, -2, 2, 2); }

    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        switch (m_kind) {
        // A border picture is stretched over the whole frame; without one, the plain 3-wide line
        // is inset by half its width so the stroke stays inside the rect.
        case Kind::Frame:
            if (!m_image.isNull())
                p->drawImage(m_rect, m_image);
            else if (m_line) {
                p->setPen(QPen(palette::kDarkBrown, 3));
                p->drawRect(m_rect.adjusted(1.5, 1.5, -1.5, -1.5));
            }
            break;
        case Kind::Picture: {
            // Everything the picture block draws is cut to a rounded rectangle, including an image
            // wider than the block.
            QPainterPath clip;
            clip.addRoundedRect(m_rect, 6, 6);
            p->setClipPath(clip);
            if (!m_image.isNull()) {
                p->drawImage(containRect(m_image.size(), m_rect), m_image);
            } else if (m_placeholder) {
                p->fillRect(m_rect, palette::kPaleBrown);
                // Clipping is turned off so the outline drawn on the rounded edge is not cut in
                // half.
                p->setClipping(false);
                QColor outline = palette::kDarkBrown;
                outline.setAlphaF(0.3);
                p->setPen(QPen(outline, 0.8));
                p->drawRoundedRect(m_rect.adjusted(0.4, 0.4, -0.4, -0.4), 6, 6);
                // An add-photo mark above the hint.
                const QPointF c = m_rect.center() - QPointF(0, 7);
                p->setPen(QPen(palette::kDarkBrown, 1.2));
                p->setBrush(Qt::NoBrush);
                p->drawRoundedRect(QRectF(c.x() - 9, c.y() - 7, 18, 14), 2, 2);
                p->drawEllipse(c, 3.5, 3.5);
                p->setFont(pageFont(QStringLiteral("Trovaleza"), 8, false));
                p->setPen(kText87);
                p->drawText(QRectF(m_rect.left(), c.y() + 9, m_rect.width(), 14),
                            Qt::AlignHCenter | Qt::AlignTop, m_text);
            }
            break;
        }
        case Kind::Strip:
            p->setPen(Qt::NoPen);
            p->setBrush(kStrip);
            p->drawRoundedRect(m_rect, 3, 3);
            break;
        case Kind::Label:
            p->setPen(Qt::white);
            p->setFont(pageFont(QStringLiteral("Trovaleza"), 7, true));
            p->drawText(m_rect, Qt::AlignCenter, m_text);
            break;
        case Kind::Button:
            paintButton(p);
            break;
        // The handle is a 4-wide rounded bar centred in its hit rect; the rest of the rect stays
        // invisible but still takes presses.
        case Kind::Handle: {
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0x79, 0x55, 0x48, 0xB0));
            const QRectF bar(m_rect.center().x() - 2, m_rect.top(), 4, m_rect.height());
            p->drawRoundedRect(bar, 2, 2);
            break;
        }
        case Kind::Row:
        case Kind::Container:
            break;
        }
    }

protected:
    // Ignored presses travel on to other items or the view. Accepting is what lets this item
    // receive the matching release, and a disabled-looking item never reacts.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        if (!m_tappable || !m_on || event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        event->accept();
        if (m_kind == Kind::Handle && onDragStart)
            onDragStart(event->scenePos().x());
    }
    // Releasing outside the rect cancels the tap. Handles never fire onPress; their work is done
    // by the view's drag.
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
        if (m_kind != Kind::Handle && m_tappable && m_on && onPress &&
            m_rect.contains(event->pos()))
            onPress();
    }

private:
    // Disabled buttons are drawn in the same colour at alpha 90, and the two delete icons use a
    // reddish tone in both states.
    void paintButton(QPainter* p) {
        QColor c = m_on ? QColor(Qt::white) : QColor(255, 255, 255, 90);
        if (m_icon == QLatin1String("excluir") || m_icon == QLatin1String("remover"))
            c = m_on ? QColor(0xFF, 0x8A, 0x80) : QColor(0xFF, 0x8A, 0x80, 90);
        p->setPen(QPen(c, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        const QRectF r = m_rect.adjusted(3, 3, -3, -3);
        const QPointF m = r.center();
        // With "subir", d is 1, so the ends sit 2 below the centre and the middle 2 above it,
        // giving an upward chevron; "descer" flips it.
        if (m_icon == QLatin1String("subir") || m_icon == QLatin1String("descer")) {
            const double d = m_icon == QLatin1String("subir") ? 1 : -1;
            p->drawPolyline(
                QPolygonF({QPointF(r.left(), m.y() + 2 * d), QPointF(m.x(), m.y() - 2 * d),
                           QPointF(r.right(), m.y() + 2 * d)}));
        } else if (m_icon == QLatin1String("excluir") || m_icon == QLatin1String("remover")) {
            p->drawLine(QPointF(r.left(), r.top() + 1), QPointF(r.right(), r.top() + 1));
            p->drawRect(QRectF(r.left() + 1.2, r.top() + 2, r.width() - 2.4, r.height() - 2));
        } else if (m_icon == QLatin1String("menos") || m_icon == QLatin1String("mais")) {
            p->drawLine(QPointF(r.left(), m.y()), QPointF(r.right(), m.y()));
            if (m_icon == QLatin1String("mais"))
                p->drawLine(QPointF(m.x(), r.top()), QPointF(m.x(), r.bottom()));
        } else if (m_icon == QLatin1String("trocar")) {
            p->setFont(pageFont(QStringLiteral("Trovaleza"), 6.5, true));
            p->drawText(m_rect, Qt::AlignCenter, m_text);
        }
    }

    Kind m_kind;
    QRectF m_rect;
    QImage m_image;
    QString m_text;
    QString m_icon;
    // m_on is the enabled look, and presses are ignored while it is false even if the item is
    // tappable.
    bool m_on = true;
    bool m_line = false;
    // Starts true, so pictures show the hint unless told otherwise.
    bool m_placeholder = true;
    bool m_tappable = false;
};

} // namespace

// Percent of the row width given to the left block, derived from the two flex weights. Flex 1 and
// 3 give 25. Flex 1 and 9 give 10, which is clamped up to 20. A sum below 1 falls back to an even
// 50.
int flexShare(qint64 leftFlex, qint64 rightFlex) {
    const qint64 sum = leftFlex + rightFlex;
    const int p = sum < 1 ? 50 : int(std::lround(100.0 * double(leftFlex) / double(sum)));
    return std::clamp(p, 20, 80);
}

// Any other word, "center" and an empty string included, centres the text.
Qt::Alignment flexTextAlign(const QString& word) {
    if (word == QLatin1String("left"))
        return Qt::AlignLeft;
    if (word == QLatin1String("right"))
        return Qt::AlignRight;
    if (word == QLatin1String("justify"))
        return Qt::AlignJustify;
    return Qt::AlignHCenter;
}

namespace {

// One block of a row at x, y, w wide: a picture keeps its own height, a text is as tall as its
// lines within the side padding.
FlexBlocoLayout layOutBloco(const CapaFlexivelLayoutInput& in, const CapaBlocoModel& bloco,
                            double x, double y, double w, double side) {
    // The id and kind are copied so the widget can match layouts back to blocks and fields.
    FlexBlocoLayout bl;
    bl.id = bloco.id;
    bl.imagem = bloco.tipo == TipoBloco::imagem;
    if (bl.imagem) {
        // A picture's height is its stored altura or the default; the side padding does not apply
        // to it.
        bl.rect = QRectF(x, y, w, bloco.altura.value_or(kFlexDefaultPictureHeight));
        return bl;
    }
    QFont font = pageFont(in.fonte, bloco.fontSize, bloco.bold);
    font.setItalic(bloco.italic);
    bl.style = TextStyle{.font = font,
                         .alignment = flexTextAlign(bloco.textAlign),
                         .lineHeight = bloco.lineHeight * bloco.fontSize,
                         .color = kText87};
    bl.fontUnits = bloco.fontSize;
    // The field is the block width minus the side padding on both sides, never below 1, so very
    // narrow blocks still measure.
    const double fieldWidth = std::max(1.0, w - 2 * side);
    // The live text from the field wins over the record, so the row grows while the user types
    // before the record catches up.
    std::optional<QString> text = in.textoAtual ? in.textoAtual(bloco.id) : std::nullopt;
    const double h = measureText(text.value_or(bloco.texto), bl.style, fieldWidth).height;
    bl.rect = QRectF(x, y, w, h);
    bl.fieldRect = QRectF(x + side, y, fieldWidth, h);
    return bl;
}

} // namespace

// Builds the page geometry in page units from the inputs alone, with no access to the widget.
CapaFlexivelLayout layoutCapaFlexivel(const CapaFlexivelLayoutInput& in) {
    CapaFlexivelLayout out;
    // The margin is a percent of each page dimension separately, so the horizontal and vertical
    // insets differ unless the page is square.
    const double mx = kPageWidth * in.margemPercent / 100.0;
    const double my = kPageHeight * in.margemPercent / 100.0;
    out.frame = QRectF(mx, my, kPageWidth - 2 * mx, kPageHeight - 2 * my);
    // A border needs more room than a plain page, so the content insets grow when mostrarBorda is
    // set.
    const double l = in.mostrarBorda ? 10 : 6;
    const double t = in.mostrarBorda ? 22 : 12;
    const double b = in.mostrarBorda ? 18 : 10;
    out.content = out.frame.adjusted(l, t, -l, -b);
    out.badge = badgeRect(QRectF(QPointF(0, 0), kPageSize));
    const double side = in.mostrarBorda ? 14 : 4;
    const double width = out.content.width();
    // Rows start above the content top by the scroll amount, so scrolled-away rows keep
    // negative-offset rects that the widget later hides by clipping.
    double y = out.content.top() - in.scroll;
    const double top = y;

    const auto blocoLayout = [&](const CapaBlocoModel& bloco, double x, double w) {
        return layOutBloco(in, bloco, x, y, w, side);
    };

    for (const CapaLinhaPtr& linha : in.linhas) {
        // Null and empty rows are skipped. addRows keeps the same skip rule to pair the layouts
        // with their rows.
        if (!linha || linha->blocos.isEmpty())
            continue;
        FlexLinhaLayout row;
        row.id = linha->id;
        double h = 0;
        if (linha->blocos.size() == 1) {
            row.blocos << blocoLayout(*linha->blocos[0], out.content.left(), width);
        } else {
            const CapaBlocoModel& left = *linha->blocos[0];
            const CapaBlocoModel& right = *linha->blocos[1];
            row.share = flexShare(left.flex, right.flex);
            const double gap = in.editavel ? kHandleWidth : kGap;
            const double avail = std::max(0.0, width - gap);
            const double lw = avail * row.share / 100.0;
            row.blocos << blocoLayout(left, out.content.left(), lw);
            row.blocos << blocoLayout(right, out.content.left() + lw + gap, avail - lw);
            // The handle fills the gap between the two blocks; it is only created while editing.
            if (in.editavel)
                row.handle = QRectF(out.content.left() + lw, y, kHandleWidth, kHandleHeight);
        }
        for (const FlexBlocoLayout& bl : row.blocos)
            h = std::max(h, bl.rect.height());
        row.rect = QRectF(out.content.left(), y, width, h);
        // A handle shorter than its row is centred on the row's height.
        if (row.handle && h > kHandleHeight)
            row.handle->moveTop(y + (h - kHandleHeight) / 2);
        // Vertical spacing is added after every row, the last one included, so contentHeight
        // counts it too.
        y += h + linha->espacamentoVertical;
        out.linhas << row;
    }
    // Measured from the scrolled start, so the height does not depend on the scroll.
    out.contentHeight = y - top;
    return out;
}

// ---------------------------------------------------------------------------------------------

CapaFlexivelWidget::CapaFlexivelWidget(SharedAssets assets, QWidget* parent)
    : PageView(parent), m_assets(std::move(assets)) {
    // Needed so mouseMoveEvent runs without a pressed button, which is what drives the hover
    // controls.
    setMouseTracking(true);
}

// Each field's edit callback captures this widget; clearing it keeps a field that is still alive
// from calling into a destroyed widget.
CapaFlexivelWidget::~CapaFlexivelWidget() {
    for (auto& f : m_fields)
        if (f)
            f->onEdited = nullptr;
}

// Every new input replaces the stored one wholesale and rebuilds the scene.
void CapaFlexivelWidget::setInputs(Inputs inputs) {
    m_in = std::move(inputs);
    rebuild();
}

// Searches every block of every row, beyond the two that are laid out; returns null when the id is
// absent.
CapaBlocoPtr CapaFlexivelWidget::findBloco(const QString& blocoId) const {
    for (const CapaLinhaPtr& l : m_in.linhas)
        for (const CapaBlocoPtr& b : l->blocos)
            if (b->id == blocoId)
                return b;
    return nullptr;
}

// Removes only the items recorded by add() and friends. Text fields are not in m_itemKeys, so they
// survive and keep focus and cursor.
void CapaFlexivelWidget::dropItems() {
    for (const QString& key : std::as_const(m_itemKeys)) {
        if (QGraphicsItem* item = takeElement(key)) {
            item->hide();
            // An item may be handling the very event that led here: delete it later.
            if (auto* object = dynamic_cast<QGraphicsObject*>(item))
                object->deleteLater();
            else
                delete item;
        }
    }
    // The control maps point at items just removed, so they are emptied with the keys.
    m_itemKeys.clear();
    m_rowControls.clear();
    m_blockControls.clear();
}

PageTextField* CapaFlexivelWidget::fieldFor(const CapaBlocoPtr& bloco, bool& fresh) {
    // The reference into m_fields creates an empty slot on first use, and fresh tells the caller
    // to give the new field its first text.
    QPointer<PageTextField>& field = m_fields[bloco->id];
    fresh = !field;
    if (!field) {
        field = new PageTextField;
        field->setZValue(1);
        field->setHint(QStringLiteral("Digite o texto..."));
        const QString id = bloco->id;
        // Focus selects the block under the "bloco_" key used throughout the element ids, and only
        // while the page is editable.
        field->onFocusIn = [this, id] {
            if (isEditable() && m_callbacks.onBlockSelected)
                m_callbacks.onBlockSelected(QStringLiteral("bloco_") + id);
        };
        field->onEdited = [this, id](const QString& text) {
            if (!isEditable())
                return;
            // The block is looked up at edit time, not captured, so the field writes to whatever
            // block object currently carries this id.
            const CapaBlocoPtr target = m_fieldBlocks.value(id);
            if (!target)
                return;
            // In place, on the block of the rows the view was given, then the same list again.
            target->texto = text;
            m_fields.value(id)->noteSent(text);
            emitRows(m_in.linhas);
            // The same list is sent, and the rebuild recomputes row heights from the new text.
            rebuild(); // the row's height follows its text
        };
        registerField(QStringLiteral("input_") + bloco->id, field);
    } else {
        // An existing field takes the record's text through syncWithRecord, which lets a change
        // from outside the field, such as an undo, reach it.
        field->syncWithRecord(bloco->texto);
    }
    // Refreshed on every call because the rows may now hold a new copy of the block with the same
    // id.
    m_fieldBlocks.insert(bloco->id, bloco);
    return field;
}

// Registers the item and remembers its key so the next dropItems removes it.
template <class Item> Item* CapaFlexivelWidget::add(const QString& key, Item* item) {
    registerElement(key, item);
    m_itemKeys << key;
    return item;
}

void CapaFlexivelWidget::rebuild() {
    // Old items are gone before new ones are registered under the same keys.
    dropItems();
    const bool edit = isEditable();
    // Fields take a text the record brings (an undo) before the column is measured by them.
    for (const CapaLinhaPtr& l : m_in.linhas)
        for (qsizetype i = 0; l && i < std::min<qsizetype>(2, l->blocos.size()); ++i)
            if (const auto field = m_fields.value(l->blocos[i]->id))
                field->syncWithRecord(l->blocos[i]->texto);
    // The sync above has to come first because the layout measures text through the fields'
    // current content.
    layOutColumn(edit);
    // After clamping, contentHeight does not change with the scroll, so the second pass finds the
    // scroll in range and goes on.
    if (clampScroll()) {
        rebuild();
        return;
    }
    addFrame();
    // Runs before addRows so fields of removed blocks are gone before the remaining ones are
    // restyled.
    dropHiddenFields();
    addRows(edit);
    addOverflowSign();
    if (m_layout.linhas.isEmpty())
        addEmptyText();
    addLockBadge();
    // Runs last so the controls just created start hidden unless their row or picture is hovered.
    applyHover();
}

void CapaFlexivelWidget::layOutColumn(bool edit) {
    m_layout =
        layoutCapaFlexivel({.linhas = m_in.linhas,
                            .mostrarBorda = m_in.mostrarBorda,
                            .margemPercent = m_in.margemPercent,
                            .editavel = edit,
                            .fonte = m_in.fonte,
                            .textoAtual = [this](const QString& id) -> std::optional<QString> {
                                const auto f = m_fields.value(id);
                                return f ? std::optional(f->text()) : std::nullopt;
                            },
                            .scroll = m_scroll});
}

// Returns true when the scroll had to shrink, meaning the layout must be redone. Example:
// contentHeight 900 and a column 700 tall give a limit of 200, so a scroll of 250 becomes 200.
bool CapaFlexivelWidget::clampScroll() {
    // Keep the scroll within what the column needs.
    const double maxScroll = std::max(0.0, m_layout.contentHeight - m_layout.content.height());
    if (m_scroll <= maxScroll)
        return false;
    m_scroll = maxScroll;
    return true;
}

void CapaFlexivelWidget::addOverflowSign() {
    // Beside the column, in the frame's padding: the rows' texts never reach there.
    auto* sign = add(QStringLiteral("flexivel_rolagem"), new OverflowSignItem([this] {
                         return OverflowSignItem::Extent{m_layout.contentHeight,
                                                         m_layout.content.height(), m_scroll};
                     }));
    sign->setZValue(3);
    sign->setBox(m_layout.content, m_in.modoEdicao);
}

// Counts, for each text block that has a field, the lines lying above the column top or below its
// bottom. The column edges are measured from the field's own top so its document can be tested
// directly.
QList<TextoForaDaCaixa> CapaFlexivelWidget::textosForaDaCaixa() const {
    QList<TextoForaDaCaixa> fora;
    const QRectF& column = m_layout.content;
    for (const FlexLinhaLayout& row : m_layout.linhas) {
        for (const FlexBlocoLayout& bl : row.blocos) {
            const auto field = m_fields.value(bl.id);
            // Picture blocks have no text, and a block without a field has nothing measured to
            // test.
            if (bl.imagem || !field)
                continue;
            const int linhas = linesOutside(*field->document(), column.top() - bl.fieldRect.top(),
                                            column.bottom() - bl.fieldRect.top());
            if (linhas > 0)
                fora.append({QStringLiteral("bloco"), bl.id, linhas});
        }
    }
    return fora;
}

void CapaFlexivelWidget::addFrame() {
    auto* frame =
        add(QStringLiteral("flex_frame"), new FlexItem(FlexItem::Kind::Frame, m_layout.frame));
    // Drawn behind every other item.
    frame->setZValue(-1);
    if (m_in.mostrarBorda) {
        QImage image = loadFlexPicture(*m_assets, m_in.bordaUrl, m_in.baseDir);
        // A border picture that fails to load falls back to the plain line.
        frame->setPlainLine(image.isNull());
        frame->setImage(std::move(image));
    }
}

// Removes the fields whose block ids no longer belong to a shown text block, both from the scene
// and from both maps.
void CapaFlexivelWidget::dropHiddenFields() {
    // Fields of blocks no longer shown go.
    QSet<QString> shownTexts;
    for (const CapaLinhaPtr& l : m_in.linhas)
        for (qsizetype i = 0; i < std::min<qsizetype>(2, l->blocos.size()); ++i)
            if (l->blocos[i]->tipo != TipoBloco::imagem)
                shownTexts.insert(l->blocos[i]->id);
    // erase returns the next iterator, so removing while walking the map does not skip entries.
    for (auto it = m_fields.begin(); it != m_fields.end();) {
        if (!shownTexts.contains(it.key())) {
            if (QGraphicsItem* f = takeElement(QStringLiteral("input_") + it.key())) {
                f->hide();
                if (auto* o = dynamic_cast<QGraphicsObject*>(f))
                    o->deleteLater();
            }
            m_fieldBlocks.remove(it.key());
            it = m_fields.erase(it);
        } else {
            ++it;
        }
    }
}

void CapaFlexivelWidget::addRows(bool edit) {
    // Enlarged by one unit so rows and blocks that touch the column's edge still count as visible.
    const QRectF clip = m_layout.content.adjusted(-1, -1, 1, 1);
    int index = 0;
    const int last = int(m_layout.linhas.size()) - 1;
    // Rebuilt with the same skip rule as layoutCapaFlexivel so that shown[index] is the row of the
    // index-th layout.
    LinhasFlexiveis shown;
    for (const CapaLinhaPtr& l : m_in.linhas)
        if (l && !l->blocos.isEmpty())
            shown << l;
    for (const FlexLinhaLayout& row : std::as_const(m_layout.linhas)) {
        const CapaLinhaPtr& linha = shown[index];
        const QString rowKey = QStringLiteral("linha_") + row.id;
        auto* rowItem = add(rowKey, new FlexItem(FlexItem::Kind::Row, row.rect));
        rowItem->setVisible(row.rect.intersects(clip));
        for (int k = 0; k < row.blocos.size(); ++k) {
            const FlexBlocoLayout& bl = row.blocos[k];
            const CapaBlocoPtr& bloco = linha->blocos[k];
            if (bl.imagem)
                addPictureBlock(bl, bloco, clip, edit);
            else
                addTextBlock(bl, bloco, clip, edit);
        }
        if (row.handle)
            addSplitHandle(rowKey, row);
        // The first row cannot rise and the last cannot sink, which greys out those buttons.
        if (edit)
            addRowControls(rowKey, row, index > 0, index < last);
        ++index;
    }
}

void CapaFlexivelWidget::addPictureBlock(const FlexBlocoLayout& bl, const CapaBlocoPtr& bloco,
                                         const QRectF& clip, bool edit) {
    auto* pic =
        add(QStringLiteral("bloco_img_") + bl.id, new FlexItem(FlexItem::Kind::Picture, bl.rect));
    pic->setImage(loadFlexPicture(*m_assets, bloco->imagemUrl, m_in.baseDir));
    pic->setText(QStringLiteral("Clique para selecionar imagem"));
    // The hint follows the input's edit mode, while tapping and the enabled look follow
    // isEditable().
    pic->setPlaceholder(m_in.modoEdicao);
    pic->setTappable(edit);
    pic->setEnabledLook(edit);
    pic->setVisible(bl.rect.intersects(clip));
    const QString id = bl.id;
    // The tap opens the picker even when a picture is set; the same coroutine also serves the
    // "trocar" button.
    pic->onPress = [this, id] { escolherImagem(id); };
    if (edit)
        addPictureControls(bl, bloco);
}

void CapaFlexivelWidget::addPictureControls(const FlexBlocoLayout& bl, const CapaBlocoPtr& bloco) {
    // Height, minus, plus; "Trocar" and delete when a picture is set.
    const QString id = bl.id;
    // Only a set picture gets the "trocar" and remove buttons, and the strip grows to fit them.
    const bool hasUrl = !bloco->imagemUrl.value_or(QString()).isEmpty();
    const double altura = bloco->altura.value_or(kFlexDefaultPictureHeight);
    const int buttons = hasUrl ? 4 : 2;
    const double labelW = 24;
    // With a picture: 24 + 4 * 13 + 10 + 2 * 2 = 90 units wide; without one: 24 + 2 * 13 + 2 * 2 =
    // 54.
    const double stripW = labelW + buttons * kButton + (hasUrl ? 10 : 0) + 2 * kStripPad;
    // Centred across the block, 4 units below its top.
    QRectF strip(bl.rect.center().x() - stripW / 2, bl.rect.top() + 4, stripW,
                 kButton + 2 * kStripPad);
    QList<QGraphicsItem*> controls;
    auto* bg = add(QStringLiteral("bloco_img_%1_strip").arg(id),
                   new FlexItem(FlexItem::Kind::Strip, strip));
    controls << bg;
    double x = strip.left() + kStripPad;
    auto* label = add(
        QStringLiteral("bloco_img_%1_altura").arg(id),
        new FlexItem(FlexItem::Kind::Label, QRectF(x, strip.top() + kStripPad, labelW, kButton)));
    // The label shows the stored height rounded to a whole number.
    label->setText(QStringLiteral("%1px").arg(qint64(std::lround(altura))));
    controls << label;
    x += labelW;
    // The lambda captures x by reference, so each call places its button right after the previous
    // one.
    const auto button = [&](const QString& name, const QString& tip, double w,
                            std::function<void()> press) {
        auto* b = add(
            QStringLiteral("bloco_img_%1_%2").arg(id, name),
            new FlexItem(FlexItem::Kind::Button, QRectF(x, strip.top() + kStripPad, w, kButton)));
        b->setIcon(name);
        b->setTip(tip);
        b->setTappable(true);
        b->setText(name == QLatin1String("trocar") ? QStringLiteral("Trocar") : tip);
        b->onPress = std::move(press);
        controls << b;
        x += w;
    };
    // Each step changes the height by 15, within the limits alterarAltura applies.
    button(QStringLiteral("menos"), QStringLiteral("Diminuir altura"), kButton,
           [this, id] { alterarAltura(id, -15); });
    button(QStringLiteral("mais"), QStringLiteral("Aumentar altura"), kButton,
           [this, id] { alterarAltura(id, 15); });
    if (hasUrl) {
        button(QStringLiteral("trocar"), QStringLiteral("Trocar"), kButton + 10,
               [this, id] { escolherImagem(id); });
        button(QStringLiteral("remover"), QStringLiteral("Remover imagem"), kButton,
               [this, id] { removerImagem(id); });
    }
    // Above the text fields (1) and the split handle (3), below the row controls (5).
    for (QGraphicsItem* c : controls)
        c->setZValue(4);
    // Kept per block id so applyHover can show them only for the hovered picture.
    m_blockControls.insert(id, controls);
}

void CapaFlexivelWidget::addTextBlock(const FlexBlocoLayout& bl, const CapaBlocoPtr& bloco,
                                      const QRectF& clip, bool edit) {
    // The container only carries the block's geometry for element queries; the field draws the
    // text.
    auto* box = add(QStringLiteral("bloco_container_") + bl.id,
                    new FlexItem(FlexItem::Kind::Container, bl.rect));
    box->setVisible(bl.rect.intersects(clip));
    bool fresh = false;
    PageTextField* field = fieldFor(bloco, fresh);
    // Style and rect are reapplied on every rebuild, because the row's position and width change
    // with scroll, split and neighbours.
    field->setStyle(bl.style, bl.fontUnits, bl.fieldRect);
    // Only a new field gets the record's text here; an existing one was already synced in
    // rebuild().
    if (fresh)
        field->setFirstText(bloco->texto);
    field->setFieldState(edit, edit);
    field->setUnderlineWhenFocused(edit);
    // A field scrolled out of the column is hidden together with its container.
    field->setVisible(bl.rect.intersects(clip));
}

void CapaFlexivelWidget::addSplitHandle(const QString& rowKey, const FlexLinhaLayout& row) {
    auto* handle =
        add(rowKey + QStringLiteral("_split"), new FlexItem(FlexItem::Kind::Handle, *row.handle));
    handle->setTappable(true);
    handle->setZValue(3);
    const QString rowId = row.id;
    handle->onDragStart = [this, rowId](double x) { beginSplitDrag(rowId, x); };
}

void CapaFlexivelWidget::addRowControls(const QString& rowKey, const FlexLinhaLayout& row,
                                        bool canRise, bool canSink) {
    const QString rowId = row.id;
    // Three square buttons plus padding, pinned to the top right corner of the row.
    const double stripW = 3 * kButton + 2 * kStripPad;
    const QRectF strip(row.rect.right() - stripW, row.rect.top(), stripW, kButton + 2 * kStripPad);
    QList<QGraphicsItem*> controls;
    controls << add(rowKey + QStringLiteral("_strip"), new FlexItem(FlexItem::Kind::Strip, strip));
    struct B {
        QString name, tip;
        bool on;
        std::function<void()> press;
    };
    // Delete is always enabled. A disabled button stays tappable in name, but FlexItem ignores
    // presses while its look is off.
    const B bs[] = {
        {QStringLiteral("subir"), QStringLiteral("Subir linha"), canRise,
         [this, rowId] { moverLinha(rowId, -1); }},
        {QStringLiteral("descer"), QStringLiteral("Descer linha"), canSink,
         [this, rowId] { moverLinha(rowId, 1); }},
        {QStringLiteral("excluir"), QStringLiteral("Excluir linha"), true,
         [this, rowId] { excluirLinha(rowId); }},
    };
    double x = strip.left() + kStripPad;
    for (const B& b : bs) {
        auto* item = add(rowKey + QLatin1Char('_') + b.name,
                         new FlexItem(FlexItem::Kind::Button,
                                      QRectF(x, strip.top() + kStripPad, kButton, kButton)));
        item->setIcon(b.name);
        item->setTip(b.tip);
        item->setText(b.tip);
        item->setEnabledLook(b.on);
        item->setTappable(true);
        item->onPress = b.press;
        controls << item;
        x += kButton;
    }
    for (QGraphicsItem* c : controls)
        c->setZValue(5);
    m_rowControls.insert(rowId, controls);
}

// A read-only field is used to show the empty-page message in the page font, centred in the column
// both ways.
void CapaFlexivelWidget::addEmptyText() {
    auto* text = new PageTextField;
    text->setTextInteractionFlags(Qt::NoTextInteraction);
    text->setFlag(QGraphicsItem::ItemIsFocusable, false);
    text->setAcceptedMouseButtons(Qt::NoButton);
    QFont f = pageFont(m_in.fonte, 10, false);
    f.setItalic(true);
    const TextStyle style{.font = f, .alignment = Qt::AlignHCenter, .color = kText87};
    // The text is measured first so it can be centred vertically in the column.
    const double h = measureText(kFlexEmptyText, style, m_layout.content.width()).height;
    text->setPlainText(kFlexEmptyText);
    text->setStyle(style, 10,
                   QRectF(m_layout.content.left(), m_layout.content.center().y() - h / 2,
                          m_layout.content.width(), h));
    text->setFieldState(false, false);
    registerElement(QStringLiteral("flex_vazio"), text);
    // Added to the keys by hand so the next rebuild removes it like the other items.
    m_itemKeys << QStringLiteral("flex_vazio");
}

// Always created so the element can be queried, and visible only while in edit mode on a locked
// page.
void CapaFlexivelWidget::addLockBadge() {
    auto* badge = new LockBadgeItem(QStringLiteral("Página bloqueada para edição"));
    badge->setBox(m_layout.badge);
    badge->setZValue(6);
    badge->setVisible(m_in.modoEdicao && m_in.isBloqueada);
    registerElement(QStringLiteral("lock_badge"), badge);
    m_itemKeys << QStringLiteral("lock_badge");
}

// With editing off, every control is hidden whatever is hovered.
void CapaFlexivelWidget::applyHover() {
    const bool edit = isEditable();
    for (auto it = m_rowControls.cbegin(); it != m_rowControls.cend(); ++it)
        for (QGraphicsItem* c : it.value())
            c->setVisible(edit && m_hoveredLinha == it.key());
    for (auto it = m_blockControls.cbegin(); it != m_blockControls.cend(); ++it)
        for (QGraphicsItem* c : it.value())
            c->setVisible(edit && m_hoveredBloco == it.key());
}

void CapaFlexivelWidget::setHoveredLinha(const std::optional<QString>& id) {
    // Skips the pass over all controls when the hover has not changed, as happens on most mouse
    // moves.
    if (m_hoveredLinha == id)
        return;
    m_hoveredLinha = id;
    applyHover();
}

void CapaFlexivelWidget::setHoveredBloco(const std::optional<QString>& id) {
    if (m_hoveredBloco == id)
        return;
    m_hoveredBloco = id;
    applyHover();
}

// Without a callback, edits go nowhere. The widget itself waits for the next setInputs to show any
// structural change.
void CapaFlexivelWidget::emitRows(const LinhasFlexiveis& linhas) {
    if (m_callbacks.onRowsChanged)
        m_callbacks.onRowsChanged(linhas);
}

void CapaFlexivelWidget::moverLinha(const QString& linhaId, int step) {
    if (!isEditable())
        return;
    LinhasFlexiveis linhas = m_in.linhas;
    // When the id is not found, find_if gives end, so from equals the size and the check below
    // returns.
    const qsizetype from = std::find_if(linhas.cbegin(), linhas.cend(),
                                        [&](const CapaLinhaPtr& l) { return l->id == linhaId; }) -
                           linhas.cbegin();
    // A step of -1 moves up, 1 moves down; a move past either end is dropped, for example row 0
    // moving up gives to = -1.
    const qsizetype to = from + step;
    if (from >= linhas.size() || to < 0 || to >= linhas.size())
        return;
    linhas.move(from, to);
    emitRows(linhas);
}

void CapaFlexivelWidget::excluirLinha(const QString& linhaId) {
    if (!isEditable())
        return;
    LinhasFlexiveis linhas = m_in.linhas;
    // Removes every row with the id; nothing is emitted when none matched.
    if (linhas.removeIf([&](const CapaLinhaPtr& l) { return l->id == linhaId; }) == 0)
        return;
    emitRows(linhas);
}

// Builds a new row list. Rows holding the block are copied with their changed block list, and
// untouched rows are passed through as the same pointers. Every block with the id is changed, in
// any row.
void CapaFlexivelWidget::replaceBloco(
    const QString& blocoId, const std::function<CapaBlocoPtr(const CapaBlocoModel&)>& change) {
    LinhasFlexiveis linhas;
    bool found = false;
    for (const CapaLinhaPtr& l : m_in.linhas) {
        QList<CapaBlocoPtr> blocos = l->blocos;
        bool here = false;
        for (CapaBlocoPtr& b : blocos)
            if (b->id == blocoId) {
                b = change(*b);
                here = true;
            }
        found = found || here;
        linhas << (here ? l->copyWith({.blocos = blocos}) : l);
    }
    if (found)
        emitRows(linhas);
}

void CapaFlexivelWidget::alterarAltura(const QString& blocoId, double delta) {
    if (!isEditable())
        return;
    replaceBloco(blocoId, [delta](const CapaBlocoModel& b) {
        // The height stays between 40 and 510: 500 + 15 gives 510, and 45 - 15 gives 40.
        const double h =
            std::clamp(b.altura.value_or(kFlexDefaultPictureHeight) + delta, 40.0, 510.0);
        return b.copyWith({.altura = h});
    });
}

void CapaFlexivelWidget::removerImagem(const QString& blocoId) {
    if (!isEditable())
        return;
    replaceBloco(blocoId,
                 [](const CapaBlocoModel& b) { return b.copyWith({.clearImagemUrl = true}); });
}

// blocoId is taken by value because the coroutine outlives the caller's argument across the
// co_await.
QCoro::Task<> CapaFlexivelWidget::escolherImagem(QString blocoId) {
    if (!isEditable() || !m_callbacks.pickImage || !findBloco(blocoId))
        co_return;
    // The widget may be destroyed while the picker is open; the QPointer tells that apart after
    // resuming.
    QPointer<CapaFlexivelWidget> self(this);
    std::optional<QString> file;
    try {
        auto pick = m_callbacks.pickImage();
        file = co_await std::move(pick);
    } catch (const std::exception&) {
        log::warning(QStringLiteral("Erro ao abrir o seletor de imagem"),
                     errorLogText(std::current_exception()));
        co_return;
    }
    // On the rows as they are now: a change made while the dialog was open is kept.
    if (!self || !file || file->isEmpty() || !isEditable())
        co_return;
    // The lambda runs before this coroutine resumes again, so capturing file by reference is sound
    // here.
    replaceBloco(blocoId,
                 [&file](const CapaBlocoModel& b) { return b.copyWith({.imagemUrl = *file}); });
}

// Records the row, its current share, the press x and the row width. A row of zero width never
// starts a drag, which keeps dragTo from dividing by zero.
void CapaFlexivelWidget::beginSplitDrag(const QString& linhaId, double sceneX) {
    for (const FlexLinhaLayout& row : std::as_const(m_layout.linhas))
        if (row.id == linhaId && row.rect.width() > 0)
            m_drag = Drag{linhaId, row.share, sceneX, row.rect.width()};
}

void CapaFlexivelWidget::dragTo(double sceneX) {
    if (!m_drag || !isEditable())
        return;
    // From the drag's start, so a slow drag adds up instead of rounding away.
    const int q = std::clamp(
        int(std::lround(m_drag->p0 + (sceneX - m_drag->startX) / m_drag->width * 100.0)), 20, 80);
    LinhasFlexiveis linhas;
    bool changed = false;
    for (const CapaLinhaPtr& l : m_in.linhas) {
        if (l->id != m_drag->linhaId || l->blocos.size() < 2) {
            linhas << l;
            continue;
        }
        // Rows that already carry these weights are passed on untouched, so a move that keeps the
        // same share emits nothing.
        if (l->blocos[0]->flex == q && l->blocos[1]->flex == 100 - q) {
            linhas << l;
            continue;
        }
        changed = true;
        // The weights are written as q and 100 - q, so flexShare of the new row gives back q.
        linhas << l->copyWith(
            {.blocos = QList<CapaBlocoPtr>{l->blocos[0]->copyWith({.flex = q}),
                                           l->blocos[1]->copyWith({.flex = 100 - q})}});
    }
    if (changed)
        emitRows(linhas);
}

void CapaFlexivelWidget::mousePressEvent(QMouseEvent* event) {
    // Every tap on a text block selects it, also when its field already has the focus.
    if (isEditable() && event->button() == Qt::LeftButton && m_callbacks.onBlockSelected) {
        // Checked against the layout geometry instead of the scene items, so the selection happens
        // even when a field under the pointer takes the press.
        const QPointF at = mapToScene(event->position().toPoint());
        for (const FlexLinhaLayout& row : std::as_const(m_layout.linhas))
            for (const FlexBlocoLayout& bl : row.blocos)
                if (!bl.imagem && bl.rect.contains(at))
                    m_callbacks.onBlockSelected(QStringLiteral("bloco_") + bl.id);
    }
    // The base view still gets the press so fields take focus and buttons receive their press.
    PageView::mousePressEvent(event);
}

void CapaFlexivelWidget::mouseMoveEvent(QMouseEvent* event) {
    // While a split drag is on, moves with the left button go only to the drag and no hover is
    // computed.
    if (m_drag && (event->buttons() & Qt::LeftButton)) {
        dragTo(mapToScene(event->position().toPoint()).x());
        event->accept();
        return;
    }
    // Hover by geometry: a row stays hovered while the pointer is over any of its blocks,
    // fields or controls.
    const QPointF at = mapToScene(event->position().toPoint());
    std::optional<QString> linha;
    std::optional<QString> bloco;
    for (const FlexLinhaLayout& row : std::as_const(m_layout.linhas)) {
        if (!row.rect.contains(at))
            continue;
        linha = row.id;
        // Only picture blocks count as hovered blocks, since only they have block controls.
        for (const FlexBlocoLayout& bl : row.blocos)
            if (bl.imagem && bl.rect.contains(at))
                bloco = bl.id;
    }
    setHoveredLinha(linha);
    setHoveredBloco(bloco);
    PageView::mouseMoveEvent(event);
}

// Leaving the view hides every hover control.
void CapaFlexivelWidget::leaveEvent(QEvent* event) {
    setHoveredLinha(std::nullopt);
    setHoveredBloco(std::nullopt);
    PageView::leaveEvent(event);
}

// The release applies its position once more, then ends the drag without passing the event on.
void CapaFlexivelWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (m_drag) {
        dragTo(mapToScene(event->position().toPoint()).x());
        m_drag.reset();
        event->accept();
        return;
    }
    PageView::mouseReleaseEvent(event);
}

void CapaFlexivelWidget::wheelEvent(QWheelEvent* event) {
    const double maxScroll = std::max(0.0, m_layout.contentHeight - m_layout.content.height());
    // With nothing to scroll, or with Ctrl held, the wheel is left to the base view.
    if (maxScroll <= 0 || (event->modifiers() & Qt::ControlModifier)) {
        PageView::wheelEvent(event);
        return;
    }
    // One notch (angleDelta 120) scrolls 30 page units; wheeling down gives a negative delta and
    // so increases the scroll.
    m_scroll = std::clamp(m_scroll - event->angleDelta().y() / 120.0 * 30.0, 0.0, maxScroll);
    rebuild();
    event->accept();
}

} // namespace trovaleza::pageviews
