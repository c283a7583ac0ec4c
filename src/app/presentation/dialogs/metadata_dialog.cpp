/*
 * Builds the catalogue-data form for a booklet, used both to create one and to edit the open one.
 * addField wraps each text field with a hidden error label and links the two through a dynamic
 * property, so validation can find the label later. The constructor builds the form and buttons
 * and then fills the values from the MetadataInput. onConfirmar validates and trims, onPular fills
 * in defaults, and each stores m_result before accepting. ask opens the dialog, waits, and returns
 * a copy of m_result, which stays empty on any other way out.
 */
#include "presentation/dialogs/metadata_dialog.h"

#include "data/models/cordel_model.h"
#include "data/models/settings_model.h"
#include "logic/bloc/editor_cordel_event.h"
#include "presentation/kit/labels.h"
#include "presentation/kit/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace trovaleza {
namespace {

// Name of the dynamic property on each line edit that holds its error label; addField sets it and
// errorLabel reads it.
const char* kErrorLabel = "trovalezaErrorLabel";

// Bold 16 pt heading at the top of the dialog.
QLabel* dialogTitle(const QString& heading, QWidget* parent) {
    auto* title = plainLabel(heading, parent);
    QFont tf = title->font();
    tf.setPointSizeF(16);
    tf.setBold(true);
    title->setFont(tf);
    return title;
}

// A caption above the field, the field, then room for its validation message.
QWidget* addField(QWidget* content, QVBoxLayout* form, const QString& caption, QLineEdit* field,
                  const QString& note) {
    auto* box = new QWidget(content);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 6);
    col->setSpacing(3);
    auto* cap = plainLabel(caption, box);
    col->addWidget(cap);
    // The field is created without a parent and is reparented into this box, which then owns it.
    field->setParent(box);
    field->setAccessibleName(caption);
    cap->setBuddy(field);
    col->addWidget(field);
    auto* error = plainLabel(QString(), box);
    error->setProperty("fieldError", true);
    error->setStyleSheet(QStringLiteral("color: %1;").arg(theme::scheme().error.name()));
    error->hide();
    // Stored as a QObject* so it fits in a QVariant; errorLabel casts it back to QLabel.
    field->setProperty(kErrorLabel, QVariant::fromValue<QObject*>(error));
    col->addWidget(error);
    if (!note.isEmpty()) {
        auto* n = plainLabel(note, box);
        n->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;")
                             .arg(theme::scheme().onSurfaceVariant.name()));
        col->addWidget(n);
    }
    form->addWidget(box);
    return box;
}

} // namespace

InicializarNovoCordel novoCordelEvent(const MetadataResult& result, const SettingsModel& settings) {
    return InicializarNovoCordel{
        .fonteMiolo = settings.defaultFonteMiolo,
        .pageMarginLeftPercent = settings.defaultPageMarginLeftPercent,
        .pageMarginTopPercent = settings.defaultPageMarginTopPercent,
        .titulo = result.titulo,
        .autores = result.autores,
        .local = result.local,
        .data = result.data,
        .genero = result.genero,
    };
}

// Fixed genre list. The last entry, Outro, reveals the typed-genre field, because every Outro test
// uses index size()-1.
const QStringList& MetadataDialog::generos() {
    static const QStringList list = {QStringLiteral("Cultura Popular"),
                                     QStringLiteral("Fantasia"),
                                     QStringLiteral("Suspense"),
                                     QStringLiteral("Terror"),
                                     QStringLiteral("Romance / Peleja"),
                                     QStringLiteral("Religioso / Milagres"),
                                     QStringLiteral("Outro")};
    return list;
}

