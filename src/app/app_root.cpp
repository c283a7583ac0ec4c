#include "app_root.h"

#include "core/assets/asset_bundle.h"
#include "core/files/working_folder.h"
#include "core/log/log.h"
#include "data/models/settings_model.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/font_catalog.h"
#include "data/services/settings_service.h"
#include "data/services/template_registry.h"
#include "data/services/tts_service.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/bloc/tts_bloc.h"
#include "platform/audio_player_plugin.h"
#include "platform/launcher_plugin.h"
#include "platform/plugin_registry.h"
#include "platform/printing_plugin.h"
#include "platform/screen_geometry_plugin.h"
#include "platform/window_manager_plugin.h"
#include "presentation/kit/theme.h"
#include "presentation/pages/dashboard/dashboard_page.h"
#include "presentation/pages/editor/editor_cordel_page.h"
#include "presentation/pages/editor/editor_cordel_page_files.h"
#include "presentation/pages/home/home_screen.h"
#include "presentation/pages/splash/splash_page.h"
#include "presentation/screen_stack.h"
#include "presentation/seams/file_chooser.h"
#include "presentation/store_provider.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QRect>
#include <QTranslator>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace trovaleza {
namespace {

const QSize kWindowSize(1280, 800);
const QSize kMinimumSize(800, 600);
const QString kWindowTitle = QStringLiteral("Trovaleza - Editor");

QPoint originOf(const DisplayInfo& display) {
    return display.visibleOrigin.value_or(QPoint());
}

// The window's ready steps, each waiting for the one before.
QCoro::Task<> onWindowReady(std::shared_ptr<WindowManagerPlugin> window, bool maximize) {
    auto minimum = window->setMinimumSize(kMinimumSize);
    co_await std::move(minimum);
    auto show = window->show();
    co_await std::move(show);
    if (maximize) {
        auto max = window->maximize();
        co_await std::move(max);
    }
    auto focus = window->focus();
    co_await std::move(focus);
}

} // namespace

std::optional<QString> chooseInitialFile(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        QString candidate = argument.trimmed();
        candidate.remove(QLatin1Char('"'));
        if (!candidate.endsWith(QLatin1String(".crd")) &&
            !candidate.endsWith(QLatin1String(".json")))
            continue;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}

QPoint centredWindowPosition(const DisplayInfo& primary, const QList<DisplayInfo>& displays,
                             QPoint cursor, QSize windowSize) {
    const DisplayInfo* target = &primary;
    for (const DisplayInfo& display : displays) {
        // Left and top edges inside, right and bottom edges outside.
        const QPoint origin = originOf(display);
        if (cursor.x() >= origin.x() && cursor.x() < origin.x() + display.size.width() &&
            cursor.y() >= origin.y() && cursor.y() < origin.y() + display.size.height()) {
            target = &display;
            break;
        }
    }
    const QSize area = target->visibleSize.value_or(target->size);
    const QPoint origin = originOf(*target);
    return QPoint(origin.x() + (area.width() - windowSize.width()) / 2,
                  origin.y() + (area.height() - windowSize.height()) / 2);
}

QCoro::Task<> setUpWindow(std::shared_ptr<WindowManagerPlugin> window,
                          std::shared_ptr<ScreenGeometryPlugin> geometry, bool maximize) {
    auto ready = window->waitUntilReadyToShow();
    co_await std::move(ready);

    auto fullScreen = window->isFullScreen();
    if (co_await std::move(fullScreen)) {
        auto leave = window->leaveFullScreen();
        co_await std::move(leave);
    }
    auto maximized = window->isMaximized();
    if (co_await std::move(maximized)) {
        auto unmax = window->unmaximize();
        co_await std::move(unmax);
    }
    auto minimized = window->isMinimized();
    if (co_await std::move(minimized)) {
        auto restore = window->restore();
        co_await std::move(restore);
    }
    auto size = window->setSize(kWindowSize);
    co_await std::move(size);

    if (geometry) {
        auto primaryTask = geometry->primaryDisplay();
        const DisplayInfo primary = co_await std::move(primaryTask);
        auto allTask = geometry->allDisplays();
        const QList<DisplayInfo> displays = co_await std::move(allTask);
        auto cursorTask = geometry->cursorScreenPoint();
        const QPoint cursor = co_await std::move(cursorTask);
        auto current = window->getSize();
        const QSize windowSize = co_await std::move(current);
        auto move =
            window->setPosition(centredWindowPosition(primary, displays, cursor, windowSize));
        co_await std::move(move);
    } else {
        log::warning(QStringLiteral("Geometria da tela indisponível; janela não centralizada"));
    }

    auto minimum = window->setMinimumSize(kMinimumSize);
    co_await std::move(minimum);
    auto onTop = window->setAlwaysOnTop(false);
    co_await std::move(onTop);
    auto title = window->setTitle(kWindowTitle);
    co_await std::move(title);
    // Started, not awaited.
    onWindowReady(window, maximize);
}

