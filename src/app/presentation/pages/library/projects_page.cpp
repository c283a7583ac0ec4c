#include "presentation/pages/library/projects_page.h"

namespace trovaleza {

ProjectsPage::ProjectsPage(const ShellContext& context, std::function<void(int)> onNavigate,
                           QWidget* parent)
    : QWidget(parent), m_context(context), m_onNavigate(std::move(onNavigate)) {
    setObjectName(QStringLiteral("ProjectsPage"));
}

void ProjectsPage::setRefreshCounter(int counter) {
    m_refreshCounter = counter;
}

void ProjectsPage::setInitialTab(int tab) {
    m_initialTab = tab;
}

} // namespace trovaleza
