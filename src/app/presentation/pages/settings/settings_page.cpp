/*
 * Builds the settings screen and keeps it in step with the settings store. A QStackedWidget shows
 * a busy page (index 0) while the store loads and the scrolling list (index 1) once it has loaded.
 * build() creates every row once, and each row adds a Binder that copies a SettingsModel into its
 * widgets with their signals blocked. Every user action goes through send(), which folds the
 * change into m_latest, posts the whole model to the store and re-renders. render() runs on each
 * relevant store change and keeps any local edit the store has not published yet. The colour,
 * sources, folder and cache actions are coroutines that check the page again after each await.
 */
#include "presentation/pages/settings/settings_page.h"

#include "core/constants/app_info.h"
#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "data/models/cordel_model.h"
#include "data/services/font_catalog.h"
#include "data/services/gemini_tts_service.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/labels.h"
#include "presentation/kit/theme.h"
#include "presentation/pages/feed_generator/feed_generator_page.h"
#include "presentation/pages/settings/settings_dialogs.h"
#include "presentation/screen_stack.h"
#include "presentation/seams/file_chooser.h"
#include "presentation/snack_bar.h"
#include "presentation/store_provider.h"
#include "presentation/widgets/accessibility_adjuster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace trovaleza {

namespace {

// Secondary text in the theme's onSurfaceVariant colour at 90% of the default size. The text may
// start empty and be set later by a binder.
QLabel* subtitleLabel(const QString& text = {}) {
    auto* label = plainLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::scheme().onSurfaceVariant.name()));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    return label;
}

// Fixed notation with one decimal: 12.34 gives "12.3".
QString oneDecimal(double value) {
    return QString::number(value, 'f', 1);
}

// Truncates toward zero instead of rounding: 12.9 gives "12" and -0.5 gives "0".
QString wholePart(double value) {
    return QString::number(qint64(std::trunc(value)));
}

// A row that reports a tap anywhere on it.
class TapRow : public QFrame {
public:
    TapRow(std::function<void()> onTap, QWidget* parent = nullptr)
        : QFrame(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Fires on release, not on press, and only while the pointer is still inside the row, so
    // pressing and dragging off cancels the tap. Buttons other than the left one are ignored.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The Gemini voice names; each one serves as both the combo text and its stored data.
const QStringList kVozesGemini = {QStringLiteral("Aoede"), QStringLiteral("Charon"),
                                  QStringLiteral("Fenrir"), QStringLiteral("Kore"),
                                  QStringLiteral("Puck")};

// A bold title at 1.4 times the default size.
QFrame* titleBar(QWidget* parent) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("TitleBar"));
    auto* titleRow = new QHBoxLayout(bar);
    titleRow->setContentsMargins(16, 12, 16, 12);
    auto* title = plainLabel(QStringLiteral("Configurações"), bar);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    titleRow->addWidget(title);
    return bar;
}

QLabel* footerNote() {
    auto* footer = plainLabel(QStringLiteral(
        "As configurações são salvas automaticamente no arquivo assets/config.json."));
    footer->setAlignment(Qt::AlignCenter);
    footer->setStyleSheet(QStringLiteral("color: #9E9E9E; padding: 16px;"));
    QFont small = footer->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    footer->setFont(small);
    return footer;
}

// Sets a combo box to the entry whose data is `value`; none is selected when no entry has it.
void selectData(QComboBox* box, const QString& value) {
    // findData gives -1 when no entry matches, and index -1 leaves the box with no selection
    // rather than a stale one.
    box->setCurrentIndex(box->findData(value));
}

} // namespace

// The busy page is added first, so it is index 0. build() then adds the list page as index 1;
// render() switches between these two indices.
SettingsPage::SettingsPage(const ShellContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("SettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new QStackedWidget(this);
    auto* loading = new QWidget(m_root);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* progress = new QProgressBar(loading);
    progress->setObjectName(QStringLiteral("ProgressIndicator"));
    // A 0..0 range turns the bar into an indeterminate busy indicator.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(160, 6);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(progress, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_root->addWidget(loading);
    layout->addWidget(m_root);
    // This must come before the first render(), because render() runs the binders and toggles
    // m_intervalRow, m_voice, m_gemini and m_advanced.
    build();

    SettingsBloc& store = m_context.stores.settingsBloc();
    // `before` is empty on the first notification, so that one always renders. After that, only
    // changes to the settings, the loading flag or developer mode re-render; other state changes
    // are ignored.
    store.listen(this, [this](const auto& before, const auto& now) {
        if (!before || before->settings != now->settings || before->isLoading != now->isLoading ||
            before->isDeveloperModeUnlocked != now->isDeveloperModeUnlocked)
            render();
    });
    // Renders the current state at once instead of waiting for the first change.
    render();
}

SettingsPage::~SettingsPage() = default;

// Each change is folded into m_latest and the whole model is posted, so quick successive edits
// build on each other before the store answers. render() then shows m_latest right away.
void SettingsPage::send(const SettingsModel::Changes& changes) {
    m_latest = m_latest.copyWith(changes);
    m_context.stores.settingsBloc().add(UpdateSettings{.settings = m_latest});
    render();
}

void SettingsPage::render() {
    const auto state = m_context.stores.settingsBloc().state();
    // While loading, only the busy page shows and no binder runs.
    if (state->isLoading) {
        m_root->setCurrentIndex(0);
        return;
    }
    // What this screen sent and the store has not published yet stays in the settings shown and
    // in the next change; everything else follows the store.
    const SettingsModel& now = state->settings;
    // The first loaded state is taken whole.
    if (!m_started) {
        m_latest = now;
        m_started = true;
    } else if (!(now == m_received)) {
        SettingsModel merged = now;
#define TROVALEZA_KEEP_UNPUBLISHED(type, field, key, constructorDefault, missingDefault)           \
    if (!(m_latest.field == m_received.field))                                                     \
        merged.field = m_latest.field;
        TROVALEZA_SETTINGS_FIELDS(TROVALEZA_KEEP_UNPUBLISHED)
#undef TROVALEZA_KEEP_UNPUBLISHED
        m_latest = std::move(merged);
    }
    // Remembered for the next comparison, whether or not a merge happened.
    m_received = now;
    m_root->setCurrentIndex(1);
    // The binders write m_latest, not the store state, so unpublished edits stay on screen.
    for (const Binder& bind : m_binders)
        bind(m_latest);
    // The interval row shows only with autosave on, the voice section only with the "tts_cordel"
    // flag, and the Gemini rows only with the "gemini" provider. The advanced block shows only in
    // developer mode, which comes from the store state rather than from m_latest.
    m_intervalRow->setVisible(m_latest.autosaveEnabled);
    m_voice->setVisible(m_latest.featureFlags.value(QStringLiteral("tts_cordel")));
    m_gemini->setVisible(m_latest.ttsProvider == QLatin1String("gemini"));
    m_advanced->setVisible(state->isDeveloperModeUnlocked);
}

// The rows are created without a parent. Adding them to `into`, or to m_list when it is null,
// gives them one through that layout's widget.
void SettingsPage::addDivider(QVBoxLayout* into) {
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("Divider"));
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(theme::scheme().outlineVariant.name()));
    (into ? into : m_list)->addWidget(line);
}

