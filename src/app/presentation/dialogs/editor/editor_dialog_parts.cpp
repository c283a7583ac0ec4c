/*
 * Builds the password fields and error labels that the editor's dialogs share. Every password
 * field uses one proxy style, created on first use and parented to the application, so the mask
 * character comes from the style rather than from a style sheet. addEyeSwitch shows or hides a
 * group of fields together, and wipe clears them. errorLabel and showError keep an error line
 * hidden whenever its text is empty.
 */
#include "presentation/dialogs/editor/editor_dialog_parts.h"

#include "presentation/kit/theme.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

namespace trovaleza::editor_dialogs {

namespace {

// The application's style, hiding each character of a password as "•". A style sheet's
// password-character hint is not honoured by every style, the style's own answer is.
class BulletMaskStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        // Only the password-character hint is answered here; every other hint goes to the wrapped
        // base style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

QStyle* bulletMaskStyle() {
    // Built once and reused. If the style is ever deleted, the QPointer goes null and the next
    // call builds a new one.
    static QPointer<QStyle> style;
    if (!style) {
        // A fresh instance of the application's style is made by name, because QProxyStyle takes
        // ownership of its base style and must not take the application's own style object.
        style = new BulletMaskStyle(QStyleFactory::create(QApplication::style()->name()));
        // Parented to qApp, so the style lives until the application ends instead of belonging to
        // any one field.
        style->setParent(qApp);
    }
    return style;
}

} // namespace

QLineEdit* passwordField(const QString& caption, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(caption);
    field->setAccessibleName(caption);
    field->setEchoMode(QLineEdit::Password);
    // "•" for every hidden character, whatever the application's style would pick.
    field->setStyle(bulletMaskStyle());
    // The theme's colours are written into the sheet when the field is made, so a later theme
    // change does not restyle an existing field.
    field->setStyleSheet(QStringLiteral("QLineEdit { padding: 8px; border: 1px solid %1; "
                                        "border-radius: 4px; }"
                                        "QLineEdit:focus { border: 2px solid %2; }")
                             .arg(theme::scheme().outline.name(), theme::scheme().primary.name()));
    field->setMinimumWidth(320);
    return field;
}

// The direction comes from fields.first(): if it is hidden, every field is shown, and otherwise
// every field is hidden. fields must not be empty.
void addEyeSwitch(QLineEdit* owner, const QList<QLineEdit*>& fields) {
    auto* eye =
        owner->addAction(lineIcon(QStringLiteral("eye"), kBrown), QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("eyeSwitch"));
    eye->setToolTip(QStringLiteral("Mostrar senha"));
    // owner is the context object, so the connection ends when owner is destroyed.
    QObject::connect(eye, &QAction::triggered, owner, [eye, fields] {
        const bool hidden = fields.first()->echoMode() == QLineEdit::Password;
        for (QLineEdit* f : fields)
            f->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        eye->setIcon(lineIcon(hidden ? QStringLiteral("eye_off") : QStringLiteral("eye"), kBrown));
        eye->setToolTip(hidden ? QStringLiteral("Ocultar senha") : QStringLiteral("Mostrar senha"));
    });
}

void wipe(const QList<QLineEdit*>& fields) {
    for (QLineEdit* f : fields) {
        f->clear();
        // Resetting the modified flag keeps a wiped field from reading as edited.
        f->setModified(false);
    }
}

QLabel* errorLabel(QWidget* parent) {
    auto* label = plainLabel(QString(), parent);
    label->setObjectName(QStringLiteral("DialogError"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::scheme().error.name()));
    label->hide();
    return label;
}

void showError(QLabel* label, const QString& text) {
    label->setText(text);
    // An empty text hides the label again, so showError(label, {}) clears an earlier error.
    label->setVisible(!text.isEmpty());
}

} // namespace trovaleza::editor_dialogs
