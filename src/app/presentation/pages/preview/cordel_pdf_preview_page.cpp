/*
 * Generates the PDF of one booklet for one print product, saves it beside the booklet's package
 * and shows its pages. The constructor builds the title bar and the body, then starts the first
 * generation through carregarPdf. Each generation reads the settings, asks CordelPdfService for a
 * document and turns it into bytes. It starts the automatic save on the one-thread pool, then
 * opens the bytes through the printing plug-in and hands PreviewPageList the page sizes and a
 * renderer. Every generation carries a number, and results that come back after a newer generation
 * started or after the page was destroyed are dropped. render() derives the body view, badge,
 * protection switch and open button from m_loading, m_error, m_bytes and m_choice, while
 * renderZoom mirrors m_zoom to the zoom buttons and the list.
 */
#include "presentation/pages/preview/cordel_pdf_preview_page.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/memory/free_memory.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/utils/clean_title.h"
#include "platform/launcher_plugin.h"
#include "platform/printing_plugin.h"
#include "presentation/dialogs/print/cordel_print_dialog.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/labels.h"
#include "presentation/kit/theme.h"
#include "presentation/pages/preview/preview_page_list.h"
#include "presentation/shell_context.h"
#include "presentation/snack_bar.h"
#include "presentation/store_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>

