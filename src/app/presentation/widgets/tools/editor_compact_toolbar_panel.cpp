// The adjustments tools as the workstation's side panel: every tool at once, in titled cards.
#include "presentation/widgets/tools/editor_compact_toolbar.h"

#include "presentation/kit/icons.h"
#include "presentation/kit/labels.h"
#include "presentation/widgets/tools/tool_rules.h"
#include "presentation/widgets/tools/toolbar_parts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace trovaleza {

using namespace toolbar_parts;

namespace {

// The word that marks the flexible layout. It is both the value the flexible radio sends and what
// `tipoDiagramacao` is compared with, so the checked radio and the flexible-only controls agree.
// An absent `tipoDiagramacao` never equals it.
const QString kFlexivel = QStringLiteral("flexivel");

// A small round icon button for the panel's steppers.
QToolButton* smallButton(const QString& icon, const QString& tooltip, const QString& name,
                         QWidget* parent) {
    // Brown icon at size 22. The object name lets the button be found by name among the card's
    // children.
    auto* b = iconButton(icon, kBrown, 22, tooltip, parent);
    b->setObjectName(name);
    return b;
}

// The position controls' row, scrolling sideways in a narrow panel.
QWidget* sideways(QWidget* row) {
    // The area is created without a parent. It gets one when `buildSidePanelSection` reparents its
    // content to the card.
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(row);
    // The height is fixed to the row's hint plus the horizontal scroll bar's hint plus 2, so the
    // bar sits under the row without covering it and nothing scrolls vertically. For example, a 40
    // px row with a 12 px bar gives 54 px.
    area->setFixedHeight(row->sizeHint().height() +
                         area->horizontalScrollBar()->sizeHint().height() + 2);
    // Paints the area and the widget inside its viewport (the row) white, so the row matches the
    // card behind it.
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { "
                                       "background: white; }"));
    return area;
}

using ColumnPresets = std::vector<std::pair<QPushButton*, double>>;

// The three share presets of a two-block row, each with the share it sends.
ColumnPresets addColumnPresets(QWidget* card, QVBoxLayout* layout, QObject* context,
                               const std::function<void(double)>& send) {
    auto* presets = new QHBoxLayout;
    presets->setSpacing(6);
    ColumnPresets buttons;
    // Each pair is the caption and the left block's share it sends: 0.33, 0.5 and 0.67.
    for (const auto& [text, value] :
         {std::pair{QStringLiteral("1:2 (33%)"), 0.33}, std::pair{QStringLiteral("1:1 (50%)"), 0.5},
          std::pair{QStringLiteral("2:1 (67%)"), 0.67}}) {
        auto* b = new QPushButton(text, card);
        // The name is built from the share as a rounded percent: 0.33 gives "preset_33", 0.5 gives
        // "preset_50" and 0.67 gives "preset_67".
        b->setObjectName(QStringLiteral("preset_%1").arg(qRound(value * 100)));
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The structured binding is copied into a plain local, so the lambda captures a plain
        // double by value.
        const double v = value;
        // Passing `context` ties the connection to the toolbar's lifetime. `send` is copied into
        // the lambda, so the caller's local may go away.
        QObject::connect(b, &QPushButton::clicked, context, [send, v] { send(v); });
        presets->addWidget(b);
        // The buttons are returned with their shares so a binder can later mark the one matching
        // the current proportion.
        buttons.emplace_back(b, value);
    }
    layout->addLayout(presets);
    return buttons;
}

// A column preset shows whether it is the share the row has now.
void showPresetHighlight(QPushButton* b, bool on) {
    // The flag is also stored as a property, so it can be read back with
    // `property("highlighted")`. The whole style sheet is replaced on each call, so the last call
    // decides the look.
    b->setProperty("highlighted", on);
    b->setStyleSheet(on ? QStringLiteral("QPushButton { border: 2px solid %1; background: %2; "
                                         "color: %3; font-weight: bold; border-radius: 8px; "
                                         "padding: 4px 2px; }")
                              .arg(kBrown.name(), kLightBrown.name(), kDarkBrown.name())
                        : QStringLiteral("QPushButton { border: 1px solid #D7CCC8; background: "
                                         "transparent; color: %1; font-weight: normal; "
                                         "border-radius: 8px; padding: 4px 2px; }")
                              .arg(kDarkBrown.name()));
}

} // namespace