MetadataDialog::MetadataDialog(MetadataInput input, QWidget* parent, QDate today)
    : TrovalezaDialog(parent, OutsideClick::ignored), m_input(std::move(input)) {
    const QString heading = m_input.isNovo ? QStringLiteral("Novo Cordel - Metadados")
                                           : QStringLiteral("Propriedades do Documento");
    setWindowTitle(heading);
    setObjectName(QStringLiteral("MetadataDialog"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    outer->addWidget(dialogTitle(heading, this));
    QWidget* content = buildForm(outer);
    buildButtons(outer);
    // Connected before the initial values are set, so choosing the starting genre already shows or
    // hides the other-genre field.
    connect(m_genero, &QComboBox::currentIndexChanged, this, &MetadataDialog::onGeneroChanged);
    showInitialValues(today);

    setMinimumWidth(460);
    // Tall enough for every field with the other-genre field shown; scrolls on small screens.
    m_outroGeneroBox->show();
    // Measured while the other-genre field is visible, so the height covers the tallest layout;
    // onGeneroChanged below hides the field again unless Outro is selected.
    const int contentHeight = content->sizeHint().height();
    onGeneroChanged(m_genero->currentIndex());
    // The height is capped at 700. Content 420 px tall gives 570; content 600 px tall gives 700
    // and the form scrolls.
    resize(480, std::min(700, contentHeight + 150));
    m_titulo->setFocus();
}

// The intro, the text fields and the genre; returns the scrolled content.
QWidget* MetadataDialog::buildForm(QVBoxLayout* outer) {
    auto* scroll = new QScrollArea(this);
    // Resizable, so the content follows the viewport width; horizontal scrolling is off and the
    // content is capped at 400 px wide.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    content->setMaximumWidth(400);
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, 8, 0);
    form->setSpacing(4);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* intro =
        plainLabel(QStringLiteral("Insira os dados do seu cordel para catalogá-lo."), content);
    intro->setStyleSheet(QStringLiteral("color: %1;").arg(theme::scheme().onSurfaceVariant.name()));
    form->addWidget(intro);
    form->addSpacing(8);

    buildTextFields(content, form);
    buildGeneroFields(content, form);
    form->addStretch(1);
    return content;
}

void MetadataDialog::buildTextFields(QWidget* content, QVBoxLayout* form) {
    // Created without parents; addField places each one in its box. m_outroGenero is created here
    // too, but buildGeneroFields lays it out.
    m_titulo = new QLineEdit;
    m_autores = new QLineEdit;
    m_local = new QLineEdit;
    m_data = new QLineEdit;
    m_outroGenero = new QLineEdit;
    m_local->setPlaceholderText(QStringLiteral("Cidade - Estado"));
    addField(content, form, QStringLiteral("Título do Cordel"), m_titulo, QString());
    addField(content, form, QStringLiteral("Autores"), m_autores,
             QStringLiteral("Se houver mais de um, separe por vírgula (,)"));
    addField(content, form, QStringLiteral("Local de Publicação"), m_local, QString());
    addField(content, form, QStringLiteral("Data de Criação"), m_data, QString());
}

// The genre list, then the field for another genre.
void MetadataDialog::buildGeneroFields(QWidget* content, QVBoxLayout* form) {
    auto* generoCaption = plainLabel(QStringLiteral("Gênero"), content);
    form->addWidget(generoCaption);
    m_genero = new QComboBox(content);
    m_genero->addItems(generos());
    m_genero->setAccessibleName(QStringLiteral("Gênero"));
    generoCaption->setBuddy(m_genero);
    form->addWidget(m_genero);
    form->addSpacing(8);
    // The whole box is kept, not just the field, so its caption and error label are hidden along
    // with it.
    m_outroGeneroBox =
        addField(content, form, QStringLiteral("Qual gênero?"), m_outroGenero, QString());
}

void MetadataDialog::buildButtons(QVBoxLayout* outer) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelar->setProperty("textButton", true);
    buttons->addWidget(m_cancelar);
    if (m_input.isNovo) {
        m_pular = new QPushButton(QStringLiteral("Pular"), this);
        m_pular->setProperty("textButton", true);
        buttons->addWidget(m_pular);
        connect(m_pular, &QPushButton::clicked, this, &MetadataDialog::onPular);
    }
    m_confirmar = new QPushButton(
        m_input.isNovo ? QStringLiteral("Criar Cordel") : QStringLiteral("Salvar"), this);
    m_confirmar->setProperty("filled", true);
    buttons->addWidget(m_confirmar);
    outer->addLayout(buttons);
    // Enter in a field means the filled button; never "Cancelar" or "Pular".
    for (QPushButton* b : {m_cancelar, m_pular}) {
        // m_pular is null when editing, hence the null check.
        if (b) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
    }
    m_confirmar->setAutoDefault(true);
    m_confirmar->setDefault(true);
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirmar, &QPushButton::clicked, this, &MetadataDialog::onConfirmar);
}