// The label is returned so that buildAdvancedHeading can move it into a row next to a badge.
QLabel* SettingsPage::addHeading(const QString& text, QVBoxLayout* into) {
    auto* label = plainLabel(text);
    label->setObjectName(QStringLiteral("SectionHeading"));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; padding: 12px 16px 4px 16px;")
                             .arg(theme::scheme().primary.name()));
    (into ? into : m_list)->addWidget(label);
    return label;
}

// `get` reads the switch state from a model, and `set` acts on a user toggle. The title also
// becomes the accessible name and a "title" property.
QWidget* SettingsPage::addSwitch(const QString& title, const QString& subtitle,
                                 std::function<bool(const SettingsModel&)> get,
                                 std::function<void(bool)> set, QVBoxLayout* into) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("SwitchRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(title));
    if (!subtitle.isEmpty())
        texts->addWidget(subtitleLabel(subtitle));
    layout->addLayout(texts, 1);
    auto* toggle = new QCheckBox(row);
    toggle->setObjectName(QStringLiteral("Switch"));
    toggle->setAccessibleName(title);
    toggle->setProperty("title", title);
    layout->addWidget(toggle);
    // Only user toggles reach `set`. The binder below sets the state with signals blocked, so
    // rendering never sends the value back to the store.
    connect(toggle, &QCheckBox::toggled, this, [set = std::move(set)](bool on) { set(on); });
    m_binders << [toggle, get = std::move(get)](const SettingsModel& s) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(get(s));
    };
    (into ? into : m_list)->addWidget(row);
    return row;
}

// Each row holds both a slider and a stepper, and the binder shows one of them according to
// useButtonsInsteadOfSliders. Both call the same `set`. `line` writes the text above the controls,
// and `label` writes the value beside the slider and on the stepper.
QWidget* SettingsPage::addSliderOrStepper(std::function<QString(double)> line,
                                          std::function<QString(double)> label, double min,
                                          double max, int sliderSteps, double stepperStep,
                                          std::function<double(const SettingsModel&)> get,
                                          std::function<void(double)> set, QVBoxLayout* into) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("SliderRow"));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* text = plainLabel(QString());
    text->setObjectName(QStringLiteral("SliderText"));
    layout->addWidget(text);

    // The slider works on whole steps: position i is min + i * (max - min) / steps.
    auto* sliderBox = new QWidget(row);
    auto* sliderRow = new QHBoxLayout(sliderBox);
    sliderRow->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, sliderBox);
    slider->setRange(0, sliderSteps);
    slider->setPageStep(1);
    sliderRow->addWidget(slider, 1);
    auto* valueLabel = plainLabel(QString(), sliderBox);
    valueLabel->setObjectName(QStringLiteral("SliderValue"));
    valueLabel->setWordWrap(false);
    valueLabel->setMinimumWidth(48);
    sliderRow->addWidget(valueLabel);
    layout->addWidget(sliderBox);
    // sliderSteps must not be zero. Width 30..100 with 70 steps gives a unit of 1, so position 25
    // sends 55. Speed 0.1..1.0 with 9 steps gives 0.1, so position 4 sends 0.5.
    const double unit = (max - min) / sliderSteps;
    connect(slider, &QSlider::valueChanged, this,
            [set, min, unit](int position) { set(min + position * unit); });

    // The stepper starts at min; the binder sets its real value and label on every render.
    auto* stepper = new AccessibilityAdjuster(
        {.value = min, .min = min, .max = max, .step = stepperStep, .label = {}, .onChanged = set},
        row);
    layout->addWidget(stepper, 0, Qt::AlignHCenter);

    m_binders << [=, get = std::move(get)](const SettingsModel& s) {
        const double value = get(s);
        text->setText(line(value));
        const bool buttons = s.useButtonsInsteadOfSliders;
        sliderBox->setVisible(!buttons);
        stepper->setVisible(buttons);
        {
            // Blocked so that placing the slider does not fire valueChanged and send the rounded
            // step back as a change.
            const QSignalBlocker quiet(slider);
            // Clamped, then rounded to the nearest step. Pitch 1.23 on 0.5..2.0 gives 0.73 / 0.1 =
            // 7.3, so position 7. A value outside the range pins the slider to one end while the
            // labels still show the real value.
            slider->setValue(int(std::lround((std::clamp(value, min, max) - min) / unit)));
        }
        valueLabel->setText(label(value));
        stepper->setValue(value, label(value));
    };
    (into ? into : m_list)->addWidget(row);
    return row;
}