namespace trovaleza {

namespace {

// The indices the three body widgets are inserted at in buildBody; render chooses among them by
// these values.
enum BodyView { kLoadingView = 0, kErrorView = 1, kPagesView = 2 };

// A flat title-bar button whose tooltip doubles as its accessible name, with a 22-pixel icon.
QToolButton* titleAction(const QIcon& icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    return button;
}

// Icons of the title bar are drawn from the current theme's onSurface and outline colours at size
// 22.
QIcon barIcon(const QString& name) {
    const theme::Scheme& s = theme::scheme();
    return icons::bar(name, s.onSurface, s.outline, 22);
}

// The tip states the current protection state and what a click will do; render calls it with the
// choice of the moment.
QString protectionTip(bool on) {
    return on ? QStringLiteral("Proteção contra cópia de texto: ATIVADA (Clique para desativar)")
              : QStringLiteral("Proteção contra cópia de texto: DESATIVADA (Clique para ativar)");
}

// "Pré-visualizar …: " and the booklet's title on one line.
ElidedLabel* previewTitle(const CordelModel& cordel, TipoEnum tipo, QWidget* parent) {
    // Line breaks in a title become spaces, so a two-line title still fits the single elided line.
    QString titulo = cordel.capa->titulo;
    titulo.replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto* title =
        new ElidedLabel((tipo == TipoEnum::ebook ? QStringLiteral("Pré-visualizar Ebook: ")
                                                 : QStringLiteral("Pré-visualizar Impressão: ")) +
                            titulo,
                        parent);
    title->setObjectName(QStringLiteral("PreviewTitle"));
    QFont titleFont = title->font();
    // 1.25 times the inherited point size, so an 8 pt base becomes 10 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    title->setFont(titleFont);
    return title;
}

// The busy bar and its line while the PDF is made.
QWidget* loadingView(QWidget* parent) {
    auto* loading = new QWidget(parent);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    auto* progress = new QProgressBar(loading);
    // A range of 0 to 0 turns QProgressBar into an indeterminate busy indicator, since no progress
    // is reported during generation.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(220);
    loadingLayout->addWidget(progress, 0, Qt::AlignHCenter);
    auto* loadingText = plainLine(QStringLiteral("Processando visualização do PDF..."), loading);
    loadingText->setAlignment(Qt::AlignCenter);
    loadingText->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    loadingLayout->addSpacing(12);
    loadingLayout->addWidget(loadingText);
    loadingLayout->addStretch(1);
    return loading;
}

// What writeExport hands back from the save pool's thread: written, or the error text to log.
struct SaveOutcome {
    bool written = false;
    QString error;
};

// Writes the whole file or leaves the old one: the bytes go to a temporary file that replaces
// the target only once complete.
SaveOutcome writeExport(const QString& path, const QByteArray& bytes) {
    // The product folder, such as the "ebook" folder beside the package, is created first; mkpath
    // also succeeds when it already exists.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return {false, QStringLiteral("não foi possível criar a pasta %1").arg(folder)};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, fileErrorText(file)};
    // A short write counts as a failure; the error text is read before cancelWriting discards the
    // temporary file, so the old target stays untouched.
    if (file.write(bytes) != bytes.size()) {
        const QString error = fileErrorText(file);
        file.cancelWriting();
        return {false, error};
    }
    // commit puts the complete temporary file in place of the target; if it fails, the previous
    // file remains.
    if (!file.commit())
        return {false, fileErrorText(file)};
    return {true, {}};
}

} // namespace

// Both a working folder and a package path are needed; either one missing or empty gives none, and
// salvarPdfAutomaticamente then skips the save.
std::optional<QString> CordelPdfPreviewPage::exportPath(const CordelModel& cordel, TipoEnum tipo) {
    if (!cordel.baseDir || cordel.baseDir->isEmpty() || !cordel.path || cordel.path->isEmpty())
        return std::nullopt;
    // Products go to a subfolder next to the package file: "ebook" for the ebook, "imprimir" for
    // every other tipo; the file name is the cleaned title, "_", tipoFileWord and ".pdf".
    const QString folder =
        QFileInfo(*cordel.path).absolutePath() + QLatin1Char('/') +
        (tipo == TipoEnum::ebook ? QStringLiteral("ebook") : QStringLiteral("imprimir"));
    return folder + QLatin1Char('/') + cleanTitle(cordel.capa->titulo) + QLatin1Char('_') +
           tipoFileWord(tipo) + QStringLiteral(".pdf");
}

// Spaces become underscores, so the title "A Seca" as ebook gives "A_Seca_ebook.pdf"; the other
// tipos use tipoPreviewLabel's word instead of "ebook".
QString CordelPdfPreviewPage::shareNameFor(const CordelModel& cordel, TipoEnum tipo) {
    QString name = cordel.capa->titulo;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name += QLatin1Char('_') +
            (tipo == TipoEnum::ebook ? QStringLiteral("ebook") : tipoPreviewLabel(tipo)) +
            QStringLiteral(".pdf");
    // The name becomes a file of its own: no folder separators, no control characters.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return name;
}

// Keeps the settings bloc by reference and the plug-ins and assets as copies of the context's
// handles. The layout must exist before render and renderZoom, which write to the widgets that
// buildTitleBar and buildBody create.
CordelPdfPreviewPage::CordelPdfPreviewPage(const ShellContext& context, CordelModel cordel,
                                           TipoEnum tipo, std::optional<QByteArray> capaImage,
                                           std::optional<QByteArray> contraCapaImage,
                                           QWidget* parent)
    : QWidget(parent), m_settingsBloc(context.stores.settingsBloc()), m_printing(context.printing),
      m_launcher(context.launcher), m_assets(context.assets), m_cordel(std::move(cordel)),
      m_tipo(tipo), m_capaImage(std::move(capaImage)),
      m_contraCapaImage(std::move(contraCapaImage)) {
    setObjectName(QStringLiteral("CordelPdfPreviewPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    // With a single worker, two generations' saves to the same exportPath never write at the same
    // time, and the one started last finishes last.
    m_savePool.setMaxThreadCount(1);
    // Computed once from the booklet and tipo; abrirNoProgramaPadrao shares the bytes under this
    // name.
    m_shareName = shareNameFor(m_cordel, m_tipo);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTitleBar());
    root->addWidget(buildBody(), 1);

    // m_loading starts true, so the first render shows the busy view; carregarPdf's task runs on
    // its own and is not awaited.
    render();
    renderZoom();
    carregarPdf();
}

QWidget* CordelPdfPreviewPage::buildTitleBar() {
    const theme::Scheme& s = theme::scheme();
    auto* titleBar = new QFrame(this);
    titleBar->setObjectName(QStringLiteral("TitleBar"));
    titleBar->setAutoFillBackground(true);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(8, 6, 12, 6);
    titleRow->setSpacing(4);
    auto* back = titleAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Voltar"),
                             titleBar);
    back->setObjectName(QStringLiteral("BackButton"));
    // The page does not close itself; whoever pushed it reacts to backRequested.
    connect(back, &QToolButton::clicked, this, &CordelPdfPreviewPage::backRequested);
    titleRow->addWidget(back);
    titleRow->addWidget(previewTitle(m_cordel, m_tipo, titleBar), 1);

    // Empty until render fills it; hidden while loading or on the error view.
    m_badge = plainLine(QString(), titleBar);
    m_badge->setObjectName(QStringLiteral("PageCountBadge"));
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; "
                                          "padding: 2px 10px; font-weight: bold;")
                               .arg(s.primaryContainer.name(), s.onPrimaryContainer.name()));
    titleRow->addWidget(m_badge);
    titleRow->addSpacing(8);
    addZoomButtons(titleBar, titleRow);
    titleRow->addSpacing(8);
    addFileActions(titleBar, titleRow);
    return titleBar;
}

