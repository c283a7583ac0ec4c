#include "presentation/pages/home/home_screen.h"

#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "presentation/dialogs/dialog_host.h"
#include "presentation/dialogs/metadata_dialog.h"
#include "presentation/dialogs/welcome_storage_dialog.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"
#include "presentation/pages/about/sobre_page.h"
#include "presentation/pages/dashboard/dashboard_page.h"
#include "presentation/pages/editor/editor_cordel_page.h"
#include "presentation/pages/library/projects_page.h"
#include "presentation/pages/settings/settings_page.h"
#include "presentation/seams/file_chooser.h"
#include "presentation/snack_bar.h"
#include "presentation/store_provider.h"
#include "presentation/widgets/cordel_bottom_nav.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace trovaleza {
namespace {

constexpr int kKeyBufferSize = 10;

// The proposed storage folder when the settings name none.
QString fallbackStorageFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Trovaleza"));
}

} // namespace

const QList<HomeScreen::LogicalKey>& HomeScreen::developerSequence() {
    static const QList<LogicalKey> sequence = {
        {Qt::Key_F7, false},   {Qt::Key_F2, false},  {Qt::Key_9, true},     {Qt::Key_F7, false},
        {Qt::Key_F2, false},   {Qt::Key_9, true},    {Qt::Key_Home, false}, {Qt::Key_End, false},
        {Qt::Key_Home, false}, {Qt::Key_End, false},
    };
    return sequence;
}

