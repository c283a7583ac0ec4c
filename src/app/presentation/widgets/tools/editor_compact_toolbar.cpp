/*
 * The compact editor tools: from a ToolbarInputs snapshot it builds either a side panel or a
 * bottom bar, which shows the main row of menu buttons or, once a menu is open, that menu's
 * controls, and every user action goes out through the ToolbarActions callbacks. setInputs
 * compares a structure key with the key of the widgets on screen: a different key rebuilds the
 * whole content, and an equal one only re-runs the binders that each builder registered through
 * bind to copy values into its widgets. The binders hold raw pointers into the current content, so
 * rebuild clears them together with the old widgets. follow keeps the element chosen for
 * positioning in step with page turns and field selection.
 */
#include "presentation/widgets/tools/editor_compact_toolbar.h"

#include "data/services/font_catalog.h"
#include "presentation/widgets/accessibility_adjuster.h"
#include "presentation/kit/icons.h"
#include "presentation/widgets/tools/tool_rules.h"
#include "presentation/widgets/tools/toolbar_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace trovaleza {

using namespace toolbar_parts;

namespace {

// Menu keys, stored in m_activeMenu, handed to onMenuChanged and used in the object names
// "menu_<key>" and "section_<key>".
const QString kTexto = QStringLiteral("texto");
const QString kMargens = QStringLiteral("margens");
const QString kPaginas = QStringLiteral("paginas");
const QString kVoz = QStringLiteral("voz");
const QString kPosicao = QStringLiteral("posicao");

// The brown circle shown while the speech is being prepared.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(32, 32);
        // The timer is a child of the spinner, so it stops and goes with it; 30 degrees every 80
        // ms makes a full turn in 12 ticks, about a second.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(kBrown, 3.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // QPainter angles are in sixteenths of a degree and positive counter-clockwise, so the
        // negative start makes the arc turn clockwise as m_angle grows; the 270-degree sweep
        // leaves a quarter gap that shows the motion.
        p.drawArc(QRectF(4, 4, 24, 24), -m_angle * 16, 270 * 16);
    }

private:
    int m_angle = 0;
};

QString labelOf(const QString& element) {
    static const QHash<QString, QString> labels = {
        {QStringLiteral("titulo"), QStringLiteral("Título")},
        {QStringLiteral("autor"), QStringLiteral("Autor")},
        {QStringLiteral("imagem"), QStringLiteral("Imagem")},
        {QStringLiteral("rodape"), QStringLiteral("Rodapé")},
        {QStringLiteral("biografia"), QStringLiteral("Biografia")},
        {QStringLiteral("logo"), QStringLiteral("Logo")},
        {QStringLiteral("apoio"), QStringLiteral("Apoio")},
        {QStringLiteral("contatos"), QStringLiteral("Contatos")},
    };
    // Unknown keys fall back to the key itself, so the element list never shows an empty label.
    return labels.value(element, element);
}

// A row that scrolls sideways when it is wider than the room it gets.
QScrollArea* sidewaysScroll(QWidget* row, QWidget* parent) {
    // widgetResizable lets a narrow row stretch to the full width, and with the vertical bar off
    // the row can only scroll sideways.
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(row);
    // Makes the scroll area and its content transparent so the bar's own white background shows
    // through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { "
                                         "background: transparent; }"));
    return scroll;
}

QString colourStyle(const QColor& c) {
    return QStringLiteral("QToolButton { color: %1; }").arg(c.name());
}

} // namespace

// The order here is the order of the entries in the position chooser; follow and positionElement
// also use this list to decide which element keys belong to the front cover.
const QStringList& EditorCompactToolbar::coverElements() {
    static const QStringList words = {QStringLiteral("titulo"), QStringLiteral("autor"),
                                      QStringLiteral("imagem"), QStringLiteral("rodape")};
    return words;
}

const QStringList& EditorCompactToolbar::backCoverElements() {
    static const QStringList words = {QStringLiteral("biografia"), QStringLiteral("logo"),
                                      QStringLiteral("apoio"), QStringLiteral("contatos")};
    return words;
}