// Built as the toolbar's child: a fixed header on top, then the cards in a scroll area that takes
// all remaining height (stretch 1).
QWidget* EditorCompactToolbar::buildSidePanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("ToolsSidePanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#ToolsSidePanel { background: #FBF8F6; "
                                        "border-left: 1px solid #D7CCC8; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSidePanelHeader(panel));

    QWidget* cards = buildSidePanelCards();
    m_scroll = new QScrollArea(panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget and no horizontal bar, the cards follow the viewport's width and
    // only scroll vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(cards);
    // Gives the cards the same background as the panel, so the gaps between cards don't show the
    // scroll area's default colour.
    cards->setStyleSheet(QStringLiteral("QWidget#ToolsCards { background: #FBF8F6; }"));
    layout->addWidget(m_scroll, 1);
    return panel;
}

// A sand-coloured strip holding the icon, the title and the close button.
QWidget* EditorCompactToolbar::buildSidePanelHeader(QWidget* panel) {
    auto* header = new QWidget(panel);
    header->setObjectName(QStringLiteral("ToolsSidePanelHeader"));
    header->setStyleSheet(
        QStringLiteral("QWidget#ToolsSidePanelHeader { background: %1; }").arg(kSand.name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 6, 8);
    auto* icon = new QLabel(header);
    icon->setPixmap(icons::get(QStringLiteral("ajustes"), kDarkBrown).pixmap(20, 20));
    headerRow->addWidget(icon);
    // The title elides. Its minimum width of 40 lets a narrow panel shrink it instead of pushing
    // out the close button.
    auto* title = new ElidedLabel(QStringLiteral("Ajustes do Cordel"), header);
    title->setMinimumWidth(40);
    title->setObjectName(QStringLiteral("panel_title"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(11.5);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(kDarkBrown.name()));
    headerRow->addWidget(title, 1);
    auto* close = iconButton(QStringLiteral("fechar"), kDarkBrown, 20,
                             QStringLiteral("Fechar Painel"), header);
    close->setObjectName(QStringLiteral("panel_close"));
    // Closing only calls `onClose`. The panel does not hide itself, and with no callback the
    // button does nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
    headerRow->addWidget(close);
    return header;
}

// Which cards exist is decided here, once per build, from `m_inputs`. Later inputs reach the built
// controls only through their binders, so a card that should appear or vanish needs a new build.
QWidget* EditorCompactToolbar::buildSidePanelCards() {
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("ToolsCards"));
    auto* list = new QVBoxLayout(cards);
    list->setContentsMargins(10, 12, 10, 12);
    list->setSpacing(12);

    const ToolbarInputs& in = m_inputs;
    const bool coverKind = in.isCoverOrBackCover();
    // Flexible requires both the feature switch and `tipoDiagramacao` equal to "flexivel". An
    // empty optional compares unequal, so it counts as not flexible.
    const bool flexible = in.featureFlexibleCoverDiagram && in.tipoDiagramacao == kFlexivel;

    // The text style card is always added, though its rows may all be absent.
    list->addWidget(buildSidePanelSection(QStringLiteral("🔤 Estilo de Texto"), buildStyleCard()));
    // The layout card appears only on the cover or back cover, and only with the flexible diagram
    // feature on.
    if (coverKind && in.featureFlexibleCoverDiagram)
        list->addWidget(
            buildSidePanelSection(QStringLiteral("🎨 Diagramação da Página"), buildLayoutCard()));
    list->addWidget(
        buildSidePanelSection(QStringLiteral("📄 Modelos e Molduras"), buildTemplatesCard()));
    // Margins, manual positioning and reading aloud are gated by named switches in `featureFlags`,
    // where an absent switch reads as off.
    if (in.flag(QStringLiteral("editar_margens")))
        list->addWidget(
            buildSidePanelSection(QStringLiteral("📐 Margens e Enquadramento"), buildMarginsCard()));
    // Manual element positions are offered only on the cover or back cover, and never in the
    // flexible layout.
    if (in.flag(QStringLiteral("posicao_manual_elementos")) && coverKind && !flexible)
        list->addWidget(buildSidePanelSection(QStringLiteral("📍 Posição dos Elementos"),
                                              sideways(buildPosicaoContent())));
    // The lock card is gated by its own input field, not by a `featureFlags` entry.
    if (in.featureBloqueioEdicao)
        list->addWidget(
            buildSidePanelSection(QStringLiteral("🔒 Bloqueio de Edição"), buildLockCard()));
    if (in.flag(QStringLiteral("tts_cordel")))
        list->addWidget(
            buildSidePanelSection(QStringLiteral("🔊 Leitura por Voz"), buildVozContent()));
    // The final stretch keeps the cards packed at the top when they are shorter than the viewport.
    list->addStretch(1);
    return cards;
}

// Wraps `content` in a white rounded card with a bold title and a divider. The title is also kept
// in the "cardTitle" property.
QWidget* EditorCompactToolbar::buildSidePanelSection(const QString& title, QWidget* content) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setProperty("cardTitle", title);
    card->setStyleSheet(QStringLiteral("QFrame#card { background: white; border: 1px solid "
                                       "#E6DCD6; border-radius: 10px; }"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 12);
    layout->setSpacing(8);
    auto* heading = textLabel(title, card, true, 10.5);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(kDarkBrown.name()));
    layout->addWidget(heading);
    layout->addWidget(horizontalDivider(card));
    // Reparenting hands ownership of `content` (created parentless, for example by `sideways`) to
    // the card.
    content->setParent(card);
    layout->addWidget(content);
    return card;
}

// Each row appears only when its input is present when the card is built. For example, no
// `currentFontSize` means no size row, and no `currentTextAlign` means no alignment row.
QWidget* EditorCompactToolbar::buildStyleCard() {
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ToolbarInputs& in = m_inputs;

    if (in.currentFontSize)
        addSizeRow(card, layout);
    if (in.currentTextAlign)
        addAlignRow(layout);
    if (in.currentLineHeight)
        addLineHeightRow(card, layout);
    if (in.flag(QStringLiteral("mudar_fonte")))
        addFontRow(card, layout);
    // Applying a style to every inner page is offered only while an inner page is on screen.
    if (!in.isCoverOrBackCover())
        addApplyToAllButton(card, layout);
    return card;
}

void EditorCompactToolbar::addSizeRow(QWidget* card, QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addWidget(textLabel(QStringLiteral("Tamanho:"), card));
    row->addStretch(1);
    row->addWidget(buildSizeStepper());
    layout->addLayout(row);
}

// A stretch before each button and one after the last spread the four alignment buttons (and the
// bold button) evenly across the row.
void EditorCompactToolbar::addAlignRow(QVBoxLayout* layout) {
    layout->addSpacing(6);
    auto* row = new QHBoxLayout;
    for (const char* word : {"left", "center", "right", "justify"}) {
        row->addStretch(1);
        row->addWidget(buildAlignButton(QString::fromLatin1(word)));
    }
    // The bold button is added only when the input carries a bold state.
    if (m_inputs.currentBold) {
        row->addStretch(1);
        row->addWidget(buildBoldButton());
    }
    row->addStretch(1);
    layout->addLayout(row);
}

// Label and minus/plus buttons on one row, with the slider below it. All of them show the same
// line height, refreshed by the binder.
void EditorCompactToolbar::addLineHeightRow(QWidget* card, QVBoxLayout* layout) {
    layout->addSpacing(8);
    auto* row = new QHBoxLayout;
    auto* text = textLabel(QString(), card);
    text->setObjectName(QStringLiteral("entrelinha_label"));
    row->addWidget(text, 1);
    auto* minus = smallButton(QStringLiteral("menos"), QStringLiteral("Diminuir entrelinha"),
                              QStringLiteral("entrelinha_minus"), card);
    auto* plus = smallButton(QStringLiteral("mais"), QStringLiteral("Aumentar entrelinha"),
                             QStringLiteral("entrelinha_plus"), card);
    row->addWidget(minus);
    row->addWidget(plus);
    layout->addLayout(row);
    auto* slider = new RealSlider(tool_rules::kLineHeightMin, tool_rules::kLineHeightMax, 28, card);
    slider->setObjectName(QStringLiteral("entrelinha_slider"));
    layout->addWidget(slider);
    const auto send = [this](double v) {
        if (m_actions.onUpdateLineHeight)
            m_actions.onUpdateLineHeight(v);
    };
    // The slider sends its value rounded to two decimals. For example, 1.234 is sent as 1.23.
    slider->onMoved = [send](double v) { send(std::round(v * 100.0) / 100.0); };
    // Each step is computed from the latest input's line height, not from the slider's position.
    connect(minus, &QToolButton::clicked, this,
            [this, send] { send(tool_rules::lineHeightStep(*m_inputs.currentLineHeight, false)); });
    connect(plus, &QToolButton::clicked, this,
            [this, send] { send(tool_rules::lineHeightStep(*m_inputs.currentLineHeight, true)); });
    // An absent line height shows as 1.0. Minus is disabled at `kLineHeightMin` and plus at
    // `kLineHeightMax`. A value of 1.5 gives the tooltip "1.50x".
    bind([this, text, minus, plus, slider] {
        const double v = m_inputs.currentLineHeight.value_or(1.0);
        text->setText(tool_rules::lineHeightText(v));
        minus->setEnabled(v > tool_rules::kLineHeightMin);
        plus->setEnabled(v < tool_rules::kLineHeightMax);
        slider->setRealValue(v);
        slider->setToolTip(QString::number(v, 'f', 2) + QLatin1Char('x'));
    });
}

void EditorCompactToolbar::addFontRow(QWidget* card, QVBoxLayout* layout) {
    layout->addSpacing(8);
    layout->addWidget(textLabel(QStringLiteral("Fonte"), card, false, 8.5));
    // The font chooser is shared with the bottom bar. A minimum width of 0 lets it shrink to the
    // panel's width.
    QComboBox* fonts = buildFontChooser(card);
    fonts->setMinimumWidth(0);
    layout->addWidget(fonts);
}

// The button does nothing without `onApplyStyleToAll`.
void EditorCompactToolbar::addApplyToAllButton(QWidget* card, QVBoxLayout* layout) {
    layout->addSpacing(12);
    auto* all = outlinedButton(QStringLiteral("Aplicar a todas as páginas do miolo"), card);
    all->setObjectName(QStringLiteral("aplicar_todas"));
    connect(all, &QPushButton::clicked, this, [this] {
        if (m_actions.onApplyStyleToAll)
            m_actions.onApplyStyleToAll();
    });
    layout->addWidget(all);
}

// An absent layout kind is treated as "classica". The row spacing, column share and add-row
// controls are added only when the kind is "flexivel", so for classic only the radios remain.
QWidget* EditorCompactToolbar::buildLayoutCard() {
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ToolbarInputs& in = m_inputs;
    const QString tipo = in.tipoDiagramacao.value_or(QStringLiteral("classica"));

    addLayoutKindRadios(card, layout, tipo);
    if (tipo != kFlexivel)
        return card;
    addRowSpacingRow(card, layout);
    // The column share row is offered only when the input has a proportion and the action is set.
    // This is why `addColumnSharesRow` may call its action unchecked.
    if (in.columnProportion && m_actions.onColumnProportionChanged)
        addColumnSharesRow(card, layout);
    addAddRowButton(card, layout);
    return card;
}

// The radios share a `QButtonGroup`, so only one is checked. Their checked state is set only here,
// not by a binder.
void EditorCompactToolbar::addLayoutKindRadios(QWidget* card, QVBoxLayout* layout,
                                               const QString& tipo) {
    auto* group = new QButtonGroup(card);
    const auto radio = [&](const QString& text, const QString& word) {
        auto* r = new QRadioButton(text, card);
        r->setObjectName(QStringLiteral("tipo_") + word);
        r->setChecked(tipo == word);
        group->addButton(r);
        // `clicked` is emitted on user clicks and not on `setChecked`, so building the radios
        // sends nothing. Each click sends the radio's own word.
        connect(r, &QRadioButton::clicked, this, [this, word] {
            if (m_actions.onTipoDiagramacaoChanged)
                m_actions.onTipoDiagramacaoChanged(word);
        });
        layout->addWidget(r);
    };
    radio(QStringLiteral("Clássica (Modelos Prontos)"), QStringLiteral("classica"));
    radio(QStringLiteral("Flexível (Editor de Blocos)"), kFlexivel);
}

// Same shape as the line height row, for the flexible rows' spacing from 0 to `kSpacingMax`.
void EditorCompactToolbar::addRowSpacingRow(QWidget* card, QVBoxLayout* layout) {
    layout->addSpacing(8);
    auto* row = new QHBoxLayout;
    auto* text = textLabel(QString(), card);
    text->setObjectName(QStringLiteral("espacamento_label"));
    row->addWidget(text, 1);
    auto* minus = smallButton(QStringLiteral("menos"), QStringLiteral("Diminuir espaçamento"),
                              QStringLiteral("espacamento_minus"), card);
    auto* plus = smallButton(QStringLiteral("mais"), QStringLiteral("Aumentar espaçamento"),
                             QStringLiteral("espacamento_plus"), card);
    row->addWidget(minus);
    row->addWidget(plus);
    layout->addLayout(row);
    auto* slider = new RealSlider(0, tool_rules::kSpacingMax, 30, card);
    slider->setObjectName(QStringLiteral("espacamento_slider"));
    layout->addWidget(slider);
    const auto send = [this](double v) {
        if (m_actions.onRowSpacingChanged)
            m_actions.onRowSpacingChanged(v);
    };
    // Unlike the line height slider, the spacing slider sends its value unrounded.
    slider->onMoved = send;
    connect(minus, &QToolButton::clicked, this,
            [this, send] { send(tool_rules::spacingStep(m_inputs.rowSpacing, false)); });
    connect(plus, &QToolButton::clicked, this,
            [this, send] { send(tool_rules::spacingStep(m_inputs.rowSpacing, true)); });
    // The tooltip shows whole pixels. For example, a spacing of 2.0 shows "2 px". Minus is
    // disabled at 0 and plus at `kSpacingMax`.
    bind([this, text, minus, plus, slider] {
        const double v = m_inputs.rowSpacing;
        text->setText(tool_rules::spacingText(v));
        minus->setEnabled(v > 0);
        plus->setEnabled(v < tool_rules::kSpacingMax);
        slider->setRealValue(v);
        slider->setToolTip(QString::number(v, 'f', 0) + QStringLiteral(" px"));
    });
}

void EditorCompactToolbar::addColumnSharesRow(QWidget* card, QVBoxLayout* layout) {
    // Column shares of the two-block row.
    const ToolbarInputs& in = m_inputs;
    layout->addSpacing(10);
    layout->addWidget(horizontalDivider(card));
    layout->addSpacing(4);
    // This action is called without a check. The row is only built when
    // `onColumnProportionChanged` is set.
    const auto send = [this](double v) { m_actions.onColumnProportionChanged(v); };
    auto* row = new QHBoxLayout;
    auto* text = textLabel(QString(), card);
    text->setObjectName(QStringLiteral("colunas_label"));
    row->addWidget(text, 1);
    // Depending on `useButtonsInsteadOfSliders`, either the stepper buttons or the slider is
    // built. The other pointers stay null, and the binder checks them before use.
    QToolButton* minus = nullptr;
    QToolButton* plus = nullptr;
    RealSlider* slider = nullptr;
    if (in.useButtonsInsteadOfSliders) {
        minus = smallButton(QStringLiteral("menos"), QStringLiteral("Diminuir coluna esquerda"),
                            QStringLiteral("colunas_minus"), card);
        plus = smallButton(QStringLiteral("mais"), QStringLiteral("Aumentar coluna esquerda"),
                           QStringLiteral("colunas_plus"), card);
        row->addWidget(minus);
        row->addWidget(plus);
        connect(minus, &QToolButton::clicked, this, [this, send] {
            // Steps start from the latest proportion, and an absent one counts as half (0.5).
            send(tool_rules::columnStep(m_inputs.columnProportion.value_or(0.5), false));
        });
        connect(plus, &QToolButton::clicked, this, [this, send] {
            send(tool_rules::columnStep(m_inputs.columnProportion.value_or(0.5), true));
        });
    }
    layout->addLayout(row);
    if (!in.useButtonsInsteadOfSliders) {
        slider = new RealSlider(tool_rules::kColumnMin, tool_rules::kColumnMax, 12, card);
        slider->setObjectName(QStringLiteral("colunas_slider"));
        // The slider sends the share rounded to two decimals. For example, 0.456 is sent as 0.46.
        slider->onMoved = [send](double v) { send(std::round(v * 100.0) / 100.0); };
        layout->addWidget(slider);
    }
    layout->addSpacing(4);
    // The three presets are added in both modes.
    const ColumnPresets buttons = addColumnPresets(card, layout, this, send);
    // `minus` and `plus` are created together, so checking `minus` covers both. Each preset is
    // highlighted when `presetHighlighted` matches its share with the current proportion (0.5 when
    // absent).
    bind([this, text, minus, plus, slider, buttons] {
        const double p = m_inputs.columnProportion.value_or(0.5);
        text->setText(QStringLiteral("Colunas: ") + tool_rules::columnsText(p));
        if (minus) {
            minus->setEnabled(p > tool_rules::kColumnMin);
            plus->setEnabled(p < tool_rules::kColumnMax);
        }
        if (slider) {
            slider->setRealValue(p);
            slider->setToolTip(tool_rules::columnsText(p));
        }
        for (const auto& [b, value] : buttons)
            showPresetHighlight(b, tool_rules::presetHighlighted(value, p));
    });
}

// A filled dark button whose click calls `onAddFlexibleRow` when set.
void EditorCompactToolbar::addAddRowButton(QWidget* card, QVBoxLayout* layout) {
    layout->addSpacing(8);
    auto* addRow = new QPushButton(QStringLiteral("Adicionar Linha / Elemento"), card);
    addRow->setObjectName(QStringLiteral("adicionar_linha"));
    addRow->setIcon(icons::get(QStringLiteral("adicionar"), Qt::white));
    addRow->setCursor(Qt::PointingHandCursor);
    addRow->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                       "border-radius: 8px; padding: 8px; font-weight: bold; }"
                       "QPushButton:hover { background: %2; }")
            .arg(kDarkBrown.name(), kBrown.name()));
    connect(addRow, &QPushButton::clicked, this, [this] {
        if (m_actions.onAddFlexibleRow)
            m_actions.onAddFlexibleRow();
    });
    layout->addWidget(addRow);
}

