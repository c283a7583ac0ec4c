/*
 * Builds the two settings dialogs and the guide-colour parser that the settings page also uses. In
 * the colour dialog, preset chips, the hex field and the restore button all go through setCurrent,
 * which records m_current and repaints the preview and the chip highlights. What chosenText
 * returns comes from the field text, not from m_current. The feed dialog holds only a text field,
 * and addresses() filters its lines through validAddresses each time it is called.
 */
#include "presentation/pages/settings/settings_dialogs.h"

#include "presentation/kit/icons.h"
#include "presentation/kit/labels.h"
#include "presentation/kit/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace trovaleza {

namespace {

// The fallback for any text parseGuideColor rejects: opaque, with FF in the alpha byte.
const QColor kDefaultGuide = QColor::fromRgba(0xFFE5E5E5);

// Every '#', "0x" and "0X" is removed wherever it sits, and only then are the ends trimmed: "
// 0xFF00AA " becomes "FF00AA".
QString strippedHex(QString text) {
    text.remove(QLatin1Char('#'));
    text.remove(QLatin1String("0x"));
    text.remove(QLatin1String("0X"));
    return text.trimmed();
}

// Adds to `layout` a row with an optional 24-pixel icon and a bold 15-point title that takes the
// spare width. The title is returned to the caller.
QLabel* dialogHeading(const QIcon& symbol, const QString& text, QWidget* parent,
                      QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    if (!symbol.isNull()) {
        auto* icon = new QLabel(parent);
        icon->setPixmap(symbol.pixmap(24, 24));
        row->addWidget(icon);
    }
    auto* title = plainLabel(text, parent);
    QFont font = title->font();
    font.setPointSizeF(15);
    font.setBold(true);
    title->setFont(font);
    row->addWidget(title, 1);
    layout->addLayout(row);
    return title;
}

// A border radius of half the size makes a square widget a circle. `framed` picks the heavier dark
// border over the light one.
QString swatchStyle(const QColor& color, int size, bool framed) {
    return QStringLiteral("background: %1; border-radius: %2px; border: %3;")
        .arg(color.name(QColor::HexArgb))
        .arg(size / 2)
        .arg(framed ? QStringLiteral("2px solid #424242") : QStringLiteral("1px solid #BDBDBD"));
}

} // namespace

QColor parseGuideColor(const QString& text) {
    const QString hex = strippedHex(text);
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]+$"));
    // Any length other than 6 or 8, or any non-hex character such as an inner space, gives the
    // default rather than the 0 that a failed toUInt returns.
    if ((hex.size() != 6 && hex.size() != 8) || !digits.match(hex).hasMatch())
        return kDefaultGuide;
    const uint value = hex.toUInt(nullptr, 16);
    // Six digits get alpha FF forced in, so "1976D2" becomes 0xFF1976D2. Eight digits are read as
    // AARRGGBB, so "801976D2" is half-transparent.
    if (hex.size() == 6)
        return QColor::fromRgb(QRgb(0xFF000000u | value));
    return QColor::fromRgba(QRgb(value));
}

// Each preset keeps its '#'. The chips store it as their "hex" property for setCurrent to compare,
// and the field shows it with the '#' cut off.
const GuideColorDialog::Preset GuideColorDialog::kPresets[6] = {
    {"Padrão Suave", "#BDBDBD"}, {"Cinza Claro", "#9E9E9E"}, {"Cinza Médio", "#757575"},
    {"Grafite", "#424242"},      {"Preto", "#000000"},       {"Azul Técnico", "#1976D2"},
};

