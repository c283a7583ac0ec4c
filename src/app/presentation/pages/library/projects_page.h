#pragma once

#include "data/models/cordel_metadata.h"
#include "presentation/shell_context.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace trovaleza {

class CordelRepository;
struct SyncResult;
class ProjectCard;
class ProjectGrid;

// The home screen's "Cordéis" tab: the booklet packages of the storage folder as cards on four
// sub-tabs ("Meus Cordéis", "Recentes", "Modelos", "Baixados"), with a search, reloading, a new
// booklet, a details dialog per card and the download of the catalogue feeds into "baixados".
class ProjectsPage : public QWidget {
    Q_OBJECT
public:
    enum Tab { MeusCordeis = 0, Recentes = 1, Modelos = 2, Baixados = 3 };

    // `onNavigate(1)` asks for the editor tab; any other value for the tab of that index.
    ProjectsPage(const ShellContext& context, std::function<void(int)> onNavigate,
                 QWidget* parent = nullptr);
    // Made with the home screen's counter and sub-tab of the moment; the first listing follows.
    ProjectsPage(const ShellContext& context, std::function<void(int)> onNavigate,
                 int refreshCounter, int initialTab, QWidget* parent = nullptr);
    ~ProjectsPage() override;

    // Raised by the home screen each time the tab is selected: the list reloads when it changes,
    // and the sub-tab `initialTab` is selected.
    void setRefreshCounter(int counter);
    int refreshCounter() const { return m_refreshCounter; }
    // Sub-tab the dashboard asked for: 0 "Meus Cordéis", 1 "Recentes", 2 "Modelos".
    void setInitialTab(int tab);
    int initialTab() const { return m_initialTab; }

    int currentTab() const;
    bool isScanning() const { return m_scanning; }
    bool isSyncing() const { return m_syncing; }
    QString syncStatus() const { return m_syncStatus; }
    // The last listing of the storage folder; none before the first one finished.
    const std::optional<std::vector<CordelMetadata>>& projects() const { return m_projects; }
    // The cards of the selected sub-tab made so far (after the search); a long list grows over
    // a few event-loop turns.
    std::vector<const ProjectCard*> visibleCards() const;
    ProjectGrid* grid() const { return m_grid; }
    // True once every card of the selected sub-tab is made.
    bool allCardsShown() const { return m_nextCard >= m_pendingCards.size(); }

private:
    friend class ProjectsPageTestAccess;

    QWidget* buildMain();
    // The page from top to bottom: the title bar, then below it the tabs, the search field,
    // the busy, message and card pages, and the download veil over them.
    QWidget* buildTitleBar(QWidget* main);
    QWidget* buildTabs();
    QWidget* buildSearchBox();
    QWidget* buildMessage();
    QWidget* buildGrid();
    void buildVeil();
    void render();
    // `readRecentes`: read the recent packages' cards again (every rebuild does).
    void renderContent(bool readRecentes = true);
    // The "Recentes" tab: the recent packages read in the background, then their cards.
    void renderRecentes(bool readRecentes, bool searching);
    void showMessage(const QString& iconName, const QString& title, const QString& subtitle);
    void showCards(const std::vector<CordelMetadata>& cards);
    // Makes the next cards of the list being shown for a few milliseconds, then gives way to
    // the event loop and goes on in its next turn.
    void addCardBatch(quint64 ticket);
    // Asks the worker pool for the thumbnails of the cards on screen or a screen away, once
    // per event-loop turn.
    void scheduleThumbnails();
    void requestThumbnails();
    std::vector<CordelMetadata> filtered(const std::vector<CordelMetadata>& cards) const;
    void placeVeil();

    QCoro::Task<> refreshProjects();
    QCoro::Task<> peekRecentes(QStringList paths);
    void abrirProjeto(const CordelMetadata& cordel);
    QCoro::Task<> mostrarDetalhes(CordelMetadata cordel);
    QCoro::Task<> novoCordel();
    QCoro::Task<> sincronizarFontesExternas();
    // The snack bar that ends a download run: the counts, and for a run with warnings the first
    // reason and a button that lists them all.
    void mostrarResultado(const SyncResult& result);
    QCoro::Task<> mostrarAvisos(QStringList warnings);
    // A reason takes longer to read than the counts alone.
    static constexpr int kWarningSnackMs = 12000;

    bool eventFilter(QObject* watched, QEvent* event) override;

    ShellContext m_context;
    std::function<void(int)> m_onNavigate;
    int m_refreshCounter = 0;
    int m_initialTab = 0;
    std::shared_ptr<const CordelRepository> m_repository;

    std::optional<std::vector<CordelMetadata>> m_projects;
    bool m_scanning = false;
    quint64 m_lastListing = 0;

    // The "Recentes" cards, read again at every rebuild; only the newest reading is applied.
    std::optional<std::vector<CordelMetadata>> m_recentCards;
    QStringList m_recentCardsFor;
    quint64 m_lastPeek = 0;

    // The cards still to be made for the list being shown.
    std::vector<CordelMetadata> m_pendingCards;
    std::size_t m_nextCard = 0;
    quint64 m_cardsTicket = 0;
    bool m_thumbnailsScheduled = false;

    bool m_syncing = false;
    QString m_syncStatus;

    QStackedWidget* m_root = nullptr;
    QToolButton* m_download = nullptr;
    QWidget* m_body = nullptr;
    QTabBar* m_tabs = nullptr;
    QWidget* m_searchBox = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_content = nullptr;
    QWidget* m_message = nullptr;
    QLabel* m_messageIcon = nullptr;
    QLabel* m_messageTitle = nullptr;
    QLabel* m_messageSubtitle = nullptr;
    QScrollArea* m_gridScroll = nullptr;
    ProjectGrid* m_grid = nullptr;
    QWidget* m_veil = nullptr;
    QLabel* m_veilStatus = nullptr;
};

} // namespace trovaleza