void CordelPdfPreviewPage::addZoomButtons(QWidget* titleBar, QHBoxLayout* titleRow) {
    m_zoomOut = titleAction(barIcon(QStringLiteral("zoom_menos")), QStringLiteral("Diminuir Zoom"),
                            titleBar);
    // Each click moves the zoom by kZoomStep; ajustarZoom clamps it and snaps it to the limits.
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { ajustarZoom(-kZoomStep); });
    titleRow->addWidget(m_zoomOut);
    m_zoomText = new QPushButton(titleBar);
    m_zoomText->setObjectName(QStringLiteral("ZoomPercent"));
    m_zoomText->setProperty("textButton", true);
    m_zoomText->setToolTip(QStringLiteral("Restaurar zoom"));
    // Wide enough for "250%", the text at kMaxZoom, plus padding, so the row does not shift as the
    // percentage changes.
    m_zoomText->setMinimumWidth(
        m_zoomText->fontMetrics().horizontalAdvance(QStringLiteral("250%")) + 16);
    // Clicking the percentage puts the zoom back at 100%.
    connect(m_zoomText, &QPushButton::clicked, this, &CordelPdfPreviewPage::resetarZoom);
    titleRow->addWidget(m_zoomText);
    m_zoomIn = titleAction(barIcon(QStringLiteral("zoom_mais")), QStringLiteral("Aumentar Zoom"),
                           titleBar);
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { ajustarZoom(kZoomStep); });
    titleRow->addWidget(m_zoomIn);
}

void CordelPdfPreviewPage::addFileActions(QWidget* titleBar, QHBoxLayout* titleRow) {
    const theme::Scheme& s = theme::scheme();
    // Starts with the open lock and the "off" tip; the first render replaces both with the state
    // of m_choice.
    m_protection =
        titleAction(barIcon(QStringLiteral("cadeado_aberto")), protectionTip(false), titleBar);
    m_protection->setObjectName(QStringLiteral("ProtectionSwitch"));
    connect(m_protection, &QToolButton::clicked, this, &CordelPdfPreviewPage::alternarProtecao);
    titleRow->addWidget(m_protection);
    m_open = titleAction(barIcon(QStringLiteral("pdf")),
                         QStringLiteral("Abrir no leitor de PDF padrão"), titleBar);
    m_open->setObjectName(QStringLiteral("OpenButton"));
    // The returned task is discarded; the coroutine runs to its end on its own, as does the print
    // dialog's below.
    connect(m_open, &QToolButton::clicked, this, [this] { abrirNoProgramaPadrao(); });
    titleRow->addWidget(m_open);
    m_print = new QPushButton(icons::bar(QStringLiteral("imprimir"), s.onPrimary, s.outline, 20),
                              QStringLiteral("Imprimir"), titleBar);
    m_print->setProperty("filled", true);
    m_print->setObjectName(QStringLiteral("PrintButton"));
    connect(m_print, &QPushButton::clicked, this, [this] { abrirModalImpressao(); });
    titleRow->addSpacing(4);
    titleRow->addWidget(m_print);
}

// The body is a stack on a dark palette; the three views are inserted in ascending order into an
// empty stack, so each lands at its BodyView index.
QWidget* CordelPdfPreviewPage::buildBody() {
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("PreviewBody"));
    m_body->setAutoFillBackground(true);
    QPalette dark = m_body->palette();
    dark.setColor(QPalette::Window, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    m_body->setPalette(dark);
    m_body->insertWidget(kLoadingView, loadingView(m_body));
    // buildErrorView and buildPageList parent their widgets to m_body, which is assigned above.
    m_body->insertWidget(kErrorView, buildErrorView());
    m_body->insertWidget(kPagesView, buildPageList());
    return m_body;
}