// The subtitle label is handed back through `subtitle` so the caller can set or bind its text.
// `trailing`, when given, sits at the right end.
QWidget* SettingsPage::addTapRow(const QString& title, QLabel** subtitle, const QIcon& symbol,
                                 std::function<void()> onTap, QWidget* trailing,
                                 QVBoxLayout* into) {
    auto* row = new TapRow(std::move(onTap));
    row->setObjectName(QStringLiteral("TapRow"));
    row->setProperty("title", title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    if (!symbol.isNull()) {
        auto* icon = new QLabel(row);
        icon->setPixmap(symbol.pixmap(24, 24));
        layout->addWidget(icon);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(title));
    auto* below = subtitleLabel();
    texts->addWidget(below);
    if (subtitle)
        *subtitle = below;
    layout->addLayout(texts, 1);
    if (trailing)
        layout->addWidget(trailing);
    (into ? into : m_list)->addWidget(row);
    return row;
}

// buildFrame must run first, because it creates m_list, which every later row is added to. The
// order of these calls is the order of the rows on screen.
void SettingsPage::build() {
    buildFrame();
    buildFontSizeRow();
    buildFonteMioloRow();
    addDivider();
    buildPageSwitches();
    addDivider();
    buildPrintGuides();
    addDivider();
    buildSavingAndInputGroup();
    addDivider();
    buildLayoutAndStartupGroup();
    addDivider();
    buildVoiceSection();
    buildWidthAndMarginSliders();
    buildAdvancedBlock();
    addDivider();
    buildStoragePathRow();
    m_list->addWidget(footerNote());
    // The stretch keeps the rows packed at the top when the list is shorter than the view.
    m_list->addStretch(1);
}

// The title bar above the scrolling list the rows go into.
void SettingsPage::buildFrame() {
    auto* main = new QWidget(m_root);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(titleBar(main));

    auto* scroll = new QScrollArea(main);
    scroll->setObjectName(QStringLiteral("SettingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setMaximumWidth(900);
    // On a wide window the list sits in the middle.
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 24);
    m_list->setSpacing(0);
    scroll->setWidget(content);
    mainLayout->addWidget(scroll, 1);
    // Added to m_root after the busy page, so this page is index 1.
    m_root->addWidget(main);
}

// Default font size, by whole points between 10 and 72.
void SettingsPage::buildFontSizeRow() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("FontSizeRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainLabel(QStringLiteral("Tamanho de Fonte Padrão (Páginas)")));
    auto* value = subtitleLabel();
    value->setObjectName(QStringLiteral("FontSizeValue"));
    texts->addWidget(value);
    layout->addLayout(texts, 1);
    auto* minus = new QToolButton(row);
    minus->setObjectName(QStringLiteral("FontSizeMinus"));
    minus->setIcon(icons::get(QStringLiteral("remove_circle"), theme::scheme().primary));
    minus->setIconSize(QSize(26, 26));
    minus->setAutoRaise(true);
    auto* plus = new QToolButton(row);
    plus->setObjectName(QStringLiteral("FontSizePlus"));
    plus->setIcon(icons::get(QStringLiteral("add_circle"), theme::scheme().primary));
    plus->setIconSize(QSize(26, 26));
    plus->setAutoRaise(true);
    layout->addWidget(minus);
    layout->addWidget(plus);
    // Each press steps one point from m_latest and is clamped to 10..72, so a press at 72 sends 72
    // again.
    connect(minus, &QToolButton::clicked, this, [this] {
        send({.defaultPageFontSize = std::clamp(m_latest.defaultPageFontSize - 1.0, 10.0, 72.0)});
    });
    connect(plus, &QToolButton::clicked, this, [this] {
        send({.defaultPageFontSize = std::clamp(m_latest.defaultPageFontSize + 1.0, 10.0, 72.0)});
    });
    // Shown without decimals: 12.5 appears as "12".
    m_binders <<
        [value](const SettingsModel& s) { value->setText(wholePart(s.defaultPageFontSize)); };
    m_list->addWidget(row);
}

// Default inner-page font, each family in its own face.
void SettingsPage::buildFonteMioloRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainLabel(QStringLiteral("Fonte Padrão do Miolo")));
    auto* current = subtitleLabel();
    texts->addWidget(current);
    layout->addLayout(texts, 1);
    m_fonte = new QComboBox(row);
    m_fonte->setObjectName(QStringLiteral("FonteMiolo"));
    m_fonte->setMinimumWidth(200);
    layout->addWidget(m_fonte);
    // activated fires only on user picks, not on the binder's selection.
    connect(m_fonte, &QComboBox::activated, this, [this](int index) {
        send({.defaultFonteMiolo = m_fonte->itemData(index).toString()});
    });
    // The list holds the catalog's families plus the stored family when the catalog lacks it, so a
    // stored font still shows as selected.
    m_binders << [this, current](const SettingsModel& s) {
        current->setText(s.defaultFonteMiolo);
        const QSignalBlocker quiet(m_fonte);
        QStringList families = FontCatalog::fontesDisponiveis();
        if (!families.contains(s.defaultFonteMiolo))
            families << s.defaultFonteMiolo;
        QStringList shown;
        for (int i = 0; i < m_fonte->count(); ++i)
            shown << m_fonte->itemData(i).toString();
        // The items are rebuilt only when that list differs from what the box holds, so the box is
        // not cleared and refilled on every render.
        if (shown != families) {
            m_fonte->clear();
            for (const QString& family : families) {
                m_fonte->addItem(family, family);
                // These three families appear in the box's own font. Every other family is drawn
                // in its own face, through the Qt family name FontCatalog maps it to.
                const bool plain = family == QLatin1String("Helvetica") ||
                                   family == QLatin1String("Times New Roman") ||
                                   family == QLatin1String("Courier");
                if (!plain) {
                    QFont face(FontCatalog::qtFamily(family));
                    m_fonte->setItemData(m_fonte->count() - 1, face, Qt::FontRole);
                }
            }
        }
        selectData(m_fonte, s.defaultFonteMiolo);
    };
    m_list->addWidget(row);
}

