/*
 * Implements the graphics items a page view is built from: a text field, a picture box, a crop
 * button, a lock badge, a decoration, a scroll area and a scroll-bar sign. The text field shows
 * only the part of its text that fits its limits and keeps the rest as a hidden tail. It reports
 * each user edit through `onEdited`, and it reconciles the record's later publications with the
 * edits it has sent, using `noteSent` and `syncWithRecord`. A scroll area takes over its field's
 * `onCaretMoved` so that typing keeps the caret in view, and the overflow sign asks its extent
 * callback at each paint. Picture boxes share a small cache of recently decoded files.
 */
#include "presentation/widgets/page_views/page_items.h"

#include "presentation/kit/theme.h"
#include "presentation/widgets/page_views/picture_resolver.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

namespace trovaleza::pageviews {

namespace {

const QColor kFocusUnderline = palette::kBrightBlue;
const QColor kCropBlue = palette::kBlue;
const QColor kBadgeLight = palette::kTaupe;
const QColor kBadgeDark = palette::kCocoa;

// Compares exactly the properties that `restyle` lays the text out by; `setStyle` uses it to skip
// a new layout when only the box moves.
bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.font == b.font && a.alignment == b.alignment && a.lineHeight == b.lineHeight &&
           a.color == b.color;
}

// An item with no cursor of its own reports the arrow, so `elementInfo` always carries a shape.
Qt::CursorShape cursorOf(const QGraphicsItem& item) {
    return item.hasCursor() ? item.cursor().shape() : Qt::ArrowCursor;
}

// The pictures decoded last, shared by the views that show the same file (a booklet repeats
// its woodcuts page after page): a card built on a turn does not decode them again.
QImage sharedPicture(const QString& file, qint64 stamp) {
    // The stamp is part of the key, so a file that was rewritten or resized is decoded again
    // instead of being served from the cache.
    struct Entry {
        QString file;
        qint64 stamp;
        QImage image;
    };
    // Most recently used first: a hit moves to the front, and past eight entries the one used
    // longest ago is dropped.
    static std::deque<Entry> recent;
    constexpr size_t kKept = 8;
    for (auto it = recent.begin(); it != recent.end(); ++it)
        if (it->file == file && it->stamp == stamp) {
            // The entry is moved out before `erase`, because erasing invalidates the iterator it
            // is read through.
            Entry hit = std::move(*it);
            recent.erase(it);
            recent.push_front(std::move(hit));
            return recent.front().image;
        }
    QImage image = loadPicture(file);
    // A failed decode is not cached, so the next call tries the file again.
    if (image.isNull())
        return image;
    recent.push_front({file, stamp, image});
    if (recent.size() > kKept)
        recent.pop_back();
    return image;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// PageTextField

PageTextField::PageTextField(QGraphicsItem* parent) : QGraphicsTextItem(parent) {
    // With design metrics and no document margin, the text is laid out from the font's own metrics
    // and starts at the field's origin, matching the box it is placed in.
    document()->setUseDesignMetrics(true);
    document()->setDocumentMargin(0);
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    // A field starts out read-only; `setFieldState` makes it editable.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    connect(document(), &QTextDocument::contentsChanged, this, &PageTextField::contentsChanged);
    // `contentsChange` gives the position and the added count, which `keepShapes` needs in order
    // to find the blocks that were touched.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int from, int, int added) { keepShapes(from, added); });
}

PageTextField::~PageTextField() {
    // The document goes after this part of the field, and tells of its last changes as it goes.
    disconnect(document(), nullptr, this, nullptr);
}

// A laid-out line drops its glyphs, and each paint shapes it again: for a colour emoji that
// decodes its picture at every blink of the caret. The lines of a field keep theirs.
void PageTextField::keepShapes(int from, int added) {
    const QTextDocument& doc = *document();
    // If `from + added` lies past the end, `last` is invalid, no valid block ever equals it, and
    // the loop runs to the end of the document.
    const QTextBlock last = doc.findBlock(from + added);
    for (QTextBlock b = doc.findBlock(from); b.isValid(); b = b.next()) {
        if (QTextLayout* layout = b.layout())
            layout->setCacheEnabled(true);
        if (b == last)
            break;
    }
}

QString PageTextField::text() const {
    // The whole text is the shown part followed by the hidden tail.
    return m_tail.isEmpty() ? toPlainText() : toPlainText() + m_tail;
}

bool PageTextField::wholeShownTextSelected() const {
    const QTextCursor c = textCursor();
    // `characterCount` includes the final paragraph separator, hence the `- 1`: for "abc" the
    // count is 4, and a selection of 0..3 counts as the whole text.
    return c.hasSelection() && c.selectionStart() == 0 &&
           c.selectionEnd() >= document()->characterCount() - 1;
}

// Every insertion uses this format, so each character carries the style's font and colour, not
// only the document default.
QTextCharFormat PageTextField::charFormat() const {
    QTextCharFormat chars;
    chars.setFont(m_style.font, QTextCharFormat::FontPropertiesAll);
    chars.setForeground(m_style.color);
    return chars;
}

void PageTextField::restyle() {
    // The previous guard value is saved and restored, so a caller that already holds the guard
    // keeps it; while it is set, `contentsChanged` ignores the removal and reinsertion below.
    const bool wasGuarded = m_guard;
    m_guard = true;
    // Each change of font, width or format lays the whole text out again. A long text is taken
    // out while the field is restyled and put back in the new style, laid out once; both in one
    // step of the field's history, which gives back the same text.
    // The format changes go in one edit step, so the text is laid out once when it ends: outside
    // one, a block-wide character format set on the first block drops that block's lines with no
    // new layout, and a one-paragraph field (a title) then paints nothing.
    QTextDocument& doc = *document();
    const bool longText = doc.characterCount() > kRestyleEmptied;
    QTextCursor all(&doc);
    QString text;
    int caret = 0;
    int anchor = 0;
    all.beginEditBlock();
    if (longText) {
        text = toPlainText();
        // Caret and anchor are taken before the text is removed, because the removal collapses the
        // cursor to 0.
        caret = textCursor().position();
        anchor = textCursor().anchor();
        all.select(QTextCursor::Document);
        all.removeSelectedText();
    }
    // The font is set only when it differs, since each `setFont` lays the text out again.
    if (doc.defaultFont() != m_style.font)
        setFont(m_style.font);
    // Every character carries its colour in its format; the default colour is the caret's.
    setDefaultTextColor(m_caret.isValid() ? m_caret : m_style.color);
    applyTextStyle(doc, m_style, m_box.width());
    if (longText)
        all.insertText(text, charFormat());
    all.endEditBlock();
    if (longText) {
        // The saved positions are clamped to the rebuilt text; for "hello", `characterCount` is 6
        // and the last valid position is 5.
        const int last = std::max(0, doc.characterCount() - 1);
        QTextCursor c(&doc);
        // The anchor is placed first and the caret then moves with `KeepAnchor`, which keeps both
        // the selection and its direction.
        c.setPosition(std::clamp(anchor, 0, last));
        c.setPosition(std::clamp(caret, 0, last), QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
    m_guard = wasGuarded;
}

int linesOutside(const QTextDocument& document, double top, double bottom) {
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double lineTop = layout->position().y() + line.y();
            if (lineTop < top - 0.5 || lineTop + line.height() > bottom + 0.5)
                ++lines;
        }
    }
    return lines;
}

int PageTextField::linesOutsideBox() const {
    // An unclipped field paints all of its lines, so none is counted as outside.
    if (!m_clip)
        return 0;
    // The text past what is shown is out of the box too: at least one line of it.
    return linesOutside(*document(), -m_padding, m_box.height() - m_padding) +
           (m_tail.isEmpty() ? 0 : 1);
}

double PageTextField::textHeight() const {
    // The height of the tail is estimated from its length relative to the shown part.
    const double shown = document()->size().height();
    if (m_tail.isEmpty())
        return shown;
    // At least 1, so an empty document does not divide by zero. For example, 100 shown characters
    // at height 50 plus a tail of 50 characters give 75.
    const double part = std::max<qsizetype>(1, document()->characterCount());
    return shown * (part + m_tail.size()) / part;
}

void PageTextField::setCaretColor(const QColor& color) {
    m_caret = color;
    setDefaultTextColor(color);
}

void PageTextField::setStyle(const TextStyle& style, double fontUnits, const QRectF& box,
                             double padding) {
    // Only a change of style or width needs a new layout; a new height or position only moves the
    // field.
    const bool restyleNeeded = !sameStyle(style, m_style) || box.width() != m_box.width();
    // `boundingRect` depends on the box size and the padding, so the scene must be told before
    // they change.
    if (box.size() != m_box.size() || padding != m_padding)
        prepareGeometryChange();
    m_style = style;
    m_units = fontUnits;
    m_box = box;
    m_padding = padding;
    if (restyleNeeded)
        restyle();
    setPos(box.left(), box.top() + padding);
    update();
}

void PageTextField::setFieldState(bool enabled, bool editable) {
    m_editable = editable;
    // An editable field gets full editor interaction; otherwise the text can only be selected.
    setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                     : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    // On disabling, the selection is cleared and focus is dropped before `setEnabled`, so no
    // highlighted text or caret is left on a disabled field.
    if (!enabled && isEnabled()) {
        QTextCursor c = textCursor();
        c.clearSelection();
        setTextCursor(c);
        clearFocus();
    }
    setEnabled(enabled);
    update();
}

void PageTextField::setFirstText(const QString& text) {
    setTextKeepingCaret(text);
    // The undo history is cleared so that an undo cannot go back to the text the field held before
    // it was loaded.
    document()->clearUndoRedoStacks();
}

void PageTextField::setTextKeepingCaret(const QString& text) {
    // `shownLength` says how much of the text fits `m_limits`; everything after that becomes the
    // tail.
    const qsizetype shownLengthOfText = shownLength(text, m_limits);
    const QStringView shown = QStringView(text).left(shownLengthOfText);
    const QStringView tail = QStringView(text).mid(shownLengthOfText);
    const QString current = toPlainText();
    // When nothing differs, the field returns at once and keeps its caret and its undo history.
    if (shown == current && tail == m_tail)
        return;
    // The signal blocker and the guard together keep this replacement from being reported through
    // `contentsChanged` and `onEdited` as if the user had typed it.
    const QSignalBlocker blocker(this);
    m_guard = true;
    m_tail = tail.toString();
    if (shown != current) {
        // The caret position survives the replacement, clamped to the new length.
        const int caret = textCursor().position();
        QTextCursor all(document());
        all.beginEditBlock();
        all.select(QTextCursor::Document);
        all.insertText(shown.toString(), charFormat());
        all.endEditBlock();
        QTextCursor c(document());
        c.setPosition(std::clamp(caret, 0, std::max(0, document()->characterCount() - 1)));
        setTextCursor(c);
    }
    // `m_last` is what `contentsChanged` compares against to detect a real edit.
    m_last = this->text();
    m_guard = false;
    update();
}

// `m_pending` lists the texts the record may still publish, oldest first, starting with the text
// before the first unconfirmed edit.
void PageTextField::noteSent(const QString& text) {
    // Until the store takes this edit it still publishes the text the edit started from.
    if (m_pending.isEmpty())
        m_pending.append(m_beforeEdit);
    m_pending.append(text);
}

// For example, with a text before the edit of "a" and sends of "ab" and "abc", pending is [a, ab,
// abc]. A record of "ab" drops "a" and leaves the field alone; a record of "xyz" clears pending
// and shows "xyz".
void PageTextField::syncWithRecord(const QString& record) {
    if (record == text()) {
        m_pending.clear();
        return;
    }
    const qsizetype seen = m_pending.indexOf(record);
    if (seen >= 0) {
        // The store is behind: the edits after this one are still on their way. It may publish
        // this state again (another change, another listener), so it stays known.
        m_pending.remove(0, seen);
        return;
    }
    m_pending.clear();
    setTextKeepingCaret(record);
}

void PageTextField::contentsChanged() {
    // Set while the text is changed programmatically, as in `restyle` and `setTextKeepingCaret`.
    if (m_guard)
        return;
    // An undo that gives back the shown text a replaced selection took gives back the rest too.
    if (!m_undoTail.second.isEmpty() && m_tail.isEmpty() && toPlainText() == m_undoTail.first) {
        m_tail = std::exchange(m_undoTail, {}).second;
    }
    const QString t = text();
    if (t == m_last)
        return;
    // A paste can bring far more than the field shows: once the events of this edit are done,
    // the field shows its beginning again (typing past the limits by a little never does this).
    const QString shownNow = toPlainText();
    // The limits are doubled, so only a text far beyond them is cut again; `shownLength` being
    // below the size means the text runs past twice the limits.
    const ShownLimits twice{2 * m_limits.units, 2 * m_limits.colour, 2 * m_limits.lines};
    if (!m_recutPending && shownLength(shownNow, twice) < shownNow.size()) {
        m_recutPending = true;
        // A zero timer runs after the current event has finished, and `m_recutPending` keeps a
        // second timer from being queued before the first one has run.
        QTimer::singleShot(0, this, [this] {
            m_recutPending = false;
            const QString whole = text();
            // `whole` already includes the old tail; clearing the tail lets `setTextKeepingCaret`
            // split the full text afresh.
            m_tail.clear();
            setTextKeepingCaret(whole);
        });
    }
    // `m_beforeEdit` is the text that `noteSent` places at the head of the pending list.
    m_beforeEdit = std::exchange(m_last, t);
    // For an unclipped field, `boundingRect` follows the text's extent, which has just changed.
    prepareGeometryChange();
    if (onEdited)
        onEdited(t);
    if (onCaretMoved)
        onCaretMoved();
}

QRectF PageTextField::boundingRect() const {
    const QRectF box(0, -m_padding, m_box.width(), m_box.height());
    if (m_clip)
        return box;
    // Unclipped, the bounds cover both the laid-out text and the box, widened by one unit on each
    // side.
    return QGraphicsTextItem::boundingRect().united(box).adjusted(-1, -1, 1, 1);
}

// The whole box takes clicks, not only the lines of text in it.
QPainterPath PageTextField::shape() const {
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

bool PageTextField::contains(const QPointF& point) const {
    return boundingRect().contains(point);
}

void PageTextField::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                          QWidget* widget) {
    painter->save();
    if (m_clip)
        painter->setClipRect(QRectF(0, -m_padding, m_box.width(), m_box.height()),
                             Qt::IntersectClip);
    if (document()->isEmpty() && !m_hint.isEmpty() && isEnabled()) { // not in captures
        QTextDocument hint;
        hint.setPlainText(m_hint);
        TextStyle hintStyle = m_style;
        // The hint is drawn in the field's style at 55% of its colour's opacity.
        hintStyle.color.setAlphaF(hintStyle.color.alphaF() * 0.55);
        applyTextStyle(hint, hintStyle, m_box.width());
        hint.drawContents(painter);
    }
    // No dashed focus frame: the caret and the underline show the focus.
    QStyleOptionGraphicsItem plain(*option);
    // Clearing these states keeps the base class from drawing its own frame around the text.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QGraphicsTextItem::paint(painter, &plain, widget);
    if (m_underline && m_editable && hasFocus()) {
        // The underline runs along the bottom edge of the box, in the field's coordinates.
        const double y = m_box.height() - m_padding;
        painter->setPen(QPen(kFocusUnderline, 0.5));
        painter->drawLine(QPointF(0, y), QPointF(m_box.width(), y));
    }
    painter->restore();
}

void PageTextField::focusInEvent(QFocusEvent* event) {
    QGraphicsTextItem::focusInEvent(event);
    update();
    // Focus that comes back from a popup or from window activation is not reported as the user
    // entering the field.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason &&
        onFocusIn)
        onFocusIn();
}

void PageTextField::focusOutEvent(QFocusEvent* event) {
    QGraphicsTextItem::focusOutEvent(event);
    update();
}

void PageTextField::keyPressEvent(QKeyEvent* event) {
    const bool newline = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool typing = m_editable && (textInteractionFlags() & Qt::TextEditable);
    if (newline && typing && m_maxLines > 0 &&
        toPlainText().count(QLatin1Char('\n')) + 1 >= m_maxLines) {
        event->accept(); // a field of limited lines takes no further line break
        return;
    }
    // Everything shown selected is the whole text selected: what is not shown goes with it when
    // the selection is replaced (and comes back with an undo), and to the clipboard with a copy.
    const bool wholeSelected = !m_tail.isEmpty() && wholeShownTextSelected();
    // A paragraph key goes through `insertParagraph` rather than the base handler.
    const bool paragraph = typing && event->matches(QKeySequence::InsertParagraphSeparator);
    const bool replaces =
        wholeSelected && typing &&
        (paragraph || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste) ||
         event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
         (!event->text().isEmpty() && event->text().at(0).isPrint()));
    const bool copies =
        wholeSelected && (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut));
    // The whole text is read before the key is handled, because a Cut removes it.
    const QString whole = copies ? text() : QString();
    const QString shownBefore = replaces ? toPlainText() : QString();
    if (replaces) {
        // The tail is cleared so the replacement also removes the hidden text; `contentsChanged`
        // gives it back if an undo returns the shown text to `shownBefore`.
        m_undoTail = {shownBefore, m_tail};
        m_tail.clear();
    }
    if (paragraph) {
        QTextCursor cursor = textCursor();
        insertParagraph(cursor);
        setTextCursor(cursor);
        event->accept();
    } else {
        QGraphicsTextItem::keyPressEvent(event);
    }
    if (replaces && toPlainText() == shownBefore) { // the key changed nothing after all
        m_tail = m_undoTail.second;
        m_undoTail = {};
    }
    if (copies)
        QGuiApplication::clipboard()->setText(whole);
    // Called after every key, so a scroll area can follow the caret even when the text did not
    // change.
    if (onCaretMoved)
        onCaretMoved();
}

