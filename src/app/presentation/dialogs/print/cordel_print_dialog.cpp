/*
 * Builds the dialog that sends a booklet product to a printer: printer choice, which pages, a
 * summary, the copy count and copy protection. All choices live in members, and most handlers
 * change them and then call render(), which sets each widget's visibility, text and enabled state
 * from that state. carregarImpressoras lists the printers asynchronously, started from the
 * constructor. executarImpressao sends one print job per copy, each generating its PDF from copies
 * of the service and the request. While sending, render disables the controls, and both coroutines
 * use a QPointer to check whether the dialog was destroyed while they waited.
 */
#include "presentation/dialogs/print/cordel_print_dialog.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/labels.h"
#include "presentation/kit/theme.h"
#include "presentation/snack_bar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <set>

namespace trovaleza {

namespace {

// Page indexes of m_printerArea. They match the order of the insertWidget calls in
// buildPrinterSection, and render picks the page by them.
enum PrinterView { kListing = 0, kListError = 1, kNoPrinter = 2, kPrinterList = 3 };

// Bold single-line heading for the dialog's sections.
QLabel* heading(const QString& text, QWidget* parent = nullptr) {
    QLabel* label = plainLine(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Small, wrapped grey line for secondary text under headings and options.
QLabel* smallGrey(const QString& text, QWidget* parent = nullptr) {
    QLabel* label = plainLine(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 8.5pt;")
                             .arg(theme::scheme().onSurfaceVariant.name()));
    return label;
}

// Framed message box whose text colour also colours the border; used for the printer error and
// no-printer messages.
QLabel* box(const QColor& text, const QColor& back, QWidget* parent = nullptr) {
    QLabel* label = plainLine(QString(), parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %1; "
                                        "border-radius: 6px; padding: 8px 10px;")
                             .arg(text.name(), back.name()));
    return label;
}

// Thin horizontal rule in the outline colour, placed between the printer, pages and copies
// sections.
QFrame* divider(QWidget* parent = nullptr) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(theme::scheme().outlineVariant.name()));
    return line;
}

// Five-pointed star for the default printer, drawn into a 40×40 pixmap. Ten vertices alternate
// between outer radius 17 and inner radius 7.5, stepping 36° from straight up around the centre
// (20, 21). Vertex 0 is (20, 4); vertex 2 sits at −18°, about (36.2, 15.7).
QIcon starIcon(const QColor& color) {
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 17.0 : 7.5;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(20 + radius * std::cos(angle), 21 + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.fillPath(star, color);
    return QIcon(pixmap);
}

// The busy line shown while the printers are being listed.
QWidget* listingRow(QWidget* parent) {
    auto* listing = new QWidget(parent);
    auto* row = new QHBoxLayout(listing);
    row->setContentsMargins(0, 4, 0, 4);
    auto* progress = new QProgressBar(listing);
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(48, 8);
    row->addWidget(progress);
    row->addWidget(plainLine(QStringLiteral("Buscando impressoras disponíveis..."), listing), 1);
    return listing;
}

// One copy of the product with only the selected pages, as the bytes to print.
QCoro::Task<QByteArray> produzirCopia(CordelPdfService service, TipoEnum tipo, PedidoPdf pedido) {
    // service, tipo and pedido are taken by value, so this copy stays valid while the job runs,
    // whatever happens to the dialog.
    auto generating = service.gerarPdf(tipo, std::move(pedido));
    const CordelPdfService::DocumentPtr document = co_await generating;
    co_return document->save();
}

} // namespace

// Label for a page option, with the total page count; a total of 8 gives "Todas as páginas (1 a
// 8)". The odd and even labels list their pages through PageRangeParser::format.
QString pageRangeOptionLabel(PageRangeOption option, int total) {
    switch (option) {
    case PageRangeOption::todas:
        return QStringLiteral("Todas as páginas (1 a %1)").arg(total);
    case PageRangeOption::impares:
        return QStringLiteral("Apenas Ímpares / Frente (%1)")
            .arg(PageRangeParser::format(PageRangeParser::getImpares(total)));
    case PageRangeOption::pares:
        return QStringLiteral("Apenas Pares / Verso (%1)")
            .arg(PageRangeParser::format(PageRangeParser::getPares(total)));
    case PageRangeOption::personalizado:
        break;
    }
    // personalizado, and any value outside the enum, gets the plain label.
    return QStringLiteral("Personalizado");
}

QString pageRangeOptionSubtitle(PageRangeOption option) {
    switch (option) {
    case PageRangeOption::impares:
        return QStringLiteral("Ideal para imprimir o primeiro lado das folhas");
    case PageRangeOption::pares:
        return QStringLiteral("Ideal para imprimir o verso das folhas após virar");
    case PageRangeOption::todas:
    case PageRangeOption::personalizado:
        break;
    }
    // Only the odd and even options carry a subtitle; an empty string means none is shown.
    return {};
}

CordelPrintDialog::CordelPrintDialog(CordelModel cordel, TipoEnum tipo,
                                     std::optional<QByteArray> capaPng,
                                     std::optional<QByteArray> contraCapaPng,
                                     SettingsModel settings,
                                     std::shared_ptr<PrintingPlugin> printing, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::ignored), m_cordel(std::move(cordel)), m_tipo(tipo),
      m_capaPng(std::move(capaPng)), m_contraCapaPng(std::move(contraCapaPng)),
      m_settings(std::move(settings)), m_printing(std::move(printing)),
      m_service(m_cordel, m_settings), m_anchor(parent) {
    // Protection starts from the settings; the checkbox then changes only this dialog's copy.
    m_protect = m_settings.protegerPdfContraCopia;
    // Needed before the body is built, because the total label, the option labels and the check
    // that drops odd/even for one page all use it.
    m_total = m_service.getQuantidadeTotalPaginasPdf(tipoProductKey(m_tipo));

    setObjectName(QStringLiteral("CordelPrintDialog"));
    setWindowTitle(QStringLiteral("Imprimir ") + tipoKindWord(m_tipo));
    // Modal, so the window behind cannot be used while the dialog is open.
    setModal(true);
    setMaximumWidth(kMaxWidth);
    setMinimumWidth(440);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 16, 20, 16);
    root->setSpacing(12);
    root->addLayout(buildHeader());
    buildBody(root);
    root->addLayout(buildFooter());