void SettingsPage::buildPageSwitches() {
    addSwitch(
        QStringLiteral("Renderizar Capa como Imagem"),
        QStringLiteral("Garante fidelidade visual absoluta (pode aumentar o tamanho do PDF)"),
        [](const SettingsModel& s) { return s.renderizarCapaComoImagem; },
        [this](bool on) { send({.renderizarCapaComoImagem = on}); });
    addSwitch(
        QStringLiteral("Mostrar Número em Páginas Brancas"), {},
        [](const SettingsModel& s) { return s.mostrarNumeroPaginaBranco; },
        [this](bool on) { send({.mostrarNumeroPaginaBranco = on}); });
    addSwitch(
        QStringLiteral("Modo Papiro por Padrão"),
        QStringLiteral("Inicia o editor diretamente no fluxo contínuo de texto (papiro)"),
        [](const SettingsModel& s) { return s.featurePapiroByDefault; },
        [this](bool on) { send({.featurePapiroByDefault = on}); });
}

void SettingsPage::buildPrintGuides() {
    addHeading(QStringLiteral("Guias de Impressão (Capa e Miolo)"));
    addSwitch(
        QStringLiteral("Linha de Dobra (Vertical Contínua)"),
        QStringLiteral("Exibe guia contínua central para dobrar o livreto"),
        [](const SettingsModel& s) { return s.mostrarLinhaDobra; },
        [this](bool on) { send({.mostrarLinhaDobra = on}); });
    addSwitch(
        QStringLiteral("Linha de Corte (Horizontal Tracejada)"),
        QStringLiteral("Exibe guia tracejada central para corte das folhas (imposição)"),
        [](const SettingsModel& s) { return s.mostrarLinhaCorte; },
        [this](bool on) { send({.mostrarLinhaCorte = on}); });
    buildGuideColorRow();
}

void SettingsPage::buildGuideColorRow() {
    auto* swatch = new QToolButton;
    swatch->setObjectName(QStringLiteral("GuideSwatch"));
    swatch->setFixedSize(32, 32);
    connect(swatch, &QToolButton::clicked, this, [this] { escolherCor(); });
    QLabel* below = nullptr;
    // Both the swatch and the row itself open the colour dialog.
    addTapRow(
        QStringLiteral("Cor das Linhas Guia"), &below, QIcon(), [this] { escolherCor(); }, swatch);
    // The swatch is a 32-pixel circle (radius 16) filled with the parsed colour. Unreadable stored
    // text therefore shows E5E5E5 in the swatch while the subtitle shows the raw text.
    m_binders << [swatch, below](const SettingsModel& s) {
        below->setText(QStringLiteral("Cor atual: ") + s.corLinhasGuiaImpressao);
        const QColor color = parseGuideColor(s.corLinhasGuiaImpressao);
        swatch->setProperty("color", color);
        swatch->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border-radius: 16px; border: 1px "
                           "solid #9E9E9E; }")
                .arg(color.name(QColor::HexArgb)));
    };
}

void SettingsPage::buildSavingAndInputGroup() {
    addSwitch(
        QStringLiteral("Salvamento Automático"),
        QStringLiteral("Salva suas alterações automaticamente em segundo plano"),
        [](const SettingsModel& s) { return s.autosaveEnabled; },
        [this](bool on) { send({.autosaveEnabled = on}); });
    buildAutosaveIntervalRow();
    addSwitch(
        QStringLiteral("Usar botões (+/-) em vez de barras (Sliders)"),
        QStringLiteral("Facilita o ajuste fino de margens e fontes para melhor acessibilidade"),
        [](const SettingsModel& s) { return s.useButtonsInsteadOfSliders; },
        [this](bool on) { send({.useButtonsInsteadOfSliders = on}); });
    addSwitch(
        QStringLiteral("Trocar páginas pela rolagem do mouse no canvas"),
        QStringLiteral("Quando desativado, evita trocas acidentais de página ao rolar campos "
                       "de texto e elementos"),
        [](const SettingsModel& s) { return s.enableCanvasPageScroll; },
        [this](bool on) { send({.enableCanvasPageScroll = on}); });
}

