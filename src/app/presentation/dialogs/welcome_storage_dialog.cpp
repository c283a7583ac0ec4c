/*
 * Lets the user choose where to keep their files on first run: a proposed default folder, or a
 * folder picked through the injected FileChooser. The choice lives in m_useDefault, m_customPath
 * and m_errorMessage. Each handler (a click on a box or radio, browsing, confirming) changes that
 * state and then calls refresh, the one place that restyles the two option boxes, checks the
 * radios and shows or hides the path and error labels. Confirming creates the folder if it is
 * missing, passes the path to the callback and accepts the dialog. Clicks outside the dialog are
 * ignored.
 */
#include "presentation/dialogs/welcome_storage_dialog.h"

#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/labels.h"
#include "presentation/kit/theme.h"
#include "presentation/seams/file_chooser.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace trovaleza {
namespace {

// Monospaced, mouse-selectable label in the muted color, used for both folder paths; the caller
// sets the text.
QLabel* pathLabel(QWidget* parent) {
    auto* label = plainLabel(QString(), parent);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::scheme().onSurfaceVariant.name()));
    return label;
}

// The book, the welcome and what the dialog is for.
QHBoxLayout* welcomeHeader(QWidget* parent) {
    const auto& s = theme::scheme();
    auto* head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(iconLabel(QStringLiteral("book"), 44, s.primary, parent), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = plainLabel(QStringLiteral("Bem-vindo ao Trovaleza!"), parent);
    QFont tf = title->font();
    tf.setPointSizeF(17);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(s.primary.name()));
    titles->addWidget(title);
    auto* subtitle = plainLabel(QStringLiteral("Configure o local dos seus cordéis"), parent);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    return head;
}

// Bold question shown above the two option boxes.
QLabel* questionLabel(QWidget* parent) {
    auto* question =
        plainLabel(QStringLiteral("Onde você deseja guardar seus arquivos e projetos?"), parent);
    QFont qf = question->font();
    qf.setBold(true);
    question->setFont(qf);
    return question;
}

} // namespace

// Builds the column from top to bottom in display order, then wires the handlers. The event
// filters on the two boxes let a click anywhere in a box choose it. refresh runs before the
// resize, so the error box and the empty custom path label are already hidden when sizeHint gives
// the starting height.
WelcomeStorageDialog::WelcomeStorageDialog(QString defaultPath,
                                           std::function<void(const QString&)> onConfirm,
                                           FileChooser& files, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::ignored), m_defaultPath(std::move(defaultPath)),
      m_onConfirm(std::move(onConfirm)), m_files(files) {
    setWindowTitle(QStringLiteral("Bem-vindo ao Trovaleza!"));
    setObjectName(QStringLiteral("WelcomeStorageDialog"));
    setMaximumWidth(520);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(28, 24, 28, 24);
    col->setSpacing(14);
    col->addLayout(welcomeHeader(this));
    col->addWidget(questionLabel(this));
    buildDefaultOption(col);
    buildCustomOption(col);
    buildErrorBox(col);
    buildConfirmButton(col);

    for (QWidget* w : {static_cast<QWidget*>(m_defaultBox), static_cast<QWidget*>(m_customBox)})
        w->installEventFilter(this);
    connect(m_defaultRadio, &QRadioButton::clicked, this, &WelcomeStorageDialog::chooseDefault);
    connect(m_customRadio, &QRadioButton::clicked, this, &WelcomeStorageDialog::chooseCustom);
    connect(m_procurar, &QPushButton::clicked, this, [this] { procurar(); });
    connect(m_confirmar, &QPushButton::clicked, this, &WelcomeStorageDialog::confirmar);
    refresh();
    resize(520, sizeHint().height());
}

