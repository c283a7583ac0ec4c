/*
 * Builds the home dashboard: a logo, a scrollable middle with four picture buttons and a panel of
 * recently opened files, and a version footer. preparePictures() can decode the pictures ahead on
 * a worker thread; the next page built for the same asset bundle claims them once, and otherwise
 * the constructor decodes them itself. The middle switches between a side-by-side and a stacked
 * arrangement when the scroll area's usable width crosses kWideLayoutMin; the check runs on
 * resizes of the page and of the scroll area. The recent rows are rebuilt from the settings store
 * when its settings or loading flag change and the listed paths differ.
 */
#include "presentation/pages/dashboard/dashboard_page.h"

#include "core/assets/asset_bundle.h"
#include "core/log/log.h"
#include "logic/bloc/settings_bloc.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/labels.h"
#include "presentation/kit/theme.h"
#include "presentation/store_provider.h"

#include <QBoxLayout>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QFuture>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <optional>

namespace trovaleza {
namespace {

const char* const kBackgroundPicture = "assets/images/fundo.png";
const char* const kLogoPicture = "assets/images/logo-trovaleza-h.png";
// The order counts: index i here pairs with the callback at the same index in buildActionGrid.
const char* const kButtonPictures[] = {"assets/images/btn-novo.png",
                                       "assets/images/btn-meus-cordeis.png",
                                       "assets/images/btn-recentes.png",
                                       "assets/images/btn-modelos.png"};
constexpr int kLogoHeight = 140;

// On a missing asset (readBytes throws) or data that does not decode, the image stays null, and
// callers cope with a null picture.
QImage assetImage(const SharedAssets& assets, const char* name) {
    QImage image;
    try {
        image.loadFromData(assets->readBytes(QString::fromLatin1(name)));
    } catch (const std::exception&) {
        log::warning(QStringLiteral("Erro ao carregar imagem"), QString::fromLatin1(name));
    }
    return image;
}

// The dashboard's pictures, decoded (on any thread) and the logo already at its height.
struct Pictures {
    QImage background;
    QImage logo;
    QImage buttons[4];
};

// Only QImage is used here, never QPixmap, because this may run on a worker thread, where Qt
// allows no pixmaps; the logo is scaled only when it loaded.
Pictures decodePictures(const SharedAssets& assets) {
    Pictures pictures;
    pictures.background = assetImage(assets, kBackgroundPicture);
    pictures.logo = assetImage(assets, kLogoPicture);
    if (!pictures.logo.isNull())
        pictures.logo = pictures.logo.scaledToHeight(kLogoHeight, Qt::SmoothTransformation);
    for (int i = 0; i < 4; ++i)
        pictures.buttons[i] = assetImage(assets, kButtonPictures[i]);
    return pictures;
}

// Pictures decoded ahead for the bundle they were read from; taken by the next dashboard.
struct PreparedPictures {
    // The bundle's address is used only to tell which bundle the pictures came from; it is never
    // followed.
    const AssetBundle* bundle = nullptr;
    QFuture<Pictures> pictures;
};
std::optional<PreparedPictures>& preparedPictures() {
    // A single slot for the whole process, made on first use.
    static std::optional<PreparedPictures> prepared;
    return prepared;
}

Pictures takePictures(const SharedAssets& assets) {
    std::optional<PreparedPictures>& prepared = preparedPictures();
    // result() blocks until the worker is done, so a dashboard built before decoding ends waits
    // for it instead of decoding twice. Emptying the slot means a later dashboard decodes by
    // itself. Pictures prepared for another bundle are left in the slot.
    if (prepared && prepared->bundle == &*assets) {
        Pictures pictures = prepared->pictures.result();
        prepared.reset();
        return pictures;
    }
    return decodePictures(assets);
}

// A plain-text label kept on one line.
QLabel* lineLabel(const QString& text, QWidget* parent) {
    // plainLabel wraps by default; this turns wrapping off.
    QLabel* label = plainLabel(text, parent);
    label->setWordWrap(false);
    return label;
}

// A picture button: shrinks to 95 % while pressed, over 100 ms; a completed tap calls back.
class DashboardButton : public QWidget {
public:
    DashboardButton(QPixmap picture, QString name, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_picture(std::move(picture)), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name);
        // The same name serves as the button's accessible name and its object name.
        setObjectName(name);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Height-for-width lets the grid give each button the height that matches its picture's
        // shape.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_animation = new QPropertyAnimation(this);
        m_animation->setDuration(100);
        m_animation->setEasingCurve(QEasingCurve::OutQuad);
        // The animation has no target property; its values drive m_scale and a repaint directly.
        connect(m_animation, &QPropertyAnimation::valueChanged, this, [this](const QVariant& v) {
            m_scale = v.toDouble();
            update();
        });
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // A 400 × 200 picture at width 280 gives height 280 × 200 / 400 = 140; without a picture
        // the button is half as high as it is wide.
        return m_picture.isNull() ? w / 2 : w * m_picture.height() / m_picture.width();
    }
    QSize sizeHint() const override { return QSize(280, heightForWidth(280)); }
    QSize minimumSizeHint() const override { return QSize(120, heightForWidth(120)); }
    double scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QSizeF size = m_picture.size();
        // The box shrinks with the scale and the picture keeps its shape inside it: a 280 × 140
        // button at 0.95 gives a 266 × 133 box, centred.
        size.scale(QSizeF(this->size()) * m_scale, Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                            size);
        p.drawPixmap(target, m_picture, QRectF(m_picture.rect()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A press only shrinks the button; whether it counts as a tap is decided on release.
        if (e->button() == Qt::LeftButton)
            animateTo(0.95);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        animateTo(1.0);
        // The scale springs back on every left release, but the tap fires only when the release is
        // inside the button, so dragging off before letting go cancels it.
        if (rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    void animateTo(double target) {
        // Starting from the present scale, a release in the middle of the shrink turns back from
        // where it is instead of jumping.
        m_animation->stop();
        m_animation->setStartValue(m_scale);
        m_animation->setEndValue(target);
        m_animation->start();
    }

    QPixmap m_picture;
    std::function<void()> m_onTap;
    QPropertyAnimation* m_animation;
    double m_scale = 1.0;
};

// A row of the recent panel, highlighted under the pointer.
class RecentRow : public QFrame {
public:
    RecentRow(std::function<void()> onTap, QWidget* parent)
        : QFrame(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("recentRow"));
        // WA_Hover makes the widget get hover events so the :hover rule updates, and
        // WA_StyledBackground makes it paint the stylesheet's background.
        setAttribute(Qt::WA_Hover);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#recentRow { border-radius: 6px; }"
                                     "#recentRow:hover { background: %1; }")
                          .arg(theme::scheme().surfaceContainer.name()));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A tap is a left-button release inside the row.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QPushButton* linkButton(const QString& text, const QString& icon, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // The property selects the stylesheet's flat link rule; an empty icon name leaves the button
    // without an icon.
    b->setProperty("textButton", true);
    b->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty())
        b->setIcon(icons::get(icon, theme::scheme().primary));
    return b;
}

QFrame* hLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    // One pixel high, coloured entirely by its stylesheet background.
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(theme::scheme().outlineVariant.name()));
    return line;
}