void SettingsPage::buildAutosaveIntervalRow() {
    m_intervalRow = new QWidget;
    auto* layout = new QVBoxLayout(m_intervalRow);
    layout->setContentsMargins(16, 4, 16, 8);
    layout->addWidget(plainLabel(QStringLiteral("Intervalo de Salvamento (segundos)")));
    m_interval = new QLineEdit(m_intervalRow);
    m_interval->setObjectName(QStringLiteral("AutosaveInterval"));
    m_interval->setMaximumWidth(160);
    layout->addWidget(m_interval);
    layout->addWidget(subtitleLabel(QStringLiteral("Valor mínimo: 10 segundos")));
    // Only a whole number of at least 10 is sent: "5" or "12a" is ignored, and "15" is sent. Each
    // send re-renders, which is why the binder below skips a focused field.
    connect(m_interval, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool whole = false;
        const int seconds = text.trimmed().toInt(&whole);
        if (whole && seconds >= 10)
            send({.autosaveIntervalSeconds = seconds});
    });
    m_binders << [this](const SettingsModel& s) {
        // The user's text, even one that is not sent, stays while the field is being edited.
        if (m_interval->hasFocus())
            return;
        const QSignalBlocker quiet(m_interval);
        m_interval->setText(QString::number(s.autosaveIntervalSeconds));
    };
    m_list->addWidget(m_intervalRow);
}

void SettingsPage::buildLayoutAndStartupGroup() {
    buildLayoutModeRow();
    addSwitch(
        QStringLiteral("Lembrar Estado e Largura da Aba Ajustes"),
        QStringLiteral("Mantém o painel de Ajustes aberto/fechado e a largura personalizada entre "
                       "sessões"),
        [](const SettingsModel& s) { return s.rememberAdjustmentsPanelState; },
        [this](bool on) { send({.rememberAdjustmentsPanelState = on}); });
    // The row keeps its shipped wording on every system; on Linux the switch writes an XDG
    // autostart entry.
    addSwitch(
        QStringLiteral("Iniciar com o Windows"),
        QStringLiteral("Inicia o aplicativo automaticamente ao ligar o computador"),
        [](const SettingsModel& s) { return s.iniciarComWindows; },
        [this](bool on) { send({.iniciarComWindows = on}); });
    addSwitch(
        QStringLiteral("Iniciar Maximizado"),
        QStringLiteral("Abre a janela do aplicativo maximizada por padrão"),
        [](const SettingsModel& s) { return s.iniciarMaximizado; },
        [this](bool on) { send({.iniciarMaximizado = on}); });
}

void SettingsPage::buildLayoutModeRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainLabel(QStringLiteral("Modo de Layout do Editor")));
    auto* below = subtitleLabel();
    texts->addWidget(below);
    layout->addLayout(texts, 1);
    auto* box = new QComboBox(row);
    box->setObjectName(QStringLiteral("LayoutMode"));
    box->addItem(QStringLiteral("Workstation (3 Colunas)"), QStringLiteral("workstation"));
    box->addItem(QStringLiteral("Clássico (Barras na base)"), QStringLiteral("classico"));
    layout->addWidget(box);
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        send({.desktopLayoutMode = box->itemData(index).toString()});
    });
    m_binders << [box, below](const SettingsModel& s) {
        // Any mode other than "workstation" gets the classic description.
        below->setText(s.desktopLayoutMode == QLatin1String("workstation")
                           ? QStringLiteral("Workstation (Miniaturas à esquerda e Painel de "
                                            "Ajustes à direita)")
                           : QStringLiteral("Clássico (Miniaturas e Painel de Ajustes na base)"));
        const QSignalBlocker quiet(box);
        selectData(box, s.desktopLayoutMode);
    };
    m_list->addWidget(row);
}

void SettingsPage::buildWidthAndMarginSliders() {
    // Width runs 30..100 in 70 slider steps of 1 or stepper steps of 5. The margins run 0..100 in
    // 100 slider steps or stepper steps of 1, and they go through sendMargin.
    addSliderOrStepper(
        [](double v) { return QStringLiteral("Largura Máxima do Editor: ") + wholePart(v) + "%"; },
        [](double v) { return wholePart(v) + QStringLiteral("%"); }, 30, 100, 70, 5,
        [](const SettingsModel& s) { return s.larguraMaxPercentualTela; },
        [this](double v) { send({.larguraMaxPercentualTela = v}); });
    addDivider();
    addSliderOrStepper(
        [](double v) { return QStringLiteral("Margem Esquerda do Miolo: ") + oneDecimal(v) + "%"; },
        [](double v) { return oneDecimal(v) + QStringLiteral("%"); }, 0, 100, 100, 1,
        [](const SettingsModel& s) { return s.defaultPageMarginLeftPercent; },
        [this](double v) { sendMargin(true, v); });
    addDivider();
    addSliderOrStepper(
        [](double v) { return QStringLiteral("Margem Superior do Miolo: ") + oneDecimal(v) + "%"; },
        [](double v) { return oneDecimal(v) + QStringLiteral("%"); }, 0, 100, 100, 1,
        [](const SettingsModel& s) { return s.defaultPageMarginTopPercent; },
        [this](double v) { sendMargin(false, v); });
}

void SettingsPage::buildStoragePathRow() {
    QLabel* below = nullptr;
    addTapRow(QStringLiteral("Caminho de Armazenamento"), &below,
              icons::get(QStringLiteral("folder"), theme::scheme().primary),
              [this] { escolherPasta(); });
    below->setObjectName(QStringLiteral("StoragePathValue"));
    m_binders << [below](const SettingsModel& s) { below->setText(s.storagePath); };
}

