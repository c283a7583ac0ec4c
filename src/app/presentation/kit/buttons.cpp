/*
 * Factory functions that create the dialogs' widgets, each parented to `parent` so Qt deletes it
 * with that widget. The text and filled buttons only carry a dynamic property for a stylesheet to
 * match, while the danger button gets its red look from an inline stylesheet built from the
 * palette.
 */
#include "presentation/kit/buttons.h"

#include "presentation/kit/labels.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace trovaleza {

QWidget* headingRow(const QIcon& icon, const QString& title, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* mark = new QLabel(row);
    // The icon is rasterised once at 26 × 26 logical pixels, so the mark does not scale with the
    // title font.
    mark->setPixmap(icon.pixmap(26, 26));
    layout->addWidget(mark, 0, Qt::AlignVCenter);
    auto* text = plainLabel(title, row);
    text->setObjectName(QStringLiteral("DialogTitle"));
    QFont f = text->font();
    f.setPointSizeF(16);
    f.setBold(true);
    text->setFont(f);
    layout->addWidget(text, 1);
    return row;
}

QPushButton* textButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("textButton", true);
    // Without this, a button in a dialog can become the default button and fire when Enter is
    // pressed in another field.
    b->setAutoDefault(false);
    return b;
}

QPushButton* filledButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("filled", true);
    b->setAutoDefault(false);
    return b;
}

QPushButton* dangerButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    // %1 and %2 take the palette colours as #rrggbb names; the hover rule swaps in the darker red.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; }"
                                    "QPushButton:hover { background: %2; }")
                         .arg(palette::kRed.name(), palette::kDarkRed.name()));
    return b;
}

} // namespace trovaleza
