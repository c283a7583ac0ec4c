/*
 * Lays out the editor bar as a horizontally scrolling row of hand-painted ToolbarButtons followed
 * by a right-aligned title label. Button clicks either call an Actions callback through run or,
 * for undo, redo and the entries of the two menus, pass a menu value to handleMenuSelection.
 * relayout is the one place that derives visibility, the papiro button's text and icon, the
 * enabled states and the title width from the current width, the settings flag and the stored
 * flags; it runs on construction, on every resize and on every change of the "modo_papiro" flag.
 * Colours follow the palette's lightness and are reapplied on palette changes.
 */
#include "presentation/widgets/editor_app_bar.h"

#include "logic/bloc/settings_bloc.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace trovaleza {

namespace {

const QString kPapiroFlag = QStringLiteral("modo_papiro");

// Dark means the window colour's HSL lightness is below 128 of 255; the bar then draws in
// translucent white instead of brown.
bool isDark(const QWidget* w) {
    return w->palette().color(QPalette::Window).lightness() < 128;
}

// An icon over a short caption; rounded corners and a faint brown highlight under the pointer.
// Painted by hand so its size never depends on the platform style.
class ToolbarButton final : public QToolButton {
public:
    explicit ToolbarButton(QWidget* parent) : QToolButton(parent) {
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setColours(QColor on, QColor off) {
        m_on = on;
        m_off = off;
        update();
    }
    // Width is the wider of icon and caption plus 8 on each side, height a fixed 54; e.g. a
    // 20-pixel icon under a 60-pixel caption asks for 76 by 54. minimumSizeHint returns the same,
    // so the layout never squeezes a button.
    QSize sizeHint() const override {
        const int text = fontMetrics().horizontalAdvance(this->text());
        return {std::max(iconSize().width(), text) + 16, 54};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // A pressed button gets the highlight at alpha 40, a hovered one at 20; a disabled button
        // gets none.
        if (isEnabled() && (underMouse() || isDown())) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(121, 85, 72, isDown() ? 40 : 20));
            p.drawRoundedRect(box, 8, 8);
        }
        const QSize is = iconSize();
        const QPixmap pm = icon().pixmap(is, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The icon sits 9 from the top, centred; the caption starts 4 below it, at 33 for a
        // 20-pixel icon.
        p.drawPixmap(QPoint((width() - is.width()) / 2, 9), pm);
        p.setPen(isEnabled() ? m_on : m_off);
        p.setFont(font());
        p.drawText(QRect(0, 9 + is.height() + 4, width(), fontMetrics().height()),
                   Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    QColor m_on, m_off;
};

} // namespace

EditorAppBar::EditorAppBar(SettingsBloc& settings, Actions actions, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("EditorAppBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 12, 0);
    layout->setSpacing(8);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("EditorAppBarRow"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // widgetResizable and the trailing stretch keep the buttons packed to the left when the row
    // fits; the 3-pixel scroll bar shows only when the visible buttons are wider than the area.
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                       "QScrollBar:horizontal { height: 3px; background: transparent; }"
                       "QScrollBar::handle:horizontal { background: rgba(121, 85, 72, 90); }"
                       "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"));
    m_row = new QWidget;
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);

    m_abrir = addButton(QStringLiteral("abrir"), QStringLiteral("Abrir"), QStringLiteral("abrir"));
    m_salvar =
        addButton(QStringLiteral("salvar"), QStringLiteral("Salvar"), QStringLiteral("salvar"));
    m_salvarComo = addButton(QStringLiteral("salvar_como"), QStringLiteral("Salvar Como"),
                             QStringLiteral("salvar_como"));
    m_desfazer = addButton(QStringLiteral("desfazer"), QStringLiteral("Desfazer"),
                           QStringLiteral("desfazer"));
    m_refazer =
        addButton(QStringLiteral("refazer"), QStringLiteral("Refazer"), QStringLiteral("refazer"));
    m_imprimir = addButton(QStringLiteral("imprimir"), QStringLiteral("Imprimir"),
                           QStringLiteral("imprimir"));
    m_imprimir->setToolTip(QStringLiteral("Imprimir e Exportar"));
    // 32 by 20: the 20-pixel icon plus 12 pixels for the arrow of the barWithArrow icon that
    // applyColours gives only this button.
    m_imprimir->setIconSize(QSize(20 + 2 + 10, 20));
    m_mais = addButton(QStringLiteral("mais"), QStringLiteral("Mais"), QStringLiteral("mais"));
    m_mais->setToolTip(QStringLiteral("Mais Opções"));
    m_papiro =
        addButton(QStringLiteral("papiro"), QStringLiteral("Papiro"), QStringLiteral("papiro"));
    m_metadados = addButton(QStringLiteral("formulario"), QStringLiteral("Dados do Cordel"),
                            QStringLiteral("metadados"));
    m_ajustes =
        addButton(QStringLiteral("ajustes"), QStringLiteral("Ajustes"), QStringLiteral("tools"));
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(m_row);
    layout->addWidget(m_scroll, 1);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("EditorAppBarTitle"));
    // Plain text, so a title containing markup characters shows as typed.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    layout->addWidget(m_titleLabel);

