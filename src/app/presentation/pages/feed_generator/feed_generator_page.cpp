/*
 * Builds the feed generator screen as a scrolling column of three cards between a title bar and a
 * bottom bar, and drives its slow steps as coroutines. The constructor builds every widget first;
 * render() then sets what is visible from m_items and the running-scan count, and renderItems()
 * rebuilds the rows. Picking a folder, pressing Enter in the folder field or editing the base
 * address all start escanearPasta(), which tags each scan with a ticket so only the newest result
 * reaches m_items. Preview, copy and save all read feedText(), and every coroutine checks a
 * QPointer after each await because the page may be destroyed meanwhile.
 */
#include "presentation/pages/feed_generator/feed_generator_page.h"

#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "presentation/kit/labels.h"
#include "presentation/pages/feed_generator/feed_preview_dialog.h"
#include "presentation/seams/file_chooser.h"
#include "presentation/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace trovaleza {

namespace {

// The edit is created without a parent and is owned by whichever widget it is later laid out in.
QLineEdit* field(const QString& objectName, const QString& placeholder, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// `parent` is both the Qt parent and the source of the style icon, so it must not be null.
QToolButton* titleAction(QStyle::StandardPixmap icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    return button;
}

} // namespace

FeedGeneratorPage::FeedGeneratorPage(std::optional<QString> initialFolder, FileChooser& files,
                                     QWidget* parent)
    : QWidget(parent), m_files(files) {
    setObjectName(QStringLiteral("FeedGeneratorPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The scan goes through this member, so escanearPasta() never calls the service directly; both
    // strings are moved into the call.
    m_scan = [this](QString folder, QString base) {
        return m_service.scanFolderForCrdFiles(std::move(folder), std::move(base));
    };

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Built before the scroll area so it stays on top, and before render(), which reads
    // m_titleActions.
    buildTitleBar(root);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    bodyLayout->setSpacing(16);
    scroll->setWidget(body);
    // Stretch 1 gives the scroll area all spare height, keeping both bars at their natural size.
    root->addWidget(scroll, 1);

    buildFolderCard(bodyLayout, initialFolder);
    buildCollectionCard(bodyLayout);
    buildItemsCard(bodyLayout);
    bodyLayout->addStretch(1);
    // Added to `root` after the scroll area, so it sits fixed below the scrolling cards.
    buildBottomBar(root);

    // Must come after all builders: render() dereferences every widget member, which are null
    // until then.
    render();
    // The scan coroutine is started and not awaited; the constructor returns as soon as the scan
    // first suspends.
    if (!m_pasta->text().trimmed().isEmpty())
        escanearPasta();
}

FeedGeneratorPage::~FeedGeneratorPage() = default;

// The back button and, while there are items, the three actions.
void FeedGeneratorPage::buildTitleBar(QVBoxLayout* root) {
    auto* titleBar = new QFrame(this);
    titleBar->setObjectName(QStringLiteral("TitleBar"));
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(8, 6, 8, 6);
    auto* back = titleAction(QStyle::SP_ArrowBack, QStringLiteral("Voltar"), titleBar);
    back->setObjectName(QStringLiteral("BackButton"));
    connect(back, &QToolButton::clicked, this, &FeedGeneratorPage::backRequested);
    titleRow->addWidget(back);
    auto* title = plainLabel(QStringLiteral("Gerador de Catálogo (Feed JSON)"), titleBar);
    title->setWordWrap(false);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setBold(true);
    title->setFont(titleFont);
    titleRow->addWidget(title, 1);
    // One container for the three actions, so render() can hide or show them together.
    m_titleActions = new QWidget(titleBar);
    auto* actions = new QHBoxLayout(m_titleActions);
    actions->setContentsMargins(0, 0, 0, 0);
    // Parented to the page here, then reparented to m_titleActions when the layout takes them.
    auto* ver = titleAction(QStyle::SP_FileDialogContentsView, QStringLiteral("Ver JSON"), this);
    auto* copiar =
        titleAction(QStyle::SP_FileDialogDetailedView, QStringLiteral("Copiar JSON"), this);
    auto* salvar =
        titleAction(QStyle::SP_DialogSaveButton, QStringLiteral("Salvar Arquivo JSON"), this);
    // Same handlers as the bottom bar, so the two sets of buttons cannot drift apart.
    connectFeedActions(ver, copiar, salvar);
    for (QToolButton* b : {ver, copiar, salvar})
        actions->addWidget(b);
    titleRow->addWidget(m_titleActions);
    root->addWidget(titleBar);
}

// 1. The folder.
void FeedGeneratorPage::buildFolderCard(QVBoxLayout* bodyLayout,
                                        const std::optional<QString>& initialFolder) {
    // Filled in by buildCard() through its reference parameter; it is only valid after that call.
    QVBoxLayout* card = nullptr;
    bodyLayout->addWidget(buildCard(QStringLiteral("1. Pasta dos Arquivos .crd"), card));
    card->addWidget(plainLabel(QStringLiteral("Selecione a pasta onde estão os arquivos .crd que "
                                              "farão parte deste catálogo:")));
    auto* folderRow = new QHBoxLayout;
    // With no initial folder the field starts empty, and the constructor then skips the first
    // scan.
    m_pasta = field(QStringLiteral("CampoPasta"), QStringLiteral("Caminho da Pasta"),
                    initialFolder.value_or(QString()));
    m_pasta->setToolTip(QStringLiteral("Caminho da Pasta"));
    folderRow->addWidget(m_pasta, 1);
    auto* selecionar = new QPushButton(QStringLiteral("Selecionar"));
    folderRow->addWidget(selecionar);
    card->addLayout(folderRow);
    // The returned task is dropped; the coroutine runs on by itself.
    connect(selecionar, &QPushButton::clicked, this, [this] { selecionarPasta(); });
    connect(m_pasta, &QLineEdit::returnPressed, this, [this] { escanearPasta(); });
}

// 2. The collection.
void FeedGeneratorPage::buildCollectionCard(QVBoxLayout* bodyLayout) {
    QVBoxLayout* card = nullptr;
    bodyLayout->addWidget(buildCard(QStringLiteral("2. Informações da Coleção"), card));
    card->addWidget(plainLabel(QStringLiteral("Nome da Coleção")));
    m_nome = field(QStringLiteral("CampoNome"), QStringLiteral("Ex: Cordéis de Domínio Público"),
                   QStringLiteral("Cordéis de Domínio Público"));
    card->addWidget(m_nome);
    card->addWidget(plainLabel(QStringLiteral("Descrição")));
    m_descricao = field(QStringLiteral("CampoDescricao"),
                        QStringLiteral("Ex: Acervo histórico de literatura de cordel"),
                        QStringLiteral("Acervo de literatura de cordel"));
    card->addWidget(m_descricao);
    card->addWidget(
        plainLabel(QStringLiteral("URL Base do Repositório (onde os .crd ficarão hospedados)")));
    m_baseUrl = field(QStringLiteral("CampoUrlBase"), QString::fromLatin1(kExampleBaseUrl),
                      QString::fromLatin1(kDefaultBaseUrl));
    card->addWidget(m_baseUrl);
    // Every keystroke in the address field starts a new scan, because each item's address depends
    // on the base. The ticket in escanearPasta() discards the results of the older scans. The
    // check is on the untrimmed text; a folder of only spaces is rejected later by
    // escanearPasta().
    connect(m_baseUrl, &QLineEdit::textChanged, this, [this] {
        if (!m_pasta->text().isEmpty())
            escanearPasta();
    });
    auto* note = plainLabel(QStringLiteral("A URL de cada cordel será gerada adicionando o nome do "
                                           "arquivo ao final desta base."));
    note->setStyleSheet(QStringLiteral("color: #616161;"));
    card->addWidget(note);
}

// 3. The booklets found.
void FeedGeneratorPage::buildItemsCard(QVBoxLayout* bodyLayout) {
    QVBoxLayout* card = nullptr;
    // Given an empty title because render() writes the count into it; the label is handed back
    // through m_countTitle.
    bodyLayout->addWidget(buildCard(QString(), card, &m_countTitle));
    m_scanProgress = new QProgressBar;
    m_scanProgress->setObjectName(QStringLiteral("ScanProgress"));
    // A 0..0 range makes the bar an indeterminate busy indicator.
    m_scanProgress->setRange(0, 0);
    m_scanProgress->setFixedSize(64, 8);
    m_scanProgress->setTextVisible(false);
    // Walks from the title label to the card's outer layout, whose first item is the heading row
    // made by buildCard(), and puts the bar beside the title. This depends on buildCard() adding
    // the heading row first.
    qobject_cast<QBoxLayout*>(m_countTitle->parentWidget()->layout()->itemAt(0)->layout())
        ->addWidget(m_scanProgress);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    card->addWidget(m_list);
    // Shown in place of the list only when there are no items and no scan is running.
    m_emptyText = plainLabel(QStringLiteral("Nenhum cordel carregado. Selecione uma pasta acima."));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(QStringLiteral("color: #757575; padding: 16px;"));
    card->addWidget(m_emptyText);
}

// Shown while there are items.
void FeedGeneratorPage::buildBottomBar(QVBoxLayout* root) {
    m_bottomBar = new QFrame(this);
    m_bottomBar->setObjectName(QStringLiteral("BottomBar"));
    auto* bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(16, 8, 16, 8);
    auto* preview = new QPushButton(QStringLiteral("Pré-visualizar"));
    auto* copy = new QPushButton(QStringLiteral("Copiar JSON"));
    auto* save = new QPushButton(QStringLiteral("Salvar feed.json"));
    save->setProperty("filled", true);
    bottom->addWidget(preview);
    bottom->addStretch(1);
    bottom->addWidget(copy);
    bottom->addWidget(save);
    connectFeedActions(preview, copy, save);
    root->addWidget(m_bottomBar);
}

void FeedGeneratorPage::connectFeedActions(QAbstractButton* preview, QAbstractButton* copy,
                                           QAbstractButton* save) {
    // Preview and save return tasks, so they are wrapped in lambdas that drop them; copiarJson()
    // returns nothing and connects directly.
    connect(preview, &QAbstractButton::clicked, this, [this] { mostrarPreview(); });
    connect(copy, &QAbstractButton::clicked, this, &FeedGeneratorPage::copiarJson);
    connect(save, &QAbstractButton::clicked, this, [this] { salvarArquivoJson(); });
}

// Lays out a bold heading row, then an empty body layout returned through `body`; `titleLabel`,
// when given, receives the heading label.
QWidget* FeedGeneratorPage::buildCard(const QString& title, QVBoxLayout*& body,
                                      QLabel** titleLabel) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("Card"));
    card->setStyleSheet(QStringLiteral("QFrame#Card { background: white; border: 1px solid "
                                       "#E0E0E0; border-radius: 12px; }"));
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(8);
    auto* label = plainLabel(title);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    auto* heading = new QHBoxLayout;
    heading->addWidget(label, 1);
    outer->addLayout(heading);
    if (titleLabel)
        *titleLabel = label;
    body = new QVBoxLayout;
    body->setSpacing(8);
    outer->addLayout(body);
    return card;
}

// Rebuilt on every call from the current items and the trimmed name and description.
QString FeedGeneratorPage::feedText() const {
    return CordelRemoteSourceService::generateFeedJson(m_items, m_nome->text().trimmed(),
                                                       m_descricao->text().trimmed());
}

// The one place that syncs visibility; call it after any change to m_items or m_scansRunning.
// During a rescan the list stays visible and still shows the previous items until the new result
// arrives.
void FeedGeneratorPage::render() {
    const bool hasItems = !m_items.isEmpty();
    m_titleActions->setVisible(hasItems);
    m_bottomBar->setVisible(hasItems);
    m_countTitle->setText(QStringLiteral("3. Cordéis Identificados (%1)").arg(m_items.size()));
    m_scanProgress->setVisible(isScanning());
    m_list->setVisible(hasItems || isScanning());
    m_emptyText->setVisible(!hasItems && !isScanning());
    renderItems();
}

void FeedGeneratorPage::renderItems() {
    // takeAt(0) until it returns null empties the layout, deleting each row and separator widget
    // and its layout item.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        const RemoteCordelItem& item = m_items[i];
        // Separators go only between rows: three items give two lines.
        if (i > 0) {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
            m_listLayout->addWidget(line);
        }
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("FeedItem"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 8, 0, 8);
        rowLayout->setSpacing(12);
        // Numbering shown to the user starts at 1.
        auto* number = plainLabel(QString::number(i + 1));
        number->setWordWrap(false);
        number->setAlignment(Qt::AlignCenter);
        number->setFixedSize(32, 32);
        number->setStyleSheet(QStringLiteral("background: #DDE1F9; color: #011B64; border-radius: "
                                             "16px; font-weight: bold;"));
        rowLayout->addWidget(number, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* titulo = plainLabel(item.titulo);
        QFont bold = titulo->font();
        bold.setBold(true);
        titulo->setFont(bold);
        texts->addWidget(titulo);
        // Empty author lists and genres get fallback text; authors ["A", "B"] show as "A, B".
        const QString autores = item.autores.isEmpty() ? QStringLiteral("Autor Desconhecido")
                                                       : item.autores.join(QStringLiteral(", "));
        const QString genero =
            item.genero.isEmpty() ? QStringLiteral("Não informado") : item.genero;
        auto* detail = plainLabel(QStringLiteral("Autor: ") + autores +
                                  QStringLiteral(" • Gênero: ") + genero);
        detail->setStyleSheet(QStringLiteral("color: #424242;"));
        texts->addWidget(detail);
        auto* url = plainLabel(QStringLiteral("URL: ") + item.url);
        url->setStyleSheet(QStringLiteral("color: #1565C0;"));
        url->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(url);
        rowLayout->addLayout(texts, 1);
        m_listLayout->addWidget(row);
    }
}

QCoro::Task<> FeedGeneratorPage::selecionarPasta() {
    // Checked after the await: the page may be destroyed while the folder chooser is open.
    QPointer<FeedGeneratorPage> self(this);
    const QString start = m_pasta->text();
    std::optional<QString> folder;
    // A chooser failure is only logged; `folder` stays empty and the method returns quietly.
    try {
        auto choice = m_files.chooseFolder(
            this, QStringLiteral("Selecione a pasta com os arquivos .crd"), start);
        folder = co_await choice;
    } catch (...) {
        log::warning(QStringLiteral("Erro ao abrir o seletor de pasta"),
                     errorLogText(std::current_exception()));
    }
    if (!self || !folder)
        co_return;
    // Blocks the field's signals while its text is set; the explicit call below then starts
    // exactly one scan.
    const QSignalBlocker quiet(m_pasta);
    m_pasta->setText(*folder);
    escanearPasta();
}

QCoro::Task<> FeedGeneratorPage::escanearPasta() {
    const QString folder = m_pasta->text().trimmed();
    // A blank folder returns before the counters change, so render() is not called.
    if (folder.isEmpty())
        co_return;
    QPointer<FeedGeneratorPage> self(this);
    // Each scan takes the next ticket. For example, if scans 1 and 2 start and scan 1 finishes
    // first, its ticket 1 no longer equals m_lastScan (2), so its result is dropped.
    const quint64 ticket = ++m_lastScan;
    // Counted before render() so the busy bar shows at once.
    ++m_scansRunning;
    render();
    std::optional<QList<RemoteCordelItem>> found;
    std::exception_ptr failure;
    try {
        auto scan = m_scan(folder, m_baseUrl->text());
        found = co_await scan;
    } catch (...) {
        failure = std::current_exception();
    }
    // If the page is gone no member may be touched, so the method returns before decrementing.
    if (!self)
        co_return;
    // Decremented before the ticket check, so each finished scan leaves the count, stale or not;
    // the bar stays visible while a newer scan still runs.
    --m_scansRunning;
    if (ticket != m_lastScan) {
        // A newer scan runs or has finished: its result is the one shown.
        render();
        co_return;
    }
    // On failure the previous items are kept, and the error is both logged and shown.
    if (failure) {
        log::warning(QStringLiteral("Erro ao escanear pasta"), errorLogText(failure));
        render();
        snack(QStringLiteral("Erro ao escanear pasta: ") + errorText(failure), true);
        co_return;
    }
    // `found` holds a value here, since only a thrown exception leaves it empty.
    m_items = std::move(*found);
    render();
    // An empty result still replaces the old items, so the list clears before the notice appears.
    if (m_items.isEmpty())
        snack(QStringLiteral("Nenhum arquivo .crd encontrado nesta pasta."));
}

void FeedGeneratorPage::copiarJson() {
    if (m_items.isEmpty()) {
        snack(QStringLiteral("Nenhum cordel detectado para gerar o JSON."));
        return;
    }
    QApplication::clipboard()->setText(feedText());
    // The message reports the number of items that went into the copied text.
    snack(QStringLiteral("JSON copiado com %1 cordel(is)!").arg(m_items.size()));
}

QCoro::Task<> FeedGeneratorPage::salvarArquivoJson() {
    if (m_items.isEmpty()) {
        snack(QStringLiteral("Nenhum cordel detectado para salvar."));
        co_return;
    }
    QPointer<FeedGeneratorPage> self(this);
    std::optional<QString> chosen;
    try {
        auto choice = m_files.saveFile(this, QStringLiteral("Salvar Arquivo de Feed JSON"),
                                       QStringLiteral("feed.json"), QStringLiteral("json"));
        chosen = co_await choice;
    } catch (...) {
        log::warning(QStringLiteral("Erro ao abrir o diálogo de salvar"),
                     errorLogText(std::current_exception()));
    }
    // A cancelled dialog, a chooser failure or an empty path all end silently.
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    QString path = *chosen;
    // The check ignores case: "feed.JSON" is kept, while "feed" becomes "feed.json".
    if (!path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        path += QStringLiteral(".json");
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // save leaves any existing file as it was.
    QSaveFile file(path);
    const QByteArray bytes = feedText().toUtf8();
    // A short write counts as failure too; the error text comes from the file object.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString error = file.errorString();
        log::warning(QStringLiteral("Erro ao salvar feed JSON em ") + path, error);
        snack(QStringLiteral("Erro ao salvar arquivo: ") + error, true);
        co_return;
    }
    snack(QStringLiteral("Arquivo salvo com sucesso em: ") + path);
}

QCoro::Task<> FeedGeneratorPage::mostrarPreview() {
    QPointer<FeedGeneratorPage> self(this);
    // The dialog gets the feed text as it is when opened; later edits do not change it.
    QPointer<FeedPreviewDialog> dialog = new FeedPreviewDialog(feedText(), this);
    bool copied = false;
    // `copied` lives in the coroutine frame, which stays alive across the await, so the lambda can
    // still set it while the dialog is open.
    connect(dialog, &FeedPreviewDialog::copiado, this, [&copied] { copied = true; });
    auto shown = openDialog(dialog);
    co_await shown;
    if (!self)
        co_return;
    // The dialog may already be gone; deleteLater() defers the deletion until control returns to
    // the event loop.
    if (dialog)
        dialog->deleteLater();
    if (copied)
        snack(QStringLiteral("JSON copiado para a área de transferência!"));
}

void FeedGeneratorPage::snack(const QString& text, bool error) {
    if (error)
        SnackBar::showError(this, text);
    else
        SnackBar::showMessage(this, text);
}

} // namespace trovaleza