// Only the empty root layout is made here; the tools appear at the first rebuild, which setInputs
// triggers because the built key starts empty.
EditorCompactToolbar::EditorCompactToolbar(ToolbarActions actions, QWidget* parent)
    : QFrame(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("EditorCompactToolbar"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
}

EditorCompactToolbar::~EditorCompactToolbar() = default;

// Clearing m_hasInputs makes the next setInputs skip both the equality shortcut and follow, as on
// the first call; a toolbar that was never built stays unbuilt.
void EditorCompactToolbar::resetState() {
    m_activeMenu.reset();
    m_selectedElement = QStringLiteral("titulo");
    m_hasInputs = false;
    if (!m_builtKey.isEmpty())
        rebuild();
}

// Equal inputs return early, so the binders run only when something changed.
void EditorCompactToolbar::setInputs(const ToolbarInputs& inputs) {
    if (m_hasInputs && inputs == m_inputs)
        return; // nothing the tools show changed
    // The old inputs are copied before they are overwritten because follow needs both sides to see
    // what changed.
    const ToolbarInputs previous = m_inputs;
    const bool followed = m_hasInputs;
    m_inputs = inputs;
    m_hasInputs = true;
    // No follow on the first inputs: the selected element keeps its default until a change can be
    // compared.
    if (followed)
        follow(previous, inputs);
    // structureKey reads the new m_inputs, so a change in anything it encodes rebuilds, while a
    // change only in values refreshes the existing widgets.
    if (structureKey() != m_builtKey)
        rebuild();
    else
        bindAll();
}

// The page step runs first, so when the page and the selected field change in the same update, the
// field decides. For example, turning to the cover selects "titulo", and a selected field
// "capa_autor" then makes it "autor".
void EditorCompactToolbar::follow(const ToolbarInputs& previous, const ToolbarInputs& next) {
    if (next.paginaAtual != previous.paginaAtual) {
        if (next.isCover())
            m_selectedElement = QStringLiteral("titulo");
        else if (next.isBackCover())
            m_selectedElement = QStringLiteral("biografia");
    }
    // An emptied field selection keeps the current element; only a newly selected key with a known
    // element is followed, and keys of other elements are ignored.
    if (next.selectedFieldKey != previous.selectedFieldKey && next.selectedFieldKey) {
        const QString& key = *next.selectedFieldKey;
        if (key.startsWith(QStringLiteral("capa_"))) {
            const QString rest = QString(key).remove(QStringLiteral("capa_"));
            if (coverElements().contains(rest))
                m_selectedElement = rest;
        } else if (key.startsWith(QStringLiteral("contracapa_"))) {
            const QString rest = QString(key).remove(QStringLiteral("contracapa_"));
            if (backCoverElements().contains(rest))
                m_selectedElement = rest;
        }
    }
}

// The content is rebuilt before the callback runs, so a listener already sees the new section;
// nullopt means the main row of menu buttons.
void EditorCompactToolbar::setActiveMenu(std::optional<QString> menu) {
    m_activeMenu = std::move(menu);
    rebuild();
    if (m_actions.onMenuChanged)
        m_actions.onMenuChanged(m_activeMenu);
}

// The key encodes everything that decides which widgets exist, while values such as the font size
// itself are left to the binders. With a font size going from 12 to 14 the has_value bit stays "1"
// and nothing is rebuilt; losing the size turns it to "0" and the size stepper goes.
QString EditorCompactToolbar::structureKey() const {
    const ToolbarInputs& in = m_inputs;
    const auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    QStringList key;
    // In the side panel the open menu plays no part, so opening or closing a menu there does not
    // rebuild.
    key << (in.isSidePanel ? QStringLiteral("side") : m_activeMenu.value_or(QStringLiteral("-")))
        << b(in.isCover()) << b(in.isBackCover()) << b(in.currentFontSize.has_value())
        << b(in.currentTextAlign.has_value()) << b(in.currentBold.has_value())
        << b(in.currentLineHeight.has_value());
    for (const char* flag :
         {"mudar_fonte", "editar_margens", "tts_cordel", "posicao_manual_elementos",
          "trocar_moldura", "exclusao_rapida_thumbs"})
        key << b(in.flag(QString::fromLatin1(flag)));
    // A catalog font adds an empty string, so moving between catalog fonts keeps the key; a font
    // outside the catalog gets its own item in the chooser and so becomes part of the key.
    key << (FontCatalog::fontesDisponiveis().contains(in.currentFont) ? QString() : in.currentFont)
        << b(in.useButtonsInsteadOfSliders) << b(in.featureBloqueioEdicao)
        << b(in.featureFlexibleCoverDiagram) << in.tipoDiagramacao.value_or(QStringLiteral("-"))
        << b(in.columnProportion.has_value() && bool(m_actions.onColumnProportionChanged))
        << b(in.hasPassword) << b(in.isPageLocked) << b(in.isFullScreenCover);
    return key.join(QLatin1Char('|'));
}

void EditorCompactToolbar::rebuild() {
    // The scroll position of the content about to go is taken first, so a rebuild caused by a tap
    // inside a scrolled section keeps the same controls in view.
    int scrollX = 0;
    int scrollY = 0;
    if (m_scroll) {
        scrollX = m_scroll->horizontalScrollBar()->value();
        scrollY = m_scroll->verticalScrollBar()->value();
    }
    if (m_content) {
        // A control of the old content may be the sender of what led here.
        m_root->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // The builders set m_scroll only when their content has a scroll area; clearing it first keeps
    // a stale pointer out of the restore below.
    m_scroll = nullptr;
    // The binders capture widgets of the old content; the builders register new ones while they
    // run.
    m_binders.clear();
    m_builtKey = structureKey();
    m_content = m_inputs.isSidePanel ? buildSidePanel() : buildBottomBar();
    m_root->addWidget(m_content);
    if (QPointer<QScrollArea> scroll = m_scroll) {
        const auto restore = [scroll, scrollX, scrollY] {
            if (!scroll)
                return;
            scroll->horizontalScrollBar()->setValue(scrollX);
            scroll->verticalScrollBar()->setValue(scrollY);
        };
        restore();
        // setValue is clamped to the bar's current range, which the pending layout of the new
        // content can still widen, so the values are set again on the next event-loop turn. The
        // QPointer and the scroll area as timer context drop the call if the area has gone by
        // then.
        QTimer::singleShot(0, scroll, restore);
    }
}

// Re-runs every binder of the current content in the order they were registered, refreshing values
// without changing which widgets exist.
void EditorCompactToolbar::bindAll() {
    for (const Binder& binder : m_binders)
        binder();
}

// The binder runs once at once so the new widget starts with the current inputs, and again at each
// later bindAll.
void EditorCompactToolbar::bind(Binder binder) {
    binder();
    m_binders.push_back(std::move(binder));
}

// ---- bottom bar ----

QWidget* EditorCompactToolbar::buildBottomBar() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("ToolsBottomBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#ToolsBottomBar { background: white; "
                                      "border-top: 1px solid #D7CCC8; }"));
    // An open menu gets a taller bar for its section row, 95 pixels against 64 for the main row.
    bar->setFixedHeight(m_activeMenu ? 95 : 64);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(m_activeMenu ? buildSectionRow() : buildMainRow());
    return bar;
}

