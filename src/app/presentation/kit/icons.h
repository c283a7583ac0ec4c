#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace trovaleza::icons {

// The program's own line icons by name: "home", "folder", "folder_open", "edit", "settings",
// "info", "add_circle", "remove_circle", "history", "book", "chevron_right", "error",
// "gamepad". An invalid colour draws in the scheme's muted text colour; an unknown name gives
// an empty icon.
QIcon get(const QString& name, const QColor& color = QColor());

} // namespace trovaleza::icons
