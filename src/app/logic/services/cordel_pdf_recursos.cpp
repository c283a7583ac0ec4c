/*
 * Creates the PDF document for a cordel and loads the fonts and pictures that its pages draw.
 * criarDocumento fills the document's metadata and installs encryption when asked, before any page
 * exists. A CordelPdfRecursos is bound to one document and one cordel: fonts and images are
 * objects of that document, so they must come from the same document the pages are laid out on.
 * Every picture lookup goes through localizar, which yields either a file in the cordel's folder
 * or bytes from the bundled assets. bytesImagem and imagem share that lookup, and the block
 * functions run it once for each image block.
 */
#include "logic/services/cordel_pdf_recursos.h"

#include "core/assets/asset_bundle.h"
#include "core/constants/app_info.h"
#include "core/errors/error_text.h"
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

namespace trovaleza {

using namespace pdf;

std::shared_ptr<PdfDocument> CordelPdfRecursos::criarDocumento(const CordelModel& cordel,
                                                               bool protect, const QString& rotulo,
                                                               QIODevice* saida) {
    auto document = std::make_shared<PdfDocument>(saida);
    const CapaModel& capa = *cordel.capa;

    DocumentInfo info;
    // An empty cover title falls back to the document title. The author is the cover author, then
    // all document authors joined by commas, then a fixed unknown-author text.
    info.title = capa.titulo.isEmpty() ? cordel.docTitulo : capa.titulo;
    if (!capa.autor.isEmpty()) {
        info.author = capa.autor;
    } else if (!cordel.docAutores.isEmpty()) {
        info.author = cordel.docAutores.join(QStringLiteral(", "));
    } else {
        info.author = QStringLiteral("Autor Desconhecido");
    }
    const QString genero =
        cordel.docGenero.isEmpty() ? QStringLiteral("Literatura de Cordel") : cordel.docGenero;
    // The subject reads as the product label, a dash, and the genre, which defaults to cordel
    // literature.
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

std::shared_ptr<PdfFont> CordelPdfRecursos::fonte(const QString& familia, bool bold) const {
    // Courier and Times New Roman map to standard faces. A catalogued family is embedded from its
    // TrueType file. Helvetica, an unknown family, or a file that fails to load all fall back to
    // standard Helvetica in the asked weight.
    if (familia == QStringLiteral("Courier")) {
        return m_document.standardFont(bold ? StandardFont::CourierBold : StandardFont::Courier);
    }
    if (familia == QStringLiteral("Times New Roman")) {
        return m_document.standardFont(bold ? StandardFont::TimesBold : StandardFont::Times);
    }
    if (familia != QStringLiteral("Helvetica")) {
        if (const auto asset = FontCatalog::assetPath(familia)) {
            try {
                // The same file serves the bold face; the document embeds it once.
                return m_document.trueTypeFont(m_assets.readBytes(*asset));
            } catch (...) {
                log::warning((bold ? QStringLiteral("Erro ao carregar fonte bold ")
                                   : QStringLiteral("Erro ao carregar fonte ")) +
                             familia + QStringLiteral(" (") + *asset + QStringLiteral("): ") +
                             errorLogText(std::current_exception()));
            }
        }
    }
    return m_document.standardFont(bold ? StandardFont::HelveticaBold : StandardFont::Helvetica);
}

// Returns the regular font first and the bold font second. For a catalogued family both come from
// the same file.
FontesPdf CordelPdfRecursos::fontes(const QString& familia) const {
    return {fonte(familia, false), fonte(familia, true)};
}

FontesPdf CordelPdfRecursos::helvetica() const {
    return {m_document.standardFont(StandardFont::Helvetica),
            m_document.standardFont(StandardFont::HelveticaBold)};
}

// ---------------------------------------------------------------------------------------------
// Pictures

namespace {

// Called only after localizar has turned backslashes into slashes, so "\\server\x" arrives as
// "//server/x" and matches the leading slash.
bool isAbsolute(const QString& path) {
    // Windows rules as well: "C:/x", "\\server\x" and "/x" are absolute.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    return path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch();
}

// Unlike localizar, a file that cannot be opened is an error here: it is logged and then thrown.
QByteArray readExisting(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        log::warning(QStringLiteral("Imagem não lida: ") + file, f.errorString());
        throw Error(QStringLiteral("Não foi possível ler a imagem ") + file + QStringLiteral(": ") +
                    fileErrorText(f) + QLatin1Char('.'));
    }
    return f.readAll();
}

} // namespace

// Returns nothing for an empty path. With a working folder, an absolute path is used as it is, and
// a relative path is joined and cleaned. For example, base "/w" and "img/a.png" give
// "/w/img/a.png", but "../x.png" cleans to "/x.png" and is skipped with a warning. Only an
// existing regular file counts. A path starting with "assets/" then falls back to the bundled
// assets, and a failed asset read gives nothing.
std::optional<CordelPdfRecursos::Origem>
CordelPdfRecursos::localizar(const std::optional<QString>& caminho) const {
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
            // The trailing slash keeps a sibling folder such as "/w2" from passing as inside "/w".
            if (joined.startsWith(base + QLatin1Char('/'))) {
                file = joined;
            } else {
                log::warning(QStringLiteral("Caminho de imagem fora da pasta do cordel ignorado"),
                             *caminho);
            }
        }
        if (!file.isEmpty() && QFileInfo(file).isFile()) {
            return Origem{file, {}};
        }
    }
    if (path.startsWith(QStringLiteral("assets/"))) {
        try {
            return Origem{{}, m_assets.readBytes(path)};
        } catch (const std::exception&) {
            log::warning(QStringLiteral("Imagem não encontrada nos assets"), path);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray>
CordelPdfRecursos::bytesImagem(const std::optional<QString>& caminho) const {
    auto origem = localizar(caminho);
    if (!origem) {
        return std::nullopt;
    }
    // Asset bytes are returned as they are; a file is read here and may throw.
    return origem->arquivo.isEmpty() ? std::move(origem->bytes) : readExisting(origem->arquivo);
}

CordelPdfRecursos::Imagem CordelPdfRecursos::imagem(const std::optional<QString>& caminho) const {
    const auto origem = localizar(caminho);
    if (!origem) {
        return nullptr;
    }
    // A file origin is loaded by path and an asset origin from its bytes, both into this document.
    return origem->arquivo.isEmpty() ? m_document.image(origem->bytes)
                                     : m_document.imageFile(origem->arquivo);
}

CordelPdfRecursos::Imagem
CordelPdfRecursos::imagemDeBytes(const std::optional<QByteArray>& bytes) const {
    // Absent bytes give a null image, which callers treat as no picture.
    return bytes ? m_document.image(*bytes) : nullptr;
}

namespace {

// Calls carregar once for each image block that has a non-empty URL, in line and block order; no
// lines means no calls.
template <typename Carregar>
void porBloco(const std::optional<LinhasFlexiveis>& linhas, Carregar carregar) {
    if (!linhas) {
        return;
    }
    for (const auto& linha : *linhas) {
        for (const auto& bloco : linha->blocos) {
            if (bloco->tipo == TipoBloco::imagem && bloco->imagemUrl &&
                !bloco->imagemUrl->isEmpty()) {
                carregar(bloco->id, bloco->imagemUrl);
            }
        }
    }
}

} // namespace

std::map<QString, QByteArray>
CordelPdfRecursos::bytesImagensBlocos(const std::optional<LinhasFlexiveis>& linhas) const {
    std::map<QString, QByteArray> imagens;
    porBloco(linhas, [&](const QString& id, const std::optional<QString>& caminho) {
        if (auto bytes = bytesImagem(caminho)) {
            // A block whose picture cannot be found is left out, and a repeated id keeps the last
            // picture loaded.
            imagens[id] = std::move(*bytes);
        }
    });
    return imagens;
}

CordelPdfRecursos::ImagensBlocos
CordelPdfRecursos::imagensBlocos(const std::optional<LinhasFlexiveis>& linhas) const {
    ImagensBlocos imagens;
    porBloco(linhas, [&](const QString& id, const std::optional<QString>& caminho) {
        if (auto picture = imagem(caminho)) {
            imagens[id] = std::move(picture);
        }
    });
    return imagens;
}

} // namespace trovaleza
