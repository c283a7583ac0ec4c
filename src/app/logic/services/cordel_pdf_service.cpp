#include "logic/services/cordel_pdf_service.h"

#include "core/assets/asset_bundle.h"
#include "core/constants/app_info.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "data/services/font_catalog.h"
#include "logic/services/pdf/pdf_document.h"
#include "logic/services/pdf/pdf_font.h"
#include "logic/services/pdf_standard_encryption.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace trovaleza {

using namespace pdf;

CordelPdfService::CordelPdfService(const CordelModel& cordel, SettingsModel settings)
    : m_cordel(cordel.deepCopy()), m_settings(std::move(settings)) {}

int CordelPdfService::getQuantidadeTotalPaginasPdf(const QString& produto) const {
    const int n = static_cast<int>(m_cordel.paginas->size());
    if (produto == QStringLiteral("capa")) {
        return 1;
    }
    if (produto == QStringLiteral("ebook")) {
        return n + 2;
    }
    const int folds = (n + 3) / 4;
    return 2 * ((folds + 1) / 2);
}

bool CordelPdfService::protecaoEfetiva(std::optional<bool> protect) const {
    return protect.value_or(m_settings.protegerPdfContraCopia);
}

CordelPdfService::DocumentPtr CordelPdfService::_criarDocumento(bool protect,
                                                                const QString& rotulo) const {
    auto document = std::make_shared<PdfDocument>();
    const CapaModel& capa = *m_cordel.capa;

    DocumentInfo info;
    info.title = capa.titulo.isEmpty() ? m_cordel.docTitulo : capa.titulo;
    if (!capa.autor.isEmpty()) {
        info.author = capa.autor;
    } else if (!m_cordel.docAutores.isEmpty()) {
        info.author = m_cordel.docAutores.join(QStringLiteral(", "));
    } else {
        info.author = QStringLiteral("Autor Desconhecido");
    }
    const QString genero =
        m_cordel.docGenero.isEmpty() ? QStringLiteral("Literatura de Cordel") : m_cordel.docGenero;
    info.subject = rotulo + QStringLiteral(" - ") + genero;
    info.keywords =
        QStringLiteral("cordel, literatura de cordel, poesia popular, xilogravura, trovaleza, ") +
        genero;
    info.creator = QStringLiteral("Trovaleza ") + AppInfo::formattedVersion();
    info.producer = QStringLiteral("Trovaleza PDF Engine");
    info.creationDate = QDateTime::currentDateTime();
    document->setInfo(info);

    // Installed before any page, so every string and stream goes through it.
    if (protect) {
        PdfStandardEncryption::install(*document);
    }
    return document;
}

// ---------------------------------------------------------------------------------------------
// Fonts

namespace {

std::shared_ptr<PdfFont> carregarFonte(PdfDocument& document, const QString& familia, bool bold) {
    if (familia == QStringLiteral("Courier")) {
        return document.standardFont(bold ? StandardFont::CourierBold : StandardFont::Courier);
    }
    if (familia == QStringLiteral("Times New Roman")) {
        return document.standardFont(bold ? StandardFont::TimesBold : StandardFont::Times);
    }
    if (familia != QStringLiteral("Helvetica")) {
        if (const auto asset = FontCatalog::assetPath(familia)) {
            try {
                // The same file serves the bold face; the document embeds it once.
                return document.trueTypeFont(AssetBundle::current()->readBytes(*asset));
            } catch (const std::exception& error) {
                log::warning((bold ? QStringLiteral("Erro ao carregar fonte bold ")
                                   : QStringLiteral("Erro ao carregar fonte ")) +
                             familia + QStringLiteral(" (") + *asset + QStringLiteral("): ") +
                             QString::fromUtf8(error.what()));
            }
        }
    }
    return document.standardFont(bold ? StandardFont::HelveticaBold : StandardFont::Helvetica);
}

} // namespace

std::shared_ptr<PdfFont> CordelPdfService::_obterFonte(PdfDocument& doc,
                                                       const QString& familia) const {
    return carregarFonte(doc, familia, false);
}

std::shared_ptr<PdfFont> CordelPdfService::_obterFonteBold(PdfDocument& doc,
                                                           const QString& familia) const {
    return carregarFonte(doc, familia, true);
}