QWidget* EditorCompactToolbar::buildMainRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A stretch goes before each menu button, and one more after the last, so the buttons spread
    // evenly over the row.
    const auto add = [&](const QString& menu, const QString& text, const QString& icon) {
        auto* b = new QToolButton(row);
        b->setObjectName(QStringLiteral("menu_") + menu);
        b->setText(text);
        b->setIcon(icons::get(icon, kBrown));
        b->setIconSize(QSize(22, 22));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumWidth(64);
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: bold; "
                                        "font-size: 8pt; }")
                             .arg(kDarkBrown.name()));
        connect(b, &QToolButton::clicked, this, [this, menu] { setActiveMenu(menu); });
        layout->addStretch(1);
        layout->addWidget(b);
    };
    add(kTexto, QStringLiteral("Texto"), QStringLiteral("texto"));
    if (m_inputs.flag(QStringLiteral("editar_margens")))
        add(kMargens, QStringLiteral("Margens"), QStringLiteral("margens"));
    add(kPaginas, QStringLiteral("Páginas"), QStringLiteral("paginas"));
    if (m_inputs.flag(QStringLiteral("tts_cordel")))
        add(kVoz, QStringLiteral("Voz"), QStringLiteral("voz"));
    // Posição exists only on a cover or back cover; both facts are in the structure key, so
    // turning to an inner page rebuilds the row without it.
    if (m_inputs.flag(QStringLiteral("posicao_manual_elementos")) && m_inputs.isCoverOrBackCover())
        add(kPosicao, QStringLiteral("Posição"), QStringLiteral("posicao"));
    layout->addStretch(1);

    auto* modelo = new QCheckBox(QStringLiteral("Modelo"), row);
    modelo->setObjectName(QStringLiteral("modelo_check"));
    connect(modelo, &QCheckBox::toggled, this, [this](bool on) {
        if (m_actions.onTemplateFlagChanged)
            m_actions.onTemplateFlagChanged(on);
    });
    // The box reports each toggle, and the binder mirrors isTemplate back into it after every
    // change of inputs.
    bind([this, modelo] { setCheckedQuietly(modelo, m_inputs.isTemplate); });
    layout->addWidget(modelo);
    layout->addSpacing(8);
    layout->addWidget(verticalDivider(row, 28));
    layout->addSpacing(4);
    auto* close =
        iconButton(QStringLiteral("fechar"), kRed, 22, QStringLiteral("Fechar Ferramentas"), row);
    close->setObjectName(QStringLiteral("tools_close"));
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
    layout->addWidget(close);
    return row;
}

