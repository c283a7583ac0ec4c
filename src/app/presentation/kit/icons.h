#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace trovaleza::icons {

// The program's line icons on a 24 x 24 grid, one table for every screen.
//
// Outlined icons drawn crisp at any size: "home", "folder", "folder_open", "edit", "settings",
// "info", "add_circle", "remove_circle", "history", "book", "chevron_right", "error",
// "gamepad". An invalid colour draws in the scheme's muted text colour; an unknown name gives
// an empty icon.
QIcon get(const QString& name, const QColor& color = QColor());

// The dialogs' stroked icons, drawn at `size` and twice that for dense screens: "lock",
// "lock_open", "shield", "edit", "copy", "eye", "eye_off", "check_circle", "circle", "block",
// "add_photo", "text", "image", "split", "delete", "up", "down", "plus", "minus", "book",
// "notes", "square", "swap", and the title bars' "back", "check" and "save" (a heavier line).
// An unknown name gives a transparent icon.
QIcon line(const QString& name, const QColor& color, int size = 24);

} // namespace trovaleza::icons
