#pragma once

#include "data/models/cordel_metadata.h"
#include "presentation/kit/labels.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QToolButton;

namespace trovaleza {

// Cell rectangles of the library grid for `count` cards in `width` logical pixels: columns at
// most 220 wide, 16 apart both ways, each cell 0.65 times as wide as it is high.
struct ProjectGridGeometry {
    static constexpr int kMaxCellWidth = 220;
    static constexpr int kSpacing = 16;
    static constexpr double kAspect = 0.65;

    static int columns(int width);
    static QSize cellSize(int width);
    static std::vector<QRect> cells(int width, int count);
    // Height of the whole grid.
    static int height(int width, int count);
};

// One library card: the thumbnail on a beige ground (or a grey picture icon), the title, the
// author with an information button, and the badge "MODELO" for a template.
class ProjectCard : public QFrame {
    Q_OBJECT
public:
    explicit ProjectCard(CordelMetadata cordel, QWidget* parent = nullptr);

    const CordelMetadata& cordel() const { return m_cordel; }
    QToolButton* infoButton() const { return m_info; }

signals:
    // A tap anywhere but the information button.
    void abrir();
    void detalhes();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CordelMetadata m_cordel;
    QPixmap m_thumb;
    QLabel* m_picture = nullptr;
    QToolButton* m_info = nullptr;
};

// The cards laid out by ProjectGridGeometry; its height follows its width.
class ProjectGrid : public QWidget {
    Q_OBJECT
public:
    explicit ProjectGrid(QWidget* parent = nullptr);

    void setCards(const std::vector<ProjectCard*>& cards);
    const std::vector<ProjectCard*>& cards() const { return m_cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    std::vector<ProjectCard*> m_cards;
};

} // namespace trovaleza
