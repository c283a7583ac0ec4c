#pragma once

#include "presentation/shell_context.h"

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QStackedLayout;

namespace trovaleza {

// Shows the Markdown text; pictures come from the assets, or from the network for http(s)
// addresses (fetched in the background and shown when they arrive). Links are never followed
// inside: the page hands them on.
class MarkdownBrowser : public QTextBrowser {
    Q_OBJECT
public:
    MarkdownBrowser(std::shared_ptr<const AssetBundle> assets, QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;

    // Addresses of network pictures asked for so far.
    const QList<QUrl>& requested() const { return m_requested; }

signals:
    void pictureArrived(const QUrl& url);

private:
    void fetch(const QUrl& url);

    std::shared_ptr<const AssetBundle> m_assets;
    QNetworkAccessManager* m_network = nullptr;
    QList<QUrl> m_requested;
};

// The home screen's "Sobre" tab: the about text shipped with the program, as Markdown.
class SobrePage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kAsset = "assets/contents/sobre.md";

    explicit SobrePage(const ShellContext& context, QWidget* parent = nullptr);

    MarkdownBrowser* browser() const { return m_browser; }
    // The loading error shown instead of the card, empty when none.
    QString errorText() const;
    bool isLoading() const { return m_loading; }

    // Opens a link's address outside the program; "Could not launch <url>" is logged on failure.
    QCoro::Task<> launchUrl(QUrl url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> load();
    void styleDocument();

    ShellContext m_context;
    QPixmap m_background;
    bool m_loading = true;
    QStackedLayout* m_states = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_card = nullptr;
    MarkdownBrowser* m_browser = nullptr;
};

} // namespace trovaleza
