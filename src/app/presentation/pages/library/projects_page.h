#pragma once

#include "presentation/shell_context.h"

#include <QWidget>

#include <functional>

namespace trovaleza {

// The home screen's "Cordéis" tab: the user's booklets, recent files and templates.
class ProjectsPage : public QWidget {
    Q_OBJECT
public:
    // `onNavigate(1)` asks for the editor tab; any other value for the tab of that index.
    ProjectsPage(const ShellContext& context, std::function<void(int)> onNavigate,
                 QWidget* parent = nullptr);

    // Raised by the home screen each time the tab is selected: the list reloads when it changes.
    void setRefreshCounter(int counter);
    int refreshCounter() const { return m_refreshCounter; }
    // Sub-tab the dashboard asked for: 0 "Meus Cordéis", 1 "Recentes", 2 "Modelos".
    void setInitialTab(int tab);
    int initialTab() const { return m_initialTab; }

private:
    ShellContext m_context;
    std::function<void(int)> m_onNavigate;
    int m_refreshCounter = 0;
    int m_initialTab = 0;
};

} // namespace trovaleza