// Called only with a menu open, as m_activeMenu is dereferenced; an unknown menu key gets an empty
// section.
QWidget* EditorCompactToolbar::buildSectionRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* back =
        iconButton(QStringLiteral("voltar"), kDarkBrown, 22, QStringLiteral("Voltar"), row);
    back->setObjectName(QStringLiteral("tools_back"));
    connect(back, &QToolButton::clicked, this, [this] { setActiveMenu(std::nullopt); });
    layout->addWidget(back);

    QWidget* content = nullptr;
    if (*m_activeMenu == kTexto)
        content = buildTextoContent();
    else if (*m_activeMenu == kMargens)
        content = buildMargensContent();
    else if (*m_activeMenu == kPaginas)
        content = buildPaginasContent();
    else if (*m_activeMenu == kPosicao)
        content = buildPosicaoContent();
    else if (*m_activeMenu == kVoz)
        content = buildVozContent();
    else
        content = new QWidget;
    content->setObjectName(QStringLiteral("section_") + *m_activeMenu);
    // The section is stored in m_scroll so that rebuild can carry its sideways scroll position
    // into the next build.
    m_scroll = sidewaysScroll(content, row);
    layout->addWidget(m_scroll, 1);
    return row;
}

QWidget* EditorCompactToolbar::buildTextoContent() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    // Each group appears only when its value is present; these same presences are bits of the
    // structure key, so a group appearing or going rebuilds the row.
    if (m_inputs.currentFontSize) {
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(textLabel(QStringLiteral("Fonte: "), row, true, 8), 0, Qt::AlignHCenter);
        column->addWidget(buildSizeStepper());
        layout->addLayout(column);
        layout->addSpacing(8);
    }
    if (m_inputs.currentTextAlign) {
        for (const char* word : {"left", "center", "right", "justify"})
            layout->addWidget(buildAlignButton(QString::fromLatin1(word)));
        layout->addSpacing(8);
    }
    if (m_inputs.currentBold) {
        layout->addWidget(buildBoldButton());
        layout->addSpacing(8);
    }
    if (m_inputs.flag(QStringLiteral("mudar_fonte"))) {
        QComboBox* fonts = buildFontChooser(row);
        fonts->setFrame(false);
        layout->addWidget(fonts);
    }
    layout->addStretch(1);
    return row;
}

