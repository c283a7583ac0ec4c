/*
 * Shows the project library: a busy indicator while settings load, then a title bar with download,
 * reload and new-project buttons over four tabs, a search box and a content stack that holds
 * either a progress bar, a message or the card grid. render() follows the settings store, and
 * renderContent() decides what the current tab and search show. The project listing, the reading
 * of recent files and thumbnail decoding each run on the worker pool, and a ticket counter makes
 * sure only the newest result of each is applied. Cards go into the grid in small timed batches
 * across event-loop turns, and only cards near the viewport get thumbnails. A remote download puts
 * a veil over the body until it ends, then lists the projects again and switches to the downloaded
 * tab.
 */
#include "presentation/pages/library/projects_page.h"

#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/remote_catalog_service.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "presentation/dialogs/metadata_dialog.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"
#include "presentation/pages/library/library_dialogs.h"
#include "presentation/pages/library/project_card.h"
#include "presentation/snack_bar.h"
#include "presentation/store_provider.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace trovaleza {

namespace {

// Page indexes of m_content, in the order buildMain() adds the pages: progress, message, grid.
enum ContentPage { kProgress = 0, kMessage = 1, kGrid = 2 };

// A range of 0 to 0 makes QProgressBar draw an endless busy animation instead of a percentage.
QProgressBar* busyIndicator(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("ProgressIndicator"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    return bar;
}

// Equal stretches above and below centre the child vertically, and the alignment centres it
// horizontally.
QWidget* centred(QWidget* child, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

// Dims what lies below the title bar during a download and takes the pointer.
class Veil : public QWidget {
public:
    // WA_NoMousePropagation keeps the veil's mouse events from reaching m_body, so clicks on the
    // dimmed area do nothing.
    explicit Veil(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("SyncVeil"));
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    // Black at alpha 138 of 255 dims the content beneath while still letting it show through.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 138));
    }
};

} // namespace

// Delegates with a refresh counter of 0 and tab 0, so this form never starts on another sub-tab.
ProjectsPage::ProjectsPage(const ShellContext& context, std::function<void(int)> onNavigate,
                           QWidget* parent)
    : ProjectsPage(context, std::move(onNavigate), 0, 0, parent) {}

// The repository is held through a shared_ptr to const so that each worker lambda can hold its own
// copy and keep it alive even if the page is destroyed while the task runs.
ProjectsPage::ProjectsPage(const ShellContext& context, std::function<void(int)> onNavigate,
                           int refreshCounter, int initialTab, QWidget* parent)
    : QWidget(parent), m_context(context), m_onNavigate(std::move(onNavigate)),
      m_refreshCounter(refreshCounter),
      m_repository(std::make_shared<const CordelRepository>(context.assets)) {
    setObjectName(QStringLiteral("ProjectsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new QStackedWidget(this);
    m_root->addWidget(centred(busyIndicator(this), this));
    m_root->addWidget(buildMain());
    layout->addWidget(m_root);
    // Only tabs 1 and up are applied, since the first tab added is already current; the blocker
    // keeps currentChanged from calling renderContent() before render() has run.
    if (initialTab > 0 && initialTab < m_tabs->count()) {
        m_initialTab = initialTab;
        // Not drawn yet: the first render below draws this sub-tab.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(initialTab);
    }

    SettingsBloc& settings = m_context.stores.settingsBloc();
    // A null `before` (no previous state) always renders; after that, only changes to the settings
    // or to the loading flag do, so unrelated store updates don't rebuild the grid.
    settings.listen(this, [this](const auto& before, const auto& now) {
        if (!before || before->settings != now->settings || before->isLoading != now->isLoading)
            render();
    });
    // Rendered once now, without waiting for a store change, so a store that has already loaded
    // shows the main page at once.
    render();
}

ProjectsPage::~ProjectsPage() = default;

// Builds the title bar, then the body of tabs, search and content stack; the veil is a child of
// m_body outside its layout, so the event filter on m_body has to keep it sized.
QWidget* ProjectsPage::buildMain() {
    auto* main = new QWidget(this);
    auto* layout = new QVBoxLayout(main);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar(main));

    m_body = new QWidget(main);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildTabs());
    body->addWidget(buildSearchBox());
    m_content = new QStackedWidget(m_body);
    m_content->addWidget(centred(busyIndicator(m_content), m_content));
    m_content->addWidget(buildMessage());
    m_content->addWidget(buildGrid());
    body->addWidget(m_content, 1);
    layout->addWidget(m_body, 1);

    buildVeil();
    m_body->installEventFilter(this);
    return main;
}

QWidget* ProjectsPage::buildTitleBar(QWidget* main) {
    const theme::Scheme& colors = theme::scheme();
    auto* titleBar = new QFrame(main);
    titleBar->setObjectName(QStringLiteral("TitleBar"));
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(16, 8, 8, 8);
    auto* title = new QLabel(QStringLiteral("Meus Cordéis"), titleBar);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    titleRow->addWidget(title, 1);
    // The lambda captures titleBar and titleRow by reference, which is sound because it is only
    // called inside this function.
    const auto action = [&](const QIcon& icon, const QString& tip) {
        auto* button = new QToolButton(titleBar);
        button->setIcon(icon);
        button->setIconSize(QSize(22, 22));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        titleRow->addWidget(button);
        return button;
    };
    // Kept as a member because render() hides it when no remote sources are configured.
    m_download = action(icons::get(QStringLiteral("cloud_download"), colors.primary),
                        QStringLiteral("Baixar de Fontes Externas"));
    auto* reload =
        action(icons::get(QStringLiteral("refresh"), colors.primary), QStringLiteral("Recarregar"));
    auto* novo = action(icons::get(QStringLiteral("add_circle"), colors.primary),
                        QStringLiteral("Novo Cordel"));
    connect(m_download, &QToolButton::clicked, this, [this] { sincronizarFontesExternas(); });
    connect(reload, &QToolButton::clicked, this, [this] { refreshProjects(); });
    connect(novo, &QToolButton::clicked, this, [this] { novoCordel(); });
    return titleBar;
}

// renderContent() compares the current index with the tab constants, so this order is what those
// constants depend on.
QWidget* ProjectsPage::buildTabs() {
    m_tabs = new QTabBar(m_body);
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(true);
    for (const char* label : {"Meus Cordéis", "Recentes", "Modelos", "Baixados"})
        m_tabs->addTab(QString::fromUtf8(label));
    // The new index is not used; renderContent() reads the current index itself.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { renderContent(); });
    return m_tabs;
}

QWidget* ProjectsPage::buildSearchBox() {
    m_search = new QLineEdit(m_body);
    m_search->setObjectName(QStringLiteral("BuscaProjetos"));
    m_search->setPlaceholderText(QStringLiteral("Buscar projeto por nome ou autor..."));
    m_search->addAction(icons::get(QStringLiteral("search"), theme::scheme().onSurfaceVariant),
                        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    // Each keystroke re-filters through renderContent(), which drops the card list being shown and
    // starts a new one.
    connect(m_search, &QLineEdit::textChanged, this, [this] { renderContent(); });
    auto* searchBox = new QWidget(m_body);
    auto* searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(16, 12, 16, 4);
    searchLayout->addWidget(m_search);
    // Kept so renderContent() can hide the search box when there are no projects.
    m_searchBox = searchBox;
    return searchBox;
}

// Icon, title and subtitle; a stretch of 1 above and 2 below sets the block above the centre.
QWidget* ProjectsPage::buildMessage() {
    const theme::Scheme& colors = theme::scheme();
    m_message = new QWidget(m_content);
    auto* message = new QVBoxLayout(m_message);
    message->addStretch(1);
    m_messageIcon = new QLabel(m_message);
    m_messageIcon->setAlignment(Qt::AlignCenter);
    message->addWidget(m_messageIcon);
    m_messageTitle = new QLabel(m_message);
    m_messageTitle->setObjectName(QStringLiteral("MessageTitle"));
    m_messageTitle->setTextFormat(Qt::PlainText);
    m_messageTitle->setAlignment(Qt::AlignCenter);
    m_messageTitle->setWordWrap(true);
    QFont messageFont = m_messageTitle->font();
    messageFont.setPointSizeF(messageFont.pointSizeF() * 1.15);
    m_messageTitle->setFont(messageFont);
    m_messageTitle->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onSurfaceVariant.name()));
    message->addWidget(m_messageTitle);
    m_messageSubtitle = new QLabel(m_message);
    m_messageSubtitle->setObjectName(QStringLiteral("MessageSubtitle"));
    m_messageSubtitle->setTextFormat(Qt::PlainText);
    m_messageSubtitle->setAlignment(Qt::AlignCenter);
    m_messageSubtitle->setWordWrap(true);
    m_messageSubtitle->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    message->addWidget(m_messageSubtitle);
    message->addStretch(2);
    return m_message;
}