// The beta badge and the version, on the primary container.
QFrame* versionFooter(QWidget* parent) {
    const auto& s = theme::scheme();
    auto* footer = new QFrame(parent);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setStyleSheet(QStringLiteral("#footer { background: %1; border-radius: 12px; }")
                              .arg(s.primaryContainer.name()));
    auto* f = new QHBoxLayout(footer);
    f->setContentsMargins(12, 6, 14, 6);
    f->setSpacing(8);
    // The badge on the error colour with white text, then the version text in the container's text
    // colour.
    auto* beta = lineLabel(QStringLiteral("BETA"), footer);
    beta->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: bold; "
                                       "border-radius: 4px; padding: 1px 6px;")
                            .arg(s.error.name()));
    f->addWidget(beta);
    auto* version = lineLabel(QStringLiteral("Versão 0.9.5-beta.2+2"), footer);
    version->setStyleSheet(QStringLiteral("color: %1;").arg(s.onPrimaryContainer.name()));
    f->addWidget(version);
    return footer;
}

} // namespace

// The comparison uses calendar dates, not elapsed time. A file saved at 23:59 and seen at 00:01 is
// "Ontem às 23:59". A modification on the same date is "Hoje às" with its hh:mm. Any other date, a
// later one included, shows in full.
QString DashboardPage::formatDate(const QDateTime& modified, const QDateTime& now) {
    const QString hhmm = modified.toString(QStringLiteral("HH:mm"));
    if (modified.date() == now.date())
        return QStringLiteral("Hoje às ") + hhmm;
    if (modified.date() == now.date().addDays(-1))
        return QStringLiteral("Ontem às ") + hhmm;
    return modified.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

void DashboardPage::preparePictures(const SharedAssets& assets) {
    std::optional<PreparedPictures>& prepared = preparedPictures();
    // While the slot holds pictures, calls do nothing. The bundle's shared pointer is copied into
    // the worker, so the bundle stays alive until decoding ends.
    if (prepared)
        return;
    prepared = PreparedPictures{.bundle = &*assets,
                                .pictures = QtConcurrent::run([assets] {
                                    return decodePictures(assets);
                                })};
}

DashboardPage::DashboardPage(const ShellContext& context, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_context(context), m_callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("DashboardPage"));
    // Either the pictures prepared for this very bundle or a fresh decode, which is synchronous
    // here.
    Pictures pictures = takePictures(m_context.assets);
    m_background = QPixmap::fromImage(std::move(pictures.background));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 16, 0, 12);
    col->setSpacing(12);

    buildLogo(col, QPixmap::fromImage(std::move(pictures.logo)));
    buildMiddleArea(col);
    // The four pictures go in the order of kButtonPictures, matching the callbacks in
    // buildActionGrid.
    buildActionGrid({QPixmap::fromImage(std::move(pictures.buttons[0])),
                     QPixmap::fromImage(std::move(pictures.buttons[1])),
                     QPixmap::fromImage(std::move(pictures.buttons[2])),
                     QPixmap::fromImage(std::move(pictures.buttons[3]))});
    buildDivider();
    buildRecentPanel();
    col->addWidget(versionFooter(this), 0, Qt::AlignHCenter);

    SettingsBloc& settings = m_context.stores.settingsBloc();
    // The listener re-renders only when the settings or the loading flag change, and only when
    // there is a new state.
    settings.listen(this, [this](const auto& before, const auto& now) {
        if (now && (!before || before->settings != now->settings ||
                    before->isLoading != now->isLoading))
            render(*now);
    });
    // The store's current state is dereferenced directly, so it has to hold a state when the page
    // is built.
    render(*settings.state());
    // m_layoutKnown is still false, so this first call always arranges the middle.
    updateLayout();
}