// Changing the template is hidden only on a cover kind in flexible layout. Choosing a frame needs
// a cover kind and the "trocar_moldura" switch. The frame checkbox appears on cover kinds only.
// The template checkbox is always present.
QWidget* EditorCompactToolbar::buildTemplatesCard() {
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ToolbarInputs& in = m_inputs;
    const bool coverKind = in.isCoverOrBackCover();
    const bool flexible = in.featureFlexibleCoverDiagram && in.tipoDiagramacao == kFlexivel;

    if (!coverKind || !flexible) {
        auto* b = outlinedButton(QStringLiteral("Trocar Modelo / Layout"), card,
                                 QStringLiteral("layout"));
        b->setObjectName(QStringLiteral("trocar_modelo"));
        connect(b, &QPushButton::clicked, this, [this] {
            if (m_actions.onChangeTemplate)
                m_actions.onChangeTemplate();
        });
        layout->addWidget(b);
    }
    if (coverKind && in.flag(QStringLiteral("trocar_moldura"))) {
        layout->addSpacing(8);
        auto* b =
            outlinedButton(QStringLiteral("Escolher Moldura"), card, QStringLiteral("moldura"));
        b->setObjectName(QStringLiteral("escolher_moldura"));
        connect(b, &QPushButton::clicked, this, [this] {
            if (m_actions.onChooseBorder)
                m_actions.onChooseBorder();
        });
        layout->addWidget(b);
    }
    if (coverKind) {
        auto* box = new QCheckBox(QStringLiteral("Exibir Moldura / Borda"), card);
        box->setObjectName(QStringLiteral("exibir_moldura"));
        // The checkbox sends on `toggled`. The binder sets its state from the inputs through
        // `setCheckedQuietly`, so refreshing it does not send the value back.
        connect(box, &QCheckBox::toggled, this, [this](bool on) {
            if (m_actions.onMostrarBordaChanged)
                m_actions.onMostrarBordaChanged(on);
        });
        bind([this, box] { setCheckedQuietly(box, m_inputs.mostrarBorda); });
        layout->addSpacing(4);
        layout->addWidget(box);
    }
    auto* modelo = new QCheckBox(QStringLiteral("Marcar como Modelo"), card);
    modelo->setObjectName(QStringLiteral("marcar_modelo"));
    connect(modelo, &QCheckBox::toggled, this, [this](bool on) {
        if (m_actions.onTemplateFlagChanged)
            m_actions.onTemplateFlagChanged(on);
    });
    // Shows whether the page is marked as a template.
    bind([this, modelo] { setCheckedQuietly(modelo, m_inputs.isTemplate); });
    layout->addSpacing(4);
    layout->addWidget(modelo);
    return card;
}