// The grid sits at the top of a resizable holder with a stretch below it, so it keeps the height
// its heightForWidth() gives; no horizontal scroll bar because the grid follows the width.
QWidget* ProjectsPage::buildGrid() {
    m_gridScroll = new QScrollArea(m_content);
    m_gridScroll->setFrameShape(QFrame::NoFrame);
    m_gridScroll->setWidgetResizable(true);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* gridHolder = new QWidget(m_gridScroll);
    auto* gridLayout = new QVBoxLayout(gridHolder);
    gridLayout->setContentsMargins(16, 16, 16, 16);
    m_grid = new ProjectGrid(gridHolder);
    gridLayout->addWidget(m_grid);
    gridLayout->addStretch(1);
    m_gridScroll->setWidget(gridHolder);
    // Thumbnails are decoded for the cards that come into view.
    connect(m_gridScroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { scheduleThumbnails(); });
    connect(m_grid, &ProjectGrid::laidOut, this, [this] { scheduleThumbnails(); });
    // The viewport's resize and show events are caught in eventFilter() to request thumbnails for
    // what has just come into view.
    m_gridScroll->viewport()->installEventFilter(this);
    return m_gridScroll;
}

void ProjectsPage::buildVeil() {
    // The veil over everything below the title bar while a download runs.
    const theme::Scheme& colors = theme::scheme();
    // The veil starts hidden and is only shown by sincronizarFontesExternas().
    m_veil = new Veil(m_body);
    auto* veilLayout = new QVBoxLayout(m_veil);
    auto* card = new QFrame(m_veil);
    card->setObjectName(QStringLiteral("SyncCard"));
    card->setStyleSheet(QStringLiteral("QFrame#SyncCard { background: %1; border-radius: 12px; }")
                            .arg(colors.surface.name()));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    cardLayout->setSpacing(16);
    cardLayout->addWidget(busyIndicator(card), 0, Qt::AlignHCenter);
    m_veilStatus = new QLabel(card);
    m_veilStatus->setObjectName(QStringLiteral("SyncStatus"));
    m_veilStatus->setTextFormat(Qt::PlainText);
    m_veilStatus->setAlignment(Qt::AlignCenter);
    m_veilStatus->setWordWrap(true);
    m_veilStatus->setMinimumWidth(260);
    QFont bold = m_veilStatus->font();
    bold.setBold(true);
    m_veilStatus->setFont(bold);
    cardLayout->addWidget(m_veilStatus);
    veilLayout->addStretch(1);
    veilLayout->addWidget(card, 0, Qt::AlignHCenter);
    veilLayout->addStretch(1);
    m_veil->hide();
}

