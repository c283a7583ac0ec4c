#pragma once

// The graphics items the page views are built of. Every item a test or the editor may ask about
// is a PageElement: it reports what a user sees of it in page units.

#include "presentation/widgets/page_views/page_units.h"

#include <QColor>
#include <QFont>
#include <QGraphicsEffect>
#include <QGraphicsObject>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <functional>
#include <optional>
#include <utility>

namespace trovaleza::pageviews {

// What a user sees of one element of a page view.
struct ElementInfo {
    bool exists = false;  // the view has the element
    bool visible = false; // it is drawn
    QRectF rect;          // page units, where it is painted
    QFont font;
    double fontUnits = 0;
    QColor color;
    Qt::Alignment alignment;
    QString text; // a field's text, or the label a picture box shows
    QString tooltip;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    bool enabled = false;
    bool editable = false; // typing changes the text
    bool focused = false;
    bool framed = false;     // a frame line is drawn around it
    bool hasPicture = false; // a picture is drawn in it
};

class PageElement {
public:
    virtual ~PageElement() = default;
    virtual ElementInfo elementInfo() const = 0;
};

// The lines of a laid-out document lying above `top` or below `bottom` (document coordinates),
// a hair's breadth (half a unit) allowed.
int linesOutside(const QTextDocument& document, double top, double bottom);

// A plain-text field of a page. Read-only fields stay focusable and selectable; a disabled field
// (capture) takes no input at all. Its colour lives in the char format, so it survives disabling.
class PageTextField : public QGraphicsTextItem, public PageElement {
    Q_OBJECT
public:
    explicit PageTextField(QGraphicsItem* parent = nullptr);
    ~PageTextField() override;

    // Text layout and the box the field sits in; `padding` is kept free above and below the text.
    void setStyle(const TextStyle& style, double fontUnits, const QRectF& box, double padding = 0);
    void setFieldState(bool enabled, bool editable);
    void setHint(const QString& hint) { m_hint = hint; }
    void setMaxLines(int lines) { m_maxLines = lines; }
    void setUnderlineWhenFocused(bool on) { m_underline = on; }
    void setClipToBox(bool on) { m_clip = on; }
    // The caret's colour (the text's own colour unless set).
    void setCaretColor(const QColor& color);

    // The field's whole text: what it shows and what lies past the beginning it shows.
    QString text() const;
    bool isEditable() const { return m_editable; }
    // How much of its text the field shows and lays out (kShownScrolling unless set); the rest
    // is kept as it is, after what is shown. Applies from the next text the field is given.
    void setShownLimits(ShownLimits limits) { m_limits = limits; }
    // Whether some of the text lies past what the field shows.
    bool hidesText() const { return !m_tail.isEmpty(); }
    // A field clipped to its box: the lines of its text the box cannot show.
    int linesOutsideBox() const;
    // A field clipped to its box: how tall its text is (a text partly shown: as tall as its
    // beginning in proportion), and how much of it the box shows.
    double textHeight() const;
    double shownHeight() const { return m_box.height() - m_padding; }
    const QRectF& box() const { return m_box; }

    // Replaces the text only when it differs, keeping the caret where it was (clamped) and the
    // field's own undo history; reports no edit.
    void setTextKeepingCaret(const QString& text);
    // A new field's first text, put in once it is styled (so it is laid out once), with no
    // history: as if the text had always been there.
    void setFirstText(const QString& text);

    // Echo handling for fields whose edits travel through the store: `noteSent` remembers a text
    // this field sent; `syncWithRecord` takes the record's text unless it is the field's own text
    // or a state the store passes through before it reaches the field's latest text: the text
    // before the first unanswered edit, or one the field sent earlier (the user has typed on
    // since). The store may publish such a state more than once.
    void noteSent(const QString& text);
    void syncWithRecord(const QString& record);

    // Called with the whole new text after each edit the user makes.
    std::function<void(const QString&)> onEdited;
    // Called when the field gains the focus from the user (not from a popup or a window switch).
    std::function<void()> onFocusIn;
    // Called after a key moved the caret or an edit changed the text.
    std::function<void()> onCaretMoved;
    // Replaces the standard context menu when set.
    std::function<void(PageTextField&, const QPoint& screenPos)> contextMenuHook;

    ElementInfo elementInfo() const override;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    void contentsChanged();
    void keepShapes(int from, int added);
    bool wholeShownTextSelected() const;
    void restyle();
    QTextCharFormat charFormat() const;

    // A text longer than this is taken out of the field while it is restyled.
    static constexpr int kRestyleEmptied = 20000;

