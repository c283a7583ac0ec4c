/*
 * Shows the about text. SobrePage reads the Markdown asset on a worker thread, puts it into a
 * MarkdownBrowser and restyles its headings. It then switches its stacked layout from the loading
 * bar to the card, or to the error label when reading fails. MarkdownBrowser resolves the
 * document's pictures itself: asset paths are read from the bundle at once. An http or https
 * address is requested in the background, at most once per address, and added to the document when
 * it arrives. A clicked link is never followed inside the browser; the page hands it to the
 * platform launcher.
 */
#include "presentation/pages/about/sobre_page.h"

#include "core/assets/asset_bundle.h"
#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "data/services/font_catalog.h"
#include "platform/launcher_plugin.h"
#include "presentation/kit/theme.h"

#include <QCoro/QCoroFuture>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace trovaleza {
namespace {

// A transfer that stalls for 15 s is aborted and ends in an error, which the finished handler
// logs.
constexpr int kNetworkTimeoutMs = 15000;
// At most 10 MiB of a downloaded picture is read before decoding.
constexpr qint64 kMaxPictureBytes = 10 * 1024 * 1024;

// Only these two prefixes count as network addresses; everything else, including "resource:"
// names, is treated as an asset path.
bool isNetworkAddress(const QString& address) {
    return address.startsWith(QLatin1String("http://")) ||
           address.startsWith(QLatin1String("https://"));
}

} // namespace

MarkdownBrowser::MarkdownBrowser(std::shared_ptr<const AssetBundle> assets, QWidget* parent)
    : QTextBrowser(parent), m_assets(std::move(assets)) {
    // With both off, a click only emits anchorClicked, and the page's handler decides what opens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByMouse);
    // Keeps the text off the scroll bar.
    setViewportMargins(0, 0, 12, 0);
}

QVariant MarkdownBrowser::loadResource(int type, const QUrl& name) {
    // Only pictures are resolved here; any other resource type gets an empty variant.
    if (type != QTextDocument::ImageResource)
        return QVariant();
    const QString address = name.toString();
    // A network picture is empty at first and shows as missing until fetch() adds it. m_requested
    // is never cleared, so each address is downloaded at most once, even when its download fails.
    if (isNetworkAddress(address)) {
        if (!m_requested.contains(name)) {
            m_requested << name;
            fetch(name);
        }
        return QVariant();
    }
    QString asset = address;
    // "resource:assets/x.png" becomes "assets/x.png" before the bundle is asked.
    if (asset.startsWith(QLatin1String("resource:")))
        asset.remove(0, int(qstrlen("resource:")));
    // A missing asset is caught through the exception it throws and logged as not found; a file
    // that is found but does not decode is logged as invalid. Both give an empty variant.
    try {
        QImage image;
        if (image.loadFromData(m_assets->readBytes(asset)))
            return image;
        log::warning(QStringLiteral("Imagem inválida no texto"), asset);
    } catch (const std::exception&) {
        log::warning(QStringLiteral("Imagem não encontrada no texto"), asset);
    }
    return QVariant();
}

// The answer is handled by a slot on the browser (not a suspended wait), so a browser closed
// while a picture downloads leaves nothing behind: the reply goes with it.
void MarkdownBrowser::fetch(const QUrl& url) {
    // The network manager is made on the first network picture and parented to the browser, so a
    // text with only asset pictures never creates one.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setTransferTimeout(kNetworkTimeoutMs);
    }
    QNetworkRequest request(url);
    // Redirects are followed, except those from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // With the browser as context, the connection ends when the browser goes; reply and url are
    // captured so the handler knows which picture it is answering.
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        // Scheduled first so that every return path below still frees the reply.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            log::warning(QStringLiteral("Erro ao baixar imagem"), url.toString());
            return;
        }
        // A longer body is cut to that many bytes before decoding.
        const QByteArray bytes = reply->read(kMaxPictureBytes);
        QImage image;
        if (!image.loadFromData(bytes)) {
            log::warning(QStringLiteral("Imagem inválida"), url.toString());
            return;
        }
        // The picture is added under the very address the document asked for, so the next lookup
        // of that address finds it among the document's resources.
        document()->addResource(QTextDocument::ImageResource, url, image);
        // Lays the text out again with the picture's real size.
        document()->markContentsDirty(0, document()->characterCount());
        viewport()->update();
        // Emitted only after the picture is in the document and the relayout is requested.
        emit pictureArrived(url);
    });
}

