#pragma once

#include <QEasingCurve>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QScrollArea>
#include <QSizeF>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QPropertyAnimation;

namespace trovaleza {

// One page on a white card, its picture drawn whole ("contain"). The picture is made for the
// card's size; one made for another size (the zoom changed) is scaled until its successor comes.
class PreviewPageCard : public QWidget {
    Q_OBJECT
public:
    PreviewPageCard(QSizeF pageSize, QWidget* parent);

    QSizeF pageSize() const { return m_pageSize; }
    const QImage& picture() const { return m_picture; }
    // `picture` drawn for `madeFor` pixels; a null one gives the memory back.
    void setPicture(QImage picture, QSize madeFor);
    // The picture size that fills the card at the screen's pixel ratio.
    QSize targetPixels() const;
    bool upToDate() const { return !m_picture.isNull() && m_madeFor == targetPixels(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF m_pageSize;
    QImage m_picture;
    QSize m_madeFor;
};

// The preview's vertical list of pages: centred, each at most zoom × 650 wide, "Página i de N"
// under each, 24 apart, on dark grey, the scroll bar always shown. It keeps the keyboard focus
// for scrolling (arrows, Page Up/Down, Space, Home, End; animated) and lets every key pass on.
// A wheel turn while Ctrl is held asks for a zoom change instead of scrolling.
class PreviewPageList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kSpacing = 24;
    static constexpr int kCaptionGap = 8;
    static constexpr int kArrowStep = 100;

    // Draws page `page` to exactly `pixels`.
    using Renderer = std::function<QCoro::Task<QImage>(int page, QSize pixels)>;
    // Pictures kept at most, in bytes: far-away pages give theirs back beyond it.
    static constexpr qint64 kPictureBudget = 48ll * 1024 * 1024;

    explicit PreviewPageList(int pageWidth, QWidget* parent = nullptr);

    // One card per page size (in points), drawn through `renderer`: the first page, then the
    // pages in view, then their neighbours while the budget allows; one page at a time.
    void setPages(const QList<QSizeF>& pageSizes, Renderer renderer);
    void setZoom(double zoom);
    void setPictureBudget(qint64 bytes) { m_budget = bytes; }

    int pageCount() const { return int(m_cards.size()); }
    const QList<PreviewPageCard*>& cards() const { return m_cards; }
    const QList<QLabel*>& captions() const { return m_captions; }
    bool ctrlHeld() const { return m_ctrl; }
    // Where the running scroll animation ends, or the current position.
    int scrollTarget() const;
    // Bytes of the page pictures held now.
    qint64 pictureBytes() const;

signals:
    // Page `page` (from 0) got its picture.
    void pageShown(int page);
    // A page could not be drawn: the Portuguese error text.
    void renderFailed(const QString& error);

    // A Ctrl + wheel turn: the zoom change it asks for (wheel up: positive).
    void zoomWheel(double delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    void animateTo(int value, int durationMs, QEasingCurve::Type curve);
    // Starts drawing when pages wait for pictures and nothing is being drawn.
    void schedule();
    QCoro::Task<> pump(quint64 generation);
    // The next page to draw, or -1.
    int nextPage() const;
    // The pages whose pictures are kept, in drawing order.
    QList<int> keptPages() const;
    QList<int> visiblePages() const;
    // Gives back the pictures of the pages farthest from the view while they and `incoming`
    // more bytes are over the budget.
    void release(qint64 incoming = 0);

    int m_pageWidth;
    double m_zoom = 1.0;
    bool m_ctrl = false;
    QWidget* m_content = nullptr;
    QList<PreviewPageCard*> m_cards;
    QList<QLabel*> m_captions;
    QPropertyAnimation* m_animation = nullptr;
    Renderer m_renderer;
    qint64 m_budget = kPictureBudget;
    // Each setPages' number: a picture drawn for an older set is dropped.
    quint64 m_generation = 0;
    bool m_drawing = false;
    bool m_failed = false;
    bool m_firstShown = false;
};

} // namespace trovaleza