// A cover or back cover gets a single margin slider, while an inner page gets left and top
// sliders. Both get the fit-to-height box.
QWidget* EditorCompactToolbar::buildMarginsCard() {
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    if (m_inputs.isCoverOrBackCover())
        addCoverMarginSlider(card, layout);
    else
        addPageMarginSliders(card, layout);
    addFitToHeightBox(card, layout);
    return card;
}

// The label is named after the slider with "_label" appended (for example "margem_capa_label").
// `caption` and `value` read the inputs passed in, so each binder run shows the latest values.
void EditorCompactToolbar::addMarginSlider(QWidget* card, QVBoxLayout* layout, const QString& name,
                                           double min, double max, MarginCaption caption,
                                           MarginValue value, std::function<void(double)> send) {
    auto* label = textLabel(QString(), card);
    label->setObjectName(name + QStringLiteral("_label"));
    layout->addWidget(label);
    auto* s = new RealSlider(min, max, 0, card);
    s->setObjectName(name);
    // The slider owns `send` and calls it with the moved value.
    s->onMoved = std::move(send);
    layout->addWidget(s);
    bind([this, label, s, caption, value] {
        label->setText(caption(m_inputs));
        s->setRealValue(value(m_inputs));
    });
}

void EditorCompactToolbar::addCoverMarginSlider(QWidget* card, QVBoxLayout* layout) {
    const ToolbarInputs& in = m_inputs;
    const bool flexible = in.featureFlexibleCoverDiagram && in.tipoDiagramacao == kFlexivel;
    // The caption text is chosen once, at build time: "Margem da Capa: " in the flexible layout
    // and "Margem da Imagem: " otherwise. The percent follows the inputs, shown with no decimals.
    const QString caption =
        flexible ? QStringLiteral("Margem da Capa: ") : QStringLiteral("Margem da Imagem: ");
    addMarginSlider(
        card, layout, QStringLiteral("margem_capa"), 0, 20,
        [caption](const ToolbarInputs& i) {
            return caption + tool_rules::percentText(i.coverMarginPercent, 0);
        },
        [](const ToolbarInputs& i) { return i.coverMarginPercent; },
        [this](double v) {
            if (m_actions.onCoverMarginChanged)
                m_actions.onCoverMarginChanged(v);
        });
}