// 140 high.
void DashboardPage::buildLogo(QVBoxLayout* col, const QPixmap& picture) {
    auto* logo = new QLabel(this);
    if (!picture.isNull())
        logo->setPixmap(picture);
    logo->setAlignment(Qt::AlignCenter);
    logo->setFixedHeight(kLogoHeight);
    logo->setAccessibleName(QStringLiteral("Trovaleza"));
    col->addWidget(logo);
}

// The scrollable middle area; the grid and the panel go into it side by side or stacked.
void DashboardPage::buildMiddleArea(QVBoxLayout* col) {
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->installEventFilter(this);
    // The holder has no parent until setWidget takes it into the scroll area.
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* holderRow = new QHBoxLayout(holder);
    // The right margin is cut by half the scroll bar allowance, to balance the room the bar takes.
    holderRow->setContentsMargins(24, 8, 24 - kScrollBarAllowance / 2, 8);
    m_middle = new QWidget(holder);
    holderRow->addWidget(m_middle, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(holder);
    holder->setAutoFillBackground(false); // setWidget turned it on
    col->addWidget(m_scroll, 1);

    // The direction is set again by each updateLayout; LeftToRight is only the start.
    m_middleLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_middle);
    m_middleLayout->setContentsMargins(0, 0, 0, 0);
    m_middleLayout->setSpacing(0);
}

// Two rows of two, 14 apart.
void DashboardPage::buildActionGrid(const std::array<QPixmap, 4>& pictures) {
    m_grid = new QWidget(m_middle);
    auto* grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(14);
    // In the order of kButtonPictures.
    const struct {
        // Pointers into m_callbacks are read when the button is tapped, so the callback in use is
        // the one held at that moment, and an empty one is skipped.
        std::function<void()>* callback;
        const char* name;
    } buttons[] = {
        {&m_callbacks.onNovoCordel, "Novo Cordel"},
        {&m_callbacks.onMeusCordeis, "Meus Cordéis"},
        {&m_callbacks.onRecentes, "Recentes"},
        {&m_callbacks.onModelos, "Modelos"},
    };
    for (int i = 0; i < 4; ++i) {
        auto* cb = buttons[i].callback;
        auto* b = new DashboardButton(
            pictures[size_t(i)], QString::fromUtf8(buttons[i].name),
            [cb] {
                if (*cb)
                    (*cb)();
            },
            m_grid);
        // Index i goes to row i / 2 and column i % 2: 0 → (0,0), 1 → (0,1), 2 → (1,0), 3 → (1,1).
        grid->addWidget(b, i / 2, i % 2);
    }
    // Equal stretch gives both columns the same width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

// The line between grid and panel while they stand side by side.
void DashboardPage::buildDivider() {
    m_divider = new QWidget(m_middle);
    // A fixed 1 × 350 strip, shown only in the wide arrangement.
    m_divider->setFixedSize(1, 350);
    m_divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(theme::scheme().outlineVariant.name()));
}

