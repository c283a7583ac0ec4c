// The editor's adjustments tools, in the workstation's side panel or the classic layout's
// bottom sheet.
#include "presentation/pages/editor/editor_cordel_page.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace trovaleza {

QWidget* EditorCordelPage::buildToolsWidget(bool isSidePanel, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setStyleSheet(QStringLiteral("QFrame { background: #FBF8F6; }"));
    auto* layout = new QVBoxLayout(panel);
    auto* title = new QLabel(QStringLiteral("Ajustes"), panel);
    title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px; color: #3E2723;"));
    layout->addWidget(title);
    layout->addStretch(1);
    if (!isSidePanel)
        panel->setFixedHeight(160);
    return panel;
}

void EditorCordelPage::updateToolsWidget(QWidget*) {}

} // namespace trovaleza