SobrePage::SobrePage(const ShellContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("SobrePage"));
    const auto& s = theme::scheme();
    try {
        // A failed read leaves the pixmap null, and paintEvent then paints only the plain grey
        // backdrop.
        m_background.loadFromData(
            m_context.assets->readBytes(QStringLiteral("assets/images/fundo.png")));
    } catch (const std::exception&) {
        log::warning(QStringLiteral("Erro ao carregar imagem"),
                     QStringLiteral("assets/images/fundo.png"));
    }

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* titleBar = new QLabel(this);
    titleBar->setTextFormat(Qt::PlainText);
    titleBar->setText(QStringLiteral("Sobre o Trovaleza"));
    titleBar->setAlignment(Qt::AlignCenter);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setStyleSheet(QStringLiteral("#titleBar { background: %1; color: %2; font-size: "
                                           "15pt; font-weight: bold; padding: 14px; }")
                                .arg(s.surface.name(), s.onSurface.name()));
    col->addWidget(titleBar);

    auto* body = new QWidget(this);
    // Three pages, in the order added: the loading bar (index 0, shown first), the error label,
    // and the card's holder.
    m_states = new QStackedLayout(body);
    col->addWidget(body, 1);

    auto* loading = new QWidget(body);
    auto* l = new QVBoxLayout(loading);
    m_progress = new QProgressBar(loading);
    // A range of 0 to 0 turns the bar into a busy indicator with no progress value.
    m_progress->setRange(0, 0);
    m_progress->setFixedWidth(160);
    m_progress->setTextVisible(false);
    l->addWidget(m_progress, 0, Qt::AlignCenter);
    m_states->addWidget(loading);

    m_error = new QLabel(body);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_states->addWidget(m_error);

    auto* cardHolder = new QWidget(body);
    auto* h = new QHBoxLayout(cardHolder);
    h->setContentsMargins(16, 16, 16, 16);
    m_card = new QFrame(cardHolder);
    m_card->setObjectName(QStringLiteral("sobreCard"));
    m_card->setMaximumWidth(600);
    m_card->setStyleSheet(QStringLiteral("#sobreCard { background: white; border-radius: 14px; "
                                         "border: 1px solid %1; }")
                              .arg(s.outlineVariant.name()));
    auto* c = new QVBoxLayout(m_card);
    c->setContentsMargins(20, 16, 8, 16);
    m_browser = new MarkdownBrowser(m_context.assets, m_card);
    m_browser->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    // With the transparent stylesheet and no auto-fill, the card's white ground shows through the
    // text.
    m_browser->viewport()->setAutoFillBackground(false);
    c->addWidget(m_browser);
    h->addWidget(m_card);
    m_states->addWidget(cardHolder);

    connect(m_browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { launchUrl(url); });
    // Called last, after every widget it writes to exists; its task is not awaited, so it runs up
    // to its first co_await here and finishes later in the event loop.
    load();
}

QString SobrePage::errorText() const {
    return m_states->currentWidget() == m_error ? m_error->text() : QString();
}

QCoro::Task<> SobrePage::load() {
    // The QPointer tells whether the page was deleted during the wait; the bundle is copied into a
    // local shared pointer so the worker keeps it alive either way.
    QPointer<SobrePage> self(this);
    const auto assets = m_context.assets;
    QString text;
    std::optional<QString> failure;
    try {
        auto reading =
            QtConcurrent::run([assets] { return assets->readText(QString::fromLatin1(kAsset)); });
        // An exception thrown by readText on the worker reaches the catch below through the await.
        text = co_await std::move(reading);
    } catch (...) {
        failure = trovaleza::errorText(std::current_exception());
        log::warning(QStringLiteral("Erro ao carregar informações"),
                     errorLogText(std::current_exception()));
    }
    // A page deleted while the text was read is not touched again.
    if (!self)
        co_return;
    // Cleared in both outcomes, the error and the shown text.
    m_loading = false;
    if (failure) {
        m_error->setText(QStringLiteral("Erro ao carregar informações: ") + *failure);
        m_states->setCurrentWidget(m_error);
        co_return;
    }
    // styleDocument runs after setMarkdown because it restyles the blocks the Markdown reader has
    // just made; the card's parent is the holder page of the stack.
    m_browser->document()->setMarkdown(text);
    styleDocument();
    m_states->setCurrentWidget(m_card->parentWidget());
}

void SobrePage::styleDocument() {
    // Body 16 pt; headings in the product's font, at 24 and 20 pt for the first and second
    // level and 18 pt for the third, so every heading shares one face.
    const QString family = FontCatalog::qtFamily(QStringLiteral("Trovaleza"));
    QTextDocument* doc = m_browser->document();
    QFont body = doc->defaultFont();
    body.setPointSizeF(16);
    doc->setDefaultFont(body);
    QTextCursor cursor(doc);
    // Walks every block; only heading levels 1 to 3 are restyled, and level 0 marks a block that
    // is not a heading.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > 3)
            continue;
        // The Markdown reader sizes headings its own way (relative sizes that a point size does
        // not override): a heading gets a format of its own.
        cursor.setPosition(block.position());
        // One character in, charFormat() reads the heading's first character, whose foreground is
        // kept so a coloured heading stays coloured.
        cursor.movePosition(QTextCursor::NextCharacter);
        QTextCharFormat format;
        format.setFontWeight(QFont::Normal);
        format.setFontPointSize(level == 1 ? 24 : level == 2 ? 20 : 18);
        format.setFontFamilies({family});
        format.setForeground(cursor.charFormat().foreground());
        cursor.setPosition(block.position());
        // block.length() counts the block's separator, so the −1 selects exactly the heading's
        // text: a five-letter heading at position 10 has length 6 and is selected from 10 to 15.
        // setCharFormat replaces the reader's format instead of merging with it.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    m_browser->moveCursor(QTextCursor::Start);
}

// The address is taken by value, so the coroutine owns its copy while it waits. An empty address
// is ignored without a log; with no launcher, the link counts as not launched and is logged.
QCoro::Task<> SobrePage::launchUrl(QUrl url) {
    if (url.isEmpty())
        co_return;
    bool launched = false;
    if (m_context.launcher) {
        auto opening = m_context.launcher->openUrl(url);
        launched = co_await std::move(opening);
    }
    if (!launched)
        log::warning(QStringLiteral("Could not launch ") + url.toString());
}

void SobrePage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture is laid at 8 % opacity over the grey.
    theme::paintBackdrop(p, rect(), m_background, 0.08);
}

} // namespace trovaleza