void EditorCompactToolbar::addPageMarginSliders(QWidget* card, QVBoxLayout* layout) {
    // Left margin from 10 to 60. It sends only the left value, with top as nullopt.
    addMarginSlider(
        card, layout, QStringLiteral("margem_esquerda"), 10, 60,
        [](const ToolbarInputs& i) {
            return QStringLiteral("Margem Esquerda: ") +
                   tool_rules::percentText(i.marginLeftPercent, 1);
        },
        [](const ToolbarInputs& i) { return i.marginLeftPercent; },
        [this](double v) {
            if (m_actions.onMarginsChanged)
                m_actions.onMarginsChanged(v, std::nullopt);
        });
    // Top margin from 5 to 50. It sends only the top value, with left as nullopt. Both captions
    // show one decimal.
    addMarginSlider(
        card, layout, QStringLiteral("margem_superior"), 5, 50,
        [](const ToolbarInputs& i) {
            return QStringLiteral("Margem Superior: ") +
                   tool_rules::percentText(i.marginTopPercent, 1);
        },
        [](const ToolbarInputs& i) { return i.marginTopPercent; },
        [this](double v) {
            if (m_actions.onMarginsChanged)
                m_actions.onMarginsChanged(std::nullopt, v);
        });
}

void EditorCompactToolbar::addFitToHeightBox(QWidget* card, QVBoxLayout* layout) {
    auto* fit = new QCheckBox(QStringLiteral("Encaixar na Altura"), card);
    fit->setObjectName(QStringLiteral("encaixar_altura"));
    // The box sends a toggle request without its new state. Its shown state comes only from
    // `fitToHeight` through the binder.
    connect(fit, &QCheckBox::toggled, this, [this] {
        if (m_actions.onToggleFitToHeight)
            m_actions.onToggleFitToHeight();
    });
    bind([this, fit] { setCheckedQuietly(fit, m_inputs.fitToHeight); });
    layout->addSpacing(4);
    layout->addWidget(fit);
}