    // This only checks Todas visually. idClicked is not emitted for checks made in code, so
    // setOption does not run here.
    if (QAbstractButton* first = m_options->button(int(PageRangeOption::todas)))
        first->setChecked(true);
    render();
    // Opens at the maximum width and 640 px tall; the body scrolls when that is too short.
    resize(kMaxWidth, 640);
    // Not awaited: the listing continues after the constructor returns, and render first shows the
    // busy row.
    carregarImpressoras();
}

// Icon, title and cover title, close button.
QHBoxLayout* CordelPrintDialog::buildHeader() {
    const theme::Scheme& s = theme::scheme();
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* headerIcon = new QLabel(this);
    headerIcon->setPixmap(
        icons::bar(QStringLiteral("imprimir"), s.primary, s.outline, 28).pixmap(28));
    header->addWidget(headerIcon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = heading(windowTitle(), this);
    title->setObjectName(QStringLiteral("PrintDialogTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    titles->addWidget(title);
    QString titulo = m_cordel.capa->titulo;
    // Line breaks in the cover title become spaces so that it fits on the single elided line.
    titulo.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_subtitle = new ElidedLabel(titulo, this);
    m_subtitle->setObjectName(QStringLiteral("PrintDialogSubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    // The close button rejects, like Cancelar; render disables it while sending.
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setToolTip(QStringLiteral("Fechar"));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close, 0, Qt::AlignTop);
    return header;
}

void CordelPrintDialog::buildBody(QVBoxLayout* root) {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(10);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    buildPrinterSection(body, layout);
    layout->addWidget(divider(body));
    buildPageChoice(body, layout);
    buildRangeField(body, layout);
    buildSummary(body, layout);
    layout->addWidget(divider(body));
    buildCopiesRow(body, layout);
    buildProtectRow(body, layout);
    layout->addStretch(1);
}

void CordelPrintDialog::buildPrinterSection(QWidget* body, QVBoxLayout* layout) {
    const theme::Scheme& s = theme::scheme();
    layout->addWidget(heading(QStringLiteral("Impressora Destino"), body));
    m_printerArea = new QStackedWidget(body);
    // Inserted with explicit indexes that match PrinterView, in increasing order, so the four
    // pages land at 0 to 3.
    m_printerArea->insertWidget(kListing, listingRow(m_printerArea));
    m_printerErrorLabel = box(s.error, palette::kRedBack, m_printerArea);
    m_printerErrorLabel->setObjectName(QStringLiteral("PrinterError"));
    m_printerArea->insertWidget(kListError, m_printerErrorLabel);
    QLabel* none = box(palette::kOrange, palette::kOrangeBack, m_printerArea);
    none->setObjectName(QStringLiteral("NoPrinter"));
    none->setText(QStringLiteral("Nenhuma impressora encontrada no sistema."));
    m_printerArea->insertWidget(kNoPrinter, none);
    m_printerBox = new QComboBox(m_printerArea);
    m_printerBox->setObjectName(QStringLiteral("PrinterBox"));
    m_printerBox->setIconSize(QSize(18, 18));
    // activated fires only on a user choice. The selected name comes from the item data, not the
    // displayed text, which may carry " (Padrão)".
    connect(m_printerBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_selectedPrinter = m_printerBox->itemData(index).toString();
        render();
    });
    m_printerArea->insertWidget(kPrinterList, m_printerBox);
    layout->addWidget(m_printerArea);
}

// The heading with the total, then one radio button per offered option.
void CordelPrintDialog::buildPageChoice(QWidget* body, QVBoxLayout* layout) {
    auto* pagesRow = new QHBoxLayout;
    pagesRow->addWidget(heading(QStringLiteral("Páginas para Imprimir"), body));
    pagesRow->addStretch(1);
    QLabel* total = smallGrey(QStringLiteral("Total: %1 folha(s)/página(s)").arg(m_total), body);
    total->setObjectName(QStringLiteral("TotalPages"));
    total->setWordWrap(false);
    pagesRow->addWidget(total);
    layout->addLayout(pagesRow);

    m_options = new QButtonGroup(this);
    for (PageRangeOption option : {PageRangeOption::todas, PageRangeOption::impares,
                                   PageRangeOption::pares, PageRangeOption::personalizado}) {
        // Odd and even are not offered with 0 or 1 page, so those radio ids may be missing from
        // m_options.
        if ((option == PageRangeOption::impares || option == PageRangeOption::pares) &&
            m_total <= 1)
            continue;
        auto* radio = new QRadioButton(pageRangeOptionLabel(option, m_total), body);
        // The button id is the PageRangeOption value, read back by idClicked and by
        // button(int(option)).
        m_options->addButton(radio, int(option));
        layout->addWidget(radio);
        const QString subtitle = pageRangeOptionSubtitle(option);
        if (!subtitle.isEmpty()) {
            QLabel* line = smallGrey(subtitle, body);
            line->setContentsMargins(26, 0, 0, 0);
            layout->addWidget(line);
        }
    }
    // A click on any radio goes through setOption, which stores the option, shows or hides the
    // custom range and revalidates it.
    connect(m_options, &QButtonGroup::idClicked, this,
            [this](int id) { setOption(PageRangeOption(id)); });
}

// The typed pages and their error, shown while "Personalizado" is chosen.
void CordelPrintDialog::buildRangeField(QWidget* body, QVBoxLayout* layout) {
    const theme::Scheme& s = theme::scheme();
    m_rangeArea = new QWidget(body);
    auto* rangeLayout = new QVBoxLayout(m_rangeArea);
    rangeLayout->setContentsMargins(26, 0, 0, 0);
    rangeLayout->setSpacing(4);
    m_rangeEdit = new QLineEdit(m_rangeArea);
    m_rangeEdit->setObjectName(QStringLiteral("RangeEdit"));
    m_rangeEdit->setPlaceholderText(QStringLiteral("Ex: 1-3, 5, 8-10"));
    // textEdited comes only from typing, not from setText, so setRangeText writing the text back
    // does not recurse.
    connect(m_rangeEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { setRangeText(text); });
    rangeLayout->addWidget(m_rangeEdit);
    m_rangeErrorLabel = plainLine(QString(), m_rangeArea);
    m_rangeErrorLabel->setObjectName(QStringLiteral("RangeError"));
    m_rangeErrorLabel->setWordWrap(true);
    m_rangeErrorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(s.error.name()));
    rangeLayout->addWidget(m_rangeErrorLabel);
    layout->addWidget(m_rangeArea);
}

void CordelPrintDialog::buildSummary(QWidget* body, QVBoxLayout* layout) {
    const theme::Scheme& s = theme::scheme();
    m_summary = plainLine(QString(), body);
    m_summary->setObjectName(QStringLiteral("Summary"));
    m_summary->setWordWrap(true);
    m_summary->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; "
                                            "padding: 8px 10px;")
                                 .arg(s.secondaryContainer.name(), s.onSecondaryContainer.name()));
    layout->addWidget(m_summary);
}

