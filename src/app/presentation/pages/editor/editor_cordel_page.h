#pragma once

#include "presentation/shell_context.h"

#include <QWidget>

namespace trovaleza {

// The home screen's "Editor" tab: the booklet open in the editor store.
class EditorCordelPage : public QWidget {
    Q_OBJECT
public:
    explicit EditorCordelPage(const ShellContext& context, QWidget* parent = nullptr);

    // Whether the editor tab is the selected one (the home screen tells it on every switch).
    void setActive(bool active);
    bool isActive() const { return m_active; }

private:
    ShellContext m_context;
    bool m_active = false;
};

} // namespace trovaleza