    connect(m_abrir, &QToolButton::clicked, this, [this] { run(m_actions.onOpen); });
    connect(m_salvar, &QToolButton::clicked, this, [this] { run(m_actions.onSave); });
    connect(m_salvarComo, &QToolButton::clicked, this, [this] { run(m_actions.onSaveAs); });
    connect(m_desfazer, &QToolButton::clicked, this,
            [this] { handleMenuSelection(QStringLiteral("desfazer")); });
    connect(m_refazer, &QToolButton::clicked, this,
            [this] { handleMenuSelection(QStringLiteral("refazer")); });
    connect(m_imprimir, &QToolButton::clicked, this,
            [this] { popupMenu(m_imprimir, buildPrintMenu(this)); });
    connect(m_mais, &QToolButton::clicked, this,
            [this] { popupMenu(m_mais, buildMoreMenu(this)); });
    connect(m_papiro, &QToolButton::clicked, this, [this] { run(m_actions.onTogglePapiro); });
    connect(m_metadados, &QToolButton::clicked, this, [this] { run(m_actions.onMetadata); });
    connect(m_ajustes, &QToolButton::clicked, this, [this] { run(m_actions.onToggleAdjustments); });

    // Only the "modo_papiro" switch of the settings shows here.
    m_settings.listen(this, [this](const SettingsBloc::StatePtr& before,
                                   const SettingsBloc::StatePtr& now) {
        // before is null on the first notification, so that one always relayouts; later ones
        // relayout only when the flag's value differs.
        if (!before || before->settings.featureFlags.value(kPapiroFlag) !=
                           now->settings.featureFlags.value(kPapiroFlag))
            relayout();
    });
    applyColours();
    relayout();
}

QToolButton* EditorAppBar::addButton(const QString& icon, const QString& label,
                                     const QString& objectName) {
    auto* button = new ToolbarButton(m_row);
    button->setObjectName(objectName);
    button->setProperty("iconName", icon);
    button->setText(label);
    button->setToolTip(label);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = button->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    button->setFont(font);
    m_rowLayout->addWidget(button);
    return button;
}

QColor EditorAppBar::enabledColour() const {
    return isDark(this) ? QColor(255, 255, 255, 178) : palette::kDeepBrown;
}

QColor EditorAppBar::disabledColour() const {
    return isDark(this) ? QColor(255, 255, 255, 61) : palette::kBrownGrey;
}

void EditorAppBar::applyColours() {
    const QColor on = enabledColour();
    const QColor off = disabledColour();
    // Every QToolButton under m_row was made by addButton as a ToolbarButton, which the
    // static_cast relies on; each icon is rebuilt from the name kept in its "iconName" property.
    for (QToolButton* b : m_row->findChildren<QToolButton*>()) {
        static_cast<ToolbarButton*>(b)->setColours(on, off);
        const QString name = b->property("iconName").toString();
        b->setIcon(b == m_imprimir ? icons::barWithArrow(name, on, off)
                                   : icons::bar(name, on, off));
    }
    // Skips the title when called before the label exists.
    if (!m_titleLabel)
        return;
    QPalette p = m_titleLabel->palette();
    p.setColor(QPalette::WindowText, isDark(this) ? QColor(255, 255, 255, 220) : palette::kDeepBrown);
    m_titleLabel->setPalette(p);
}

void EditorAppBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change can arrive while the constructor is still building widgets; m_titleLabel is
    // created after m_row and every button, so its presence shows they all exist.
    if (event->type() == QEvent::PaletteChange && m_titleLabel)
        applyColours();
}

bool EditorAppBar::papiroFlag() const {
    return m_settings.state()->settings.featureFlags.value(kPapiroFlag);
}

void EditorAppBar::setTitle(const QString& title) {
    // Unchanged titles are ignored, so repeated calls do no eliding work.
    if (title == m_title)
        return;
    m_title = title;
    updateTitleText();
}

void EditorAppBar::setPapiroMode(bool on) {
    if (on == m_papiroMode)
        return;
    m_papiroMode = on;
    relayout();
}

void EditorAppBar::setCanUndo(bool on) {
    if (on == m_canUndo)
        return;
    m_canUndo = on;
    // relayout re-applies the stored flag too.
    m_desfazer->setEnabled(on);
}

void EditorAppBar::setCanRedo(bool on) {
    if (on == m_canRedo)
        return;
    m_canRedo = on;
    m_refazer->setEnabled(on);
}

bool EditorAppBar::isTitleShown() const {
    return width() >= kTitleFrom;
}

void EditorAppBar::relayout() {
    // Example at width 700: compact, so "Mais" shows and papiro, catalogue and adjustments hide,
    // while the title shows since 700 ≥ 680. At 900 those three show, papiro only with the flag
    // on, and "Mais" hides.
    m_compact = width() < kCompactBelow;
    const bool flag = papiroFlag();
    m_mais->setVisible(m_compact);
    m_papiro->setVisible(!m_compact && flag);
    m_metadados->setVisible(!m_compact);
    m_ajustes->setVisible(!m_compact);
    // The papiro button names the mode it switches to: "Páginas" while papiro mode is on, else
    // "Papiro", with the matching icon.
    m_papiro->setText(m_papiroMode ? QStringLiteral("Páginas") : QStringLiteral("Papiro"));
    m_papiro->setToolTip(m_papiro->text());
    m_papiro->setProperty("iconName",
                          m_papiroMode ? QStringLiteral("paginas") : QStringLiteral("papiro"));
    m_papiro->setIcon(icons::bar(m_papiro->property("iconName").toString(), enabledColour(),
                                         disabledColour()));
    m_desfazer->setEnabled(m_canUndo);
    m_refazer->setEnabled(m_canRedo);
    m_titleLabel->setVisible(isTitleShown());
    // The title cap is 35 % of the width held between 150 and 380: 700 gives 245, 400 gives 140
    // raised to 150, 1280 gives 448 cut to 380.
    const int maxTitle = std::clamp(static_cast<int>(std::lround(0.35 * width())), 150, 380);
    m_titleLabel->setMaximumWidth(maxTitle);
    updateTitleText();
}

void EditorAppBar::updateTitleText() {
    const QFontMetrics fm(m_titleLabel->font());
    // Eliding shapes the whole text: of a long title only a beginning wider than the label is
    // shaped (every letter is wider than a pixel), which elides at the same place.
    const int width = m_titleLabel->maximumWidth();
    // Example: a cap of 245 gives a reach of 309 characters; a longer title is cut to 309 plus "…"
    // before elidedText trims it to the pixels.
    const qsizetype reach = qsizetype(std::max(width, 0)) + 64;
    const QString shown =
        m_title.size() > reach ? m_title.left(reach) + QStringLiteral("…") : m_title;
    m_titleLabel->setText(fm.elidedText(shown, Qt::ElideRight, width));
    // The tip shows the whole of any real title; of an enormous one, a beginning (a tip lays its
    // whole text out when the pointer rests on it).
    constexpr qsizetype kTipChars = 1000;
    qsizetype tipChars = std::min(m_title.size(), kTipChars);
    // Stepping back one when the cut would fall inside a surrogate pair keeps the tip from ending
    // in half a character; an empty title gives tipChars 0 and an empty tip.
    if (tipChars < m_title.size() && m_title.at(tipChars - 1).isHighSurrogate())
        --tipChars;
    m_titleLabel->setToolTip(tipChars < m_title.size()
                                 ? m_title.left(tipChars) + QStringLiteral("…")
                                 : m_title);
}

void EditorAppBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Compact mode, title visibility and title width all depend on the width, so every resize
    // recomputes them.
    relayout();
}