HomeScreen::HomeScreen(const ShellContext& context, int initialIndex, QWidget* parent)
    : QWidget(parent), m_context(context), m_settingsBloc(context.stores.settingsBloc()),
      m_currentIndex(initialIndex) {
    setObjectName(QStringLiteral("HomeScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // The editor tab reads its store at once: with a starting file it opens right away.
    m_context.stores.editorBloc();

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_tabs = new QStackedWidget(this);
    col->addWidget(m_tabs, 1);
    m_nav = new CordelBottomNav(this);
    col->addWidget(m_nav);

    // A placeholder holds each tab's place until the tab is first selected.
    for (int i = 0; i <= kAboutTab; ++i)
        m_tabs->addWidget(new QWidget(m_tabs));

    connect(m_nav, &CordelBottomNav::tabTapped, this, &HomeScreen::onTabTapped);

    m_settingsBloc.listen(this, [this](const auto& before, const auto& now) {
        if (now && (!before || before->settings != now->settings ||
                    before->isLoading != now->isLoading))
            maybeShowWelcome(*now);
    });
    // Every refused open passes here, wherever it was asked for (dashboard, library, editor,
    // command line): the store has already given the editor back the booklet open before.
    m_context.stores.editorBloc().listen(this, [this](const auto&, const auto& now) {
        if (auto erro = std::dynamic_pointer_cast<const EditorErro>(now))
            showOpenRefused(erro->mensagem);
    });

    makeTab(m_currentIndex);
    m_tabs->setCurrentIndex(m_currentIndex);
    m_nav->setCurrentIndex(m_currentIndex);
    if (m_editor)
        m_editor->setActive(m_currentIndex == kEditorTab);
}

HomeScreen::~HomeScreen() {
    // The welcome dialog is a child, destroyed after this screen's own body has run: its
    // destroyed() must not call back into a screen already half taken down.
    if (m_welcomeDialog)
        disconnect(m_welcomeDialog, nullptr, this, nullptr);
}

bool HomeScreen::makeTab(int index) {
    QWidget* tab = nullptr;
    switch (index) {
    case kDashboardTab:
        if (m_dashboard)
            return false;
        tab = m_dashboard = new DashboardPage(
            m_context,
            DashboardPage::Callbacks{
                .onNovoCordel = [this] { novoCordel(); },
                .onMeusCordeis =
                    [this] {
                        m_projectsInitialTab = 0;
                        selectTab(kProjectsTab);
                    },
                .onRecentes =
                    [this] {
                        m_projectsInitialTab = 1;
                        selectTab(kProjectsTab);
                    },
                .onModelos =
                    [this] {
                        m_projectsInitialTab = 2;
                        selectTab(kProjectsTab);
                    },
                .onAbrirArquivo = [this] { abrirArquivoCordel(); },
                .onAbrirRecente = [this](const QString& path) { abrirRecente(path); },
            },
            m_tabs);
        break;
    case kProjectsTab:
        if (m_projects)
            return false;
        // Made with the counter and sub-tab of now: its first listing is the one this
        // selection asks for.
        tab = m_projects = new ProjectsPage(
            m_context, [this](int value) { onProjectsNavigate(value); }, m_projectsRefreshCounter,
            m_projectsInitialTab, m_tabs);
        break;
    case kEditorTab:
        if (m_editor)
            return false;
        tab = m_editor = new EditorCordelPage(m_context, m_tabs);
        break;
    case kSettingsTab:
        if (m_settings)
            return false;
        tab = m_settings = new SettingsPage(m_context, m_tabs);
        break;
    case kAboutTab:
        if (m_sobre)
            return false;
        tab = m_sobre = new SobrePage(m_context, m_tabs);
        break;
    default:
        return false;
    }
    QWidget* placeholder = m_tabs->widget(index);
    m_tabs->insertWidget(index, tab);
    m_tabs->removeWidget(placeholder);
    delete placeholder;
    return true;
}

void HomeScreen::onTabTapped(int index) {
    if (index == kProjectsTab)
        ++m_projectsRefreshCounter;
    m_currentIndex = index;
    // A tab made now has no focus of its own to get back: handing it the focus of the tab left
    // would scroll it to its first field.
    if (makeTab(index) && m_tabs->currentWidget() &&
        m_tabs->currentWidget()->isAncestorOf(focusWidget()))
        setFocus();
    if (m_projects) {
        m_projects->setInitialTab(m_projectsInitialTab);
        m_projects->setRefreshCounter(m_projectsRefreshCounter);
    }
    m_tabs->setCurrentIndex(index);
    m_nav->setCurrentIndex(index);
    if (m_editor)
        m_editor->setActive(index == kEditorTab);
    // Keys typed next belong to the home screen again, whatever had the focus.
    if (index == kDashboardTab && !isAncestorOf(focusWidget()))
        setFocus();
}

void HomeScreen::selectTab(int index) {
    onTabTapped(index);
}

void HomeScreen::onProjectsNavigate(int value) {
    selectTab(value == 1 ? kEditorTab : value);
}

QCoro::Task<> HomeScreen::novoCordel() {
    QPointer<HomeScreen> self(this);
    auto asking = MetadataDialog::ask(this, MetadataInput::novo());
    const std::optional<MetadataResult> result = co_await std::move(asking);
    if (!self || !result)
        co_return;
    m_context.stores.editorBloc().add(novoCordelEvent(*result, m_settingsBloc.state()->settings));
    selectTab(kEditorTab);
}

void HomeScreen::openProject(const QString& path) {
    m_context.stores.editorBloc().add(CarregarProjeto{.arquivo = path, .comoModelo = false});
    m_settingsBloc.add(AdicionarRecente{.path = path});
    selectTab(kEditorTab);
}

QCoro::Task<> HomeScreen::abrirArquivoCordel() {
    QPointer<HomeScreen> self(this);
    std::optional<QString> failure;
    try {
        // Starts in the library's folder, where the poet's booklets are kept.
        auto choosing = m_context.files.openFile(
            this, QStringLiteral("Abrir cordel"),
            {QStringLiteral("crd"), QStringLiteral("tmp"), QStringLiteral("bak")},
            m_settingsBloc.state()->settings.storagePath);
        const std::optional<QString> file = co_await std::move(choosing);
        if (!self || !file || file->isEmpty())
            co_return;
        if (QFileInfo(*file).isFile())
            openProject(*file);
    } catch (...) {
        failure = errorText(std::current_exception());
        log::warning(QStringLiteral("Erro ao abrir arquivo"),
                     errorLogText(std::current_exception()));
    }
    if (failure && self)
        SnackBar::showError(this, QStringLiteral("Erro ao abrir arquivo: ") + *failure);
}

void HomeScreen::showOpenRefused(const QString& reason) {
    // A reason that already says the booklet cannot be opened is not prefaced a second time.
    static const QString kJaDito = QStringLiteral("O cordel não pode ser aberto: ");
    const QString motivo = reason.startsWith(kJaDito) ? reason.mid(kJaDito.size()) : reason;
    const QString text = motivo.isEmpty()
                             ? QStringLiteral("Não foi possível abrir o cordel.")
                             : QStringLiteral("Não foi possível abrir o cordel: ") + motivo;
    if (m_welcomeDialog && m_welcomeDialog->isVisible()) {
        // Under the first-run dialog's veil the reason would go unread: shown once it closes.
        m_pendingRefusal = text;
        return;
    }
    m_refusalBar = SnackBar::showError(this, text);
}

void HomeScreen::showPendingRefusal() {
    if (!m_pendingRefusal)
        return;
    const QString text = *std::exchange(m_pendingRefusal, std::nullopt);
    m_refusalBar = SnackBar::showError(this, text);
}

void HomeScreen::abrirRecente(const QString& path) {
    if (QFileInfo(path).isFile()) {
        openProject(path);
        return;
    }
    SnackBar::showError(this, QStringLiteral("Arquivo não encontrado no caminho especificado."));
}

void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    setFocus();
    // After the first frame: the settings may already be loaded.
    QPointer<HomeScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_welcomeShown)
            self->maybeShowWelcome(*self->m_settingsBloc.state());
    });
}