// Which password controls appear follows `hasPassword` when the card is built: change and remove
// buttons when a password exists, or a single set button otherwise.
QWidget* EditorCompactToolbar::buildLockCard() {
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    addPageLockRow(card, layout);
    layout->addSpacing(8);
    addLockAllButtons(card, layout);
    layout->addSpacing(8);
    layout->addWidget(horizontalDivider(card));
    layout->addSpacing(8);
    if (m_inputs.hasPassword)
        addPasswordButtons(card, layout);
    else
        addSetPasswordButton(card, layout);
    return card;
}

// A checkbox, a bold title with a wrapped hint, and a padlock symbol.
void EditorCompactToolbar::addPageLockRow(QWidget* card, QVBoxLayout* layout) {
    const ToolbarInputs& in = m_inputs;
    auto* lockRow = new QHBoxLayout;
    auto* box = new QCheckBox(card);
    box->setObjectName(QStringLiteral("bloquear_pagina"));
    lockRow->setSpacing(8);
    lockRow->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(textLabel(QStringLiteral("Bloquear Página Atual"), card, true));
    auto* hint =
        textLabel(QStringLiteral("Impede edições acidentais nesta página"), card, false, 8);
    hint->setStyleSheet(QStringLiteral("color: #757575;"));
    hint->setWordWrap(true);
    texts->addWidget(hint);
    lockRow->addLayout(texts, 1);
    auto* symbol = new QLabel(card);
    symbol->setObjectName(QStringLiteral("bloqueio_simbolo"));
    // The padlock's icon and colour follow `isPageLocked` only when the row is built. Unlike the
    // checkbox, the symbol has no binder.
    symbol->setPixmap(
        icons::get(in.isPageLocked ? QStringLiteral("cadeado") : QStringLiteral("cadeado_aberto"),
                   in.isPageLocked ? kBrown : kGrey)
            .pixmap(22, 22));
    lockRow->addWidget(symbol);
    layout->addLayout(lockRow);
    // Any toggle sends `onTogglePageLock` without its state. The binder below sets the box from
    // `isPageLocked`.
    connect(box, &QCheckBox::toggled, this, [this] {
        if (m_actions.onTogglePageLock)
            m_actions.onTogglePageLock();
    });
    bind([this, box] { setCheckedQuietly(box, m_inputs.isPageLocked); });
}

