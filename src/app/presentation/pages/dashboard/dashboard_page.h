#pragma once

#include "presentation/shell_context.h"

#include <QDateTime>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace trovaleza {

struct SettingsState;

// The home screen's first tab: the logo, four picture buttons, the most recently opened files
// and the version. It follows the settings store and does nothing itself: every control calls
// one of the home screen's callbacks.
class DashboardPage : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onNovoCordel;
        std::function<void()> onMeusCordeis;
        std::function<void()> onRecentes;
        std::function<void()> onModelos;
        std::function<void()> onAbrirArquivo;
        std::function<void(const QString&)> onAbrirRecente;
    };

    static constexpr int kMaxRecentes = 5;
    static constexpr int kWideLayoutMin = 720;
    // Room kept for a vertical scroll bar whether or not it shows, so that the layout choice
    // does not change when the bar comes or goes.
    static constexpr int kScrollBarAllowance = 16;

    DashboardPage(const ShellContext& context, Callbacks callbacks, QWidget* parent = nullptr);

    // Starts decoding the dashboard's pictures on a worker, for the next dashboard made over
    // `assets` (the splash screen's idle seconds do it, so the home screen comes in quickly).
    static void preparePictures(const SharedAssets& assets);

    // "Hoje às 09:05", "Ontem às 23:59" or "03/03/2025 14:07".
    static QString formatDate(const QDateTime& modified, const QDateTime& now);

    // The width the middle area lays out in, and whether grid and panel stand side by side.
    int middleWidth() const;
    bool isWide() const { return m_wide; }
    // The recent files listed, in order.
    const QStringList& listedRecentes() const { return m_listed; }
    QWidget* actionGrid() const { return m_grid; }
    QWidget* recentPanel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLogo(QVBoxLayout* col, const QPixmap& picture);
    void buildMiddleArea(QVBoxLayout* col);
    void buildActionGrid(const std::array<QPixmap, 4>& pictures);
    void buildDivider();
    void buildRecentPanel();
    QHBoxLayout* recentHeader();
    void render(const SettingsState& state);
    void updateLayout();
    QWidget* makeRecentRow(const QString& path);

    ShellContext m_context;
    Callbacks m_callbacks;
    QPixmap m_background;
    QStringList m_listed;
    bool m_wide = false;
    bool m_layoutKnown = false;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_middle = nullptr;
    QBoxLayout* m_middleLayout = nullptr;
    QWidget* m_grid = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_panel = nullptr;
    QWidget* m_verTodos = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace trovaleza
