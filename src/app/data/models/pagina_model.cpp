/*
 * Builds, copies and serializes inner pages. fromJson reads each key with the same defaults
 * PaginaFields declares and folds an older separate author into the header. toJson writes every
 * field back under its stored key. copyWith copies the current fields, replaces only those the
 * Changes record carries, and returns a new shared const page, leaving the original as it was.
 */
#include "data/models/pagina_model.h"

#include "data/models/model_json_helpers.h"

namespace trovaleza {

using model_json::apply;

PaginaPtr PaginaModel::copyWith(const Changes& c) const {
    // Copies only the PaginaFields part, which is then moved into a freshly built record.
    PaginaFields f = *this;
    apply(f.numeroPagina, c.numeroPagina);
    apply(f.conteudo, c.conteudo);
    apply(f.texto, c.texto);
    apply(f.fontSize, c.fontSize);
    apply(f.textAlign, c.textAlign);
    apply(f.bold, c.bold);
    apply(f.isBloqueada, c.isBloqueada);
    apply(f.templateId, c.templateId);
    // A given title or picture replaces the old one; an absent change cannot reset either to none.
    if (c.tituloPagina)
        f.tituloPagina = c.tituloPagina;
    if (c.imagemUrl)
        f.imagemUrl = c.imagemUrl;
    apply(f.headerFontSizeMultiplier, c.headerFontSizeMultiplier);
    return std::make_shared<const PaginaModel>(std::move(f));
}

json::Json PaginaModel::toJson() const {
    json::Json o = json::Json::object();
    o["NumeroPagina"] = numeroPagina;
    o["Conteudo"] = json::text(conteudo);
    o["Texto"] = json::text(texto);
    // 18.0 is written in place of a font size that JSON cannot hold, the same fallback rule the
    // settings use for their reals.
    o["FontSize"] = json::real(fontSize, 18.0, "FontSize");
    o["TextAlign"] = json::text(textAlign);
    o["Bold"] = bold;
    o["IsBloqueada"] = PaginaFields::isBloqueada;
    o["TemplateId"] = json::text(templateId);
    // A page without a config writes an explicit null under TemplateConfig rather than leaving the
    // key out.
    o["TemplateConfig"] = templateConfig ? *templateConfig : json::Json(nullptr);
    o["TituloPagina"] = json::text(tituloPagina);
    o["AutorPagina"] = json::text(autorPagina);
    o["ImagemUrl"] = json::text(imagemUrl);
    o["HeaderFontSizeMultiplier"] =
        json::real(headerFontSizeMultiplier, 1.0, "HeaderFontSizeMultiplier");
    return o;
}

PaginaPtr PaginaModel::fromJson(const json::Json& o) {
    json::requireObject(o, "Paginas");
    PaginaFields f;
    f.tituloPagina = json::optString(o, "TituloPagina");
    f.autorPagina = json::optString(o, "AutorPagina");
    // Older files kept the page author apart; it now is the header's second line.
    if (f.tituloPagina && f.autorPagina && !f.autorPagina->isEmpty()) {
        // Example: title "Lua" with author "Sol" becomes the title "Lua\nSol" and no author; an
        // empty author, or an author with no title, stays as read.
        f.tituloPagina = *f.tituloPagina + QLatin1Char('\n') + *f.autorPagina;
        f.autorPagina.reset();
    }
    f.numeroPagina = json::getInt(o, "NumeroPagina", 0);
    f.conteudo = json::getString(o, "Conteudo", QString());
    f.texto = json::getString(o, "Texto", QString());
    f.fontSize = json::getReal(o, "FontSize", 18.0);
    f.textAlign = json::getString(o, "TextAlign", QStringLiteral("justify"));
    f.bold = json::getBool(o, "Bold", false);
    f.isBloqueada = json::getBool(o, "IsBloqueada", false);
    f.templateId = json::getString(o, "TemplateId", QStringLiteral("pagina_modelo_1"));
    if (const json::Json* config = json::optObject(o, "TemplateConfig"))
        f.templateConfig = *config;
    // Backslashes become slashes, so a path stored on Windows reads the same everywhere.
    f.imagemUrl = model_json::readPicturePath(o, "ImagemUrl");
    f.headerFontSizeMultiplier = json::getReal(o, "HeaderFontSizeMultiplier", 1.0);
    return std::make_shared<const PaginaModel>(std::move(f));
}

} // namespace trovaleza