void CordelPrintDialog::buildCopiesRow(QWidget* body, QVBoxLayout* layout) {
    const theme::Scheme& s = theme::scheme();
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(heading(QStringLiteral("Número de Cópias:"), body));
    copiesRow->addStretch(1);
    m_minus = new QToolButton(body);
    m_minus->setObjectName(QStringLiteral("CopiesMinus"));
    m_minus->setIcon(icons::get(QStringLiteral("remove_circle"), s.primary));
    m_minus->setIconSize(QSize(24, 24));
    m_minus->setAutoRaise(true);
    m_minus->setToolTip(QStringLiteral("Menos cópias"));
    connect(m_minus, &QToolButton::clicked, this, [this] {
        // Never goes below one copy.
        if (m_copies > 1)
            --m_copies;
        render();
    });
    copiesRow->addWidget(m_minus);
    m_copiesLabel = heading(QString(), body);
    m_copiesLabel->setObjectName(QStringLiteral("Copies"));
    m_copiesLabel->setAlignment(Qt::AlignCenter);
    m_copiesLabel->setMinimumWidth(32);
    copiesRow->addWidget(m_copiesLabel);
    m_plus = new QToolButton(body);
    m_plus->setObjectName(QStringLiteral("CopiesPlus"));
    m_plus->setIcon(icons::get(QStringLiteral("add_circle"), s.primary));
    m_plus->setIconSize(QSize(24, 24));
    m_plus->setAutoRaise(true);
    m_plus->setToolTip(QStringLiteral("Mais cópias"));
    connect(m_plus, &QToolButton::clicked, this, [this] {
        ++m_copies;
        render();
    });
    copiesRow->addWidget(m_plus);
    layout->addLayout(copiesRow);
}

