#include "presentation/dialogs/editor/editor_dialog_parts.h"

#include "presentation/theme.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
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
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

QStyle* bulletMaskStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new BulletMaskStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

// Draws one icon on a 24 × 24 grid.
void drawIcon(QPainter& p, const QString& name, const QColor& c) {
    QPen pen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const auto lockBody = [&] {
        p.setBrush(c);
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        p.setBrush(Qt::NoBrush);
    };
    if (name == QLatin1String("lock")) {
        lockBody();
        p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        p.drawLine(QPointF(8, 10), QPointF(8, 11));
        p.drawLine(QPointF(16, 10), QPointF(16, 11));
    } else if (name == QLatin1String("lock_open")) {
        lockBody();
        p.drawArc(QRectF(12, 3, 8, 12), 0, 180 * 16);
        p.drawLine(QPointF(20, 9), QPointF(20, 10));
    } else if (name == QLatin1String("shield")) {
        QPainterPath s;
        s.moveTo(12, 3);
        s.lineTo(20, 6);
        s.cubicTo(20, 14, 17, 19, 12, 21);
        s.cubicTo(7, 19, 4, 14, 4, 6);
        s.closeSubpath();
        p.drawPath(s);
        p.drawPolyline(QPolygonF({QPointF(8.5, 12), QPointF(11, 14.5), QPointF(15.5, 9.5)}));
    } else if (name == QLatin1String("edit")) {
        p.drawPolygon(QPolygonF(
            {QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)}));
        p.drawLine(QPointF(14, 6), QPointF(18, 10));
    } else if (name == QLatin1String("copy")) {
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
        p.drawPolyline(QPolygonF(
            {QPointF(5, 16), QPointF(4, 16), QPointF(4, 3), QPointF(15, 3), QPointF(15, 5)}));
    } else if (name == QLatin1String("eye") || name == QLatin1String("eye_off")) {
        QPainterPath e;
        e.moveTo(2, 12);
        e.quadTo(12, 2, 22, 12);
        e.quadTo(12, 22, 2, 12);
        p.drawPath(e);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (name == QLatin1String("eye_off"))
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
    } else if (name == QLatin1String("check_circle")) {
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(7.5, 12), QPointF(10.5, 15), QPointF(16.5, 9)}));
    } else if (name == QLatin1String("circle")) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
    } else if (name == QLatin1String("block")) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(5.6, 5.6), QPointF(18.4, 18.4));
    } else if (name == QLatin1String("add_photo") || name == QLatin1String("image")) {
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawPolyline(QPolygonF(
            {QPointF(5, 17), QPointF(10, 11), QPointF(13, 14), QPointF(15, 12), QPointF(19, 17)}));
        p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
        if (name == QLatin1String("add_photo")) {
            p.setBrush(c);
            p.drawEllipse(QPointF(19, 5), 4, 4);
            p.setPen(QPen(Qt::white, 1.6));
            p.drawLine(QPointF(19, 3), QPointF(19, 7));
            p.drawLine(QPointF(17, 5), QPointF(21, 5));
        }
    } else if (name == QLatin1String("text") || name == QLatin1String("notes")) {
        for (int y : {6, 10, 14, 18})
            p.drawLine(QPointF(4, y), QPointF(y == 18 ? 14 : 20, y));
    } else if (name == QLatin1String("split")) {
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
    } else if (name == QLatin1String("delete")) {
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawPolyline(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
    } else if (name == QLatin1String("up") || name == QLatin1String("down")) {
        const double d = name == QLatin1String("up") ? 1 : -1;
        p.drawPolyline(
            QPolygonF({QPointF(6, 12 + 3 * d), QPointF(12, 12 - 3 * d), QPointF(18, 12 + 3 * d)}));
    } else if (name == QLatin1String("plus")) {
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
    } else if (name == QLatin1String("minus")) {
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
    } else if (name == QLatin1String("book")) {
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
        p.drawLine(QPointF(8, 3), QPointF(8, 21));
        p.drawLine(QPointF(11, 8), QPointF(16, 8));
    } else if (name == QLatin1String("square")) {
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
    } else if (name == QLatin1String("swap")) {
        p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(18, 8), QPointF(15, 5)}));
        p.drawPolyline(QPolygonF({QPointF(20, 16), QPointF(6, 16), QPointF(9, 19)}));
    }
}

} // namespace

QIcon lineIcon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size * scale / 24.0, size * scale / 24.0);
        drawIcon(p, name, color);
        p.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QLabel* plainLabel(const QString& text, QWidget* parent, bool wrap) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setText(text);
    return label;
}

QWidget* headingRow(const QIcon& icon, const QString& title, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* mark = new QLabel(row);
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
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; }"
                                    "QPushButton:hover { background: #B71C1C; }")
                         .arg(kRed.name()));
    return b;
}

QLineEdit* passwordField(const QString& caption, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(caption);
    field->setAccessibleName(caption);
    field->setEchoMode(QLineEdit::Password);
    // "•" for every hidden character, whatever the application's style would pick.
    field->setStyle(bulletMaskStyle());
    field->setStyleSheet(QStringLiteral("QLineEdit { padding: 8px; border: 1px solid %1; "
                                        "border-radius: 4px; }"
                                        "QLineEdit:focus { border: 2px solid %2; }")
                             .arg(theme::scheme().outline.name(), theme::scheme().primary.name()));
    field->setMinimumWidth(320);
    return field;
}

void addEyeSwitch(QLineEdit* owner, const QList<QLineEdit*>& fields) {
    auto* eye =
        owner->addAction(lineIcon(QStringLiteral("eye"), kBrown), QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("eyeSwitch"));
    eye->setToolTip(QStringLiteral("Mostrar senha"));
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
    label->setVisible(!text.isEmpty());
}

} // namespace trovaleza::editor_dialogs