void MetadataDialog::showInitialValues(QDate today) {
    m_titulo->setText(m_input.titulo);
    m_autores->setText(m_input.autores.join(QStringLiteral(", ")));
    m_local->setText(m_input.local);
    // An empty date is replaced by today's date as two-digit day, two-digit month and four-digit
    // year.
    m_data->setText(m_input.data.isEmpty() ? today.toString(QStringLiteral("dd/MM/yyyy"))
                                           : m_input.data);
    // A genre not in the list, including an empty one, selects Outro (index 6 of 7) and goes into
    // the typed-genre field; "Terror" selects index 3.
    const int known = int(generos().indexOf(m_input.genero));
    const int outro = int(generos().size()) - 1;
    if (known >= 0) {
        m_genero->setCurrentIndex(known);
    } else {
        m_genero->setCurrentIndex(outro);
        m_outroGenero->setText(m_input.genero);
    }
    // Also called directly, because setCurrentIndex emits no change signal when the index is
    // already the current one.
    onGeneroChanged(m_genero->currentIndex());
}

QLabel* MetadataDialog::errorLabel(QLineEdit* field) const {
    // Null if the field never went through addField.
    return qobject_cast<QLabel*>(field->property(kErrorLabel).value<QObject*>());
}

QString MetadataDialog::errorOf(QLineEdit* field) const {
    QLabel* label = errorLabel(field);
    // A hidden label counts as no message, even if it still holds text.
    return label && !label->isHidden() ? label->text() : QString();
}

void MetadataDialog::onGeneroChanged(int index) {
    m_outroGeneroBox->setVisible(index == int(generos().size()) - 1);
}

void MetadataDialog::onConfirmar() {
    const bool outro = m_genero->currentIndex() == int(generos().size()) - 1;
    const auto check = [this](QLineEdit* field, bool applies, const QString& message) {
        QLabel* label = errorLabel(field);
        // Text made only of whitespace counts as empty.
        const bool bad = applies && field->text().trimmed().isEmpty();
        label->setText(bad ? message : QString());
        label->setVisible(bad);
        return !bad;
    };
    bool ok = check(m_titulo, true, QStringLiteral("Por favor, insira o título."));
    // The check is called before "&& ok", so every field is checked and all messages show at once
    // instead of stopping at the first failure.
    ok = check(m_autores, true, QStringLiteral("Por favor, insira os autores.")) && ok;
    // When Outro is not chosen, applies is false and any earlier message on this field is cleared.
    ok = check(m_outroGenero, outro, QStringLiteral("Por favor, digite o gênero.")) && ok;
    if (!ok)
        return;
    // With Outro chosen, the typed text becomes the genre; otherwise the selected list entry does.
    m_result = MetadataResult{
        .titulo = m_titulo->text().trimmed(),
        .autores = CordelModel::parseAutores(m_autores->text()),
        .local = m_local->text().trimmed(),
        .data = m_data->text().trimmed(),
        .genero = outro ? m_outroGenero->text().trimmed() : m_genero->currentText(),
    };
    accept();
}

void MetadataDialog::onPular() {
    // Pular ignores what was typed except the date and fills gaps from the input with defaults; an
    // empty local stays empty.
    m_result = MetadataResult{
        .titulo = m_input.titulo.isEmpty() ? QStringLiteral("Novo Cordel") : m_input.titulo,
        .autores = m_input.autores.isEmpty() ? QStringList{QStringLiteral("Autor Desconhecido")}
                                             : m_input.autores,
        .local = m_input.local,
        .data = m_data->text(),
        .genero = m_input.genero.isEmpty() ? QStringLiteral("Cultura Popular") : m_input.genero,
    };
    accept();
}

QCoro::Task<std::optional<MetadataResult>> MetadataDialog::ask(QWidget* parent,
                                                               MetadataInput input) {
    QPointer<MetadataDialog> dialog = new MetadataDialog(std::move(input), parent);
    auto waiting = openDialog(dialog);
    // The result code is not used. m_result decides, and it is set only by Confirmar after
    // validation or by Pular.
    co_await std::move(waiting);
    if (!dialog)
        co_return std::nullopt;
    // Copied out before deleteLater, which deletes the dialog once control returns to the event
    // loop.
    std::optional<MetadataResult> result = dialog->result();
    dialog->deleteLater();
    co_return result;
}

} // namespace trovaleza