// Two buttons side by side, each calling its action only when set.
void EditorCompactToolbar::addLockAllButtons(QWidget* card, QVBoxLayout* layout) {
    auto* all = new QHBoxLayout;
    all->setSpacing(8);
    auto* lockAll =
        outlinedButton(QStringLiteral("Bloquear Todas"), card, QStringLiteral("cadeado"));
    lockAll->setObjectName(QStringLiteral("bloquear_todas"));
    auto* unlockAll =
        outlinedButton(QStringLiteral("Desbloquear"), card, QStringLiteral("cadeado_aberto"));
    unlockAll->setObjectName(QStringLiteral("desbloquear_todas"));
    connect(lockAll, &QPushButton::clicked, this, [this] {
        if (m_actions.onLockAll)
            m_actions.onLockAll();
    });
    connect(unlockAll, &QPushButton::clicked, this, [this] {
        if (m_actions.onUnlockAll)
            m_actions.onUnlockAll();
    });
    all->addWidget(lockAll);
    all->addWidget(unlockAll);
    layout->addLayout(all);
}

// A green shield with "Protegido por senha", then change and remove buttons. The remove button is
// styled red.
void EditorCompactToolbar::addPasswordButtons(QWidget* card, QVBoxLayout* layout) {
    auto* protectedRow = new QHBoxLayout;
    auto* shield = new QLabel(card);
    shield->setPixmap(icons::get(QStringLiteral("escudo"), kGreen).pixmap(20, 20));
    protectedRow->addWidget(shield);
    auto* text = textLabel(QStringLiteral("Protegido por senha"), card, true);
    text->setObjectName(QStringLiteral("protegido_label"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(kGreen.name()));
    protectedRow->addWidget(text, 1);
    layout->addLayout(protectedRow);
    layout->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* change = outlinedButton(QStringLiteral("Alterar Senha"), card, QStringLiteral("lapis"));
    change->setObjectName(QStringLiteral("alterar_senha"));
    auto* remove =
        outlinedButton(QStringLiteral("Remover"), card, QStringLiteral("cadeado_aberto"), kRed);
    remove->setObjectName(QStringLiteral("remover_senha"));
    connect(change, &QPushButton::clicked, this, [this] {
        if (m_actions.onChangePassword)
            m_actions.onChangePassword();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_actions.onRemovePassword)
            m_actions.onRemovePassword();
    });
    buttons->addWidget(change);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
}

// The single button shown while no password is set. It does nothing without `onSetPassword`.
void EditorCompactToolbar::addSetPasswordButton(QWidget* card, QVBoxLayout* layout) {
    auto* set =
        outlinedButton(QStringLiteral("Definir Senha de Proteção"), card, QStringLiteral("chave"));
    set->setObjectName(QStringLiteral("definir_senha"));
    connect(set, &QPushButton::clicked, this, [this] {
        if (m_actions.onSetPassword)
            m_actions.onSetPassword();
    });
    layout->addWidget(set);
}

} // namespace trovaleza
