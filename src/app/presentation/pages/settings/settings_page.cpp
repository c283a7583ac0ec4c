#include "presentation/pages/settings/settings_page.h"

namespace trovaleza {

SettingsPage::SettingsPage(const ShellContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("SettingsPage"));
}

} // namespace trovaleza
