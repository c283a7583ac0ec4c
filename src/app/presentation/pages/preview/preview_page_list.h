#pragma once

#include <QEasingCurve>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QScrollArea>

class QLabel;
class QPropertyAnimation;

namespace trovaleza {

// One page picture on a white card, drawn whole ("contain") at the card's size.
class PreviewPageCard : public QWidget {
    Q_OBJECT
public:
    PreviewPageCard(QImage picture, QWidget* parent);

    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    // The picture scaled to the card's current size, made again when the size changes.
    QPixmap m_scaled;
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

    explicit PreviewPageList(int pageWidth, QWidget* parent = nullptr);

    void setPages(const QList<QImage>& pictures);
    void setZoom(double zoom);

    int pageCount() const { return int(m_cards.size()); }
    const QList<PreviewPageCard*>& cards() const { return m_cards; }
    const QList<QLabel*>& captions() const { return m_captions; }
    bool ctrlHeld() const { return m_ctrl; }
    // Where the running scroll animation ends, or the current position.
    int scrollTarget() const;

signals:
    // A Ctrl + wheel turn: the zoom change it asks for (wheel up: positive).
    void zoomWheel(double delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void animateTo(int value, int durationMs, QEasingCurve::Type curve);

    int m_pageWidth;
    double m_zoom = 1.0;
    bool m_ctrl = false;
    QWidget* m_content = nullptr;
    QList<PreviewPageCard*> m_cards;
    QList<QLabel*> m_captions;
    QPropertyAnimation* m_animation = nullptr;
};

} // namespace trovaleza