void PageTextField::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
    // A hook, when set, replaces the default editing menu completely.
    if (contextMenuHook) {
        event->accept();
        contextMenuHook(*this, event->screenPos());
        return;
    }
    QGraphicsTextItem::contextMenuEvent(event);
}

ElementInfo PageTextField::elementInfo() const {
    ElementInfo info;
    info.exists = true;
    info.visible = isVisible();
    info.rect = m_box;
    info.font = m_style.font;
    info.fontUnits = m_units;
    info.color = m_style.color;
    info.alignment = m_style.alignment;
    info.text = text();
    info.tooltip = toolTip();
    info.cursor = cursorOf(*this);
    info.enabled = isEnabled();
    info.editable = m_editable && isEnabled();
    info.focused = hasFocus();
    return info;
}

// ---------------------------------------------------------------------------------------------
// PageShadowEffect

PageShadowEffect::PageShadowEffect(double blurUnits, QObject* parent)
    : QGraphicsDropShadowEffect(parent), m_units(blurUnits) {
    setColor(Qt::black);
    setOffset(0, 0);
    setBlurRadius(blurUnits);
}

// The blur radius is given in page units and scaled by the painter's uniform scale, taken as the
// square root of the determinant. A zoom of 2 has a determinant of 4, so the radius doubles.
void PageShadowEffect::draw(QPainter* painter) {
    const QTransform& t = painter->worldTransform();
    const double scale = std::sqrt(std::abs(t.determinant()));
    const double radius = m_units * (scale > 0 ? scale : 1);
    // The radius is reset only when it moves by more than 0.01; the signal blocker keeps this
    // change from emitting a change signal during the paint.
    if (std::abs(radius - blurRadius()) > 0.01) {
        const QSignalBlocker blocker(this);
        setBlurRadius(radius);
    }
    QGraphicsDropShadowEffect::draw(painter);
}