QWidget* EditorCompactToolbar::buildMargensContent() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(10);
    const bool buttons = m_inputs.useButtonsInsteadOfSliders;

    // One control: a label over a slider, or over the value stepper.
    const auto control = [&](const QString& name, const QString& caption, double max, double step,
                             std::function<double(const ToolbarInputs&)> value,
                             std::function<void(double)> send) {
        auto* box = new QWidget(row);
        box->setObjectName(name);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* label = textLabel(QString(), box, true, 8);
        label->setObjectName(name + QStringLiteral("_label"));
        column->addWidget(label, 0, Qt::AlignHCenter);
        // Buttons or sliders follow useButtonsInsteadOfSliders, which is in the structure key, so
        // switching rebuilds with the other kind. Either way the binder writes the caption
        // followed by the percentage text into the label and moves the control to the value.
        if (buttons) {
            auto* stepper = new AccessibilityAdjuster(
                {.value = 0, .min = 0, .max = max, .step = step, .label = {}, .onChanged = send},
                box);
            stepper->setFixedSize(160, 48);
            column->addWidget(stepper);
            bind([this, stepper, label, caption, value] {
                const double v = value(m_inputs);
                label->setText(caption + tool_rules::percentText(v, 0));
                stepper->setValue(v, tool_rules::percentText(v, 0));
            });
        } else {
            auto* slider = new RealSlider(0, max, 0, box);
            slider->setFixedSize(120, 48);
            slider->onMoved = send;
            column->addWidget(slider);
            bind([this, slider, label, caption, value] {
                const double v = value(m_inputs);
                label->setText(caption + tool_rules::percentText(v, 0));
                slider->setRealValue(v);
            });
        }
        layout->addWidget(box);
    };

    // The cover margin runs from 0 to 20 in steps of 1, while the side and top margins below run
    // from 0 to 100 in steps of 2.
    if (m_inputs.isCoverOrBackCover()) {
        control(
            QStringLiteral("margem_capa"), QStringLiteral("Capa: "), 20, 1,
            [](const ToolbarInputs& in) { return in.coverMarginPercent; },
            [this](double v) {
                if (m_actions.onCoverMarginChanged)
                    m_actions.onCoverMarginChanged(v);
            });
        layout->addWidget(verticalDivider(row, 40));
    }
    control(
        QStringLiteral("margem_esquerda"), QStringLiteral("Esquerda: "), 100, 2,
        [](const ToolbarInputs& in) { return in.marginLeftPercent; },
        [this](double v) {
            // Each margin control sends only its own margin and leaves the other as nullopt.
            if (m_actions.onMarginsChanged)
                m_actions.onMarginsChanged(v, std::nullopt);
        });
    layout->addWidget(verticalDivider(row, 40));
    control(
        QStringLiteral("margem_superior"), QStringLiteral("Superior: "), 100, 2,
        [](const ToolbarInputs& in) { return in.marginTopPercent; },
        [this](double v) {
            if (m_actions.onMarginsChanged)
                m_actions.onMarginsChanged(std::nullopt, v);
        });
    layout->addWidget(verticalDivider(row, 40));

    auto* fit = new QWidget(row);
    auto* column = new QVBoxLayout(fit);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(textLabel(QStringLiteral("Encaixar na Altura"), fit, true, 8));
    auto* box = new QCheckBox(fit);
    box->setObjectName(QStringLiteral("encaixar_altura"));
    // The new checked state is not sent: the callback is asked to toggle, and the binder then
    // brings the box back in line with fitToHeight.
    connect(box, &QCheckBox::toggled, this, [this] {
        if (m_actions.onToggleFitToHeight)
            m_actions.onToggleFitToHeight();
    });
    bind([this, box] { setCheckedQuietly(box, m_inputs.fitToHeight); });
    column->addWidget(box, 0, Qt::AlignHCenter);
    layout->addWidget(fit);
    layout->addStretch(1);
    return row;
}

QWidget* EditorCompactToolbar::buildPaginasContent() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    // The action is copied into the connection when the row is built and checked for emptiness on
    // each click, so a missing callback makes its button do nothing.
    const auto add = [&](QPushButton* b, const std::function<void()>& action) {
        connect(b, &QPushButton::clicked, this, [action] {
            if (action)
                action();
        });
        layout->addStretch(1);
        layout->addWidget(b);
    };
    // With the quick deletion switch on, the Adicionar and Excluir buttons are left out of this
    // row.
    const bool quickDelete = m_inputs.flag(QStringLiteral("exclusao_rapida_thumbs"));
    if (!quickDelete)
        add(textButton(QStringLiteral("Adicionar"), row, QStringLiteral("adicionar")),
            m_actions.onAddPage);
    add(textButton(QStringLiteral("Layout"), row, QStringLiteral("layout")),
        m_actions.onChangeTemplate);
    if (!quickDelete)
        add(textButton(QStringLiteral("Excluir"), row, QStringLiteral("excluir")),
            m_actions.onDeleteCurrentPage);
    // Text and icon follow isPageLocked, which is in the structure key, so locking or unlocking
    // rebuilds the row with the opposite button.
    if (m_inputs.featureBloqueioEdicao) {
        const bool locked = m_inputs.isPageLocked;
        add(textButton(locked ? QStringLiteral("Desbloquear") : QStringLiteral("Bloquear"), row,
                       locked ? QStringLiteral("cadeado") : QStringLiteral("cadeado_aberto")),
            m_actions.onTogglePageLock);
    }
    // Frame and border controls exist only on the two covers.
    if (m_inputs.isCoverOrBackCover()) {
        if (m_inputs.flag(QStringLiteral("trocar_moldura")))
            add(textButton(QStringLiteral("Moldura"), row, QStringLiteral("moldura")),
                m_actions.onChooseBorder);
        layout->addStretch(1);
        layout->addWidget(verticalDivider(row, 40));
        layout->addSpacing(8);
        auto* bordas = new QWidget(row);
        auto* column = new QVBoxLayout(bordas);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(textLabel(QStringLiteral("Bordas"), bordas, true, 8));
        auto* box = new QCheckBox(bordas);
        box->setObjectName(QStringLiteral("bordas_check"));
        connect(box, &QCheckBox::toggled, this, [this](bool on) {
            if (m_actions.onMostrarBordaChanged)
                m_actions.onMostrarBordaChanged(on);
        });
        bind([this, box] { setCheckedQuietly(box, m_inputs.mostrarBorda); });
        column->addWidget(box, 0, Qt::AlignHCenter);
        layout->addWidget(bordas);
    }
    layout->addStretch(1);
    return row;
}