void DashboardPage::buildRecentPanel() {
    const auto& s = theme::scheme();
    m_panel = new QFrame(m_middle);
    m_panel->setObjectName(QStringLiteral("recentPanel"));
    m_panel->setStyleSheet(QStringLiteral("#recentPanel { background: white; border: 1px solid %1; "
                                          "border-radius: 14px; }")
                               .arg(s.outlineVariant.name()));
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(16, 12, 16, 12);
    panel->setSpacing(8);
    panel->addLayout(recentHeader());
    panel->addWidget(hLine(m_panel));
    // m_rows is the layout render() fills; the stretch after it keeps the rows at the top of the
    // panel.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    panel->addLayout(m_rows);
    panel->addStretch(1);
}

// The title with the "Abrir" and "Ver todos" links.
QHBoxLayout* DashboardPage::recentHeader() {
    const auto& s = theme::scheme();
    auto* header = new QHBoxLayout;
    header->addWidget(iconLabel(QStringLiteral("history"), 22, s.primary, m_panel));
    auto* title = lineLabel(QStringLiteral("Últimos Abertos"), m_panel);
    QFont tf = title->font();
    tf.setBold(true);
    // The title is bold at 1.2 times the label's point size.
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    title->setFont(tf);
    header->addWidget(title, 1);
    auto* abrir = linkButton(QStringLiteral("Abrir"), QStringLiteral("folder_open"), m_panel);
    connect(abrir, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onAbrirArquivo)
            m_callbacks.onAbrirArquivo();
    });
    header->addWidget(abrir);
    auto* verTodos = linkButton(QStringLiteral("Ver todos"), QString(), m_panel);
    connect(verTodos, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onRecentes)
            m_callbacks.onRecentes();
    });
    // Kept so render() can hide the link when there are no recent files.
    m_verTodos = verTodos;
    header->addWidget(verTodos);
    return header;
}

int DashboardPage::middleWidth() const {
    // Subtracts the allowance whether or not a vertical scroll bar is showing at the moment.
    return m_scroll->width() - kScrollBarAllowance;
}