// ---------------------------------------------------------------------------------------------
// PictureBoxItem

PictureBoxItem::PictureBoxItem(QGraphicsItem* parent) : QGraphicsObject(parent) {
    // Only the left button is accepted for taps.
    setAcceptedMouseButtons(Qt::LeftButton);
}

void PictureBoxItem::setBox(const QRectF& box) {
    // An unchanged box returns early, with no geometry change and no repaint.
    if (box == m_box)
        return;
    prepareGeometryChange();
    m_box = box;
    update();
}

void PictureBoxItem::setPicture(const std::optional<QString>& file, Fit fit) {
    m_fit = fit;
    // No file clears the picture; the label, if there is one, is painted instead.
    if (!file) {
        m_file.clear();
        m_fileStamp = -1;
        m_image = QImage();
        update();
        return;
    }
    const QFileInfo info(*file);
    // The stamp mixes the modification time with the size shifted left by 20 bits, and is -1 for a
    // missing file; both the path and the stamp must match for the current image to be kept.
    const qint64 stamp =
        info.exists() ? info.lastModified().toMSecsSinceEpoch() ^ (info.size() << 20) : -1;
    if (*file == m_file && stamp == m_fileStamp)
        return;
    m_file = *file;
    m_fileStamp = stamp;
    // A missing file leaves a null image, so the label shows instead.
    m_image = stamp == -1 ? QImage() : sharedPicture(*file, stamp);
    update();
}

