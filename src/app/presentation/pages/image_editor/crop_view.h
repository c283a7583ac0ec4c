#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QWidget>

namespace trovaleza {

// Shows a picture with a crop rectangle that the user moves (drag inside) and resizes (drag an
// edge or a corner). crop() hands the part of the shown picture inside the rectangle to
// `cropped` as PNG bytes. The rectangle starts as the whole picture and stays where the user
// left it while pictures of the same size replace the shown one (the previews of one picture).
class CropView : public QWidget {
    Q_OBJECT
public:
    explicit CropView(QWidget* parent = nullptr);

    // The picture to show; undecodable bytes show nothing and crop() then gives nothing.
    void setImageBytes(const QByteArray& bytes);
    bool hasImage() const { return !m_image.isNull(); }
    // In picture pixels.
    QRect cropRect() const { return m_crop; }
    void setCropRect(const QRect& rect);
    // Emits `cropped` with the PNG of the cut, when there is a picture.
    void crop();

    QSize sizeHint() const override { return {480, 360}; }

signals:
    void cropped(const QByteArray& png);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Edge { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8, Move = 16 };
    QRectF imageArea() const; // where the picture is drawn, in widget pixels
    QRectF toWidget(const QRect& rect) const;
    int hitTest(const QPointF& pos) const;
    void updateCursor(const QPointF& pos);

    QImage m_image;
    QRect m_crop;
    int m_drag = None;
    QPointF m_dragStart;
    QRect m_cropAtDragStart;
};

} // namespace trovaleza
