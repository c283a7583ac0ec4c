/*
 * Sets up the editor page over a StoreProvider whose settings and editor stores are subclasses
 * that let a test publish any state directly, without sending events. An EventLog on each of the
 * three stores records what the page sends. The page's password and page-deletion seams are
 * replaced by coroutines that record their arguments and answer from fields. A test publishes
 * states, then calls open(), then calls settle() between steps. TearDown destroys the page before
 * its window and then waits for the settings and editor stores to go idle.
 */
#pragma once

// The editor screen in a 1280 × 800 window over real stores whose states the test sets, with a
// record of every event the screen sends.

#include "core/assets/asset_bundle.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/settings_service.h"
#include "data/services/tts_service.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/bloc/tts_bloc.h"
#include "presentation/pages/editor/editor_cordel_page.h"
#include "presentation/screen_stack.h"
#include "presentation/shell_context.h"
#include "presentation/store_provider.h"
#include "presentation/support/fake_file_chooser.h"
#include "presentation/support/widget_support.h"
#include "support/bloc_test_support.h"
#include "support/booklets.h"
#include "support/fake_speech_plugins.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>
#include <vector>

namespace trovaleza::test {

// set() publishes a SettingsState built straight from the model, so a test can pick both the
// settings and whether they count as still loading.
class FixedSettingsBloc : public SettingsBloc {
public:
    FixedSettingsBloc() : SettingsBloc(SettingsService(test::sourceAssets())) {}
    void set(const SettingsModel& s, bool isLoading = false) {
        publish(std::make_shared<const SettingsState>(s, isLoading, false));
    }
};

// carregado() wraps a copy of the booklet in an EditorCarregado state with the given undo and redo
// flags, which decide whether the page's undo buttons and keys act.
class FixedEditorBloc : public EditorCordelBloc {
public:
    FixedEditorBloc()
        : EditorCordelBloc(std::make_shared<CordelRepository>(test::sourceAssets())) {}
    void set(std::shared_ptr<const EditorCordelState> s) { publish(std::move(s)); }
    void carregado(const CordelModel& c, bool canUndo = false, bool canRedo = false) {
        set(std::make_shared<const EditorCarregado>(std::make_shared<const CordelModel>(c), canUndo,
                                                    canRedo));
    }
};

// Every event a store was sent, in order.
template <typename Store> class EventLog {
public:
    explicit EventLog(Store& store) {
        // Each event is stored with its type_index, in the order it arrives.
        store.setEventObserver([this](std::type_index type, const typename Store::EventPtr& e) {
            m_events.emplace_back(type, e);
        });
    }
    // The match is on the exact type, so an event of a class derived from E is not counted. The
    // static_cast depends on that match.
    template <typename E> std::vector<const E*> of() const {
        std::vector<const E*> out;
        for (const auto& [type, e] : m_events)
            if (type == std::type_index(typeid(E)))
                out.push_back(static_cast<const E*>(e.get()));
        return out;
    }
    template <typename E> int count() const { return static_cast<int>(of<E>().size()); }
    int size() const { return static_cast<int>(m_events.size()); }
    void clear() { m_events.clear(); }

private:
    std::vector<std::pair<std::type_index, typename Store::EventPtr>> m_events;
};

// A booklet of `n` inner pages; `bloqueadas` lists locked global indexes.
inline CordelModel cordelComPaginas(int n, QList<int> bloqueadas = {},
                                    std::optional<QString> path = std::nullopt) {
    // The inner pages are numbered k and carry the text "Verso da página k". Global index 0 is the
    // cover, so cordelComPaginas(2, {1}) locks only the first inner page, and {0} locks the cover.
    CordelModel c = folheto(n, [&](int k) {
        return pagina(PaginaFields{.numeroPagina = k,
                                   .texto = QStringLiteral("Verso da página %1").arg(k),
                                   .isBloqueada = bloqueadas.contains(k)});
    });
    c.capa = c.capa->copyWith({.titulo = QStringLiteral("A Peleja do Editor com o Zoom"),
                               .isBloqueada = bloqueadas.contains(0)});
    c.path = path;
    return c;
}

class EditorPageTest : public ::testing::Test {
protected:
    // The theme is applied in the constructor, before SetUp and before any widget exists.
    EditorPageTest() { applyTheme(); }

    // Gives every test a settings state with the panel closed unless the test publishes its own
    // before open().
    void SetUp() override {
        SettingsModel s;
        s.adjustmentsPanelOpen = false;
        fixedSettings().set(s);
    }
    void TearDown() override {
        // The page is a Qt child of the window. If the window were deleted first, it would delete
        // the page, and the unique_ptr would then delete the page a second time.
        page.reset();
        window.reset();
        waitForIdle(stores.settingsBloc());
        waitForIdle(stores.editorBloc());
    }

    FixedSettingsBloc& fixedSettings() {
        return static_cast<FixedSettingsBloc&>(stores.settingsBloc());
    }
    FixedEditorBloc& editor() { return static_cast<FixedEditorBloc&>(stores.editorBloc()); }

    // Builds the screen in its window and lets its first frame run.
    void open(EditorCordelPage::Seams seams = {}) {
        // Records each prompt's message and answers with promptAnswer, so a test can flip the
        // answer between clicks.
        seams.verificarSenhaSeProtegido = [this](QString mensagem) -> QCoro::Task<bool> {
            prompts << mensagem;
            co_return promptAnswer;
        };
        // Records the index and booklet it was given and reports success. It does not change the
        // store, so the booklet keeps its pages.
        seams.tentarExcluirPagina = [this](CordelPtr c, int indice) -> QCoro::Task<bool> {
            deletions << indice;
            deletedFrom = c;
            co_return true;
        };
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = std::make_unique<EditorCordelPage>(context(), std::move(seams), window.get());
        layout->addWidget(page.get());
        window->show();
        // Two rounds of events let the first frame and whatever it queues run before the test
        // looks at the page.
        page->setActive(true);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // now is read through a lambda, so a test that moves the member changes what the page sees
    // afterwards.
    ShellContext context() {
        return ShellContext{.stores = stores,
                            .files = files,
                            .screens = screens,
                            .launcher = nullptr,
                            .printing = nullptr,
                            .assets = test::sourceAssets(),
                            .now = [this] { return now; }};
    }
    void settle() {
        QApplication::processEvents();
        // The wait on the editor store is bounded at 2000 ms, and a second round of events then
        // delivers what the store published.
        waitForIdle(stores.editorBloc(), 2000);
        QApplication::processEvents();
    }

    QDateTime now{QDate(2025, 3, 10), QTime(15, 30)};
    TempUserFolders folders;
    FakeFileChooser files;
    ScreenStack screens;
    // The stores are built here from factories. They are declared before the three EventLog
    // members, so those logs can attach to the stores as they are constructed.
    StoreProvider stores{[] { return std::make_unique<FixedSettingsBloc>(); },
                         [] { return std::make_unique<FixedEditorBloc>(); },
                         [] {
                             return std::make_unique<TtsBloc>(
                                 std::make_shared<TtsService>(std::make_shared<FakeTextToSpeech>()),
                                 nullptr);
                         }};
    EventLog<EditorCordelBloc> editorEvents{stores.editorBloc()};
    EventLog<SettingsBloc> settingsEvents{stores.settingsBloc()};
    EventLog<TtsBloc> ttsEvents{stores.ttsBloc()};
    QStringList prompts;
    bool promptAnswer = true;
    QList<int> deletions;
    CordelPtr deletedFrom;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<EditorCordelPage> page;
};

} // namespace trovaleza::test