void PictureBoxItem::setLabel(const QString& text, const QFont& font, double fontUnits,
                              const QColor& color) {
    m_label = text;
    m_font = font;
    m_units = fontUnits;
    m_color = color;
    update();
}

void PictureBoxItem::setFramed(bool framed) {
    m_framed = framed;
    update();
}

void PictureBoxItem::setTappable(bool tappable) {
    m_tappable = tappable;
    if (tappable)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

QRectF PictureBoxItem::boundingRect() const {
    // Half a unit on each side covers the 0.5-wide frame drawn on the edge of the box.
    return m_box.adjusted(-0.5, -0.5, 0.5, 0.5);
}

void PictureBoxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        // `Fit::Contain` draws into the rectangle `containRect` gives for the image's size inside
        // the box; any other fit stretches the image over the whole box.
        const QRectF target = m_fit == Fit::Contain ? containRect(m_image.size(), m_box) : m_box;
        painter->drawImage(target, m_image);
    } else if (!m_label.isEmpty()) {
        painter->setFont(m_font);
        painter->setPen(m_color);
        painter->drawText(m_box, Qt::AlignCenter | Qt::TextWordWrap, m_label);
    }
    if (m_framed) {
        painter->setPen(QPen(kFrameLine, 0.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_box);
    }
    painter->restore();
}

void PictureBoxItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // The press must be accepted for the item to receive the release, which is where the tap
    // fires.
    if (m_tappable && event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void PictureBoxItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    // A tap counts only when the button is released inside the box, so dragging off the box
    // cancels it.
    if (m_tappable && m_box.contains(event->pos()) && onTap)
        onTap();
}

ElementInfo PictureBoxItem::elementInfo() const {
    ElementInfo info;
    info.exists = true;
    info.visible = isVisible();
    info.rect = m_box;
    info.font = m_font;
    info.fontUnits = m_units;
    info.color = m_color;
    info.alignment = Qt::AlignCenter;
    // The text is reported only while the label is what is painted.
    info.text = m_image.isNull() ? m_label : QString();
    info.cursor = cursorOf(*this);
    info.enabled = m_tappable;
    info.framed = m_framed;
    info.hasPicture = !m_image.isNull();
    return info;
}

// ---------------------------------------------------------------------------------------------
// CropButtonItem

CropButtonItem::CropButtonItem(QGraphicsItem* parent) : QGraphicsObject(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Editar imagem"));
}

void CropButtonItem::setButton(const QRectF& square, double iconSize) {
    prepareGeometryChange();
    m_square = square;
    m_icon = iconSize;
    update();
}

QRectF CropButtonItem::boundingRect() const {
    return m_square;
}

void CropButtonItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 204));
    painter->drawEllipse(m_square);
    // A crop mark: two interlocking corners.
    const double s = m_icon;
    const QPointF o = m_square.center() - QPointF(s / 2, s / 2);
    QPainterPath mark;
    mark.moveTo(o + QPointF(0.28 * s, 0.05 * s));
    mark.lineTo(o + QPointF(0.28 * s, 0.72 * s));
    mark.lineTo(o + QPointF(0.95 * s, 0.72 * s));
    mark.moveTo(o + QPointF(0.05 * s, 0.28 * s));
    mark.lineTo(o + QPointF(0.72 * s, 0.28 * s));
    mark.lineTo(o + QPointF(0.72 * s, 0.95 * s));
    painter->setBrush(Qt::NoBrush);
    // The stroke width is 12% of the icon size, so the mark scales with the button.
    painter->setPen(QPen(kCropBlue, 0.12 * s, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->drawPath(mark);
    painter->restore();
}

void CropButtonItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void CropButtonItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    // Only a release inside the circle presses the button, not one in the corners of its square.
    QPainterPath circle;
    circle.addEllipse(m_square);
    if (circle.contains(event->pos()) && onPress)
        onPress();
}

ElementInfo CropButtonItem::elementInfo() const {
    ElementInfo info;
    info.exists = true;
    info.visible = isVisible();
    info.rect = m_square;
    info.tooltip = toolTip();
    info.cursor = cursorOf(*this);
    info.enabled = isEnabled();
    return info;
}

// ---------------------------------------------------------------------------------------------
// LockBadgeItem

LockBadgeItem::LockBadgeItem(const QString& tooltip, QGraphicsItem* parent)
    : QGraphicsObject(parent) {
    setToolTip(tooltip);
    setAcceptHoverEvents(true);
}