void SettingsPage::buildVoiceSection() {
    // Everything in m_voice hides together when the "tts_cordel" flag is off; the switch for that
    // flag is in the advanced block.
    m_voice = new QWidget;
    m_voice->setObjectName(QStringLiteral("VoiceSection"));
    auto* voice = new QVBoxLayout(m_voice);
    voice->setContentsMargins(0, 0, 0, 0);
    voice->setSpacing(0);
    addHeading(QStringLiteral("Leitura por Voz (TTS)"), voice);
    // Speed (0.1..1.0) and pitch (0.5..2.0) both move by 0.1 in either mode, using 9 and 15 slider
    // steps.
    addSliderOrStepper(
        [](double v) { return QStringLiteral("Velocidade da Voz: ") + oneDecimal(v); }, oneDecimal,
        0.1, 1.0, 9, 0.1, [](const SettingsModel& s) { return s.ttsSpeed; },
        [this](double v) { send({.ttsSpeed = v}); }, voice);
    addSliderOrStepper([](double v) { return QStringLiteral("Tom da Voz: ") + oneDecimal(v); },
                       oneDecimal, 0.5, 2.0, 15, 0.1,
                       [](const SettingsModel& s) { return s.ttsPitch; },
                       [this](double v) { send({.ttsPitch = v}); }, voice);
    buildVoiceProviderRow(voice);
    buildGeminiRows(voice);
    addDivider(voice);
    m_list->addWidget(m_voice);
}

void SettingsPage::buildVoiceProviderRow(QVBoxLayout* voice) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addWidget(plainLabel(QStringLiteral("Mecanismo de Voz")), 1);
    auto* box = new QComboBox(row);
    box->setObjectName(QStringLiteral("TtsProvider"));
    box->addItem(QStringLiteral("Nativo (Offline)"), QStringLiteral("native"));
    box->addItem(QStringLiteral("Gemini AI (Online)"), QStringLiteral("gemini"));
    layout->addWidget(box);
    connect(box, &QComboBox::activated, this,
            [this, box](int index) { send({.ttsProvider = box->itemData(index).toString()}); });
    // A provider other than the two listed leaves the box with no selection.
    m_binders << [box](const SettingsModel& s) {
        const QSignalBlocker quiet(box);
        selectData(box, s.ttsProvider);
    };
    voice->addWidget(row);
}

// The key, voice and cache rows shown while the online engine is chosen.
void SettingsPage::buildGeminiRows(QVBoxLayout* voice) {
    m_gemini = new QWidget;
    m_gemini->setObjectName(QStringLiteral("GeminiRows"));
    auto* gemini = new QVBoxLayout(m_gemini);
    gemini->setContentsMargins(16, 4, 16, 8);
    gemini->setSpacing(8);
    gemini->addWidget(plainLabel(QStringLiteral("Chave de API do Gemini")));
    auto* key = new QLineEdit(m_gemini);
    key->setObjectName(QStringLiteral("GeminiApiKey"));
    // Typed characters are masked, and input methods are turned off for this field.
    key->setEchoMode(QLineEdit::Password);
    key->setAttribute(Qt::WA_InputMethodEnabled, false);
    gemini->addWidget(key);
    // The key is a secret: it is sent to the store, never logged or shown.
    connect(key, &QLineEdit::textEdited, this,
            [this](const QString& text) { send({.geminiApiKey = text}); });
    // As with the interval field, a focused key field keeps what is being typed, because every
    // keystroke sends and re-renders.
    m_binders << [key](const SettingsModel& s) {
        if (key->hasFocus())
            return;
        const QSignalBlocker quiet(key);
        key->setText(s.geminiApiKey);
    };
    auto* voiceRow = new QHBoxLayout;
    voiceRow->addWidget(plainLabel(QStringLiteral("Voz do Gemini")), 1);
    auto* voices = new QComboBox(m_gemini);
    voices->setObjectName(QStringLiteral("GeminiVoice"));
    for (const QString& name : kVozesGemini)
        voices->addItem(name, name);
    voiceRow->addWidget(voices);
    gemini->addLayout(voiceRow);
    connect(voices, &QComboBox::activated, this, [this, voices](int index) {
        send({.geminiVoiceName = voices->itemData(index).toString()});
    });
    m_binders << [voices](const SettingsModel& s) {
        const QSignalBlocker quiet(voices);
        selectData(voices, s.geminiVoiceName);
    };
    auto* clear = new QPushButton(QStringLiteral("Limpar Cache de Voz do Projeto"), m_gemini);
    clear->setProperty("filled", true);
    connect(clear, &QPushButton::clicked, this, [this] { limparCacheVoz(); });
    gemini->addWidget(clear);
    voice->addWidget(m_gemini);
}

void SettingsPage::buildAdvancedBlock() {
    // Shown only when the store reports developer mode as unlocked.
    m_advanced = new QWidget;
    m_advanced->setObjectName(QStringLiteral("AdvancedBlock"));
    auto* block = new QVBoxLayout(m_advanced);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    addDivider(block);
    buildAdvancedHeading(block);
    buildAdvancedToolRows(block);
    addDivider(block);
    buildAdvancedFeatureSwitches(block);
    buildFeatureFlagSwitches(block);
    buildPageLockSwitch(block);
    m_list->addWidget(m_advanced);
}