// Only watches; it never consumes an event, so every event still reaches its target.
bool ProjectsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_body && event->type() == QEvent::Resize)
        placeVeil();
    if (watched == m_gridScroll->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        scheduleThumbnails();
    return QWidget::eventFilter(watched, event);
}

// The veil covers all of m_body, and raise() puts it above the tabs, search box and content, which
// are its siblings.
void ProjectsPage::placeVeil() {
    m_veil->setGeometry(m_body->rect());
    m_veil->raise();
}

int ProjectsPage::currentTab() const {
    return m_tabs->currentIndex();
}

// Only a new counter value lists the projects again and returns to m_initialTab; for example, 3
// followed by 3 does nothing, while 3 followed by 4 rescans.
void ProjectsPage::setRefreshCounter(int counter) {
    if (counter == m_refreshCounter)
        return;
    m_refreshCounter = counter;
    refreshProjects();
    m_tabs->setCurrentIndex(m_initialTab);
}

// Out-of-range tabs and the tab already recorded are ignored, so repeating a call does not move
// the user off a tab they picked by hand.
void ProjectsPage::setInitialTab(int tab) {
    if (tab < 0 || tab >= m_tabs->count() || tab == m_initialTab)
        return;
    m_initialTab = tab;
    m_tabs->setCurrentIndex(tab);
}

