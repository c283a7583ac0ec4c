#include "app_root.h"

#include "core/assets/asset_bundle.h"

#include "data/repositories/cordel_repository.h"
#include "data/services/settings_service.h"
#include "data/services/tts_service.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/bloc/tts_bloc.h"
#include "platform/audio_player_plugin.h"
#include "platform/plugin_registry.h"
#include "presentation/screen_stack.h"
#include "presentation/seams/file_chooser.h"
#include "presentation/store_provider.h"

#include <QVBoxLayout>

namespace trovaleza {

TrovalezaApp::TrovalezaApp(Deps deps, QWidget* parent)
    : QWidget(parent), m_plugins(deps.plugins), m_ttsService(std::move(deps.ttsService)),
      m_initialFile(std::move(deps.initialFile)), m_files(std::move(deps.files)) {
    setObjectName(QStringLiteral("TrovalezaApp"));
    setWindowTitle(QStringLiteral("Trovaleza"));
    if (!m_files)
        m_files = std::make_unique<QtFileChooser>();

    auto settings = [] {
        auto bloc = std::make_unique<SettingsBloc>(SettingsService());
        bloc->add(LoadSettings{});
        return bloc;
    };
    auto editor = [initial = m_initialFile] {
        auto bloc = std::make_unique<EditorCordelBloc>(std::make_shared<CordelRepository>());
        if (initial)
            bloc->add(AbrirArquivoCrd{.arquivo = *initial});
        else
            bloc->add(InicializarNovoCordel{});
        return bloc;
    };
    auto tts = [this] {
        std::unique_ptr<AudioPlayer> player;
        if (auto audio = m_plugins.get<AudioPlaybackPlugin>(
                QString::fromLatin1(AudioPlaybackPlugin::registryName)))
            player = audio->createPlayer();
        auto bloc = std::make_unique<TtsBloc>(m_ttsService, std::move(player));
        bloc->add(InitTts{});
        return bloc;
    };
    m_stores = std::make_unique<StoreProvider>(settings, editor, tts);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_screens = new ScreenStack(this);
    layout->addWidget(m_screens);
    m_context = std::make_unique<ShellContext>(ShellContext{
        .stores = *m_stores,
        .files = *m_files,
        .screens = *m_screens,
        .launcher = nullptr,
        .printing = nullptr,
        .assets = deps.assets ? deps.assets : AssetBundle::current(),
    });
}

TrovalezaApp::~TrovalezaApp() {
    // Screens go before the stores they listen to.
    delete m_screens;
    m_screens = nullptr;
}

void TrovalezaApp::showFirstScreen() {}

} // namespace trovaleza
