#pragma once

#include "presentation/kit/theme.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace trovaleza {

// One page tile of the thumbnail strip: a 80 × 90 tile with its icon and marks above a one-line
// caption, 100 wide. Hovering outlines it brown, lifts it with a soft shadow and grows it to
// 105 % (140 ms); the selected tile keeps a blue border.
class PageThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 100;
    static constexpr int kTileWidth = 80;
    static constexpr int kTileHeight = 90;
    static constexpr int kCaptionHeight = 22;
    static constexpr int kHeight = kTileHeight + 8 + kCaptionHeight;
    static inline const QColor kBlue = palette::kBlue;
    static inline const QColor kBrown = palette::kBrown;
    static inline const QColor kDarkBrown = palette::kDarkBrown;

    struct LabelStyle {
        QFont font;
        QColor color;
    };
    struct Inputs {
        QString label;
        QIcon icon;
        bool isSelected = false;
        bool isLocked = false;
        std::optional<QColor> backgroundColor; // none: the page cards' paper colour
        std::optional<QColor> borderColor;     // none: black at 12 %
        std::optional<double> borderWidth;     // none: 1
        std::optional<LabelStyle> labelStyle;
    };

    explicit PageThumbnail(Inputs inputs, QWidget* parent = nullptr);

    std::function<void()> onTap;

    const Inputs& inputs() const { return m_in; }
    // Marks the tile as the page on screen (or not), redrawing it only when that changes.
    void setSelected(bool selected);
    bool isHovered() const { return m_hovered; }
    // What the tile shows once its hover animation has settled.
    QColor borderColorShown() const;
    double borderWidthShown() const;
    double scaleShown() const { return m_hovered ? 1.05 : 1.0; }
    bool hasShadow() const { return m_hovered; }
    bool showsSelectionDot() const { return m_in.isSelected; }
    bool showsLock() const { return m_in.isLocked; }
    QFont captionFont() const;
    QColor captionColor() const;
    // The caption as drawn (cut with an ellipsis when too long).
    QString captionShown() const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);

    Inputs m_in;
    bool m_hovered = false;
    double m_progress = 0; // 0 resting .. 1 hovered, animated
    QVariantAnimation* m_animation;
};

} // namespace trovaleza