// ---- shared controls ----

QWidget* EditorCompactToolbar::buildSizeStepper() {
    auto* stepper = new QWidget;
    stepper->setObjectName(QStringLiteral("size_stepper"));
    auto* layout = new QHBoxLayout(stepper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* minus = iconButton(QStringLiteral("menos"), kBrown, 24,
                             QStringLiteral("Diminuir tamanho"), stepper);
    minus->setObjectName(QStringLiteral("size_minus"));
    auto* value = textLabel(QString(), stepper, true, 11);
    value->setObjectName(QStringLiteral("size_value"));
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(30);
    auto* plus =
        iconButton(QStringLiteral("mais"), kBrown, 24, QStringLiteral("Aumentar tamanho"), stepper);
    plus->setObjectName(QStringLiteral("size_plus"));
    layout->addWidget(minus);
    layout->addWidget(value);
    layout->addWidget(plus);
    // Does nothing while the size is unknown or no callback is set; otherwise it sends the stepped
    // size, no alignment, and the current bold unchanged.
    const auto press = [this](bool up) {
        if (!m_inputs.currentFontSize || !m_actions.onUpdateStyle)
            return;
        m_actions.onUpdateStyle(tool_rules::sizeStep(*m_inputs.currentFontSize, up), std::nullopt,
                                m_inputs.currentBold);
    };
    connect(minus, &QToolButton::clicked, this, [press] { press(false); });
    connect(plus, &QToolButton::clicked, this, [press] { press(true); });
    // Without a font size the label keeps its last text, though the stepper is only built when a
    // size is present.
    bind([this, value] {
        if (m_inputs.currentFontSize)
            value->setText(QString::number(tool_rules::sizeShown(*m_inputs.currentFontSize)));
    });
    return stepper;
}

QToolButton* EditorCompactToolbar::buildAlignButton(const QString& word) {
    static const QHash<QString, QString> tips = {
        {QStringLiteral("left"), QStringLiteral("Alinhar à esquerda")},
        {QStringLiteral("center"), QStringLiteral("Centralizar")},
        {QStringLiteral("right"), QStringLiteral("Alinhar à direita")},
        {QStringLiteral("justify"), QStringLiteral("Justificar")},
    };
    // Built without a parent; it is adopted when buildTextoContent adds it to its layout.
    auto* b = iconButton(QStringLiteral("alinhar_") + word, kGrey, 22, tips.value(word), nullptr);
    b->setObjectName(QStringLiteral("align_") + word);
    connect(b, &QToolButton::clicked, this, [this, word] {
        if (m_actions.onUpdateStyle)
            m_actions.onUpdateStyle(std::nullopt, word, m_inputs.currentBold);
    });
    // Only the current alignment is drawn brown and marked with the "current" property; the others
    // stay grey.
    bind([this, b, word] {
        const bool current = m_inputs.currentTextAlign == word;
        b->setIcon(icons::get(QStringLiteral("alinhar_") + word, current ? kBrown : kGrey));
        b->setProperty("current", current);
    });
    return b;
}

QToolButton* EditorCompactToolbar::buildBoldButton() {
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("bold_button"));
    b->setText(QStringLiteral("N"));
    b->setToolTip(QStringLiteral("Negrito"));
    b->setAccessibleName(QStringLiteral("Negrito"));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumSize(32, 32);
    QFont f = b->font();
    f.setWeight(QFont::Black);
    f.setPointSizeF(14);
    b->setFont(f);
    // The click is ignored while bold is unknown, and otherwise sends the opposite of the current
    // bold with size and alignment left as they are.
    connect(b, &QToolButton::clicked, this, [this] {
        if (m_actions.onUpdateStyle && m_inputs.currentBold)
            m_actions.onUpdateStyle(std::nullopt, std::nullopt, !*m_inputs.currentBold);
    });
    bind([this, b] {
        // An unknown bold is drawn as off.
        const bool on = m_inputs.currentBold.value_or(false);
        b->setStyleSheet(colourStyle(on ? kBrown : kGrey));
        b->setProperty("current", on);
    });
    return b;
}

