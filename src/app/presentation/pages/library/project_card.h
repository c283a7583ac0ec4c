#pragma once

#include "data/models/cordel_metadata.h"
#include "presentation/kit/labels.h"

#include <QFrame>
#include <QImage>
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
//
// The card never decodes its thumbnail itself: the library decodes it on the worker pool at the
// size thumbnailArea() asks for and hands it over with setThumbnail(). Its look comes from the
// grid's one style sheet.
class ProjectCard : public QFrame {
    Q_OBJECT
public:
    explicit ProjectCard(CordelMetadata cordel, QWidget* parent = nullptr);

    const CordelMetadata& cordel() const { return m_cordel; }
    QToolButton* infoButton() const { return m_info; }

    // The device pixels the thumbnail fills at the card's present size.
    QSize thumbnailArea() const;
    // True while the package has a thumbnail and none of the present size is shown or asked for.
    bool wantsThumbnail() const;
    // Marks the present size as asked for.
    void thumbnailRequested() { m_requested = thumbnailArea(); }
    // The decoded thumbnail, already scaled; a null picture (unreadable bytes) shows the icon.
    void setThumbnail(const QImage& picture);
    // Lets go of the decoded picture of a card far out of view; it is asked for again when the
    // card comes near.
    void releaseThumbnail();
    bool showsThumbnail() const { return !m_shown.isEmpty(); }

    // Decodes PNG `bytes` and scales them to fit `area`, keeping the aspect; null when unreadable.
    // Runs on any thread.
    static QImage decodeThumbnail(const QByteArray& bytes, QSize area);

signals:
    // A tap anywhere but the information button.
    void abrir();
    void detalhes();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showIcon();

    CordelMetadata m_cordel;
    QSize m_requested; // the area last asked for
    QSize m_shown;     // the area of the picture on screen; empty when none
    QLabel* m_picture = nullptr;
    QToolButton* m_info = nullptr;
};

// The cards laid out by ProjectGridGeometry; its height follows its width. The cards' look is its
// one style sheet, set once.
class ProjectGrid : public QWidget {
    Q_OBJECT
public:
    explicit ProjectGrid(QWidget* parent = nullptr);

    void setCards(const std::vector<ProjectCard*>& cards);
    // Adds cards after the ones shown.
    void appendCards(const std::vector<ProjectCard*>& cards);
    const std::vector<ProjectCard*>& cards() const { return m_cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    void laidOut();

private:
    void place(std::size_t from = 0);
    std::vector<ProjectCard*> m_cards;
};

} // namespace trovaleza