// --- TrovalezaApp ------------------------------------------------------------------------------

TrovalezaApp::TrovalezaApp(Deps deps, QWidget* parent)
    : QWidget(parent), m_plugins(deps.plugins), m_ttsService(std::move(deps.ttsService)),
      m_initialFile(std::move(deps.initialFile)), m_files(std::move(deps.files)) {
    setObjectName(QStringLiteral("TrovalezaApp"));
    if (!m_files)
        m_files = std::make_unique<QtFileChooser>();

    auto settings = [assets = deps.assets] {
        auto bloc = std::make_unique<SettingsBloc>(SettingsService(assets));
        bloc->add(LoadSettings{});
        return bloc;
    };
    // The file as a plain string (empty: none); an optional captured here trips GCC's
    // maybe-uninitialized warning in optimised builds.
    auto editor = [initial = m_initialFile.value_or(QString()), assets = deps.assets] {
        auto bloc = std::make_unique<EditorCordelBloc>(std::make_shared<CordelRepository>(assets));
        if (!initial.isEmpty())
            bloc->add(AbrirArquivoCrd{.arquivo = initial});
        else
            bloc->add(InicializarNovoCordel{});
        return bloc;
    };
    auto tts = [this] {
        auto bloc =
            std::make_unique<TtsBloc>(m_ttsService, TtsBloc::createRegisteredPlayer(m_plugins));
        bloc->add(InitTts{});
        return bloc;
    };
    m_stores = std::make_unique<StoreProvider>(settings, editor, tts);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_screens = new ScreenStack(this);
    layout->addWidget(m_screens);
    ShellContext context{
        .stores = *m_stores,
        .files = *m_files,
        .screens = *m_screens,
        .launcher = m_plugins.get<LauncherPlugin>(),
        .printing = m_plugins.get<PrintingPlugin>(),
        .assets = deps.assets,
    };
    if (deps.now)
        context.now = deps.now;
    m_context = std::make_unique<ShellContext>(std::move(context));

    // Quitting (the window closed, or SIGTERM from the session) lets a running save finish
    // and writes what autosave would before the stores go; the open booklet's working folder
    // goes with them. An open or a library listing still reading gives up: nothing will show it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        CordelRepository::abandonReads();
        concluirAoSair();
    });

    // Closing the window asks first when the open booklet holds edits no save has written.
    if (const auto window = m_plugins.get<WindowManagerPlugin>()) {
        QPointer<TrovalezaApp> self(this);
        window->setCloseRequestedHandler([self] { return !self || self->aoPedirFechar(); });
        window->setPreventClose(true);
    }
}

void TrovalezaApp::concluirAoSair() {
    if (!m_stores->hasEditorBloc())
        return;
    EditorCordelBloc& bloc = m_stores->editorBloc();
    const QDeadlineTimer prazo(kPrazoAoSair);
    const auto restante = [&] { return std::chrono::milliseconds(prazo.remainingTime()); };
    // A save asked for (a click's, still capturing its thumbnail) is sent and written first.
    bloc.concluirTrabalhoPendente(restante());
    auto* editor = findChild<EditorCordelPage*>();
    if (m_sairSemSalvar || !editor || prazo.hasExpired())
        return;
    if (editor->files().enviarSalvarAoSair())
        bloc.concluirTrabalhoPendente(restante());
}