std::shared_ptr<PdfFont> CordelPdfService::_loadRobotoFont(PdfDocument& doc) const {
    return doc.standardFont(StandardFont::Helvetica);
}

std::shared_ptr<PdfFont> CordelPdfService::_loadRobotoBoldFont(PdfDocument& doc) const {
    return doc.standardFont(StandardFont::HelveticaBold);
}

// ---------------------------------------------------------------------------------------------
// Pictures

namespace {

bool isAbsolute(const QString& path) {
    // Windows rules as well: "C:/x", "\\server\x" and "/x" are absolute.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    return path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch();
}

QByteArray readExisting(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("Não foi possível ler a imagem ") + file + QStringLiteral(": ") +
                    f.errorString());
    }
    return f.readAll();
}

} // namespace

std::optional<QByteArray>
CordelPdfService::_carregarImagem(const std::optional<QString>& caminho) const {
    if (!caminho || caminho->isEmpty()) {
        return std::nullopt;
    }
    QString path = *caminho;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (m_cordel.baseDir && !m_cordel.baseDir->isEmpty()) {
        QString file;
        if (isAbsolute(path)) {
            file = path; // picked and not packed yet
        } else {
            // A relative path is read only when it stays inside the working folder.
            const QString base = QDir::cleanPath(*m_cordel.baseDir);
            const QString joined = QDir::cleanPath(base + QLatin1Char('/') + path);
            if (joined.startsWith(base + QLatin1Char('/'))) {
                file = joined;
            } else {
                log::warning(QStringLiteral("Caminho de imagem fora da pasta do cordel ignorado"),
                             *caminho);
            }
        }
        if (!file.isEmpty() && QFileInfo(file).isFile()) {
            return readExisting(file);
        }
    }
    if (path.startsWith(QStringLiteral("assets/"))) {
        try {
            return AssetBundle::current()->readBytes(path);
        } catch (const std::exception& error) {
            log::warning(QStringLiteral("Imagem não encontrada nos assets"), path);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::map<QString, QByteArray>
CordelPdfService::_carregarImagensBlocos(const std::optional<LinhasFlexiveis>& linhas) const {
    std::map<QString, QByteArray> imagens;
    if (!linhas) {
        return imagens;
    }
    for (const auto& linha : *linhas) {
        for (const auto& bloco : linha->blocos) {
            if (bloco->tipo != QStringLiteral("imagem") || !bloco->imagemUrl ||
                bloco->imagemUrl->isEmpty()) {
                continue;
            }
            if (auto bytes = _carregarImagem(bloco->imagemUrl)) {
                imagens[bloco->id] = std::move(*bytes);
            }
        }
    }
    return imagens;
}

// ---------------------------------------------------------------------------------------------
// Text

QString CordelPdfService::normalizarTextoParaPdf(const QString& texto) {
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
    QString result = texto;
    for (const auto& [de, para] : tabela) {
        result.replace(de, para);
    }
    return result;
}

QString CordelPdfService::_sanitizarTexto(const QString& texto) {
    static const QString permitidos = QStringLiteral("$#-.,;:!?/\\()\"'_");
    const std::u32string normalizado = normalizarTextoParaPdf(texto).toStdU32String();
    std::u32string result;
    for (char32_t c : normalizado) {
        const bool ascii =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const bool espaco = c < 0x10000 && QChar(static_cast<char16_t>(c)).isSpace();
        const bool latino = c >= 0xC0 && c <= 0xFA;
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
                                                   std::optional<double> maxTotalHeight) const {
    const QStringList linhas = _sanitizarTexto(texto).split(QLatin1Char('\n'));
    double tamanho = size;
    if (maxTotalHeight) {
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
        if (spans.empty()) {
            TextStyle style;
            style.font = fonte;
            style.fontSize = tamanho;
            spans.push_back({QString(), style});
        }
        caixas.push_back(sized(
            {}, tamanho, center(std::make_shared<RichText>(std::move(spans), TextAlign::Center))));
    }
    return column(std::move(caixas), CrossAxisAlignment::Center, MainAxisSize::Min);
}

} // namespace trovaleza
