/*
 * Lays out the library's project cards. ProjectGridGeometry is pure arithmetic: from a width it
 * picks a column count, stretches the cells to fill that width with kSpacing gaps, and gives each
 * cell a height of its width divided by kAspect. ProjectGrid owns the cards and positions them
 * with that arithmetic on every resize, setCards and appendCards. It reports its height through
 * heightForWidth and emits laidOut after each placement. ProjectCard shows a thumbnail, elided
 * title and author, an info button wired to detalhes and an optional template badge, and emits
 * abrir on a left click. Thumbnails arrive in steps: wantsThumbnail tells whether the current
 * pixel area needs a picture, decodeThumbnail scales bytes to an area without touching card state,
 * and setThumbnail shows the result or falls back to the icon.
 */
#include "presentation/pages/library/project_card.h"

#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace trovaleza {

int ProjectGridGeometry::columns(int width) {
    // Picks the fewest columns whose cells stay at most kMaxCellWidth wide, with at least one
    // column. For example, if kMaxCellWidth were 200 and kSpacing 16, a width of 600 gives
    // ceil(616 / 216) = 3 columns.
    return std::max(1, int(std::ceil(double(width + kSpacing) / (kMaxCellWidth + kSpacing))));
}

QSize ProjectGridGeometry::cellSize(int width) {
    const int n = columns(width);
    // The cell width is the width left after n - 1 gaps, split evenly and clamped at 0 for tiny
    // widths. The height is that width divided by kAspect, rounded.
    const double cellWidth = std::max(0.0, double(width - kSpacing * (n - 1)) / n);
    return {int(cellWidth), int(std::lround(cellWidth / kAspect))};
}

std::vector<QRect> ProjectGridGeometry::cells(int width, int count) {
    std::vector<QRect> rects;
    const int n = columns(width);
    const double cellWidth = std::max(0.0, double(width - kSpacing * (n - 1)) / n);
    const double cellHeight = cellWidth / kAspect;
    // Cells fill row by row. Each edge is rounded from the exact double position rather than
    // summed, so rounding never accumulates. The last column's right edge therefore lands exactly
    // on the width.
    for (int i = 0; i < count; ++i) {
        const int row = i / n;
        const int col = i % n;
        const int x = int(std::lround(col * (cellWidth + kSpacing)));
        const int y = int(std::lround(row * (cellHeight + kSpacing)));
        const int right = int(std::lround(col * (cellWidth + kSpacing) + cellWidth));
        const int bottom = int(std::lround(row * (cellHeight + kSpacing) + cellHeight));
        rects.emplace_back(QPoint(x, y), QSize(right - x, bottom - y));
    }
    return rects;
}

int ProjectGridGeometry::height(int width, int count) {
    // An empty grid has no height; without this check the formula would add a negative gap.
    if (count == 0)
        return 0;
    const int n = columns(width);
    // This is ceiling division: 7 cards in 3 columns make 3 rows.
    const int rows = (count + n - 1) / n;
    const double cellWidth = std::max(0.0, double(width - kSpacing * (n - 1)) / n);
    // This matches the bottom of the last row in cells(): the cell heights plus the gaps between
    // rows.
    return int(std::lround(rows * (cellWidth / kAspect) + (rows - 1) * kSpacing));
}

namespace {

// Every card's look, parsed once for the whole grid.
QString cardStyleSheet() {
    const theme::Scheme& colors = theme::scheme();
    return QStringLiteral(
               "QFrame#ProjectCard { background: %1; border: 1px solid %2; border-radius: 10px; }"
               "QLabel#Thumbnail { background: %3; border-top-left-radius: 9px;"
               " border-top-right-radius: 9px; }"
               "QLabel#Thumbnail[hasThumbnail=\"true\"] { background: %4; }"
               "QLabel#CardAuthor { color: #757575; }"
               "QLabel#TemplateBadge { background: %5; color: %6; border-radius: 4px;"
               " padding: 1px 6px; font-size: 8pt; font-weight: bold; }")
        .arg(colors.surface.name(), colors.outlineVariant.name(), colors.lightGrey.name(),
             colors.beige.name(), colors.primaryContainer.name(), colors.onPrimaryContainer.name());
}

} // namespace