void LockBadgeItem::setBox(const QRectF& box) {
    prepareGeometryChange();
    m_box = box;
    update();
}

QRectF LockBadgeItem::boundingRect() const {
    return m_box;
}

void LockBadgeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kBadgeLight);
    painter->drawRoundedRect(m_box, 4, 4);
    // The lock, 13 units square, in the padding of 3.
    const double s = m_box.width() - 6;
    const QPointF o = m_box.topLeft() + QPointF(3, 3);
    painter->setBrush(kBadgeDark);
    // The lock body fills the lower half of the square.
    painter->drawRoundedRect(QRectF(o + QPointF(0.15 * s, 0.45 * s), QSizeF(0.7 * s, 0.5 * s)), 1,
                             1);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(kBadgeDark, 0.13 * s, Qt::SolidLine, Qt::FlatCap));
    QPainterPath shackle;
    shackle.moveTo(o + QPointF(0.3 * s, 0.47 * s));
    shackle.lineTo(o + QPointF(0.3 * s, 0.3 * s));
    // A half-circle sweep from 180 degrees to 0 forms the top of the shackle between its two legs.
    shackle.arcTo(QRectF(o + QPointF(0.3 * s, 0.08 * s), QSizeF(0.4 * s, 0.4 * s)), 180, -180);
    shackle.lineTo(o + QPointF(0.7 * s, 0.47 * s));
    painter->drawPath(shackle);
    painter->restore();
}

ElementInfo LockBadgeItem::elementInfo() const {
    ElementInfo info;
    info.exists = true;
    info.visible = isVisible();
    info.rect = m_box;
    info.tooltip = toolTip();
    // The badge takes no clicks, yet it is reported as enabled in every case.
    info.enabled = true;
    return info;
}

// ---------------------------------------------------------------------------------------------
// DecorationItem

DecorationItem::DecorationItem(Kind kind, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_kind(kind) {
    // The item accepts no buttons, so clicks fall through to the items beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
}

void DecorationItem::setBox(const QRectF& box) {
    prepareGeometryChange();
    m_box = box;
    update();
}

void DecorationItem::setImage(const QImage& image) {
    m_image = image;
    update();
}

void DecorationItem::setLine(const QColor& color, double width) {
    m_color = color;
    m_width = width;
    update();
}

QRectF DecorationItem::boundingRect() const {
    return m_box;
}

void DecorationItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->save();
    // A picture is stretched over the whole box; the other kind draws a horizontal line across the
    // middle of the box.
    if (m_kind == Kind::Picture) {
        if (!m_image.isNull()) {
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(m_box, m_image);
        }
    } else {
        painter->setPen(QPen(m_color, m_width));
        const double y = m_box.center().y();
        painter->drawLine(QPointF(m_box.left(), y), QPointF(m_box.right(), y));
    }
    painter->restore();
}

ElementInfo DecorationItem::elementInfo() const {
    ElementInfo info;
    info.exists = true;
    // It is reported visible only when it actually paints something: a line, or a loaded image.
    info.visible = isVisible() && (m_kind == Kind::HorizontalLine || !m_image.isNull());
    info.rect = m_box;
    info.color = m_color;
    info.hasPicture = !m_image.isNull();
    return info;
}

// ---------------------------------------------------------------------------------------------
// ScrollAreaItem

ScrollAreaItem::ScrollAreaItem(QGraphicsItem* parent) : QGraphicsObject(parent) {
    // Clipping hides the lines of the field that are scrolled out of the area.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void ScrollAreaItem::setArea(const QRectF& area) {
    prepareGeometryChange();
    m_area = area;
    // A new area can change `maxScroll`, so the current offset is clamped again.
    scrollTo(m_offset);
}

void ScrollAreaItem::setContent(PageTextField* field) {
    m_field = field;
    // This overwrites any `onCaretMoved` the field had before.
    field->setParentItem(this);
    field->onCaretMoved = [this] { ensureCaretVisible(); };
}

double ScrollAreaItem::maxScroll() const {
    if (!m_field)
        return 0;
    // The scroll range is how far the document is taller than the area, and 0 when the text fits.
    return std::max(0.0, m_field->document()->size().height() - m_area.height());
}

