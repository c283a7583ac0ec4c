#pragma once

// Small widgets of the editor screen's layout: the canvas, the panel divider and the floating
// zoom controls.

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsDropShadowEffect;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QToolButton;

namespace trovaleza::editor_page {

// The area the pages are shown in: it takes the focus for the Delete key and holds the
// carousel (or the papiro view) with the zoom controls floating over its bottom-right corner.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);
    // The widget filling the canvas (the carousel or the papiro view).
    void setContent(QWidget* content);
    void setOverlay(QWidget* overlay);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_overlay;
};

// The handle between the canvas and the side panel: 10 wide with a 3 × 36 grip; a horizontal
// drag reports how far it moved since the press.
class PanelDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 10;
    explicit PanelDivider(QWidget* parent = nullptr);

    std::function<void()> onDragStarted;
    std::function<void(double dx)> onDragged;
    std::function<void()> onDragEnded;

    QSize sizeHint() const override { return {kWidth, 100}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    double m_startX = 0;
};

// "Reduzir Zoom", "Ampliar Zoom" and "Restaurar Zoom (100%)" on a small card; under the
// pointer the card rises, its border turns brown and the hint "Ctrl + Scroll" fades in (150 ms).
class ZoomControls : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMargin = 16;
    explicit ZoomControls(QWidget* parent = nullptr);

    std::function<void()> onZoomOut, onZoomIn, onReset;

    bool isHovered() const { return m_hovered; }
    double hintOpacity() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool on);

    QToolButton* m_out = nullptr;
    QToolButton* m_in = nullptr;
    QToolButton* m_reset = nullptr;
    QLabel* m_hint = nullptr;
    QGraphicsOpacityEffect* m_hintOpacity = nullptr;
    QPropertyAnimation* m_fade = nullptr;
    QGraphicsDropShadowEffect* m_shadow = nullptr;
    bool m_hovered = false;
};

} // namespace trovaleza::editor_page