QComboBox* EditorCompactToolbar::buildFontChooser(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("font_chooser"));
    box->setMaxVisibleItems(10); // about 250 high
    box->setMinimumWidth(170);
    QStringList families = FontCatalog::fontesDisponiveis();
    // The current font is appended when the catalog lacks it, so the binder below can select it;
    // the structure key rebuilds the chooser whenever such a font changes.
    if (!families.contains(m_inputs.currentFont))
        families << m_inputs.currentFont;
    for (const QString& family : families) {
        box->addItem(family, family);
        // Fonts outside the PDF standard families are shown in their own typeface through
        // FontRole, using the family name that FontCatalog::qtFamily maps them to.
        if (!FontCatalog::isPdfStandardFamily(family))
            box->setItemData(box->count() - 1, QFont(FontCatalog::qtFamily(family)), Qt::FontRole);
    }
    // activated fires only on a user's choice, so the binder's setCurrentIndex never sends a font
    // back.
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        if (m_actions.onFontChanged)
            m_actions.onFontChanged(box->itemData(index).toString());
    });
    bind([this, box] {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(box->findData(m_inputs.currentFont));
    });
    return box;
}

// ---- position and reading aloud ----

const QString& EditorCompactToolbar::positionElement() {
    // Brings the selection into the current side's list and writes it back: with "logo" selected
    // on the front cover the element becomes "titulo", and on the back cover an element of the
    // front becomes "biografia".
    const bool back = m_inputs.isBackCover();
    const QStringList& words = back ? backCoverElements() : coverElements();
    if (!words.contains(m_selectedElement))
        m_selectedElement = back ? QStringLiteral("biografia") : QStringLiteral("titulo");
    return m_selectedElement;
}

double EditorCompactToolbar::currentOffset(const QString& element) const {
    const ToolbarInputs& in = m_inputs;
    if (element == QLatin1String("titulo"))
        return in.tituloOffsetY;
    if (element == QLatin1String("autor"))
        return in.autorOffsetY;
    if (element == QLatin1String("imagem"))
        return in.imagemOffsetY;
    if (element == QLatin1String("rodape"))
        return in.rodapeOffsetY;
    if (element == QLatin1String("biografia"))
        return in.biografiaOffsetY;
    if (element == QLatin1String("logo"))
        return in.logoOffsetY;
    // "apoio" reads the offset of the support images; any unknown element counts as offset 0.
    if (element == QLatin1String("apoio"))
        return in.imagensApoioOffsetY;
    if (element == QLatin1String("contatos"))
        return in.contatosOffsetY;
    return 0.0;
}

QWidget* EditorCompactToolbar::buildPosicaoContent() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("posicao_content"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(8);

    const bool back = m_inputs.isBackCover();
    auto* elements = new QComboBox(row);
    elements->setObjectName(QStringLiteral("posicao_elemento"));
    elements->setFrame(false);
    elements->setStyleSheet(
        QStringLiteral("QComboBox QAbstractItemView { background: %1; }").arg(kSand.name()));
    // A full-screen cover has no image entry. If "imagem" is still selected then, findData finds
    // nothing and the chooser shows the "Imagem" placeholder instead of an item.
    for (const QString& word : back ? backCoverElements() : coverElements()) {
        if (word == QLatin1String("imagem") && m_inputs.isFullScreenCover)
            continue;
        elements->addItem(labelOf(word), word);
    }
    elements->setPlaceholderText(labelOf(QStringLiteral("imagem")));
    // Choosing an element changes no structure, so bindAll is enough to refresh the arrows and the
    // offset text for it.
    connect(elements, &QComboBox::activated, this, [this, elements](int index) {
        m_selectedElement = elements->itemData(index).toString();
        bindAll();
    });
    layout->addWidget(elements);
    layout->addSpacing(12);

    const auto arrowButton = [&](const QString& text, const QString& icon, const QString& name) {
        auto* b = new QPushButton(text, row);
        b->setObjectName(name);
        b->setIcon(icons::get(icon, kDarkBrown));
        b->setIconSize(QSize(16, 16));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; "
                                        "border: 1px solid #BCAAA4; border-radius: 8px; "
                                        "padding: 5px 6px; background: %2; }"
                                        "QPushButton:disabled { color: #BDBDBD; "
                                        "background: #F5F5F5; border-color: #E0E0E0; }")
                             .arg(kDarkBrown.name(), kLightBrown.name()));
        return b;
    };
    auto* up = arrowButton(QStringLiteral("SUBIR ▲"), QStringLiteral("subir"),
                           QStringLiteral("posicao_subir"));
    auto* down = arrowButton(QStringLiteral("DESCER ▼"), QStringLiteral("descer"),
                             QStringLiteral("posicao_descer"));
    auto* value = textLabel(QString(), row, true, 10);
    value->setObjectName(QStringLiteral("posicao_valor"));
    value->setMinimumWidth(48);
    layout->addWidget(up);
    layout->addSpacing(8);
    layout->addWidget(down);
    layout->addSpacing(12);
    layout->addWidget(value);
    layout->addStretch(1);

    // The element and its offset are read at click time, so the step starts from the latest
    // inputs; the result goes to the back cover callback on the back cover and to the front one
    // otherwise.
    const auto press = [this](bool rise) {
        const QString element = positionElement();
        const double next = tool_rules::offsetStep(currentOffset(element), rise);
        const auto& send = m_inputs.isBackCover() ? m_actions.onContraCapaOffsetChanged
                                                  : m_actions.onCapaOffsetChanged;
        if (send)
            send(element, next);
    };
    connect(up, &QPushButton::clicked, this, [press] { press(true); });
    connect(down, &QPushButton::clicked, this, [press] { press(false); });
    // The binder also enables each arrow only while tool_rules lets the offset move that way.
    bind([this, elements, up, down, value] {
        const QString element = positionElement();
        const double v = currentOffset(element);
        const QSignalBlocker quiet(elements);
        elements->setCurrentIndex(elements->findData(element));
        up->setEnabled(tool_rules::offsetCanRise(v));
        down->setEnabled(tool_rules::offsetCanLower(v));
        value->setText(tool_rules::offsetText(v));
    });
    return row;
}

