#pragma once

#include "data/models/capa_linha_model.h"
#include "data/models/cordel_model.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QIODevice;

namespace trovaleza {

class AssetBundle;

namespace pdf {
class PdfDocument;
class PdfFont;
class PdfImage;
} // namespace pdf

// The regular and bold faces a text of a product is drawn with.
struct FontesPdf {
    std::shared_ptr<pdf::PdfFont> regular;
    std::shared_ptr<pdf::PdfFont> bold;
};

// Loads what the print products of one booklet draw with into one document: fonts by family
// name and the booklet's pictures, the font files and "assets/" pictures from `assets`. Fonts
// and pictures are loaded again for every document.
class CordelPdfRecursos {
public:
    using Imagem = std::shared_ptr<pdf::PdfImage>;
    using ImagensBlocos = std::map<QString, Imagem>;

    // All three are kept by reference: they must outlive this object.
    CordelPdfRecursos(const CordelModel& cordel, pdf::PdfDocument& document,
                      const AssetBundle& assets)
        : m_cordel(cordel), m_document(document), m_assets(assets) {}

    // A new document with the booklet's information dictionary, labelled `rotulo` ("Miolo",
    // "Capas", "Ebook"), and the copy protection installed before any page when `protect`. It
    // writes to `saida` as it goes, or into its own buffer when there is none.
    static std::shared_ptr<pdf::PdfDocument> criarDocumento(const CordelModel& cordel, bool protect,
                                                            const QString& rotulo,
                                                            QIODevice* saida = nullptr);

    // "Courier", "Times New Roman" and "Helvetica" are the standard fonts; a family of the font
    // table embeds its file (the same file for the bold face); anything else, and a file that
    // cannot be embedded (logged), gives Helvetica.
    std::shared_ptr<pdf::PdfFont> fonte(const QString& familia, bool bold) const;
    FontesPdf fontes(const QString& familia) const;
    // Helvetica and Helvetica-Bold, the page theme of the cover sheet.
    FontesPdf helvetica() const;

    // The bytes of a picture of the booklet: a path inside the working folder (or an absolute
    // one, picked and not packed yet), else one of the program's "assets/". Nothing when there is
    // no such picture; throws trovaleza::Error when a file exists but cannot be read.
    std::optional<QByteArray> bytesImagem(const std::optional<QString>& caminho) const;
    // The same picture registered with the document; null when there is none.
    Imagem imagem(const std::optional<QString>& caminho) const;
    // A picture given as its bytes (the editor's renderings of the covers); null for none.
    Imagem imagemDeBytes(const std::optional<QByteArray>& bytes) const;
    // The pictures of the "imagem" blocks of flexible rows, by block id.
    std::map<QString, QByteArray>
    bytesImagensBlocos(const std::optional<LinhasFlexiveis>& linhas) const;
    ImagensBlocos imagensBlocos(const std::optional<LinhasFlexiveis>& linhas) const;

private:
    // A picture is a file (read when the document is written) or bytes from the assets.
    struct Origem {
        QString arquivo;
        QByteArray bytes;
    };
    std::optional<Origem> localizar(const std::optional<QString>& caminho) const;

    const CordelModel& m_cordel;
    pdf::PdfDocument& m_document;
    const AssetBundle& m_assets;
};

} // namespace trovaleza
