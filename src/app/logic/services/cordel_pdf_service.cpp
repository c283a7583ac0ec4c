/*
 * Counts the PDF pages of each print product and prepares text for the PDF fonts. Typographic
 * punctuation is first folded to ASCII look-alikes. Then every character outside ASCII letters and
 * digits, whitespace, one Latin-1 range and a short list of signs is dropped. What survives is
 * laid out as centred lines, with one span per character. The service works on a deep copy of the
 * booklet and fills an open protection choice from the settings.
 */
#include "logic/services/cordel_pdf_service.h"

#include <algorithm>

namespace trovaleza {

using namespace pdf;

// The booklet is deep-copied here, so later edits to the caller's model do not reach a running
// generation; the settings and the assets handle are moved in.
CordelPdfService::CordelPdfService(const CordelModel& cordel, SettingsModel settings,
                                   SharedAssets assets)
    : m_cordel(cordel.deepCopy()), m_settings(std::move(settings)), m_assets(std::move(assets)) {}

// The e-book is its front cover, every inner page and its back cover, so it has n + 2 pages; the
// cover sheet is always a single page.
int CordelPdfService::getQuantidadeTotalPaginasPdf(TipoEnum tipo) const {
    const int n = static_cast<int>(m_cordel.paginas->size());
    switch (tipo) {
    case TipoEnum::capa:
        return 1;
    case TipoEnum::ebook:
        return n + 2;
    case TipoEnum::conteudo:
        break;
    }
    // Four booklet pages share one imposed PDF page, rounded up, and the result is rounded up to
    // an even count. For example, 9 pages give 3 folds and 4 PDF pages, 8 pages give 2 and 2, and
    // 0 pages give 0.
    const int folds = (n + 3) / 4;
    return 2 * ((folds + 1) / 2);
}

// Only "capa" and "ebook" are recognised; every other key, including an empty one, counts as the
// inner pages.
int CordelPdfService::getQuantidadeTotalPaginasPdf(const QString& produto) const {
    if (produto == QStringLiteral("capa")) {
        return getQuantidadeTotalPaginasPdf(TipoEnum::capa);
    }
    if (produto == QStringLiteral("ebook")) {
        return getQuantidadeTotalPaginasPdf(TipoEnum::ebook);
    }
    return getQuantidadeTotalPaginasPdf(TipoEnum::conteudo);
}

// An explicit true or false from the request wins; only an absent value falls back to the user's
// setting.
bool CordelPdfService::protecaoEfetiva(std::optional<bool> protect) const {
    return protect.value_or(m_settings.protegerPdfContraCopia);
}

// ---------------------------------------------------------------------------------------------
// Text

QString CordelPdfService::normalizarTextoParaPdf(const QString& texto) {
    // Dashes, curly quotes, guillemets, the ellipsis, the bullet and the no-break space become
    // ASCII look-alikes. The last two entries map to an empty string and are simply deleted. The
    // table is built once, on first use.
    static const std::vector<std::pair<QString, QString>> tabela = {
        {QString(QChar(0x2014)), QStringLiteral("--")},
        {QString(QChar(0x2015)), QStringLiteral("--")},
        {QString(QChar(0x2013)), QStringLiteral("-")},
        {QString(QChar(0x2012)), QStringLiteral("-")},
        {QString(QChar(0x2010)), QStringLiteral("-")},
        {QString(QChar(0x2011)), QStringLiteral("-")},
        {QString(QChar(0x2026)), QStringLiteral("...")},
        {QString(QChar(0x201C)), QStringLiteral("\"")},
        {QString(QChar(0x201D)), QStringLiteral("\"")},
        {QString(QChar(0x2018)), QStringLiteral("'")},
        {QString(QChar(0x2019)), QStringLiteral("'")},
        {QString(QChar(0x2022)), QStringLiteral("-")},
        {QString(QChar(0x00AB)), QStringLiteral("\"")},
        {QString(QChar(0x00BB)), QStringLiteral("\"")},
        {QString(QChar(0x00A0)), QStringLiteral(" ")},
        {QString(QChar(0x200B)), QString()},
        {QString(QChar(0xFEFF)), QString()},
    };
    // Every replacement is plain ASCII and never contains a character from the table, so the order
    // of the passes does not change the result.
    QString result = texto;
    for (const auto& [de, para] : tabela) {
        result.replace(de, para);
    }
    return result;
}

// Filters by whole code points after normalising, so an emoji or other character outside the BMP
// is one unit that fails every test and is dropped.
QString CordelPdfService::_sanitizarTexto(const QString& texto) {
    static const QString permitidos = QStringLiteral("$#-.,;:!?/\\()\"'_");
    const std::u32string normalizado = normalizarTextoParaPdf(texto).toStdU32String();
    std::u32string result;
    for (char32_t c : normalizado) {
        const bool ascii =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // The test is guarded by c < 0x10000 so that narrowing to a 16-bit QChar cannot turn a
        // supplementary character into a different one. Newlines pass here, which lets the caller
        // still split on them.
        const bool espaco = c < 0x10000 && QChar(static_cast<char16_t>(c)).isSpace();
        const bool latino = c >= 0xC0 && c <= 0xFA;
        // The c < 0x80 guard comes before narrowing, so a wider character whose low 16 bits happen
        // to equal one of the allowed signs is not kept.
        const bool sinal = c < 0x80 && permitidos.contains(QChar(static_cast<char16_t>(c)));
        if (ascii || espaco || latino || sinal) {
            result.push_back(c);
        }
    }
    return QString::fromStdU32String(result);
}

WidgetPtr CordelPdfService::_renderizarTextoSeguro(const QString& texto,
                                                   const std::shared_ptr<PdfFont>& fonte,
                                                   double size, std::optional<PdfColor> color,
                                                   std::optional<double> maxTotalHeight,
                                                   const QString& marca) {
    // Splitting happens after sanitising; a text with no newline becomes one line, and an empty
    // text becomes one empty line.
    const QStringList linhas = _sanitizarTexto(texto).split(QLatin1Char('\n'));
    double tamanho = size;
    if (maxTotalHeight) {
        // The available height is shared evenly and capped at the requested size. For example, 30
        // points over 3 lines gives 10 each; 60 points over 3 lines would give 20, which is
        // clamped down to 12. A negative height gives 0.
        tamanho = std::clamp(*maxTotalHeight / static_cast<double>(linhas.size()), 0.0, size);
    }
    Widgets caixas;
    for (const QString& linha : linhas) {
        std::vector<TextSpan> spans;
        for (char32_t c : linha.toStdU32String()) {
            TextStyle style;
            style.font = fonte;
            style.fontSize = tamanho;
            style.color = color;
            spans.push_back({QString::fromStdU32String(std::u32string(1, c)), style});
        }
        // A blank line still gets one empty span carrying the font and size, so no RichText is
        // ever built with an empty span list.
        if (spans.empty()) {
            TextStyle style;
            style.font = fonte;
            style.fontSize = tamanho;
            spans.push_back({QString(), style});
        }
        auto linhaTexto = std::make_shared<RichText>(std::move(spans), TextAlign::Center);
        linhaTexto->setFitTag(marca);
        // Each line box is exactly one drawing size high with no fixed width, so the column below
        // is the number of lines times that size tall.
        caixas.push_back(sized({}, tamanho, center(std::move(linhaTexto))));
    }
    return column(std::move(caixas), CrossAxisAlignment::Center, MainAxisSize::Min);
}

} // namespace trovaleza
