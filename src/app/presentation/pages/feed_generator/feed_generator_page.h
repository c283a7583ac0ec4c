#pragma once

#include "data/models/remote_cordel_feed.h"
#include "data/services/remote_catalog_service.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace trovaleza {

class FileChooser;

// Builds a catalogue feed out of a folder of ".crd" packages: the user picks the folder, names
// the collection, gives the web address the packages will be hosted under, checks the booklets
// found and previews, copies or saves the feed text. Shown as a full screen with a back button.
class FeedGeneratorPage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kDefaultBaseUrl = "https://example.com/cordeis/";
    static constexpr const char* kExampleBaseUrl = "https://example.com/minha-colecao/";

    // Scans `initialFolder` at once when it is not empty.
    FeedGeneratorPage(std::optional<QString> initialFolder, FileChooser& files,
                      QWidget* parent = nullptr);
    ~FeedGeneratorPage() override;

    const QList<RemoteCordelItem>& items() const { return m_items; }
    bool isScanning() const { return m_scansRunning > 0; }
    // The feed text of the items and the collection fields as they stand.
    QString feedText() const;

signals:
    // The back button: the screen asks to be closed.
    void backRequested();

private:
    friend class FeedGeneratorPageTestAccess;
    using Scan = std::function<QCoro::Task<QList<RemoteCordelItem>>(QString, QString)>;

    void buildTitleBar(QVBoxLayout* root);
    void buildFolderCard(QVBoxLayout* bodyLayout, const std::optional<QString>& initialFolder);
    void buildCollectionCard(QVBoxLayout* bodyLayout);
    void buildItemsCard(QVBoxLayout* bodyLayout);
    void buildBottomBar(QVBoxLayout* root);
    // The title bar's and the bottom bar's buttons do the same.
    void connectFeedActions(QAbstractButton* preview, QAbstractButton* copy, QAbstractButton* save);
    QWidget* buildCard(const QString& title, QVBoxLayout*& body, QLabel** titleLabel = nullptr);
    void render();
    void renderItems();

    QCoro::Task<> selecionarPasta();
    QCoro::Task<> escanearPasta();
    void copiarJson();
    QCoro::Task<> salvarArquivoJson();
    QCoro::Task<> mostrarPreview();
    void snack(const QString& text, bool error = false);

    FileChooser& m_files;
    CordelRemoteSourceService m_service;
    Scan m_scan;

    QList<RemoteCordelItem> m_items;
    int m_scansRunning = 0;
    // Only the result of the scan started last is shown.
    quint64 m_lastScan = 0;

    QLineEdit* m_pasta = nullptr;
    QLineEdit* m_nome = nullptr;
    QLineEdit* m_descricao = nullptr;
    QLineEdit* m_baseUrl = nullptr;
    QLabel* m_countTitle = nullptr;
    QProgressBar* m_scanProgress = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_emptyText = nullptr;
    QWidget* m_titleActions = nullptr;
    QWidget* m_bottomBar = nullptr;
};

} // namespace trovaleza