bool TrovalezaApp::aoPedirFechar() {
    if (m_perguntandoSaida)
        return false;
    auto* editor = findChild<EditorCordelPage*>();
    if (!editor)
        return true;
    if (editor->files().salvaAoSair()) {
        salvarESair(editor);
        return false;
    }
    const std::optional<QString> motivo = editor->files().motivoParaPerguntarAntesDeSair();
    if (!motivo)
        return true;
    perguntarAntesDeSair(editor, *motivo);
    return false;
}

QCoro::Task<> TrovalezaApp::salvarESair(EditorCordelPage* editor) {
    QPointer<TrovalezaApp> self(this);
    QPointer<EditorCordelPage> page(editor);
    m_perguntandoSaida = true;
    auto salvando = editor->files().salvarAoSair();
    const ResultadoSalvar resultado = co_await std::move(salvando);
    if (!self)
        co_return;
    m_perguntandoSaida = false;
    if (resultado.tipo != ResultadoSalvar::Tipo::salvo && page) {
        // The edits are in no file: the poet chooses.
        QString motivo = page->files().motivoParaPerguntarAntesDeSair().value_or(
            QStringLiteral("O último salvamento falhou: as alterações deste cordel não estão em "
                           "nenhum arquivo. Se sair agora, elas serão perdidas."));
        if (!resultado.mensagem.isEmpty())
            motivo += QStringLiteral("\n\n") + resultado.mensagem;
        perguntarAntesDeSair(page, motivo);
        co_return;
    }
    if (const auto window = m_plugins.get<WindowManagerPlugin>()) {
        auto fechar = window->close();
        co_await std::move(fechar);
    }
}

QCoro::Task<> TrovalezaApp::perguntarAntesDeSair(EditorCordelPage* editor, QString motivo) {
    QPointer<TrovalezaApp> self(this);
    m_perguntandoSaida = true;
    auto pergunta = editor->files().confirmarSaida(motivo);
    const bool sair = co_await std::move(pergunta);
    if (!self)
        co_return;
    m_perguntandoSaida = false;
    const auto window = m_plugins.get<WindowManagerPlugin>();
    if (sair)
        m_sairSemSalvar = true;
    if (sair && window) {
        auto fechar = window->close();
        co_await std::move(fechar);
    }
}

TrovalezaApp::~TrovalezaApp() {
    // Without a handler the window closes as it did before the app came.
    if (const auto window = m_plugins.get<WindowManagerPlugin>())
        window->setCloseRequestedHandler({});
    // Screens go before the stores they listen to.
    delete m_screens;
    m_screens = nullptr;
}

QWidget* TrovalezaApp::makeHomeScreen(int initialIndex) {
    return new HomeScreen(*m_context, initialIndex);
}

void TrovalezaApp::showFirstScreen() {
    if (m_initialFile) {
        m_screens->push(makeHomeScreen(HomeScreen::kEditorTab));
        return;
    }
    // The dashboard's pictures are decoded while the splash shows.
    DashboardPage::preparePictures(m_context->assets);
    QPointer<TrovalezaApp> self(this);
    m_screens->push(new SplashPage(*m_context, [self] {
        return self ? self->makeHomeScreen(HomeScreen::kDashboardTab) : nullptr;
    }));
}

// --- AppRoot -----------------------------------------------------------------------------------

AppRoot::AppRoot(Options options)
    : QObject(options.view), m_arguments(std::move(options.arguments)), m_plugins(options.plugins),
      m_view(options.view), m_files(std::move(options.files)), m_now(std::move(options.now)),
      m_assets(options.assets
                   ? std::move(options.assets)
                   : std::make_shared<const FolderAssetBundle>(FolderAssetBundle::defaultRoot())) {}

AppRoot::~AppRoot() = default;

