#pragma once

// Small pieces the editor's dialogs share: password fields with a show/hide switch and error
// lines, over the kit's heading, labels, buttons and icons.

#include "presentation/kit/buttons.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/labels.h"
#include "presentation/kit/theme.h"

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

using palette::kBrown;
using palette::kDarkBrown;
using palette::kRed;

// The kit's pieces under the names the editor's dialogs know them by.
using trovaleza::dangerButton;
using trovaleza::filledButton;
using trovaleza::headingRow;
using trovaleza::plainLabel;
using trovaleza::textButton;
// The kit's stroked icons under the dialogs' name for them.
inline QIcon lineIcon(const QString& name, const QColor& color, int size = 24) {
    return icons::line(name, color, size);
}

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