void DashboardPage::updateLayout() {
    const bool wide = middleWidth() >= kWideLayoutMin;
    // The middle is rebuilt only when the width crosses the threshold. Other resizes return here,
    // and the scroll area's resize handler updates the minimum width.
    if (m_layoutKnown && wide == m_wide)
        return;
    m_layoutKnown = true;
    m_wide = wide;
    // The layout's items go (the gaps and the widgets' items; the widgets stay).
    while (QLayoutItem* item = m_middleLayout->takeAt(0))
        delete item;
    if (wide) {
        m_middleLayout->setDirection(QBoxLayout::LeftToRight);
        // Stretch 6 to 5 between the grid and the panel, with 32-pixel gaps around the divider.
        m_middleLayout->addWidget(m_grid, 6, Qt::AlignTop);
        m_middleLayout->addItem(new QSpacerItem(32, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
        m_middleLayout->addWidget(m_divider, 0, Qt::AlignVCenter);
        m_middleLayout->addItem(new QSpacerItem(32, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
        m_middleLayout->addWidget(m_panel, 5);
        m_divider->show();
        m_grid->setMaximumWidth(580);
        m_panel->setMaximumWidth(480);
        // At most 1200 in all; the parts' own limits make 580 + 65 + 480.
        m_middle->setMaximumWidth(std::min(1200, 580 + 32 + 1 + 32 + 480));
    } else {
        // Stacked, all three parts are capped at 480 and the divider is hidden.
        m_middleLayout->setDirection(QBoxLayout::TopToBottom);
        m_middleLayout->addWidget(m_grid);
        m_middleLayout->addItem(new QSpacerItem(0, 24, QSizePolicy::Fixed, QSizePolicy::Fixed));
        m_middleLayout->addWidget(m_panel);
        m_divider->hide();
        m_grid->setMaximumWidth(480);
        m_panel->setMaximumWidth(480);
        m_middle->setMaximumWidth(480);
    }
    // The minimum width is the usable width less 48, never below 0 and never above the maximum.
    // Stacked with middleWidth 700, that is min(480, 652) = 480; with middleWidth 300, it is
    // min(480, 252) = 252.
    m_middle->setMinimumWidth(std::min(m_middle->maximumWidth(), std::max(0, middleWidth() - 48)));
    m_middleLayout->invalidate();
}

void DashboardPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

bool DashboardPage::eventFilter(QObject* watched, QEvent* event) {
    // The page filters two kinds of objects: the scroll area and each recent row's detail label.
    // Only resizes are handled, and every event still goes on to the base filter.
    if (event->type() != QEvent::Resize)
        return QWidget::eventFilter(watched, event);
    if (watched == m_scroll) {
        updateLayout();
        // The middle takes the width it may have; the grid and the panel share it.
        m_middle->setMinimumWidth(
            std::min(m_middle->maximumWidth(), std::max(0, middleWidth() - 48)));
    } else if (auto* label = qobject_cast<QLabel*>(watched);
               label && label->property("fullText").isValid()) {
        // The detail is cut from the full text kept in the property, never from the text shown
        // now, so widening the label brings back cut text.
        const QString full = label->property("fullText").toString();
        label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, label->width()));
    }
    return QWidget::eventFilter(watched, event);
}

void DashboardPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture is laid at 10 % opacity over the grey.
    theme::paintBackdrop(p, rect(), m_background, 0.10);
}

void DashboardPage::render(const SettingsState& state) {
    // At most kMaxRecentes paths are shown, in the store's order; a shorter list is kept whole.
    const QStringList listed = state.settings.recentes.mid(0, kMaxRecentes);
    // The check on the row count makes the first call build even for an empty list; after that, an
    // unchanged list, empty or not, is skipped.
    if (listed == m_listed && m_rows->count() > 0)
        return;
    m_listed = listed;
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // Old row widgets are deleted later, after the current event returns; their layout items
        // are deleted now.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_verTodos->setVisible(!listed.isEmpty());
    if (listed.isEmpty()) {
        auto* empty = new QWidget(m_panel);
        auto* e = new QVBoxLayout(empty);
        e->setContentsMargins(0, 24, 0, 24);
        e->setSpacing(8);
        auto* icon = iconLabel(QStringLiteral("book"), 48, theme::scheme().outline, empty);
        e->addWidget(icon, 0, Qt::AlignHCenter);
        // The label does not wrap, but the "\n" still breaks the text into two lines.
        auto* text = lineLabel(
            QStringLiteral("Nenhum cordel recente.\nCrie um novo cordel para começar!"), empty);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme::scheme().onSurfaceVariant.name()));
        text->setObjectName(QStringLiteral("emptyText"));
        e->addWidget(text);
        m_rows->addWidget(empty);
        return;
    }
    for (int i = 0; i < listed.size(); ++i) {
        // A line goes between rows, never before the first one.
        if (i > 0)
            m_rows->addWidget(hLine(m_panel));
        m_rows->addWidget(makeRecentRow(listed[i]));
    }
}

QWidget* DashboardPage::makeRecentRow(const QString& path) {
    // The path is captured by value, so each row opens its own file.
    auto* row = new RecentRow(
        [this, path] {
            if (m_callbacks.onAbrirRecente)
                m_callbacks.onAbrirRecente(path);
        },
        m_panel);
    const auto& s = theme::scheme();
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(6, 8, 6, 8);
    r->setSpacing(10);
    r->addWidget(iconLabel(QStringLiteral("book"), 24, s.primary, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QFileInfo info(path);
    // A long name is cut with an ellipsis to the row's room, never mid-letter.
    auto* name = new ElidedLabel(info.completeBaseName(), row);
    QFont nf = name->font();
    nf.setBold(true);
    name->setFont(nf);
    name->setObjectName(QStringLiteral("recentName"));
    texts->addWidget(name);
    QString detail = QDir::toNativeSeparators(info.absolutePath());
    // The date is put before the folder only when the file exists and has a valid modification
    // time; otherwise only the folder shows. m_context.now() supplies the present time.
    if (info.exists()) {
        const QDateTime modified = info.lastModified();
        if (modified.isValid())
            detail = formatDate(modified.toLocalTime(), m_context.now()) + QStringLiteral(" • ") +
                     detail;
    }
    auto* sub = new QLabel(row);
    sub->setTextFormat(Qt::PlainText);
    sub->setObjectName(QStringLiteral("recentDetail"));
    sub->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(s.onSurfaceVariant.name()));
    sub->setToolTip(detail);
    sub->setMinimumWidth(40);
    // The Ignored policy keeps a long path from widening the row; the label is never narrower than
    // 40.
    sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Cut with an ellipsis to the room the row has.
    sub->setProperty("fullText", detail);
    // The full text is shown until the label's first resize, when the page's event filter cuts it
    // to fit.
    sub->setText(detail);
    sub->installEventFilter(this);
    texts->addWidget(sub);
    r->addLayout(texts, 1);
    r->addWidget(iconLabel(QStringLiteral("chevron_right"), 20, s.outline, row));
    return row;
}

} // namespace trovaleza
