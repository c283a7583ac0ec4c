/*
 * Builds a row of five checkable tool buttons, one per entry of labels(), each with a plain icon
 * for the unchecked state and a recoloured icon for the checked state. A tap never moves the
 * selection by itself: it restores the owner's current index and emits tabTapped, and the owner
 * calls setCurrentIndex to move the mark.
 */
#include "presentation/widgets/cordel_bottom_nav.h"

#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace trovaleza {

const QStringList& CordelBottomNav::labels() {
    static const QStringList l = {QStringLiteral("Início"), QStringLiteral("Cordéis"),
                                  QStringLiteral("Editor"), QStringLiteral("Configurações"),
                                  QStringLiteral("Sobre")};
    return l;
}

CordelBottomNav::CordelBottomNav(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CordelBottomNav"));
    setAttribute(Qt::WA_StyledBackground);
    const auto& s = theme::scheme();
    setStyleSheet(
        QStringLiteral("#CordelBottomNav { background: %1; border-top: 1px solid %2; }"
                       "#CordelBottomNav QToolButton { border: none; color: %3; padding: 4px; "
                       "font-size: 9.5pt; }"
                       "#CordelBottomNav QToolButton:checked { color: %4; font-weight: bold; }")
            .arg(s.surfaceContainer.name(), s.outlineVariant.name(), s.onSurfaceVariant.name(),
                 s.onSurface.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 8);
    row->setSpacing(0);
    // Parallel to labels(): entry i here is the icon of label i, so both lists must keep the same
    // length and order.
    static const char* const icons[] = {"home", "folder", "edit", "settings", "info"};
    for (int i = 0; i < labels().size(); ++i) {
        auto* b = new QToolButton(this);
        b->setText(labels()[i]);
        QIcon icon;
        icon.addPixmap(icons::get(QString::fromLatin1(icons[i])).pixmap(48, 48), QIcon::Normal,
                       QIcon::Off);
        icon.addPixmap(
            icons::get(QString::fromLatin1(icons[i]), s.onPrimaryContainer).pixmap(48, 48),
            QIcon::Normal, QIcon::On);
        b->setIcon(icon);
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Clicking a checkable button toggles it before this runs; resetting every button to
        // m_current undoes that toggle, so only a later setCurrentIndex from the owner moves the
        // mark.
        connect(b, &QToolButton::clicked, this, [this, i] {
            // The bar shows what the owner selects, not what was clicked.
            setCurrentIndex(m_current);
            emit tabTapped(i);
        });
        row->addWidget(b);
        m_items << b;
    }
    setCurrentIndex(0);
}

// Checks the button at index and unchecks all others; an index outside 0..4 leaves none checked
// but is still stored and returned by currentIndex().
void CordelBottomNav::setCurrentIndex(int index) {
    m_current = index;
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setChecked(i == index);
}

} // namespace trovaleza
