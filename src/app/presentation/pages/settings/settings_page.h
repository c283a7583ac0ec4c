#pragma once

#include "presentation/shell_context.h"

#include <QWidget>

namespace trovaleza {

// The home screen's "Configurações" tab.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(const ShellContext& context, QWidget* parent = nullptr);

private:
    ShellContext m_context;
};

} // namespace trovaleza