void CordelPrintDialog::buildProtectRow(QWidget* body, QVBoxLayout* layout) {
    m_protectBox = new QCheckBox(QStringLiteral("Proteger contra cópia de texto"), body);
    m_protectBox->setObjectName(QStringLiteral("ProtectBox"));
    m_protectBox->setChecked(m_protect);
    // Only updates the state; nothing reads it until sending, so no render is needed.
    connect(m_protectBox, &QCheckBox::toggled, this, [this](bool on) { m_protect = on; });
    layout->addWidget(m_protectBox);
    QLabel* protectLine = smallGrey(
        QStringLiteral("Bloqueia seleção e cópia de texto no PDF (mantém impressão livre)"), body);
    protectLine->setContentsMargins(26, 0, 0, 0);
    layout->addWidget(protectLine);
}

QHBoxLayout* CordelPrintDialog::buildFooter() {
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setProperty("textButton", true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(m_cancel);
    m_sendProgress = new QProgressBar(this);
    m_sendProgress->setRange(0, 0);
    m_sendProgress->setTextVisible(false);
    m_sendProgress->setFixedSize(36, 8);
    footer->addWidget(m_sendProgress);
    // render fills in the text and icon according to m_sending.
    m_send = new QPushButton(this);
    m_send->setObjectName(QStringLiteral("SendButton"));
    m_send->setProperty("filled", true);
    // The task returned by executarImpressao is not kept; the coroutine guards itself with a
    // QPointer.
    connect(m_send, &QPushButton::clicked, this, [this] { executarImpressao(); });
    footer->addWidget(m_send);
    return footer;
}

CordelPrintDialog::~CordelPrintDialog() = default;

QWidget* CordelPrintDialog::snackAnchor() {
    // Snack bars go to the parent while it exists, so a message shown after the dialog closes
    // stays visible; otherwise they go to the dialog.
    return m_anchor ? m_anchor.data() : static_cast<QWidget*>(this);
}

QCoro::Task<> CordelPrintDialog::carregarImpressoras() {
    QPointer<CordelPrintDialog> self(this);
    m_loadingPrinters = true;
    // Clearing the previous error and setting the loading flag make render show the busy row
    // during the listing.
    m_printerError.reset();
    render();
    try {
        // A missing plugin is reported through the same catch as a failed listing.
        if (!m_printing)
            throw Error(QStringLiteral("a impressão não está disponível"));
        auto listing = m_printing->listPrinters();
        const QList<PrinterInfo> printers = co_await listing;
        // The dialog may have been destroyed while waiting; if so, no member may be touched.
        if (!self)
            co_return;
        m_loadingPrinters = false;
        m_printers = printers;
        m_selectedPrinter.reset();
        if (!printers.isEmpty()) {
            // The first printer is the default choice, replaced by the first one marked as
            // default: with [A, B*, C*], B is chosen.
            m_selectedPrinter = printers.first().name;
            for (const PrinterInfo& printer : printers)
                if (printer.isDefault) {
                    m_selectedPrinter = printer.name;
                    break;
                }
        }
    } catch (...) {
        // When the throw came before any wait, the dialog is still there; this check matters after
        // a failed listing.
        if (!self)
            co_return;
        m_loadingPrinters = false;
        m_printerError =
            QStringLiteral("Erro ao listar impressoras: ") + errorText(std::current_exception());
        log::warning(QStringLiteral("Erro ao listar impressoras"),
                     errorLogText(std::current_exception()));
    }
    // Both paths end here. The combo is refilled (empty after an error) and render picks the stack
    // page.
    renderPrinters();
    render();
}

// The fixed options build their sets from the total; only Personalizado parses the typed text.
PageSet CordelPrintDialog::obterPaginasSelecionadas() const {
    switch (m_option) {
    case PageRangeOption::todas:
        return PageRangeParser::getTodas(m_total);
    case PageRangeOption::impares:
        return PageRangeParser::getImpares(m_total);
    case PageRangeOption::pares:
        return PageRangeParser::getPares(m_total);
    case PageRangeOption::personalizado:
        break;
    }
    // Custom text that fails to parse gives an empty set, so the summary reads as none selected
    // and sending is disabled.
    try {
        return PageRangeParser::parse(m_rangeText, m_total);
    } catch (const std::exception&) {
        return {};
    }
}

PageSet CordelPrintDialog::selectedPages() const {
    return obterPaginasSelecionadas();
}

QString CordelPrintDialog::summaryText() const {
    const PageSet pages = obterPaginasSelecionadas();
    // An empty selection reads as none; otherwise format lists the pages, followed by their count.
    if (pages.isEmpty())
        return QStringLiteral("Nenhuma página selecionada");
    return QStringLiteral("Serão impressas: %1 (%2 página(s))")
        .arg(PageRangeParser::format(pages))
        .arg(pages.size());
}

void CordelPrintDialog::setOption(PageRangeOption option) {
    m_option = option;
    if (QAbstractButton* button = m_options->button(int(option)))
        button->setChecked(true);
    if (option == PageRangeOption::personalizado) {
        // Revalidates the kept text when switching, so an empty field at once shows "Informe ao
        // menos uma página.".
        validarIntervaloPersonalizado(m_rangeText);
        m_rangeEdit->setFocus();
    }
    render();
}

void CordelPrintDialog::setRangeText(const QString& text) {
    // Written back only when different, so text the user typed is not reset.
    if (m_rangeEdit->text() != text)
        m_rangeEdit->setText(text);
    validarIntervaloPersonalizado(text);
    render();
}

void CordelPrintDialog::validarIntervaloPersonalizado(const QString& text) {
    // The text is stored even when invalid, so it survives switching options. m_rangeError is set
    // in every branch except the valid one, where it is cleared.
    m_rangeText = text;
    if (text.trimmed().isEmpty()) {
        m_rangeError = QStringLiteral("Informe ao menos uma página.");
        return;
    }
    try {
        const PageSet pages = PageRangeParser::parse(text, m_total);
        // A well-formed range with no page inside 1..total; with a total of 8 this reads "Nenhuma
        // página válida no intervalo 1-8.".
        if (pages.isEmpty())
            m_rangeError = QStringLiteral("Nenhuma página válida no intervalo 1-%1.").arg(m_total);
        else
            m_rangeError.reset();
    } catch (const PageRangeFormatError& e) {
        m_rangeError = e.message();
    } catch (const std::exception&) {
        m_rangeError = QStringLiteral("Intervalo inválido");
    }
}

QCoro::Task<> CordelPrintDialog::executarImpressao() {
    QPointer<CordelPrintDialog> self(this);
    // Taken before any wait, while the dialog still exists.
    QPointer<QWidget> anchor = snackAnchor();
    // A second click while jobs are running is ignored.
    if (m_sending)
        co_return;
    // A printer name is required; an empty name counts as none.
    if (!m_selectedPrinter || m_selectedPrinter->isEmpty()) {
        SnackBar::showError(anchor, QStringLiteral("Selecione uma impressora válida."));
        co_return;
    }
    const PageSet pages = obterPaginasSelecionadas();
    if (pages.isEmpty()) {
        SnackBar::showError(anchor, QStringLiteral("Selecione ao menos uma página para imprimir."));
        co_return;
    }
    m_sending = true;
    render();

    // Everything the jobs need, owned here: the dialog may go while they run.
    const QString printer = *m_selectedPrinter;
    const int copies = m_copies;
    const std::shared_ptr<PrintingPlugin> printing = m_printing;
    PedidoPdf pedido;
    pedido.protect = m_protect;
    const std::vector<int> sorted = pages.sorted();
    // The request holds the pages as an ordered std::set built from the sorted list.
    pedido.pageRange = std::set<int>(sorted.begin(), sorted.end());
    // Cover images are passed for every product except TipoEnum::conteudo.
    if (m_tipo != TipoEnum::conteudo) {
        pedido.capaPng = m_capaPng;
        pedido.contraCapaPng = m_contraCapaPng;
    }
    // Copied so that the jobs keep a usable service after the dialog is gone.
    const CordelPdfService service = m_service;
    const TipoEnum tipo = m_tipo;
    try {
        if (!printing)
            throw Error(QStringLiteral("a impressão não está disponível"));
        // One print job per copy, awaited one after another; a failure stops the remaining copies
        // and jumps to the catch.
        for (int copy = 1; copy <= copies; ++copy) {
            // Each job gets a factory that generates the PDF bytes from copies of service, tipo
            // and pedido.
            auto job = printing->printPdf(
                printer, QStringLiteral("Document"), PrintPageFormat::a4(),
                [service, tipo, pedido] { return produzirCopia(service, tipo, pedido); });
            co_await job;
        }
    } catch (...) {
        const QString text = errorText(std::current_exception());
        log::warning(QStringLiteral("Falha ao enviar para impressora"),
                     errorLogText(std::current_exception()));
        // The failure is logged even when the dialog is gone; only the state reset needs the
        // dialog.
        if (!self)
            co_return;
        m_sending = false;
        render();
        SnackBar::showError(anchor, QStringLiteral("Falha ao enviar para impressora: ") + text);
        co_return;
    }
    // Reached only when every copy was handed over.
    log::info(QStringLiteral("Trabalhos de impressão entregues"),
              QStringLiteral("%1 x %2").arg(copies).arg(printer));
    if (!self)
        co_return;
    m_sending = false;
    // Accepting closes the dialog; the success message goes to the anchor captured earlier,
    // normally the parent.
    accept();
    if (anchor)
        SnackBar::showMessage(anchor,
                              QStringLiteral("Enviado para \"%1\" (%2) com sucesso!")
                                  .arg(printer, PageRangeParser::format(pages)),
                              SnackBar::Options{.background = theme::scheme().success});
}

void CordelPrintDialog::renderPrinters() {
    const theme::Scheme& s = theme::scheme();
    // Refilled from scratch each time, so entries from an earlier listing do not remain.
    m_printerBox->clear();
    // Default printers get the star and " (Padrão)"; the item data holds the plain name used for
    // selection.
    const QIcon star = starIcon(QColor(0xF9, 0xA8, 0x25));
    const QIcon printerIcon =
        icons::bar(QStringLiteral("imprimir"), s.onSurfaceVariant, s.outline, 18);
    for (const PrinterInfo& printer : m_printers)
        m_printerBox->addItem(printer.isDefault ? star : printerIcon,
                              printer.isDefault ? printer.name + QStringLiteral(" (Padrão)")
                                                : printer.name,
                              printer.name);
    // findData returns -1 for an unknown name, which leaves no item selected.
    if (m_selectedPrinter)
        m_printerBox->setCurrentIndex(m_printerBox->findData(*m_selectedPrinter));
}

void CordelPrintDialog::render() {
    const theme::Scheme& s = theme::scheme();
    // Loading takes precedence over an error, an error over an empty list, and only a non-empty
    // list shows the combo.
    if (m_loadingPrinters)
        m_printerArea->setCurrentIndex(kListing);
    else if (m_printerError) {
        m_printerErrorLabel->setText(*m_printerError);
        m_printerArea->setCurrentIndex(kListError);
    } else if (m_printers.isEmpty())
        m_printerArea->setCurrentIndex(kNoPrinter);
    else
        m_printerArea->setCurrentIndex(kPrinterList);
    // The combo stays visible but is locked while sending.
    m_printerBox->setEnabled(!m_sending);

    const bool custom = m_option == PageRangeOption::personalizado;
    m_rangeArea->setVisible(custom);
    // The error shows only with Personalizado; otherwise the whole area, error included, is
    // hidden.
    m_rangeErrorLabel->setVisible(custom && m_rangeError.has_value());
    m_rangeErrorLabel->setText(m_rangeError.value_or(QString()));
    m_summary->setText(summaryText());

    m_copiesLabel->setText(QString::number(m_copies));
    // Minus is disabled at one copy, matching the guard in its handler.
    m_minus->setEnabled(m_copies >= 2 && !m_sending);
    m_plus->setEnabled(!m_sending);
    for (QAbstractButton* button : m_options->buttons())
        button->setEnabled(!m_sending);
    m_rangeEdit->setEnabled(!m_sending);
    m_protectBox->setEnabled(!m_sending);

    m_close->setEnabled(!m_sending);
    m_cancel->setEnabled(!m_sending);
    m_sendProgress->setVisible(m_sending);
    m_send->setText(m_sending ? QStringLiteral("Enviando...")
                              : QStringLiteral("Enviar para Impressão"));
    m_send->setIcon(m_sending ? QIcon()
                              : icons::bar(QStringLiteral("imprimir"), s.onPrimary,
                                                   s.onSurfaceVariant, 18));
    // Sending needs no send in progress, a chosen printer and at least one selected page;
    // executarImpressao checks these again.
    m_send->setEnabled(!m_sending && m_selectedPrinter.has_value() &&
                       !obterPaginasSelecionadas().isEmpty());
}

} // namespace trovaleza