QWidget* CordelPdfPreviewPage::buildErrorView() {
    auto* error = new QWidget(m_body);
    auto* errorLayout = new QVBoxLayout(error);
    errorLayout->setContentsMargins(32, 32, 32, 32);
    errorLayout->addStretch(1);
    auto* errorIcon = new QLabel(error);
    errorIcon->setPixmap(icons::get(QStringLiteral("error"), QColor(0xEF, 0x9A, 0x9A)).pixmap(56));
    errorLayout->addWidget(errorIcon, 0, Qt::AlignHCenter);
    m_errorLabel = plainLine(QString(), error);
    m_errorLabel->setObjectName(QStringLiteral("PreviewError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setStyleSheet(QStringLiteral("color: #EEEEEE; font-size: 11pt;"));
    errorLayout->addSpacing(12);
    errorLayout->addWidget(m_errorLabel);
    auto* retry = new QPushButton(QStringLiteral("Tentar Novamente"), error);
    retry->setProperty("filled", true);
    // A retry starts a new generation, exactly as a protection toggle does.
    connect(retry, &QPushButton::clicked, this, [this] { carregarPdf(); });
    errorLayout->addSpacing(16);
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    return error;
}

QWidget* CordelPdfPreviewPage::buildPageList() {
    // kPageWidth is the list's page width at zoom 1.
    m_list = new PreviewPageList(kPageWidth, m_body);
    connect(m_list, &PreviewPageList::zoomWheel, this,
            [this](double delta) { ajustarZoom(delta); });
    // The list emits page 0 once after each setPages. Both flags are set per generation in
    // carregarPdf, so the log line and the heap return each happen once per generation.
    connect(m_list, &PreviewPageList::pageShown, this, [this](int page) {
        if (page == 0 && m_firstPageUnannounced) {
            m_firstPageUnannounced = false;
            log::info(QStringLiteral("Pré-visualização: primeira página mostrada"));
        }
        if (page == 0 && m_giveBackAfterFirstPage) {
            m_giveBackAfterFirstPage = false;
            memory::giveBackFreedMemory();
        }
    });
    // A failure to draw any page replaces the pages with the error view; m_loading is already
    // false, so render picks kErrorView.
    connect(m_list, &PreviewPageList::renderFailed, this, [this](const QString& error) {
        m_error = QStringLiteral("Erro ao gerar visualização do PDF: ") + error;
        render();
    });
    return m_list;
}

// Blocks until a save already writing on the pool ends; its continuation then sees self gone and
// stops. The heap return is posted to the application object so it runs after this widget and its
// children are deleted.
CordelPdfPreviewPage::~CordelPdfPreviewPage() {
    // A save that is writing finishes; it cannot reach the screen any more.
    m_savePool.waitForDone();
    // Once the page pictures and the document are gone with the screen.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { memory::giveBackFreedMemory(); });
}

// Incrementing m_generation makes every older generation still awaiting see a mismatch and stop.
// The saved path and error of the previous run are cleared and the busy view shown.
QCoro::Task<> CordelPdfPreviewPage::carregarPdf() {
    QPointer<CordelPdfPreviewPage> self(this);
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    m_savedPath.reset();
    render();
    try {
        const SettingsModel settings = m_settingsBloc.state()->settings;
        // The setting is read only on the first generation; after that, the toggled value in
        // m_choice is kept across regenerations.
        if (!m_choice)
            m_choice = settings.protegerPdfContraCopia;
        PedidoPdf pedido;
        pedido.protect = *m_choice;
        // The cover pictures are passed for every product except conteudo.
        if (m_tipo != TipoEnum::conteudo) {
            pedido.capaPng = m_capaImage;
            pedido.contraCapaPng = m_contraCapaImage;
        }
        const CordelPdfService service(m_cordel, settings, m_assets);
        auto generating = service.gerarPdf(m_tipo, std::move(pedido));
        CordelPdfService::DocumentPtr document = co_await generating;
        // After each await: if the page was destroyed or a newer generation started, this one ends
        // silently, without loadFinished.
        if (!self || generation != m_generation)
            co_return;
        const QByteArray bytes = document->save();
        log::info(QStringLiteral("PDF gerado: %1 bytes").arg(bytes.size()));
        // The pictures and fonts the document was made from are no longer needed; what they
        // leave in the heap goes back once the first page shows, not while it is drawn.
        document.reset();
        // Setting m_bytes and rendering here enables the open button while the pages are still
        // opening.
        m_giveBackAfterFirstPage = true;
        m_bytes = bytes;
        render();
        // Started without awaiting, tagged with this generation, so the file is written while the
        // pages open.
        salvarPdfAutomaticamente(bytes, generation);

        // Without the printing plug-in, the throw lands in the catch below: the error view shows
        // even though the bytes exist and the save goes on.
        if (!m_printing)
            throw Error(QStringLiteral("a geração das imagens não está disponível"));
        // The pages are drawn as the list shows them, each at its card's size.
        auto opening = m_printing->openPdf(bytes);
        const std::shared_ptr<PdfPages> pages = co_await opening;
        if (!self || generation != m_generation)
            co_return;
        // A null page set gives zero pages and an empty list.
        QList<QSizeF> sizes;
        const int count = pages ? pages->pageCount() : 0;
        for (int page = 0; page < count; ++page)
            sizes << pages->pageSize(page);
        // m_loading is cleared before render, so the pages view and the badge with the count
        // appear.
        m_pageCount = count;
        m_loading = false;
        m_firstPageUnannounced = true;
        render();
        // The renderer captures the shared pointer, which keeps the PdfPages alive for as long as
        // the list holds the renderer.
        m_list->setPages(
            sizes, [pages](int page, QSize pixels) { return pages->renderPage(page, pixels); });
        // Focus is given on the next event-loop turn, once the stack switch has made the list
        // visible; the QPointer covers a list deleted in between.
        QTimer::singleShot(0, m_list, [list = QPointer<PreviewPageList>(m_list)] {
            if (list && list->isVisible())
                list->setFocus(Qt::OtherFocusReason);
        });
        emit loadFinished();
        co_return;
    } catch (...) {
        if (!self || generation != m_generation)
            co_return;
        const QString text = trovaleza::errorText(std::current_exception());
        log::warning(QStringLiteral("Erro ao gerar visualização do PDF"),
                     errorLogText(std::current_exception()));
        m_loading = false;
        m_error = QStringLiteral("Erro ao gerar visualização do PDF: ") + text;
    }
    render();
    emit loadFinished();
}

// Without a working folder, nothing is written, but saveFinished is still emitted so the end is
// signalled.
QCoro::Task<> CordelPdfPreviewPage::salvarPdfAutomaticamente(QByteArray bytes, quint64 generation) {
    QPointer<CordelPdfPreviewPage> self(this);
    if (!m_cordel.baseDir || m_cordel.baseDir->isEmpty()) {
        log::info(QStringLiteral("PDF não salvo: o cordel não tem pasta de trabalho"));
        emit saveFinished();
        co_return;
    }
    const std::optional<QString> path = exportPath(m_cordel, m_tipo);
    if (!path) {
        // Never beside the current folder: the booklet has no package file yet.
        log::info(QStringLiteral("PDF não salvo: o cordel ainda não foi salvo em um arquivo"));
        emit saveFinished();
        co_return;
    }
    // writeExport runs on the single save thread; this coroutine resumes on the page's thread when
    // it ends.
    auto future = QtConcurrent::run(&m_savePool, writeExport, *path, bytes);
    const SaveOutcome outcome = co_await future;
    // The outcome is logged before the self check, so it is recorded even when the page is already
    // gone.
    if (outcome.written)
        log::info(QStringLiteral("PDF salvo com sucesso"), *path);
    else
        log::warning(QStringLiteral("Falha ao salvar arquivo físico"), outcome.error);
    if (!self)
        co_return;
    // Only the current generation records its path; carregarPdf cleared m_savedPath, so a save
    // from an older generation that ends late leaves it empty.
    if (outcome.written && generation == m_generation)
        m_savedPath = *path;
    emit saveFinished();
}

// Prefers the saved file if it still exists on disk; otherwise it shares the in-memory bytes under
// m_shareName through the printing plug-in. Every failure becomes an error snack bar, shown only
// if the page still exists.
QCoro::Task<> CordelPdfPreviewPage::abrirNoProgramaPadrao() {
    QPointer<CordelPdfPreviewPage> self(this);
    const QString prefix = QStringLiteral("Não foi possível abrir o leitor padrão: ");
    try {
        if (m_savedPath && QFileInfo::exists(*m_savedPath)) {
            if (!m_launcher)
                throw Error(QStringLiteral("nenhum programa para abrir arquivos"));
            const QString path = *m_savedPath;
            auto opening = m_launcher->openFile(path);
            const bool opened = co_await opening;
            if (!opened && self)
                SnackBar::showError(this,
                                    prefix + QStringLiteral("nenhum programa abriu o arquivo"));
            co_return;
        }
        // Before any generation produced bytes, there is nothing to share.
        if (!m_bytes)
            throw Error(QStringLiteral("o PDF ainda não foi gerado"));
        if (!m_printing)
            throw Error(QStringLiteral("o compartilhamento não está disponível"));
        auto sharing = m_printing->sharePdf(*m_bytes, m_shareName);
        co_await sharing;
        co_return;
    } catch (...) {
        if (self)
            SnackBar::showError(this, prefix + trovaleza::errorText(std::current_exception()));
    }
}

// The dialog gets a copy of the settings with the protection flag replaced by this preview's
// choice, so printing matches what is shown; it deletes itself when closed.
QCoro::Task<> CordelPdfPreviewPage::abrirModalImpressao() {
    SettingsModel settings = m_settingsBloc.state()->settings;
    settings.protegerPdfContraCopia = m_choice.value_or(settings.protegerPdfContraCopia);
    auto* dialog = new CordelPrintDialog(m_cordel, m_tipo, m_capaImage, m_contraCapaImage,
                                         std::move(settings), m_printing, m_assets, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialog(dialog);
}

// Ignored during a generation, when render also disables the switch; otherwise it flips the
// choice, with none counting as off, and regenerates.
void CordelPdfPreviewPage::alternarProtecao() {
    if (m_loading)
        return;
    m_choice = !m_choice.value_or(false);
    carregarPdf();
}

// Example: from 1.0, ten steps up give about 2.4999…, which the snap turns into 2.5 so renderZoom
// disables zoom-in; from 1.0 down, 0.85, 0.7 and 0.55 are reached, and the next step clamps to
// 0.5.
void CordelPdfPreviewPage::ajustarZoom(double delta) {
    double zoom = std::clamp(m_zoom + delta, kMinZoom, kMaxZoom);
    // Steps of 0.15 add up to 2.4999…: count it as the limit.
    if (std::abs(zoom - kMaxZoom) < 1e-9)
        zoom = kMaxZoom;
    if (std::abs(zoom - kMinZoom) < 1e-9)
        zoom = kMinZoom;
    m_zoom = zoom;
    renderZoom();
}

void CordelPdfPreviewPage::resetarZoom() {
    m_zoom = 1.0;
    renderZoom();
}

// The percentage is rounded, so a zoom of 0.85 shows "85%" and 1.15 shows "115%".
void CordelPdfPreviewPage::renderZoom() {
    m_zoomOut->setEnabled(m_zoom > kMinZoom);
    m_zoomIn->setEnabled(m_zoom < kMaxZoom);
    m_zoomText->setText(QString::number(std::lround(m_zoom * 100)) + QLatin1Char('%'));
    m_list->setZoom(m_zoom);
}

// Loading wins over an error, and an error wins over the pages. The badge reads "1 página" for one
// page and "0 páginas" or "12 páginas" otherwise. The open button follows m_bytes, so it stays
// enabled on the error view once the bytes exist.
void CordelPdfPreviewPage::render() {
    const bool pagesShown = !m_loading && !m_error;
    m_body->setCurrentIndex(m_loading ? kLoadingView : m_error ? kErrorView : kPagesView);
    if (m_error)
        m_errorLabel->setText(*m_error);
    const int count = m_pageCount;
    m_badge->setText(QString::number(count) +
                     (count == 1 ? QStringLiteral(" página") : QStringLiteral(" páginas")));
    m_badge->setVisible(pagesShown);
    const bool on = m_choice.value_or(false);
    m_protection->setIcon(
        barIcon(on ? QStringLiteral("cadeado") : QStringLiteral("cadeado_aberto")));
    m_protection->setToolTip(protectionTip(on));
    m_protection->setEnabled(!m_loading);
    m_open->setEnabled(m_bytes.has_value());
}

} // namespace trovaleza
