#pragma once

// The buttons and heading row the dialogs are built from.

#include <QIcon>
#include <QString>

class QPushButton;
class QWidget;

namespace trovaleza {

// A dialog's heading row: an icon and the bold title (size 16).
QWidget* headingRow(const QIcon& icon, const QString& title, QWidget* parent);
// A flat, link-like button.
QPushButton* textButton(const QString& text, QWidget* parent);
QPushButton* filledButton(const QString& text, QWidget* parent);
// Red with white text, for destructive choices.
QPushButton* dangerButton(const QString& text, QWidget* parent);

} // namespace trovaleza