// Returns every card in the grid, not only those inside the viewport, but only when both the main
// page and the grid page are shown; otherwise it returns an empty list.
std::vector<const ProjectCard*> ProjectsPage::visibleCards() const {
    std::vector<const ProjectCard*> cards;
    if (m_content->currentIndex() == kGrid && m_root->currentIndex() == 1)
        for (const ProjectCard* card : m_grid->cards())
            cards.push_back(card);
    return cards;
}

// While the settings store loads, only the busy page is shown; the main page is never drawn with
// incomplete settings.
void ProjectsPage::render() {
    const auto state = m_context.stores.settingsBloc().state();
    if (state->isLoading) {
        m_root->setCurrentIndex(0);
        return;
    }
    m_root->setCurrentIndex(1);
    m_download->setVisible(!state->settings.fontesCordelsRemotas.isEmpty());
    renderContent();
    // The first listing starts right after the first build that finds none.
    if (!m_projects && !m_scanning)
        refreshProjects();
}

// Case-insensitive substring match on title or author; an empty query keeps every card. For
// example, "lua" keeps the title "A Lua Cheia" and also an author "Luana".
std::vector<CordelMetadata> ProjectsPage::filtered(const std::vector<CordelMetadata>& cards) const {
    const QString query = m_search->text().toLower();
    std::vector<CordelMetadata> kept;
    for (const CordelMetadata& card : cards)
        if (query.isEmpty() || card.titulo().toLower().contains(query) ||
            card.autor().toLower().contains(query))
            kept.push_back(card);
    return kept;
}

// An empty icon name hides the icon, and an empty subtitle hides the subtitle label.
void ProjectsPage::showMessage(const QString& iconName, const QString& title,
                               const QString& subtitle) {
    if (iconName.isEmpty()) {
        m_messageIcon->hide();
    } else {
        m_messageIcon->setPixmap(icons::get(iconName, QColor(0xBDBDBD)).pixmap(64, 64));
        m_messageIcon->show();
    }
    m_messageTitle->setText(title);
    m_messageSubtitle->setText(subtitle);
    m_messageSubtitle->setVisible(!subtitle.isEmpty());
    m_content->setCurrentIndex(kMessage);
    // Bumping the ticket makes any addCardBatch() still queued for the old list return at once,
    // before the grid is emptied.
    ++m_cardsTicket;
    m_pendingCards.clear();
    m_nextCard = 0;
    m_grid->setCards({});
}

// Takes a new ticket and empties the grid, then builds the first batch right away; the rest follow
// on later event-loop turns.
void ProjectsPage::showCards(const std::vector<CordelMetadata>& cards) {
    const quint64 ticket = ++m_cardsTicket;
    m_pendingCards = cards;
    m_nextCard = 0;
    m_grid->setCards({});
    m_content->setCurrentIndex(kGrid);
    addCardBatch(ticket);
}