// The proposed folder.
void WelcomeStorageDialog::buildDefaultOption(QVBoxLayout* col) {
    m_defaultBox = new QFrame(this);
    m_defaultBox->setObjectName(QStringLiteral("optionBox"));
    auto* d = new QVBoxLayout(m_defaultBox);
    d->setContentsMargins(12, 10, 12, 10);
    m_defaultRadio = new QRadioButton(QStringLiteral("Pasta Padrão (Recomendado)"), m_defaultBox);
    // The two radios sit in different boxes, and refresh keeps exactly one checked from
    // m_useDefault. If a click unchecks the already checked radio, the clicked handler's refresh
    // checks it again.
    m_defaultRadio->setAutoExclusive(false);
    d->addWidget(m_defaultRadio);
    auto* defaultPathLabel = pathLabel(m_defaultBox);
    defaultPathLabel->setText(m_defaultPath);
    defaultPathLabel->setContentsMargins(26, 0, 0, 0);
    d->addWidget(defaultPathLabel);
    col->addWidget(m_defaultBox);
}

// A folder of the user's choice.
void WelcomeStorageDialog::buildCustomOption(QVBoxLayout* col) {
    m_customBox = new QFrame(this);
    m_customBox->setObjectName(QStringLiteral("optionBox"));
    auto* c = new QVBoxLayout(m_customBox);
    c->setContentsMargins(12, 10, 12, 10);
    auto* customRow = new QHBoxLayout;
    m_customRadio = new QRadioButton(QStringLiteral("Escolher outra pasta..."), m_customBox);
    m_customRadio->setAutoExclusive(false);
    customRow->addWidget(m_customRadio, 1);
    m_procurar = new QPushButton(icons::get(QStringLiteral("folder_open"), theme::scheme().primary),
                                 QStringLiteral("Procurar"), m_customBox);
    // Keeps Procurar from becoming the default button when it has focus, so Enter still goes to
    // Confirmar.
    m_procurar->setAutoDefault(false);
    customRow->addWidget(m_procurar);
    c->addLayout(customRow);
    m_customPathLabel = pathLabel(m_customBox);
    m_customPathLabel->setContentsMargins(26, 0, 0, 0);
    c->addWidget(m_customPathLabel);
    col->addWidget(m_customBox);
}

// Shown only with a message.
void WelcomeStorageDialog::buildErrorBox(QVBoxLayout* col) {
    const auto& s = theme::scheme();
    m_errorBox = new QFrame(this);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    // The error color drives the border and the label text; the background is a fixed light tint.
    m_errorBox->setStyleSheet(
        QStringLiteral("#errorBox { background: #FDECEA; border: 1px solid %1; "
                       "border-radius: 8px; } #errorBox QLabel { color: %1; }")
            .arg(s.error.name()));
    auto* e = new QHBoxLayout(m_errorBox);
    e->setContentsMargins(10, 8, 10, 8);
    e->addWidget(iconLabel(QStringLiteral("error"), 20, s.error, m_errorBox), 0, Qt::AlignTop);
    m_errorLabel = plainLabel(QString(), m_errorBox);
    e->addWidget(m_errorLabel, 1);
    col->addWidget(m_errorBox);
}

void WelcomeStorageDialog::buildConfirmButton(QVBoxLayout* col) {
    m_confirmar = new QPushButton(QStringLiteral("Confirmar e Começar"), this);
    m_confirmar->setProperty("filled", true);
    m_confirmar->setDefault(true);
    m_confirmar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addSpacing(4);
    col->addWidget(m_confirmar);
}

// A mouse release in a box that no child widget consumed selects that box's option. Clicks on the
// radio or on Procurar reach their own clicked handlers instead. The event is passed on to the
// base class rather than consumed here.
bool WelcomeStorageDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_defaultBox)
            chooseDefault();
        else if (watched == m_customBox)
            chooseCustom();
    }
    return TrovalezaDialog::eventFilter(watched, event);
}

// Switching option drops any error shown for the earlier choice.
void WelcomeStorageDialog::chooseDefault() {
    m_useDefault = true;
    m_errorMessage.reset();
    refresh();
}

void WelcomeStorageDialog::chooseCustom() {
    m_useDefault = false;
    m_errorMessage.reset();
    refresh();
}