// The heading with its "DEV" badge.
void SettingsPage::buildAdvancedHeading(QVBoxLayout* block) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 16, 0);
    QLabel* heading = addHeading(QStringLiteral("Funcionalidades Avançadas"), block);
    // addHeading placed the label in `block`. Taking it out of that layout (it keeps its parent)
    // lets it sit in the row beside the badge. Word wrap is off on both so they stay on one line.
    block->removeWidget(heading);
    heading->setWordWrap(false);
    row->addWidget(heading);
    auto* badge = plainLabel(QStringLiteral("DEV"));
    badge->setWordWrap(false);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 4px; "
                                        "padding: 1px 6px; font-size: 8pt; font-weight: bold;")
                             .arg(theme::scheme().error.name(), theme::scheme().onError.name()));
    row->addWidget(badge, 0, Qt::AlignBottom);
    row->addStretch(1);
    block->addLayout(row);
}

void SettingsPage::buildAdvancedToolRows(QVBoxLayout* block) {
    // Makes a new chevron on each call, because one widget can sit in only one row.
    const auto arrow = [] {
        auto* label = new QLabel;
        label->setPixmap(icons::get(QStringLiteral("chevron_right")).pixmap(20, 20));
        return label;
    };
    QLabel* sources = nullptr;
    addTapRow(
        QStringLiteral("Fontes Externas de Cordéis"), &sources,
        style()->standardIcon(QStyle::SP_DriveNetIcon), [this] { editarFontes(); }, arrow(), block);
    sources->setObjectName(QStringLiteral("SourcesCount"));
    // For example, three stored addresses show "3 fonte(s) cadastrada(s)".
    m_binders << [sources](const SettingsModel& s) {
        sources->setText(
            s.fontesCordelsRemotas.isEmpty()
                ? QStringLiteral("Nenhuma fonte cadastrada (toque para adicionar "
                                 "URLs de repositórios JSON)")
                : QStringLiteral("%1 fonte(s) cadastrada(s)").arg(s.fontesCordelsRemotas.size()));
    };
    QLabel* generator = nullptr;
    addTapRow(
        QStringLiteral("Gerador de Catálogo de Cordéis (Feed JSON)"), &generator, QIcon(),
        [this] { abrirGerador(); }, arrow(), block);
    generator->setText(QStringLiteral(
        "Gera o arquivo JSON com os metadados dos .crd de uma pasta para publicação"));
}

void SettingsPage::buildAdvancedFeatureSwitches(QVBoxLayout* block) {
    addSwitch(
        QStringLiteral("Marca d'Água de Crédito Institucional"),
        QStringLiteral("Exibe 'Feito com Trovaleza • ") + AppInfo::webAddress() +
            QStringLiteral("' na borda da contracapa"),
        [](const SettingsModel& s) { return s.mostrarCreditosTrovaleza; },
        [this](bool on) { send({.mostrarCreditosTrovaleza = on}); }, block);
    addSwitch(
        QStringLiteral("Proteger PDF contra Cópia de Texto"),
        QStringLiteral("Bloqueia a seleção e cópia de texto no PDF em leitores compatíveis, "
                       "mantendo a impressão livre"),
        [](const SettingsModel& s) { return s.protegerPdfContraCopia; },
        [this](bool on) { send({.protegerPdfContraCopia = on}); }, block);
    addSwitch(
        QStringLiteral("Edição de Imagem (Threshold / Recorte)"),
        QStringLiteral("Exibe o botão de edição com filtros e recorte sobre as imagens"),
        [](const SettingsModel& s) { return s.featureImageEditing; },
        [this](bool on) { send({.featureImageEditing = on}); }, block);
    addSwitch(
        QStringLiteral("Diagramação Flexível de Capa/Contracapa"),
        QStringLiteral("Permite diagramação livre por blocos e colunas de texto/imagem na "
                       "Capa e Contracapa"),
        [](const SettingsModel& s) { return s.featureFlexibleCoverDiagram; },
        [this](bool on) { send({.featureFlexibleCoverDiagram = on}); }, block);
}

// Nine switches, each reading and writing one key of featureFlags. The "tts_cordel" key also
// decides whether render() shows the voice section.
void SettingsPage::buildFeatureFlagSwitches(QVBoxLayout* block) {
    struct FlagRow {
        const char* title;
        const char* subtitle;
        const char* key;
    };
    static const FlagRow kFlags[] = {
        {"Swipe para Excluir Páginas (Beta)",
         "Habilita o gesto de deslizar a miniatura para cima para deletá-la",
         "exclusao_rapida_thumbs"},
        {"Modificar Moldura",
         "Permite exibir/ocultar o botão de modificar a Moldura nas ferramentas", "trocar_moldura"},
        {"TTS Voz Cordel", "Permite exibir/ocultar o botão de Voz nas ferramentas", "tts_cordel"},
        {"Trocar Tipo de Fonte",
         "Permite exibir/ocultar o botão de trocar o tipo de fonte nas ferramentas", "mudar_fonte"},
        {"Editar Margens", "Permite exibir/ocultar o botão de Margens nas ferramentas",
         "editar_margens"},
        {"Modo Papiro", "Permite exibir/ocultar o botão do modo papiro no menu superior",
         "modo_papiro"},
        {"Abrir Arquivo no Mobile",
         "Permite exibir/ocultar o botão de 'Abrir' no menu superior em mobiles", "mobile_abrir"},
        {"Salvar Como no Mobile",
         "Permite exibir/ocultar o botão de 'Salvar Como' no menu superior em mobiles",
         "mobile_salvar_como"},
        {"Ajuste Manual de Posição dos Elementos",
         "Permite exibir/ocultar a seção de sliders de posição X/Y manual da capa clássica",
         "posicao_manual_elementos"},
    };
    for (const FlagRow& flag : kFlags) {
        // Converted once per flag and captured by value in both lambdas, so each switch keeps its
        // own key after the loop moves on.
        const QString key = QString::fromLatin1(flag.key);
        addSwitch(
            QString::fromUtf8(flag.title), QString::fromUtf8(flag.subtitle),
            [key](const SettingsModel& s) { return s.featureFlags.value(key); },
            [this, key](bool on) { sendFlag(key, on); }, block);
    }
}