// 1280 is only the preferred width; a minimum width of 0 lets the bar shrink freely, since the row
// scrolls and the title hides.
QSize EditorAppBar::sizeHint() const {
    return {1280, kHeight};
}
QSize EditorAppBar::minimumSizeHint() const {
    return {0, kHeight};
}

void EditorAppBar::run(const std::function<void()>& fn) const {
    // An unset callback in Actions is skipped, so the owner may leave any of them empty.
    if (fn)
        fn();
}

void EditorAppBar::handleMenuSelection(const QString& value) {
    if (value == QLatin1String("abrir"))
        run(m_actions.onOpen);
    else if (value == QLatin1String("salvar"))
        run(m_actions.onSave);
    else if (value == QLatin1String("salvar_como"))
        run(m_actions.onSaveAs);
    else if (value == QLatin1String("desfazer")) {
        // Undo and redo also check the stored flags, since a value can reach here from callers
        // other than the buttons, which are disabled when the flags are false.
        if (m_canUndo)
            run(m_actions.onUndo);
    } else if (value == QLatin1String("refazer")) {
        if (m_canRedo)
            run(m_actions.onRedo);
    } else if (value == QLatin1String("capa"))
        run(m_actions.onCoverPdf);
    else if (value == QLatin1String("miolo"))
        run(m_actions.onInnerPdf);
    else if (value == QLatin1String("pdf_ebook"))
        run(m_actions.onEbookPdf);
    else if (value == QLatin1String("epub_ebook"))
        run(m_actions.onEpub);
    else if (value == QLatin1String("metadados"))
        run(m_actions.onMetadata);
    else if (value == QLatin1String("tools"))
        run(m_actions.onToggleAdjustments);
    else if (value == QLatin1String("papiro"))
        run(m_actions.onTogglePapiro);
}

QMenu* EditorAppBar::buildPrintMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("MenuImprimir"));
    // Menu icons always use the fixed brown pair, whatever the bar's palette.
    const QColor on = palette::kDeepBrown;
    const auto add = [&](const QString& icon, const QString& text, const QString& value) {
        QAction* a = menu->addAction(icons::bar(icon, on, palette::kBrownGrey), text);
        a->setData(value);
    };
    add(QStringLiteral("livro"), QStringLiteral("Gerar PDF da Capa"), QStringLiteral("capa"));
    add(QStringLiteral("imprimir"), QStringLiteral("Gerar PDF do Miolo"), QStringLiteral("miolo"));
    add(QStringLiteral("pdf"), QStringLiteral("PDF Ebook"), QStringLiteral("pdf_ebook"));
    add(QStringLiteral("livro"), QStringLiteral("EPUB Ebook"), QStringLiteral("epub_ebook"));
    return menu;
}

QMenu* EditorAppBar::buildMoreMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("MenuMais"));
    const QColor on = palette::kDeepBrown;
    const auto add = [&](const QString& icon, const QString& text, const QString& value) {
        QAction* a = menu->addAction(icons::bar(icon, on, palette::kBrownGrey), text);
        a->setData(value);
    };
    // The papiro entry appears only with the feature flag on and, like the button, names the mode
    // it switches to; both labels carry the value "papiro".
    if (papiroFlag()) {
        if (m_papiroMode)
            add(QStringLiteral("paginas"), QStringLiteral("Modo Páginas"),
                QStringLiteral("papiro"));
        else
            add(QStringLiteral("papiro"), QStringLiteral("Modo Papiro"), QStringLiteral("papiro"));
    }
    add(QStringLiteral("formulario"), QStringLiteral("Dados do Cordel"),
        QStringLiteral("metadados"));
    add(QStringLiteral("ajustes"), QStringLiteral("Ajustes da Capa"), QStringLiteral("tools"));
    return menu;
}

void EditorAppBar::popupMenu(QToolButton* button, QMenu* menu) {
    // The menu deletes itself on close, which nulls the QPointer m_openMenu; a triggered action's
    // data string goes through handleMenuSelection.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &QMenu::triggered, this,
            [this](QAction* action) { handleMenuSelection(action->data().toString()); });
    m_openMenu = menu;
    // Opens 56 pixels below the button's top-left corner, just past its 54-pixel height.
    menu->popup(button->mapToGlobal(QPoint(0, kMenuOffset)));
}

} // namespace trovaleza