GuideColorDialog::GuideColorDialog(const QString& stored, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::closes) {
    setWindowTitle(QStringLiteral("Cor das Linhas Guia"));
    setObjectName(QStringLiteral("GuideColorDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    dialogHeading(QIcon(), QStringLiteral("Cor das Linhas Guia"), this, layout);
    layout->addWidget(plainLabel(
        QStringLiteral("Escolha a cor para as linhas de dobra e corte no PDF de impressão:"),
        this));

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("ColorPreview"));
    m_preview->setFixedSize(60, 60);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);

    layout->addWidget(plainLabel(QStringLiteral("Tons recomendados:"), this));
    auto* chips = new QGridLayout;
    chips->setSpacing(8);
    // The six chips fill a three-column grid: index i goes to row i / 3, column i % 3, so index 4
    // lands in row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        const Preset& preset = kPresets[i];
        auto* chip = new QPushButton(QString::fromUtf8(preset.name), this);
        chip->setObjectName(QStringLiteral("PresetChip"));
        chip->setProperty("hex", QString::fromLatin1(preset.hex));
        // The icon is a 14-pixel dot on a transparent background. The 13-pixel circle is drawn 0.5
        // in, so the anti-aliased outline stays inside the pixmap.
        QPixmap dot(14, 14);
        dot.fill(Qt::transparent);
        {
            // The painter lives in its own scope, so it has finished with the pixmap before the
            // pixmap becomes an icon.
            QPainter painter(&dot);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(QString::fromLatin1(preset.hex)));
            painter.setPen(palette::kLightGrey);
            painter.drawEllipse(QRectF(0.5, 0.5, 13, 13));
        }
        chip->setIcon(QIcon(dot));
        // A chip sets the colour and writes the preset's six digits into the field, so chosenText
        // then returns that preset. The blocker keeps the field's signals quiet during this
        // programmatic change.
        connect(chip, &QPushButton::clicked, this, [this, preset] {
            const QString hex = QString::fromLatin1(preset.hex);
            setCurrent(QColor(hex));
            const QSignalBlocker quiet(m_hex);
            m_hex->setText(hex.mid(1));
        });
        chips->addWidget(chip, i / 3, i % 3);
        m_chips << chip;
    }
    layout->addLayout(chips);

    layout->addWidget(plainLabel(QStringLiteral("Código Hexadecimal"), this));
    auto* hexRow = new QHBoxLayout;
    hexRow->setSpacing(4);
    auto* hash = new QLabel(QStringLiteral("#"), this);
    hexRow->addWidget(hash);
    m_hex = new QLineEdit(this);
    m_hex->setObjectName(QStringLiteral("HexField"));
    m_hex->setPlaceholderText(QStringLiteral("E5E5E5"));
    // The stored text is shown with '#', "0x" and "0X" removed but without trimming. The preview
    // uses parseGuideColor's stricter reading of the same text.
    QString initial = stored;
    initial.remove(QLatin1Char('#'));
    initial.remove(QLatin1String("0x"));
    initial.remove(QLatin1String("0X"));
    m_hex->setText(initial);
    // textEdited fires for typing only, not for the setText calls made by the chips and the
    // restore button.
    connect(m_hex, &QLineEdit::textEdited, this, &GuideColorDialog::onHexEdited);
    hexRow->addWidget(m_hex, 1);
    layout->addLayout(hexRow);

    auto* buttons = new QHBoxLayout;
    auto* restaurar = new QPushButton(QStringLiteral("Restaurar Padrão"), this);
    restaurar->setProperty("textButton", true);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setProperty("textButton", true);
    auto* salvar = new QPushButton(QStringLiteral("Salvar Cor"), this);
    salvar->setProperty("filled", true);
    salvar->setDefault(true);
    buttons->addWidget(restaurar);
    buttons->addStretch(1);
    buttons->addWidget(cancelar);
    buttons->addWidget(salvar);
    layout->addLayout(buttons);
    // Restoring sets both the preview and the field to E5E5E5 but does not close the dialog; it
    // still has to be saved.
    connect(restaurar, &QPushButton::clicked, this, [this] {
        setCurrent(kDefaultGuide);
        const QSignalBlocker quiet(m_hex);
        m_hex->setText(QStringLiteral("E5E5E5"));
    });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(salvar, &QPushButton::clicked, this, &QDialog::accept);

    // This runs last because setCurrent paints m_preview and walks m_chips, and both are built
    // above.
    setCurrent(parseGuideColor(stored));
}

void GuideColorDialog::setCurrent(const QColor& color) {
    m_current = color;
    m_preview->setStyleSheet(swatchStyle(color, 60, false));
    for (QPushButton* chip : m_chips) {
        // Chips are matched by colour, not by text, so a typed "9e9e9e" highlights "Cinza Claro".
        // All presets are opaque, so a colour whose alpha is not FF matches no chip.
        const bool selected = QColor(chip->property("hex").toString()) == color;
        chip->setProperty("selected", selected);
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { border: 2px solid %1; "
                                                      "font-weight: bold; }")
                                           .arg(theme::scheme().primary.name())
                                     : QString());
    }
}

// Only '#' is removed here. Text of any other length leaves the preview unchanged while typing
// goes on, and six or eight non-hex characters such as "GGGGGG" show the default colour.
void GuideColorDialog::onHexEdited(const QString& text) {
    const QString hex = QString(text).remove(QLatin1Char('#')).trimmed();
    if (hex.size() == 6 || hex.size() == 8)
        setCurrent(parseGuideColor(hex));
}

// Built from the field text, not from m_current. Six or eight characters get a '#' in front;
// anything else, such as "AB12" or an empty field, gives "#E5E5E5".
QString GuideColorDialog::chosenText() const {
    const QString hex = m_hex->text().remove(QLatin1Char('#')).trimmed();
    if (hex.size() == 6 || hex.size() == 8)
        return QStringLiteral("#") + hex;
    return QStringLiteral("#E5E5E5");
}

FeedSourcesDialog::FeedSourcesDialog(const QStringList& stored, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::closes) {
    setWindowTitle(QStringLiteral("Fontes de Cordéis"));
    setObjectName(QStringLiteral("FeedSourcesDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    dialogHeading(style()->standardIcon(QStyle::SP_DriveNetIcon),
                  QStringLiteral("Fontes de Cordéis"), this, layout);
    auto* intro = plainLabel(QStringLiteral("Insira os links dos feeds JSON contendo listas de "
                                            "cordéis para download. Digite uma URL por linha:"),
                             this);
    intro->setMinimumWidth(420);
    layout->addWidget(intro);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("SourcesField"));
    m_field->setPlaceholderText(QStringLiteral("https://exemplo.com/cordeis/feed.json\n"
                                               "https://outro-acervo.org/catalogo.json"));
    m_field->setPlainText(stored.join(QLatin1Char('\n')));
    m_field->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int lineHeight = m_field->fontMetrics().lineSpacing();
    // The height fits six text lines: the line spacing times six, plus the frame and the document
    // margin on both sides, plus four pixels of slack.
    m_field->setFixedHeight(lineHeight * 6 + 2 * m_field->frameWidth() +
                            int(m_field->document()->documentMargin() * 2) + 4);
    layout->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setProperty("textButton", true);
    auto* salvar = new QPushButton(QStringLiteral("Salvar"), this);
    salvar->setProperty("filled", true);
    buttons->addWidget(cancelar);
    buttons->addWidget(salvar);
    layout->addLayout(buttons);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(salvar, &QPushButton::clicked, this, &QDialog::accept);
}

QStringList FeedSourcesDialog::validAddresses(const QString& text) {
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString address = line.trimmed();
        if (address.startsWith(QLatin1String("http://")) ||
            address.startsWith(QLatin1String("https://")))
            kept << address;
    }
    return kept;
}

QStringList FeedSourcesDialog::addresses() const {
    return validAddresses(m_field->toPlainText());
}

} // namespace trovaleza