// Builds cards until about 10 ms have passed, always at least one per call so the list keeps
// moving. For example, with cards that take about 1 ms each, 100 cards need roughly ten turns of
// the event loop, and input and painting run between them.
void ProjectsPage::addCardBatch(quint64 ticket) {
    if (ticket != m_cardsTicket)
        return; // another list is shown now
    constexpr qint64 kBatchMs = 10;
    QElapsedTimer clock;
    clock.start();
    std::vector<ProjectCard*> widgets;
    while (m_nextCard < m_pendingCards.size() && (widgets.empty() || clock.elapsed() < kBatchMs)) {
        const CordelMetadata& cordel = m_pendingCards[m_nextCard++];
        auto* card = new ProjectCard(cordel, m_grid);
        // The lambdas take the metadata by value because m_pendingCards is cleared once the list
        // is done.
        connect(card, &ProjectCard::abrir, this, [this, cordel] { abrirProjeto(cordel); });
        connect(card, &ProjectCard::detalhes, this, [this, cordel] { mostrarDetalhes(cordel); });
        // Shown here, so that its style (the costly part) counts in the batch's time.
        card->show();
        widgets.push_back(card);
    }
    m_grid->appendCards(widgets);
    if (m_nextCard < m_pendingCards.size()) {
        // A zero-delay timer hands control back to the event loop; the ticket travels with it so a
        // newer list can cancel this one.
        QTimer::singleShot(0, this, [this, ticket] { addCardBatch(ticket); });
    } else {
        m_pendingCards.clear();
        m_nextCard = 0;
    }
    // New cards may lie inside the viewport, so thumbnails are checked after every batch.
    scheduleThumbnails();
}

// Joins the many triggers (scrolling, layout, resizes, batches) into a single requestThumbnails()
// per event-loop turn.
void ProjectsPage::scheduleThumbnails() {
    if (m_thumbnailsScheduled)
        return;
    m_thumbnailsScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_thumbnailsScheduled = false;
        requestThumbnails();
    });
}