namespace {

// Qt's Portuguese catalogues of every Qt module whose texts the program shows, answered as one,
// and the few texts of Qt's file dialog that Qt's catalogue leaves in English.
class QtPortugueseTranslator : public QTranslator {
public:
    // The modules with texts on screen; the others the program uses ship no texts.
    static inline const char* const kModules[] = {"qtbase", "qtmultimedia"};

    // Loads every catalogue found; false when none is.
    bool load(const QLocale& locale) {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        for (const char* module : kModules) {
            auto catalogue = std::make_unique<QTranslator>();
            if (catalogue->load(locale, QString::fromLatin1(module), QStringLiteral("_"), folder))
                m_catalogues.push_back(std::move(catalogue));
            else
                log::warning(QStringLiteral("Traduções do Qt não encontradas"),
                             QString::fromLatin1(module));
        }
        return !m_catalogues.empty();
    }

    bool isEmpty() const override { return m_catalogues.empty(); }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        for (const auto& catalogue : m_catalogues) {
            QString text = catalogue->translate(context, sourceText, disambiguation, n);
            if (!text.isNull())
                return text;
        }
        return missing(context, sourceText);
    }

private:
    // The file types the file dialog shows, absent from Qt's catalogue.
    static QString missing(const char* context, const char* sourceText) {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const std::pair<const char*, const char*> kTexts[] = {
            {"Folder", "Pasta"},        {"Drive", "Unidade"},   {"File", "Arquivo"},
            {"%1 File", "Arquivo %1"},  {"Shortcut", "Atalho"}, {"Alias", "Atalho"},
            {"Unknown", "Desconhecido"}};
        for (const auto& [source, text] : kTexts)
            if (qstrcmp(sourceText, source) == 0)
                return QString::fromUtf8(text);
        return {};
    }

    std::vector<std::unique_ptr<QTranslator>> m_catalogues;
};

} // namespace

std::unique_ptr<QTranslator> AppRoot::installLocale() {
    // The program speaks Brazilian Portuguese whatever the system's language.
    const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(ptBr);
    auto translator = std::make_unique<QtPortugueseTranslator>();
    if (!translator->load(ptBr))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

QCoro::Task<> AppRoot::start() {
    QPointer<AppRoot> self(this);
    // 1. The toolkit is the host's QApplication; the app dresses it.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        theme::apply(*app);
    m_translator = installLocale();
    // Working folders that crashed or killed instances left behind, on a worker.
    files::startStaleWorkingFolderSweep();

    // 2. Templates, and where the font catalogue reads its font files.
    auto templates = TemplateRegistry::inicializar(*m_assets);
    co_await std::move(templates);
    if (!self)
        co_return;
    FontCatalog::inicializar(m_assets);

    // 3. Reading-aloud service over the host's speech engine.
    auto ttsService = std::make_shared<TtsService>(TtsService::registeredEngine(m_plugins));

    // 4. Initial file.
    const std::optional<QString> initialFile = chooseInitialFile(m_arguments);

    // 5. Window manager.
    const auto window = m_plugins.get<WindowManagerPlugin>();
    if (window) {
        auto init = window->ensureInitialized();
        co_await std::move(init);
        if (!self)
            co_return;
    } else {
        log::warning(QStringLiteral("Gerenciador de janelas não registrado"));
    }

    // 6. A full load of the settings, only for "IniciarMaximizado".
    const SettingsService startSettings(m_assets);
    auto load = startSettings.loadSettings();
    const SettingsModel settings = co_await std::move(load);
    if (!self)
        co_return;

    // 7. Window set-up, once the window is ready; not awaited.
    if (window)
        setUpWindow(window, m_plugins.get<ScreenGeometryPlugin>(), settings.iniciarMaximizado);

    // 8. The root into the view.
    m_app = new TrovalezaApp(TrovalezaApp::Deps{
        .plugins = m_plugins,
        .ttsService = ttsService,
        .initialFile = initialFile,
        .assets = m_assets,
        .files = std::move(m_files),
        .now = m_now,
    });
    if (!m_view->layout()) {
        auto* layout = new QVBoxLayout(m_view);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_view->layout()->addWidget(m_app);
    m_app->showFirstScreen();
}

} // namespace trovaleza