void HomeScreen::maybeShowWelcome(const SettingsState& state) {
    if (m_welcomeShown || state.isLoading || state.settings.storagePathDefinido)
        return;
    m_welcomeShown = true;
    const QString proposed =
        state.settings.storagePath.isEmpty() ? fallbackStorageFolder() : state.settings.storagePath;
    QPointer<HomeScreen> self(this);
    auto* dialog = new WelcomeStorageDialog(
        proposed,
        [self](const QString& folder) {
            if (!self)
                return;
            // The settings current now: a recent file added while the dialog was open stays.
            SettingsModel settings = self->m_settingsBloc.state()->settings;
            settings.storagePath = folder;
            settings.storagePathDefinido = true;
            self->m_settingsBloc.add(UpdateSettings{.settings = settings});
        },
        m_context.files, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_welcomeDialog = dialog;
    // A refusal already on screen would fade under the dialog's veil: it comes back after.
    if (m_refusalBar && m_refusalBar->isVisible()) {
        m_pendingRefusal = m_refusalBar->text();
        SnackBar::hideCurrent(this);
    }
    connect(dialog, &QDialog::finished, this, [this] { showPendingRefusal(); });
    connect(dialog, &QObject::destroyed, this, [this] { showPendingRefusal(); });
    openDialog(dialog);
}

void HomeScreen::keyPressEvent(QKeyEvent* event) {
    handleKeyEvent(event);
    QWidget::keyPressEvent(event);
}

void HomeScreen::handleKeyEvent(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat() ||
        m_currentIndex != kDashboardTab)
        return;
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    m_keyBuffer.append({event->key(), event->key() == Qt::Key_9 && keypad});
    if (m_keyBuffer.size() > kKeyBufferSize)
        m_keyBuffer.removeFirst();
    if (m_keyBuffer != developerSequence())
        return;
    m_keyBuffer.clear();
    const bool wasUnlocked = m_settingsBloc.state()->isDeveloperModeUnlocked;
    m_settingsBloc.add(ToggleDeveloperMode{});
    const auto& s = theme::scheme();
    SnackBar::showMessage(
        this,
        wasUnlocked ? QStringLiteral("🎮 Modo Desenvolvedor bloqueado.")
                    : QStringLiteral("🎮 Código Quiribel ativado! Modo Desenvolvedor desbloqueado."),
        SnackBar::Options{.background = wasUnlocked ? s.warningBrown : s.success,
                          .durationMs = 3000,
                          .icon = icons::get(QStringLiteral("gamepad"), Qt::white),
                          .bold = true});
}

} // namespace trovaleza
