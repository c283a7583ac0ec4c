#pragma once

// Small pieces the editor's dialogs share: their heading, plain labels, buttons, password
// fields with a show/hide switch and the line icons they draw.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace trovaleza::editor_dialogs {

inline const QColor kBrown{0x79, 0x55, 0x48};
inline const QColor kDarkBrown{0x4E, 0x34, 0x2E};
inline const QColor kRed{0xD3, 0x2F, 0x2F};

// Line icons of the dialogs: "lock", "lock_open", "shield", "edit", "copy", "eye", "eye_off",
// "check_circle", "circle", "block", "add_photo", "text", "image", "split", "delete", "up",
// "down", "plus", "minus", "book", "notes", "square".
QIcon lineIcon(const QString& name, const QColor& color, int size = 24);

QLabel* plainLabel(const QString& text, QWidget* parent, bool wrap = true);
// The dialog's heading row: an icon and the bold title (size 16).
QWidget* headingRow(const QIcon& icon, const QString& title, QWidget* parent);
QPushButton* textButton(const QString& text, QWidget* parent);
QPushButton* filledButton(const QString& text, QWidget* parent);
// Red with white text, for destructive choices.
QPushButton* dangerButton(const QString& text, QWidget* parent);

// An outlined password field labelled `caption`, its characters hidden as "•".
QLineEdit* passwordField(const QString& caption, QWidget* parent);
// One eye button at the end of `owner` that shows or hides every field of `fields` (an open
// eye while they are hidden).
void addEyeSwitch(QLineEdit* owner, const QList<QLineEdit*>& fields);
// Wipes what was typed, so a password does not outlive its dialog in the widgets' buffers.
void wipe(const QList<QLineEdit*>& fields);

// A red error label (hidden while empty).
QLabel* errorLabel(QWidget* parent);
void showError(QLabel* label, const QString& text);

} // namespace trovaleza::editor_dialogs