void ScrollAreaItem::scrollTo(double offset) {
    m_offset = std::clamp(offset, 0.0, maxScroll());
    if (m_field)
        m_field->setPos(m_area.left(), m_area.top() - m_offset);
}

// Scrolls only as far as needed: with an area height of 100, an offset of 0 and the caret's line
// at 120..135, the offset becomes 35.
void ScrollAreaItem::ensureCaretVisible() {
    if (!m_field)
        return;
    const QTextCursor c = m_field->textCursor();
    const QTextBlock block = c.block();
    const QTextLayout* layout = block.layout();
    if (!layout)
        return;
    const QTextLine line = layout->lineForTextPosition(c.positionInBlock());
    if (!line.isValid())
        return;
    const double top = layout->position().y() + line.y();
    const double bottom = top + line.height();
    double offset = m_offset;
    if (top < offset)
        offset = top;
    else if (bottom > offset + m_area.height())
        offset = bottom - m_area.height();
    scrollTo(offset);
}

int ScrollAreaItem::linesOutside() const {
    if (!m_field)
        return 0;
    // The text past what the field shows is out of the area too: at least one line of it.
    return pageviews::linesOutside(*m_field->document(), m_offset, m_offset + m_area.height()) +
           (m_field->hidesText() ? 1 : 0);
}

QRectF ScrollAreaItem::boundingRect() const {
    return m_area;
}

// Nothing is painted here; only the child field is drawn.
void ScrollAreaItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

void ScrollAreaItem::wheelEvent(QGraphicsSceneWheelEvent* event) {
    if (maxScroll() <= 0) {
        event->ignore();
        return;
    }
    // One wheel notch is a delta of 120 and moves 20 units; turning the wheel up gives a positive
    // delta and lowers the offset.
    scrollTo(m_offset - event->delta() / 120.0 * 20);
    event->accept();
}

ElementInfo ScrollAreaItem::elementInfo() const {
    // The field's details are reported, with the area's rectangle in place of the field's box.
    ElementInfo info = m_field ? m_field->elementInfo() : ElementInfo{};
    info.exists = true;
    info.visible = isVisible();
    info.rect = m_area;
    return info;
}

// ---------------------------------------------------------------------------------------------
// OverflowSignItem

OverflowSignItem::OverflowSignItem(std::function<Extent()> extent) : m_extent(std::move(extent)) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void OverflowSignItem::setBox(const QRectF& box, bool editing) {
    prepareGeometryChange();
    // Beside the box, inside the page.
    const double left = std::min(box.right() + kGap, kPageWidth - kWidth);
    // The track is inset by 1 at each end, and its height never goes below 0.
    m_track = QRectF(left, box.top() + 1, kWidth, std::max(0.0, box.height() - 2));
    m_editing = editing;
    update();
}

bool OverflowSignItem::shown() const {
    if (!m_editing || m_track.isEmpty() || !m_extent)
        return false;
    const Extent e = m_extent();
    // The sign is shown while text is hidden, or while the laid-out text is taller than what is
    // shown by more than half a unit.
    return e.hidden || e.textHeight > e.shown + 0.5;
}

QRectF OverflowSignItem::thumb() const {
    const Extent e = m_extent ? m_extent() : Extent{};
    const double hidden = std::max(0.0, e.textHeight - e.shown);
    // With nothing hidden, or a track of 8 or less, the thumb fills the whole track.
    if (hidden <= 0 || e.textHeight <= 0 || m_track.height() <= 8)
        return m_track;
    const double length =
        std::clamp(m_track.height() * e.shown / e.textHeight, 8.0, m_track.height());
    const double at = std::clamp(e.offset / hidden, 0.0, 1.0);
    return QRectF(m_track.left(), m_track.top() + (m_track.height() - length) * at,
                  m_track.width(), length);
}

void OverflowSignItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!shown())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 28));
    painter->drawRoundedRect(m_track, 1.5, 1.5);
    painter->setBrush(QColor(0x5D, 0x40, 0x37, 170));
    painter->drawRoundedRect(thumb(), 1.5, 1.5);
    painter->restore();
}

ElementInfo OverflowSignItem::elementInfo() const {
    ElementInfo info;
    info.exists = true;
    // It is reported visible only while it actually paints.
    info.visible = isVisible() && shown();
    info.rect = thumb();
    return info;
}

} // namespace trovaleza::pageviews
