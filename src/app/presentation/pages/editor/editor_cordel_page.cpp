#include "presentation/pages/editor/editor_cordel_page.h"

namespace trovaleza {

EditorCordelPage::EditorCordelPage(const ShellContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("EditorCordelPage"));
}

void EditorCordelPage::setActive(bool active) {
    m_active = active;
}

} // namespace trovaleza
