/*
 * Builds the three library dialogs: project details, download error and download warnings. Each is
 * a TrovalezaDialog that a click outside closes, laid out as a bold heading, body rows and a
 * right-aligned button row. In the details dialog "Fechar" rejects and "Abrir no Editor" accepts;
 * the other two only accept. Every label uses plain text format, so titles, paths, messages and
 * warnings are shown literally and never parsed as rich text.
 */
#include "presentation/pages/library/library_dialogs.h"

#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace trovaleza {

namespace {

// The heading is a 15pt bold plain-text label, parented to the given widget so the dialog owns and
// deletes it.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(15);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

ProjectDetailsDialog::ProjectDetailsDialog(const CordelMetadata& cordel, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::closes) {
    setWindowTitle(QStringLiteral("Detalhes do Cordel"));
    setObjectName(QStringLiteral("ProjectDetailsDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(icons::get(QStringLiteral("info"), theme::scheme().primary).pixmap(24, 24));
    titleRow->addWidget(icon);
    titleRow->addWidget(heading(QStringLiteral("Detalhes do Cordel"), this), 1);
    layout->addLayout(titleRow);

    // Only the template flag decides the kind; anything that is not a template is shown as
    // "Projeto".
    const QString tipo =
        cordel.isTemplate() ? QStringLiteral("Template (Modelo)") : QStringLiteral("Projeto");
    // The pairs are shown in this order. Each name is also built into the value label's object
    // name ("Valor" + name, e.g. "ValorTítulo"), so renaming a row also changes that name.
    const std::pair<QString, QString> lines[] = {
        {QStringLiteral("Título"), cordel.titulo()},
        {QStringLiteral("Autor"), cordel.autor()},
        {QStringLiteral("Tipo"), tipo},
        {QStringLiteral("Caminho"), cordel.path()},
    };
    for (const auto& [name, value] : lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* label = new QLabel(name + QStringLiteral(": "), this);
        label->setTextFormat(Qt::PlainText);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        // Top alignment keeps the bold name on the first line when a long value, such as a path,
        // wraps onto several lines.
        row->addWidget(label, 0, Qt::AlignTop);
        auto* text = new QLabel(value, this);
        text->setObjectName(QStringLiteral("Valor") + name);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        // The value is selectable so a path or title can be copied. Its minimum width of 280 keeps
        // short values from collapsing the column before wrapping starts.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setMinimumWidth(280);
        row->addWidget(text, 1);
        layout->addLayout(row);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setProperty("textButton", true);
    auto* abrir = new QPushButton(QStringLiteral("Abrir no Editor"), this);
    abrir->setProperty("filled", true);
    // As the default button, Enter triggers "Abrir no Editor" and so accepts the dialog.
    abrir->setDefault(true);
    buttons->addWidget(fechar);
    buttons->addWidget(abrir);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The caller tells the two buttons apart only by the dialog result: rejected for "Fechar" or
    // an outside click, accepted for "Abrir no Editor".
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(abrir, &QPushButton::clicked, this, &QDialog::accept);
    setMaximumWidth(520);
}

SyncErrorDialog::SyncErrorDialog(const QString& message, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::closes) {
    setWindowTitle(QStringLiteral("Erro ao Baixar Fontes"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(heading(QStringLiteral("Erro ao Baixar Fontes"), this));
    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("MensagemErro"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setProperty("filled", true);
    // "OK" is the only button and the default one. It and an outside click both end the dialog.
    ok->setDefault(true);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

SyncWarningsDialog::SyncWarningsDialog(const QStringList& warnings, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::closes) {
    setWindowTitle(QStringLiteral("Avisos do Download"));
    setObjectName(QStringLiteral("SyncWarningsDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(heading(QStringLiteral("Avisos do Download"), this));

    // Feeds may list hundreds of items: the list scrolls past a screen's worth.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget lets the list take the scroll area's width. With the horizontal bar off,
    // long warnings wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    // The 8 px right margin keeps text clear of the vertical scrollbar. The height measurement
    // below subtracts it from the width.
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(10);
    for (const QString& warning : warnings) {
        auto* text = new QLabel(QStringLiteral("\u2022 ") + warning, list);
        text->setObjectName(QStringLiteral("Aviso"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addWidget(text);
    }
    scroll->setWidget(list);
    // As tall as the wrapped reasons in the dialog's own font, up to a screen's worth.
    ensurePolished();
    constexpr int kWidth = 460;
    constexpr int kMostHeight = 360;
    scroll->setFixedWidth(kWidth);
    // This asks the rows layout for its height at 452 px (460 minus the 8 px margin). If the rows
    // need 200 px, the area is 200 tall; if they need 900, it is capped at 360 and the rest
    // scrolls.
    scroll->setFixedHeight(
        std::min(kMostHeight, rows->totalHeightForWidth(kWidth - rows->contentsMargins().right())));
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setProperty("filled", true);
    fechar->setDefault(true);
    buttons->addWidget(fechar);
    layout->addLayout(buttons);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    setMaximumWidth(640);
}

} // namespace trovaleza