QWidget* EditorCompactToolbar::buildVozContent() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("voz_content"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only this row follows the reading status: the rest of the tools stay as they are.
    auto built = std::make_shared<std::optional<TtsStateStatus>>();
    // The last status shown lives in a shared optional owned by this binder; it starts empty, so
    // the first run always fills the row, and later runs refill it only when the reading status
    // differs.
    bind([this, row, layout, built] {
        if (*built == m_inputs.ttsStatus)
            return;
        *built = m_inputs.ttsStatus;
        fillVozRow(row, layout);
    });
    return row;
}

void EditorCompactToolbar::fillVozRow(QWidget* row, QHBoxLayout* layout) {
    // Takes every item out of the layout, stretches included; widgets are hidden and unparented
    // now and deleted on a later turn, and each layout item is freed.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A button of the old row may be the sender of what led here.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    const TtsStateStatus status = m_inputs.ttsStatus;
    layout->addStretch(1);
    layout->addWidget(textLabel(QStringLiteral("Leitura por Voz:"), row, true));
    layout->addStretch(1);
    // While loading, the spinner takes the place of the play button; otherwise the one button
    // plays or pauses depending on whether reading is under way.
    if (status == TtsStateStatus::loading) {
        auto* spinner = new Spinner(row);
        spinner->setObjectName(QStringLiteral("tts_loading"));
        spinner->setToolTip(QStringLiteral("Preparando a leitura"));
        layout->addWidget(spinner);
    } else {
        const bool playing = status == TtsStateStatus::playing;
        auto* play =
            iconButton(playing ? QStringLiteral("pause") : QStringLiteral("play"), kBrown, 32,
                       playing ? QStringLiteral("Pausar") : QStringLiteral("Ler página"), row);
        play->setObjectName(QStringLiteral("tts_play_pause"));
        connect(play, &QToolButton::clicked, this, [this] {
            if (m_actions.onPlayPause)
                m_actions.onPlayPause();
        });
        layout->addWidget(play);
    }
    // Stop is offered in every status but stopped, including while loading.
    if (status != TtsStateStatus::stopped) {
        layout->addStretch(1);
        auto* stop = iconButton(QStringLiteral("stop"), kRed, 32, QStringLiteral("Parar"), row);
        stop->setObjectName(QStringLiteral("tts_stop"));
        connect(stop, &QToolButton::clicked, this, [this] {
            if (m_actions.onStop)
                m_actions.onStop();
        });
        layout->addWidget(stop);
    }
    layout->addStretch(1);
    // Widgets added to a row already on screen are shown at once, not at the next turn.
    if (row->isVisible())
        for (QWidget* child : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->show();
}

} // namespace trovaleza