// The chooser runs asynchronously, and the Procurar connection discards the returned task. Errors
// from starting or awaiting the chooser are logged and shown, but do not change the current
// choice. A cancelled chooser returns nothing or an empty string, which leaves the state as it
// was.
QCoro::Task<> WelcomeStorageDialog::procurar() {
    QPointer<WelcomeStorageDialog> self(this);
    std::optional<QString> folder;
    std::optional<QString> failure;
    try {
        auto choosing = m_files.chooseFolder(
            this, QStringLiteral("Selecione a pasta para salvar seus cordéis"), QString());
        folder = co_await std::move(choosing);
    } catch (...) {
        failure = errorText(std::current_exception());
        log::warning(QStringLiteral("Erro ao selecionar a pasta"),
                     errorLogText(std::current_exception()));
    }
    // The dialog can be closed and deleted while the chooser is open; after that no member may be
    // touched.
    if (!self)
        co_return;
    // For example, a failure text "x" gives "Não foi possível selecionar a pasta: x". A picked
    // folder switches to the custom option and clears the error.
    if (failure) {
        m_errorMessage = QStringLiteral("Não foi possível selecionar a pasta: ") + *failure;
    } else if (folder && !folder->isEmpty()) {
        m_customPath = *folder;
        m_useDefault = false;
        m_errorMessage.reset();
    }
    refresh();
}

// Uses the default path or the custom path, depending on which option is active. Choosing the
// custom option before browsing leaves chosen empty, and a path of only spaces is rejected the
// same way. In both cases the error appears and the dialog stays open.
void WelcomeStorageDialog::confirmar() {
    const std::optional<QString> chosen =
        m_useDefault ? std::optional(m_defaultPath) : m_customPath;
    if (!chosen || chosen->trimmed().isEmpty()) {
        m_errorMessage = QStringLiteral("Por favor, selecione uma pasta válida.");
        refresh();
        return;
    }
    try {
        // A folder that cannot be made is still confirmed.
        if (!QFileInfo::exists(*chosen))
            QDir().mkpath(*chosen);
        // The callback is optional. accept runs only after the callback returns, so an exception
        // from the callback skips accept and keeps the dialog open with the error shown.
        if (m_onConfirm)
            m_onConfirm(*chosen);
        accept();
    } catch (...) {
        log::warning(QStringLiteral("Erro ao acessar a pasta selecionada"),
                     errorLogText(std::current_exception()));
        m_errorMessage = QStringLiteral("Erro ao acessar a pasta selecionada: ") +
                         errorText(std::current_exception());
        refresh();
    }
}

// Derives both box styles from the current scheme: the active box gets a 2px primary border on
// primaryContainer, and the other gets a 1px outlineVariant border on a transparent background.
// Exactly one box is active at any time, because both style choices depend on m_useDefault.
void WelcomeStorageDialog::refresh() {
    const auto& s = theme::scheme();
    const QString on = QStringLiteral("#optionBox { border: 2px solid %1; border-radius: 10px; "
                                      "background: %2; }")
                           .arg(s.primary.name(), s.primaryContainer.name());
    const QString off = QStringLiteral("#optionBox { border: 1px solid %1; border-radius: 10px; "
                                       "background: transparent; }")
                            .arg(s.outlineVariant.name());
    m_defaultBox->setStyleSheet(m_useDefault ? on : off);
    m_customBox->setStyleSheet(m_useDefault ? off : on);
    m_defaultRadio->setChecked(m_useDefault);
    m_customRadio->setChecked(!m_useDefault);
    // The custom path label is hidden until a non-empty folder has been picked.
    const bool showCustom = m_customPath && !m_customPath->isEmpty();
    m_customPathLabel->setText(showCustom ? *m_customPath : QString());
    m_customPathLabel->setVisible(showCustom);
    m_errorLabel->setText(m_errorMessage.value_or(QString()));
    m_errorBox->setVisible(m_errorMessage.has_value());
    // While the dialog is on screen, its height follows the error box and the path label as they
    // appear or vanish. Before it is shown, the constructor's resize sets the size.
    if (isVisible())
        adjustSize();
}

} // namespace trovaleza