// Does nothing unless the grid page is current and the page is visible, so hidden tabs never start
// decoding.
void ProjectsPage::requestThumbnails() {
    if (m_content->currentIndex() != kGrid || !isVisible())
        return;
    // The part of the grid on screen, and a screen's height above and below it; pictures of
    // cards more than three screens away are let go.
    QWidget* viewport = m_gridScroll->viewport();
    // The viewport's origin mapped into grid coordinates gives the visible strip. For example,
    // with a 600-pixel viewport scrolled to grid y 1000, `shown` is 1000–1600, `wanted` is
    // 400–2200 and `kept` is -800–3400.
    const QRect shown(m_grid->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    const QRect wanted = shown.adjusted(0, -shown.height(), 0, shown.height());
    const QRect kept = shown.adjusted(0, -3 * shown.height(), 0, 3 * shown.height());
    for (ProjectCard* card : m_grid->cards()) {
        // Pictures outside `kept` are released; cards inside `wanted` that still want a picture
        // are requested, and cards in between keep what they have.
        if (!card->geometry().intersects(kept)) {
            card->releaseThumbnail();
            continue;
        }
        if (!card->geometry().intersects(wanted) || !card->wantsThumbnail())
            continue;
        // Marked before the task starts, so the next pass does not queue a second decode for the
        // same size.
        card->thumbnailRequested();
        const QSize area = card->thumbnailArea();
        // The watcher is a child of the card and the connection's context is the card, so a card
        // deleted while decoding takes both with it and the result is never applied to it.
        auto* watcher = new QFutureWatcher<QImage>(card);
        connect(watcher, &QFutureWatcher<QImage>::finished, card, [watcher, card, area] {
            watcher->deleteLater();
            // A size asked for later wins; this picture would be the wrong size.
            if (card->thumbnailArea() == area)
                card->setThumbnail(watcher->result());
        });
        // The listing leaves the thumbnails in their packages: read on the worker with the
        // decoding.
        watcher->setFuture(QtConcurrent::run(
            [repository = m_repository, cordel = card->cordel(), area] {
                // An absent thumbnail goes in as empty bytes, which the decode treats as
                // unreadable, so the card shows its icon.
                const std::optional<QByteArray> bytes =
                    cordel.thumbnailInPackage() ? repository->readThumbnail(cordel.path())
                                                : cordel.thumbnail();
                return ProjectCard::decodeThumbnail(bytes.value_or(QByteArray()), area);
            }));
    }
}

// Recentes is handled before the scanning check so it does not wait for the project listing. The
// other tabs show progress until a listing exists and while a new one runs.
void ProjectsPage::renderContent(bool readRecentes) {
    if (m_root->currentIndex() != 1)
        return;
    const bool hasProjects = m_projects && !m_projects->empty();
    m_searchBox->setVisible(hasProjects);
    const bool searching = !m_search->text().isEmpty();
    const int tab = m_tabs->currentIndex();

    if (tab == Recentes) {
        renderRecentes(readRecentes, searching);
        return;
    }

    if (m_scanning || !m_projects) {
        m_content->setCurrentIndex(kProgress);
        return;
    }
    if (m_projects->empty()) {
        showMessage(QStringLiteral("folder_open"), QStringLiteral("Nenhum projeto encontrado."),
                    QStringLiteral("Verifique o caminho de armazenamento nas configurações."));
        return;
    }
    std::vector<CordelMetadata> ofTab;
    for (const CordelMetadata& card : *m_projects) {
        // Meus Cordéis keeps cards that are neither templates nor downloaded, Modelos keeps
        // templates, and the remaining tab keeps downloaded cards; a downloaded template therefore
        // shows in both Modelos and Baixados.
        const bool wanted = tab == MeusCordeis ? !card.isTemplate() && !card.isDownloaded()
                            : tab == Modelos   ? card.isTemplate()
                                               : card.isDownloaded();
        if (wanted)
            ofTab.push_back(card);
    }
    const std::vector<CordelMetadata> cards = filtered(ofTab);
    // An empty result while searching gets the "no match" message; without a search, the tab's own
    // empty message is shown.
    if (!cards.empty()) {
        showCards(cards);
    } else if (searching) {
        showMessage(QStringLiteral("error"),
                    QStringLiteral("Nenhum projeto correspondente encontrado."),
                    QStringLiteral("Tente buscar por outro termo."));
    } else {
        showMessage(QStringLiteral("book"),
                    tab == Modelos ? QStringLiteral("Nenhum modelo salvo.")
                                   : QStringLiteral("Nenhum cordel autoral criado."),
                    {});
    }
}

// The recent paths come from the settings store. Until a read made for exactly these paths has
// arrived, the progress page is shown, so a stale list from older paths is never displayed.
void ProjectsPage::renderRecentes(bool readRecentes, bool searching) {
    const QStringList paths = m_context.stores.settingsBloc().state()->settings.recentes;
    if (paths.isEmpty()) {
        m_recentCards.reset();
        showMessage(QStringLiteral("history"), QStringLiteral("Nenhum cordel aberto recentemente."),
                    {});
        return;
    }
    // A read starts on every render that asks for one; peekRecentes() calls back with readRecentes
    // false so it does not start another read.
    if (readRecentes)
        peekRecentes(paths);
    if (!m_recentCards || m_recentCardsFor != paths) {
        m_content->setCurrentIndex(kProgress);
        return;
    }
    // Every recent path may have been skipped (missing or unreadable), which leaves an empty list
    // and the empty-history message.
    if (m_recentCards->empty()) {
        showMessage(QStringLiteral("history"), QStringLiteral("Nenhum cordel aberto recentemente."),
                    {});
        return;
    }
    const std::vector<CordelMetadata> cards = filtered(*m_recentCards);
    if (cards.empty() && searching) {
        showMessage(QStringLiteral("error"),
                    QStringLiteral("Nenhum projeto correspondente encontrado."),
                    QStringLiteral("Tente buscar por outro termo."));
        return;
    }
    showCards(cards);
}

// An empty storage path does nothing. The ticket lets a later call override this one: a stale
// listing returns without touching m_scanning, which the newer listing clears.
QCoro::Task<> ProjectsPage::refreshProjects() {
    const QString folder = m_context.stores.settingsBloc().state()->settings.storagePath;
    if (folder.isEmpty())
        co_return;
    QPointer<ProjectsPage> self(this);
    const quint64 ticket = ++m_lastListing;
    m_scanning = true;
    renderContent();
    log::info(QStringLiteral("Escaneando projetos em: ") + folder);
    std::shared_ptr<const CordelRepository> repository = m_repository;
    std::optional<std::vector<CordelMetadata>> listed;
    QString failure;
    try {
        // Thumbnails stay in the packages until their cards come into view.
        QFuture<std::vector<CordelMetadata>> listing = QtConcurrent::run([repository, folder] {
            return repository->listLocalProjects(folder,
                                                 CordelRepository::Thumbnails::LeftInPackage);
        });
        // An exception thrown in the worker comes back at co_await and is caught below; the
        // QPointer checked afterwards tells whether the page survived the wait.
        listed = co_await listing;
    } catch (...) {
        failure = errorLogText(std::current_exception());
    }
    if (!self || ticket != m_lastListing)
        co_return; // gone, or a newer listing decides what is shown
    // A failed listing keeps the previous list and is only logged.
    if (listed)
        m_projects = std::move(*listed);
    else
        log::warning(QStringLiteral("Erro ao escanear projetos: ") + failure);
    m_scanning = false;
    renderContent();
}

// Files that no longer exist are skipped, and a file that fails to read is logged and skipped, so
// one bad recent file does not empty the tab.
QCoro::Task<> ProjectsPage::peekRecentes(QStringList paths) {
    QPointer<ProjectsPage> self(this);
    const quint64 ticket = ++m_lastPeek;
    std::shared_ptr<const CordelRepository> repository = m_repository;
    QFuture<std::vector<CordelMetadata>> peeking = QtConcurrent::run([repository, paths] {
        std::vector<CordelMetadata> cards;
        for (const QString& path : paths) {
            if (!QFileInfo(path).isFile())
                continue;
            try {
                if (std::optional<CordelMetadata> card = repository->peekCrdMetadata(path))
                    cards.push_back(std::move(*card));
            } catch (...) {
                log::warning(QStringLiteral("Erro ao ler metadados do recente ") + path +
                             QStringLiteral(": ") + errorLogText(std::current_exception()));
            }
        }
        return cards;
    });
    std::vector<CordelMetadata> cards = co_await peeking;
    if (!self || ticket != m_lastPeek)
        co_return;
    m_recentCards = std::move(cards);
    // The paths are stored with the result so that renderRecentes() can tell whether it belongs to
    // the current settings.
    m_recentCardsFor = paths;
    // Shown without reading again: the reading was for this very build.
    if (m_tabs->currentIndex() == Recentes)
        renderContent(false);
}

// Templates are loaded with comoModelo set; the navigation callback is optional and is only called
// when one was given.
void ProjectsPage::abrirProjeto(const CordelMetadata& cordel) {
    m_context.stores.editorBloc().add(
        CarregarProjeto{.arquivo = cordel.path(), .comoModelo = cordel.isTemplate()});
    if (m_onNavigate)
        m_onNavigate(1);
}

// The metadata is taken by value because the coroutine outlives the caller's reference. The dialog
// is tracked by QPointer since it may be destroyed during the wait; only an accepted dialog on a
// page that still exists opens the project.
QCoro::Task<> ProjectsPage::mostrarDetalhes(CordelMetadata cordel) {
    QPointer<ProjectsPage> self(this);
    QPointer<ProjectDetailsDialog> dialog = new ProjectDetailsDialog(cordel, this);
    auto shown = openDialog(dialog);
    const int result = co_await shown;
    if (dialog)
        dialog->deleteLater();
    if (self && result == QDialog::Accepted)
        abrirProjeto(cordel);
}

// A cancelled dialog gives nullopt and nothing is created.
QCoro::Task<> ProjectsPage::novoCordel() {
    QPointer<ProjectsPage> self(this);
    auto asked = MetadataDialog::ask(this, MetadataInput::novo());
    const std::optional<MetadataResult> result = co_await asked;
    if (!self || !result)
        co_return;
    m_context.stores.editorBloc().add(
        novoCordelEvent(*result, m_context.stores.settingsBloc().state()->settings));
    if (m_onNavigate)
        m_onNavigate(1);
}

// For example, 3 downloaded, 1 existing and 2 warnings gives "Download concluído: 3 baixado(s), 1
// já existente(s). (2 aviso(s))", the first warning on the next line, and a "Ver os 2 avisos"
// button.
void ProjectsPage::mostrarResultado(const SyncResult& result) {
    const QString counts = QStringLiteral("Download concluído: %1 baixado(s), %2 já existente(s).")
                               .arg(result.downloadedCount)
                               .arg(result.existingCount);
    if (result.warnings.isEmpty()) {
        SnackBar::showMessage(this, counts);
        return;
    }
    // The first reason is read on the bar, the others in the list its button opens; a run that
    // got nothing says so instead of "concluído".
    const bool nothing = result.downloadedCount == 0 && result.existingCount == 0;
    const QString summary =
        nothing ? QStringLiteral("Nenhum cordel pôde ser baixado.")
                : counts + QStringLiteral(" (%1 aviso(s))").arg(result.warnings.size());
    SnackBar::Options options;
    if (nothing)
        options.background = theme::scheme().error;
    options.durationMs = kWarningSnackMs;
    options.closeButton = true;
    // With a single warning the bar already shows it in full, so no list button is added.
    if (result.warnings.size() > 1) {
        options.actionText = QStringLiteral("Ver os %1 avisos").arg(result.warnings.size());
        // The action can run after the page is gone, so it holds the page through a QPointer and
        // the warnings by value.
        options.onAction = [self = QPointer<ProjectsPage>(this), warnings = result.warnings] {
            if (self)
                self->mostrarAvisos(warnings);
        };
    }
    SnackBar::showMessage(this, summary + u'\n' + result.warnings.first(), options);
}

// The dialog may be destroyed during the wait, so it is only deleted when the pointer is still
// set.
QCoro::Task<> ProjectsPage::mostrarAvisos(QStringList warnings) {
    QPointer<SyncWarningsDialog> dialog = new SyncWarningsDialog(warnings, this);
    auto shown = openDialog(dialog);
    co_await shown;
    if (dialog)
        dialog->deleteLater();
}

// The settings are copied so that edits made while the download runs do not change where it
// writes. The veil blocks the body until the end, and progress messages update its label only
// while the page still exists.
QCoro::Task<> ProjectsPage::sincronizarFontesExternas() {
    // One run at a time: two runs would write the same files.
    if (m_syncing)
        co_return;
    const SettingsModel settings = m_context.stores.settingsBloc().state()->settings;
    if (settings.storagePath.isEmpty()) {
        SnackBar::showMessage(this, QStringLiteral("Diretório de armazenamento não configurado."));
        co_return;
    }
    if (settings.fontesCordelsRemotas.isEmpty()) {
        SnackBar::showMessage(
            this, QStringLiteral("Nenhuma fonte remota configurada nas Configurações."));
        co_return;
    }
    QPointer<ProjectsPage> self(this);
    m_syncing = true;
    m_syncStatus = QStringLiteral("Conectando às fontes remotas...");
    m_veilStatus->setText(m_syncStatus);
    placeVeil();
    m_veil->show();

    QString failure;
    bool failed = false;
    try {
        CordelRemoteSourceService service(std::make_shared<QNetworkAccessManager>());
        auto run = service.sincronizarFontes(settings.storagePath, settings.fontesCordelsRemotas,
                                             [self](const QString& message, double) {
                                                 if (!self)
                                                     return;
                                                 self->m_syncStatus = message;
                                                 self->m_veilStatus->setText(message);
                                             });
        // After a successful run, the project list is read again and awaited, so the downloaded
        // tab already holds the new files when it is selected.
        const SyncResult result = co_await run;
        if (self) {
            auto refresh = refreshProjects();
            co_await refresh;
        }
        if (self) {
            mostrarResultado(result);
            m_tabs->setCurrentIndex(Baixados);
        }
    } catch (...) {
        failed = true;
        failure = errorText(std::current_exception());
    }
    // If the page is gone, the method returns without touching any member.
    if (!self)
        co_return;
    m_syncing = false;
    m_veil->hide();
    if (failed) {
        log::warning(QStringLiteral("Erro ao baixar fontes externas"), failure);
        QPointer<SyncErrorDialog> dialog =
            new SyncErrorDialog(QString(failure).remove(QStringLiteral("Exception: ")), this);
        auto shown = openDialog(dialog);
        co_await shown;
        if (dialog)
            dialog->deleteLater();
    }
}

} // namespace trovaleza