void SettingsPage::buildPageLockSwitch(QVBoxLayout* block) {
    addSwitch(
        QStringLiteral("Bloqueio e Proteção de Páginas"),
        QStringLiteral("Exibe ferramentas para bloquear páginas e definir senha de proteção "
                       "no cordel"),
        [](const SettingsModel& s) { return s.featureBloqueioEdicao; },
        [this](bool on) {
            // Writes the "bloqueio_edicao" flag and featureBloqueioEdicao in one change so the two
            // agree; the switch reads featureBloqueioEdicao.
            FeatureFlags flags = m_latest.featureFlags;
            flags.set(QStringLiteral("bloqueio_edicao"), on);
            send({.featureFlags = flags, .featureBloqueioEdicao = on});
        },
        block);
}

// Starts from m_latest's flags, so flags changed locally but not yet published are kept alongside
// this one.
void SettingsPage::sendFlag(const QString& key, bool on) {
    FeatureFlags flags = m_latest.featureFlags;
    flags.set(key, on);
    send({.featureFlags = flags});
}

// The default margin is always saved. When the editor has a cordel loaded, the same side's margin
// is also sent to it, so each slider position change sends one editor event.
void SettingsPage::sendMargin(bool left, double value) {
    send(left ? SettingsModel::Changes{.defaultPageMarginLeftPercent = value}
              : SettingsModel::Changes{.defaultPageMarginTopPercent = value});
    EditorCordelBloc& editor = m_context.stores.editorBloc();
    if (!editor.stateAs<EditorCarregado>())
        return;
    if (left)
        editor.add(AtualizarMargensMiolo{.left = value});
    else
        editor.add(AtualizarMargensMiolo{.top = value});
}

// Both QPointers are checked after the await, because the page or the dialog may be destroyed
// while it is open. The choice is read before deleteLater and saved only when the dialog was
// accepted.
QCoro::Task<> SettingsPage::escolherCor() {
    QPointer<SettingsPage> self(this);
    QPointer<GuideColorDialog> dialog = new GuideColorDialog(m_latest.corLinhasGuiaImpressao, this);
    auto shown = openDialog(dialog);
    const int result = co_await shown;
    if (!self || !dialog)
        co_return;
    const QString chosen = dialog->chosenText();
    dialog->deleteLater();
    if (result == QDialog::Accepted)
        send({.corLinhasGuiaImpressao = chosen});
}

// An accepted dialog with no valid lines still saves an empty list and reports "0 fonte(s)
// salva(s)!".
QCoro::Task<> SettingsPage::editarFontes() {
    QPointer<SettingsPage> self(this);
    QPointer<FeedSourcesDialog> dialog = new FeedSourcesDialog(m_latest.fontesCordelsRemotas, this);
    auto shown = openDialog(dialog);
    const int result = co_await shown;
    if (!self || !dialog)
        co_return;
    const QStringList addresses = dialog->addresses();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return;
    send({.fontesCordelsRemotas = addresses});
    SnackBar::showMessage(this, QStringLiteral("%1 fonte(s) salva(s)!").arg(addresses.size()));
}

QCoro::Task<> SettingsPage::escolherPasta() {
    QPointer<SettingsPage> self(this);
    std::optional<QString> folder;
    // A failing chooser is logged and leaves `folder` empty, so nothing is sent. A cancelled
    // choice, an empty path or a page destroyed during the await also sends nothing.
    try {
        auto choice = m_context.files.chooseFolder(this, QString(), QString());
        folder = co_await choice;
    } catch (...) {
        log::warning(QStringLiteral("Erro ao abrir o seletor de pasta"),
                     errorLogText(std::current_exception()));
    }
    if (self && folder && !folder->isEmpty())
        send({.storagePath = *folder});
}

QCoro::Task<> SettingsPage::limparCacheVoz() {
    QPointer<SettingsPage> self(this);
    const auto loaded = m_context.stores.editorBloc().stateAs<EditorCarregado>();
    // This needs a loaded cordel with a non-empty base directory; otherwise only a message is
    // shown.
    if (!loaded || !loaded->cordel->baseDir || loaded->cordel->baseDir->isEmpty()) {
        SnackBar::showMessage(this, QStringLiteral("Nenhum projeto ativo para limpar o cache."));
        co_return;
    }
    // The service is a local of the coroutine, so it lives in the frame until the clearing
    // finishes.
    const GeminiTtsService service;
    auto clearing = service.limparCacheProjeto(*loaded->cordel->baseDir);
    co_await clearing;
    // The success message is skipped when the page was destroyed during the await.
    if (self)
        SnackBar::showMessage(this, QStringLiteral("Cache de áudio do projeto limpo com sucesso!"));
}

void SettingsPage::abrirGerador() {
    const QString storage = m_latest.storagePath;
    // An empty storage path is passed on as no path at all.
    auto* generator = new FeedGeneratorPage(
        storage.isEmpty() ? std::nullopt : std::optional<QString>(storage), m_context.files);
    ScreenStack& screens = m_context.screens;
    // Back pops only when the generator is the top screen, so a back request while another screen
    // covers it does nothing.
    connect(generator, &FeedGeneratorPage::backRequested, &screens, [&screens, generator] {
        if (screens.top() == generator)
            screens.pop();
    });
    screens.push(generator);
}

} // namespace trovaleza
