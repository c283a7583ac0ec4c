#pragma once

#include "presentation/shell_context.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QStackedWidget;

namespace trovaleza {

class CordelBottomNav;
class DashboardPage;
class EditorCordelPage;
class ProjectsPage;
class SettingsBloc;
class SettingsPage;
class SnackBar;
class SobrePage;
struct SettingsState;

// The main screen for the rest of the run: five tabs kept alive side by side over the bottom
// bar, the actions several tabs trigger (new booklet, open a file or a recent one), the
// first-run storage dialog, and the developer-mode key sequence typed on the dashboard.
//
// A tab is made the first time it is selected and kept from then on, so the start makes only
// the tab it shows (the library, say, lists the storage folder only once it is opened).
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDashboardTab = 0;
    static constexpr int kProjectsTab = 1;
    static constexpr int kEditorTab = 2;
    static constexpr int kSettingsTab = 3;
    static constexpr int kAboutTab = 4;

    // A logical key: the key and whether it came from the numeric keypad.
    using LogicalKey = std::pair<int, bool>;
    static const QList<LogicalKey>& developerSequence();

    HomeScreen(const ShellContext& context, int initialIndex, QWidget* parent = nullptr);
    ~HomeScreen() override;

    int currentIndex() const { return m_currentIndex; }
    int projectsRefreshCounter() const { return m_projectsRefreshCounter; }
    int projectsInitialTab() const { return m_projectsInitialTab; }
    bool welcomeShown() const { return m_welcomeShown; }
    const QList<LogicalKey>& keyBuffer() const { return m_keyBuffer; }

    CordelBottomNav* bottomNav() const { return m_nav; }
    // The tabs; null until a tab was first selected.
    DashboardPage* dashboard() const { return m_dashboard; }
    ProjectsPage* projectsPage() const { return m_projects; }
    EditorCordelPage* editorPage() const { return m_editor; }
    SettingsPage* settingsPage() const { return m_settings; }
    SobrePage* sobrePage() const { return m_sobre; }

    // A tap on the bottom bar.
    void onTabTapped(int index);
    // The library's request: 1 means the editor tab, any other value the tab of that index.
    void onProjectsNavigate(int value);
    // The dashboard's and the library's actions.
    QCoro::Task<> novoCordel();
    QCoro::Task<> abrirArquivoCordel();
    void abrirRecente(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void selectTab(int index);
    // Makes tab `index` in its place unless it is made already; true when it was made now.
    bool makeTab(int index);
    void handleKeyEvent(QKeyEvent* event);
    void maybeShowWelcome(const SettingsState& state);
    void openProject(const QString& path);
    void showOpenRefused(const QString& reason);
    void showPendingRefusal();

    ShellContext m_context;
    SettingsBloc& m_settingsBloc;
    int m_currentIndex;
    int m_projectsRefreshCounter = 0;
    int m_projectsInitialTab = 0;
    bool m_welcomeShown = false;
    // The first-run dialog while it is open; a refused open waits for it to close.
    QPointer<QDialog> m_welcomeDialog;
    std::optional<QString> m_pendingRefusal;
    QPointer<SnackBar> m_refusalBar;
    bool m_firstShow = true;
    QList<LogicalKey> m_keyBuffer;

    QStackedWidget* m_tabs = nullptr;
    CordelBottomNav* m_nav = nullptr;
    DashboardPage* m_dashboard = nullptr;
    ProjectsPage* m_projects = nullptr;
    EditorCordelPage* m_editor = nullptr;
    SettingsPage* m_settings = nullptr;
    SobrePage* m_sobre = nullptr;
};

} // namespace trovaleza