ProjectCard::ProjectCard(CordelMetadata cordel, QWidget* parent)
    : QFrame(parent), m_cordel(std::move(cordel)) {
    // The object name ties the card to the QFrame#ProjectCard rule in the grid's shared style
    // sheet.
    setObjectName(QStringLiteral("ProjectCard"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 8);
    layout->setSpacing(4);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Thumbnail"));
    picture->setAlignment(Qt::AlignCenter);
    // With an Ignored size policy the pixmap never pushes the card's size. Stretch 1 gives the
    // picture whatever height the text rows leave.
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_picture = picture;
    // Beige until the decoded thumbnail arrives; the icon when there is none.
    if (m_cordel.thumbnail() && !m_cordel.thumbnail()->isEmpty())
        picture->setProperty("hasThumbnail", true);
    else
        showIcon();
    layout->addWidget(picture, 1);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(8, 0, 4, 0);
    texts->setSpacing(2);
    auto* titulo = new ElidedLabel(m_cordel.titulo(), this);
    titulo->setObjectName(QStringLiteral("CardTitle"));
    QFont bold = titulo->font();
    bold.setBold(true);
    titulo->setFont(bold);
    texts->addWidget(titulo);

    auto* authorRow = new QHBoxLayout;
    authorRow->setSpacing(2);
    auto* autor = new ElidedLabel(m_cordel.autor(), this);
    autor->setObjectName(QStringLiteral("CardAuthor"));
    QFont small = autor->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    autor->setFont(small);
    authorRow->addWidget(autor, 1);
    // The arrow cursor marks the info button apart from the card's pointing hand. Its click emits
    // detalhes, not abrir.
    m_info = new QToolButton(this);
    m_info->setObjectName(QStringLiteral("InfoButton"));
    m_info->setIcon(icons::get(QStringLiteral("info"), QColor(0x1976D2)));
    m_info->setIconSize(QSize(16, 16));
    m_info->setAutoRaise(true);
    m_info->setToolTip(QStringLiteral("Detalhes"));
    m_info->setCursor(Qt::ArrowCursor);
    connect(m_info, &QToolButton::clicked, this, &ProjectCard::detalhes);
    authorRow->addWidget(m_info);
    texts->addLayout(authorRow);

    // The badge row keeps its height on every card, so thumbnails line up across a grid row.
    auto* badgeRow = new QWidget(this);
    badgeRow->setFixedHeight(18);
    auto* badgeLayout = new QHBoxLayout(badgeRow);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    if (m_cordel.isTemplate()) {
        auto* badge = new QLabel(QStringLiteral("MODELO"), badgeRow);
        badge->setObjectName(QStringLiteral("TemplateBadge"));
        badge->setTextFormat(Qt::PlainText);
        badgeLayout->addWidget(badge);
    }
    badgeLayout->addStretch(1);
    texts->addWidget(badgeRow);
    layout->addLayout(texts);
}

void ProjectCard::showIcon() {
    // Setting the property to false selects the light grey ground from the style sheet and stops
    // wantsThumbnail from asking again.
    m_picture->setProperty("hasThumbnail", false);
    m_picture->setPixmap(icons::get(QStringLiteral("book"), QColor(0x9E9E9E)).pixmap(48, 48));
}

QSize ProjectCard::thumbnailArea() const {
    // Shown whole in the upper part of the card.
    const QSize logical(std::max(10, width() - 12), std::max(10, int(height() * 0.72) - 12));
    return logical * devicePixelRatioF();
}

bool ProjectCard::wantsThumbnail() const {
    if (!m_picture->property("hasThumbnail").toBool())
        return false;
    const QSize area = thumbnailArea();
    // A decode is wanted only for an area that is neither on screen nor already asked for. A
    // repeated resize to the same size, or one still being decoded, does not start another decode.
    return m_shown != area && m_requested != area;
}

void ProjectCard::setThumbnail(const QImage& picture) {
    // A null picture clears both sizes and switches to the icon for good, because the property now
    // reads false.
    if (picture.isNull()) {
        m_requested = m_shown = QSize();
        showIcon();
        // The ground follows the property only once the label is polished again.
        m_picture->style()->unpolish(m_picture);
        m_picture->style()->polish(m_picture);
        return;
    }
    // The area last asked for is recorded as the one now shown.
    m_shown = m_requested;
    QPixmap pixmap = QPixmap::fromImage(picture);
    // Giving the pixmap the screen ratio makes the physical-pixel image draw at the card's logical
    // size.
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_picture->setPixmap(pixmap);
}

QImage ProjectCard::decodeThumbnail(const QByteArray& bytes, QSize area) {
    QImage picture;
    // Undecodable bytes or an empty area yield a null image, which setThumbnail treats as having
    // no thumbnail.
    if (!picture.loadFromData(bytes) || area.isEmpty())
        return {};
    return picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void ProjectCard::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the card opens it, so pressing and then dragging out cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit abrir();
    QFrame::mouseReleaseEvent(event);
}

ProjectGrid::ProjectGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets the enclosing layout ask heightForWidth for the grid's height at its
    // actual width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // One style sheet on the grid is parsed once and reaches every card placed inside it.
    setStyleSheet(cardStyleSheet());
}

void ProjectGrid::setCards(const std::vector<ProjectCard*>& cards) {
    for (ProjectCard* card : m_cards) {
        card->hide();
        // The old cards are hidden at once, but their deletion waits for the event loop.
        card->deleteLater();
    }
    m_cards = cards;
    for (ProjectCard* card : m_cards) {
        card->setParent(this);
        // Show is needed because reparenting leaves a widget hidden.
        card->show();
    }
    updateGeometry();
    place();
}

void ProjectGrid::appendCards(const std::vector<ProjectCard*>& cards) {
    // Only the new cards get positions; the earlier ones keep theirs, since the width has not
    // changed.
    const std::size_t from = m_cards.size();
    m_cards.insert(m_cards.end(), cards.begin(), cards.end());
    for (ProjectCard* card : cards) {
        card->setParent(this);
        card->show();
    }
    updateGeometry();
    place(from);
}

int ProjectGrid::heightForWidth(int width) const {
    return ProjectGridGeometry::height(width, int(m_cards.size()));
}

QSize ProjectGrid::sizeHint() const {
    // The hint is never narrower than one full cell, so an unsized grid still asks for room for a
    // card.
    const int w = std::max(width(), ProjectGridGeometry::kMaxCellWidth);
    return {w, heightForWidth(w)};
}

void ProjectGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ProjectGrid::place(std::size_t from) {
    // Rects are computed for every card, so the indices match m_cards even when placement starts
    // at from.
    const std::vector<QRect> rects = ProjectGridGeometry::cells(width(), int(m_cards.size()));
    for (std::size_t i = from; i < m_cards.size(); ++i) {
        m_cards[i]->setGeometry(rects[i]);
    }
    const int h = heightForWidth(width());
    // The minimum height stops the grid from being squeezed below its last row. It is set only
    // when it changes, to avoid needless relayouts.
    if (minimumHeight() != h)
        setMinimumHeight(h);
    emit laidOut();
}

} // namespace trovaleza
