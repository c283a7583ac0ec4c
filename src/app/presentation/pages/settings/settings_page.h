#pragma once

#include "data/models/settings_model.h"
#include "presentation/shell_context.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace trovaleza {

// The home screen's "Configurações" tab: every user setting as one scrolling list, and with
// developer mode unlocked the advanced block. Each control sends the whole settings with its one
// value changed; the screen keeps no settings of its own beyond the newest it sent or received,
// so quick changes made before the store has published the first are all kept.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(const ShellContext& context, QWidget* parent = nullptr);
    ~SettingsPage() override;

    // The settings the next change is built from.
    const SettingsModel& latest() const { return m_latest; }

private:
    friend class SettingsPageTestAccess;

    // Updates a row from the settings shown; runs with the row's signals blocked.
    using Binder = std::function<void(const SettingsModel&)>;

    void build();
    void render();
    void send(const SettingsModel::Changes& changes);
    void sendMargin(bool left, double value);

    QVBoxLayout* list() const { return m_list; }
    void addDivider(QVBoxLayout* into = nullptr);
    QLabel* addHeading(const QString& text, QVBoxLayout* into = nullptr);
    QWidget* addSwitch(const QString& title, const QString& subtitle,
                       std::function<bool(const SettingsModel&)> get, std::function<void(bool)> set,
                       QVBoxLayout* into = nullptr);
    // A text line above a slider, or a stepper while buttons replace sliders.
    QWidget* addSliderOrStepper(std::function<QString(double)> line,
                                std::function<QString(double)> label, double min, double max,
                                int sliderSteps, double stepperStep,
                                std::function<double(const SettingsModel&)> get,
                                std::function<void(double)> set, QVBoxLayout* into = nullptr);
    QWidget* addTapRow(const QString& title, QLabel** subtitle, const QIcon& symbol,
                       std::function<void()> onTap, QWidget* trailing = nullptr,
                       QVBoxLayout* into = nullptr);
    void buildFrame();
    void buildFontSizeRow();
    void buildFonteMioloRow();
    void buildPageSwitches();
    void buildPrintGuides();
    void buildGuideColorRow();
    void buildSavingAndInputGroup();
    void buildAutosaveIntervalRow();
    void buildLayoutAndStartupGroup();
    void buildLayoutModeRow();
    void buildVoiceSection();
    void buildVoiceProviderRow(QVBoxLayout* voice);
    void buildGeminiRows(QVBoxLayout* voice);
    void buildWidthAndMarginSliders();
    void buildAdvancedBlock();
    void buildAdvancedHeading(QVBoxLayout* block);
    void buildAdvancedToolRows(QVBoxLayout* block);
    void buildAdvancedFeatureSwitches(QVBoxLayout* block);
    void buildFeatureFlagSwitches(QVBoxLayout* block);
    void buildPageLockSwitch(QVBoxLayout* block);
    void buildStoragePathRow();
    void sendFlag(const QString& key, bool on);

    QCoro::Task<> escolherCor();
    QCoro::Task<> editarFontes();
    QCoro::Task<> escolherPasta();
    QCoro::Task<> limparCacheVoz();
    void abrirGerador();

    ShellContext m_context;
    SettingsModel m_latest;
    // The settings last received from the store; what m_latest differs in is not yet published.
    SettingsModel m_received;
    bool m_started = false;

    QStackedWidget* m_root = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<Binder> m_binders;
    QComboBox* m_fonte = nullptr;
    QLineEdit* m_interval = nullptr;
    QWidget* m_intervalRow = nullptr;
    QWidget* m_voice = nullptr;
    QWidget* m_gemini = nullptr;
    QWidget* m_advanced = nullptr;
};

} // namespace trovaleza