    TextStyle m_style;
    double m_units = 0;
    QRectF m_box;
    double m_padding = 0;
    QString m_hint;
    int m_maxLines = 0;
    bool m_underline = false;
    bool m_clip = false;
    QColor m_caret;
    bool m_editable = false;
    bool m_guard = false;
    ShownLimits m_limits = kShownScrolling;
    QString m_tail; // the text past what the field shows
    // The shown text a replaced whole selection took, and the rest that went with it.
    std::pair<QString, QString> m_undoTail;
    bool m_recutPending = false;
    QString m_last;
    QString m_beforeEdit; // the text before the latest edit
    QStringList m_pending;
};

// A black shadow under a text with no offset, its blur radius given in page units (Qt blurs in
// device pixels, so the radius follows the painter's scale: screen zoom or capture scale).
class PageShadowEffect : public QGraphicsDropShadowEffect {
    Q_OBJECT
public:
    explicit PageShadowEffect(double blurUnits, QObject* parent = nullptr);

protected:
    void draw(QPainter* painter) override;

private:
    double m_units;
};

// A rectangle holding a picture (fitted inside or stretched over it) or a centred label; optionally
// framed; a tap calls `onTap` while tappable. Loads its picture again only when the file changes.
class PictureBoxItem : public QGraphicsObject, public PageElement {
    Q_OBJECT
public:
    enum class Fit { Contain, Stretch };
    explicit PictureBoxItem(QGraphicsItem* parent = nullptr);

    void setBox(const QRectF& box);
    void setPicture(const std::optional<QString>& file, Fit fit);
    void setLabel(const QString& text, const QFont& font, double fontUnits, const QColor& color);
    void setFramed(bool framed);
    void setTappable(bool tappable);
    bool hasPicture() const { return !m_image.isNull(); }

    std::function<void()> onTap;

    ElementInfo elementInfo() const override;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QRectF m_box;
    Fit m_fit = Fit::Contain;
    QString m_file;
    qint64 m_fileStamp = -1;
    QImage m_image;
    QString m_label;
    QFont m_font;
    double m_units = 0;
    QColor m_color;
    bool m_framed = false;
    bool m_tappable = false;
};

// The round, half-transparent white button with a blue crop mark that opens the image studio.
class CropButtonItem : public QGraphicsObject, public PageElement {
    Q_OBJECT
public:
    explicit CropButtonItem(QGraphicsItem* parent = nullptr);
    void setButton(const QRectF& square, double iconSize);

    std::function<void()> onPress;

    ElementInfo elementInfo() const override;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QRectF m_square;
    double m_icon = 18;
};

// A dark-brown lock on a light-brown rounded square, with a tooltip.
class LockBadgeItem : public QGraphicsObject, public PageElement {
    Q_OBJECT
public:
    explicit LockBadgeItem(const QString& tooltip, QGraphicsItem* parent = nullptr);
    void setBox(const QRectF& box);

    ElementInfo elementInfo() const override;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF m_box;
};

// A picture stretched over a box (the border frame), or a thin line across its middle.
class DecorationItem : public QGraphicsObject, public PageElement {
    Q_OBJECT
public:
    enum class Kind { Picture, HorizontalLine };
    explicit DecorationItem(Kind kind, QGraphicsItem* parent = nullptr);
    void setBox(const QRectF& box);
    void setImage(const QImage& image);
    void setLine(const QColor& color, double width);

    ElementInfo elementInfo() const override;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    Kind m_kind;
    QRectF m_box;
    QImage m_image;
    QColor m_color;
    double m_width = 0.5;
};

// While editing, a thin bar just right of a box whose text runs past it: its track spans the
// box's height and its thumb shows which part of the text the box shows. It stands beside the
// box, never over a letter, and takes no clicks. The numbers are read as it paints, so a scroll
// inside the box moves the thumb without a new layout.
class OverflowSignItem : public QGraphicsItem, public PageElement {
public:
    struct Extent {
        double textHeight = 0; // the whole text
        double shown = 0;      // how much of it the box shows
        double offset = 0;     // where the shown part starts, from the text's top
        bool hidden = false;   // some of the text is not laid out at all (see ShownLimits)
    };
    explicit OverflowSignItem(std::function<Extent()> extent);
    void setBox(const QRectF& box, bool editing);
    bool shown() const;
    QRectF thumb() const;

    QRectF boundingRect() const override { return m_track; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    ElementInfo elementInfo() const override;

    static constexpr double kGap = 1.5;   // between the box and the bar
    static constexpr double kWidth = 3.0; // of the bar

private:
    std::function<Extent()> m_extent;
    QRectF m_track;
    bool m_editing = false;
};

// A clipped area whose one child field scrolls vertically inside it (wheel, and following the
// caret while typing).
class ScrollAreaItem : public QGraphicsObject, public PageElement {
    Q_OBJECT
public:
    explicit ScrollAreaItem(QGraphicsItem* parent = nullptr);
    void setArea(const QRectF& area);
    void setContent(PageTextField* field);
    double scrollOffset() const { return m_offset; }
    double maxScroll() const;
    void scrollTo(double offset);
    void ensureCaretVisible();
    // The lines of the field's text the area does not show at its scroll.
    int linesOutside() const;
    double areaHeight() const { return m_area.height(); }

    ElementInfo elementInfo() const override;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

private:
    QRectF m_area;
    QPointer<PageTextField> m_field;
    double m_offset = 0;
};

} // namespace trovaleza::pageviews
