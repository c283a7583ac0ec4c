/*
 * Copies, writes and reads the front cover. copyWith copies the CapaFields part of the cover,
 * applies each change that is present and gives the cover its own copies of the flexible rows.
 * toJson writes every field under its stored key and adds one key that is never read back.
 * fromJson fills each missing key with its default, and those defaults match the ones toJson
 * passes to json::real.
 */
#include "data/models/capa_model.h"

#include "data/models/model_json_helpers.h"

namespace trovaleza {

using model_json::apply;

CapaPtr CapaModel::copyWith(const Changes& c) const {
    // Copies the CapaFields part of this cover. rodape, texto, imagemExpandida and templateConfig
    // are never changed here and always carry over.
    CapaFields f = *this;
    apply(f.titulo, c.titulo);
    apply(f.autor, c.autor);
    if (c.imagemUrl)
        f.imagemUrl = c.imagemUrl;
    if (c.bordaUrl)
        f.bordaUrl = c.bordaUrl;
    apply(f.fontSizeTituloMultiplier, c.fontSizeTituloMultiplier);
    apply(f.fontSizeAutorMultiplier, c.fontSizeAutorMultiplier);
    apply(f.fontSizeRodapeMultiplier, c.fontSizeRodapeMultiplier);
    apply(f.autorOffsetY, c.autorOffsetY);
    apply(f.tituloOffsetY, c.tituloOffsetY);
    apply(f.imagemOffsetY, c.imagemOffsetY);
    apply(f.rodapeOffsetY, c.rodapeOffsetY);
    apply(f.imagemMargemPercent, c.imagemMargemPercent);
    apply(f.mostrarBorda, c.mostrarBorda);
    apply(f.boldTitulo, c.boldTitulo);
    apply(f.boldAutor, c.boldAutor);
    apply(f.boldRodape, c.boldRodape);
    apply(f.CapaFields::isBloqueada, c.isBloqueada);
    apply(f.templateId, c.templateId);
    apply(f.tipoDiagramacao, c.tipoDiagramacao);
    // With no row change the copy gets new rows and blocks, so typing into the copy's blocks
    // leaves this cover's blocks alone.
    f.linhasFlexiveis = CapaLinhaModel::copyRows(f.linhasFlexiveis, c.linhasFlexiveis);
    // Runs after bordaUrl is applied, so clearing wins when both are given.
    if (c.clearBordaUrl)
        f.bordaUrl.reset();
    return std::make_shared<const CapaModel>(std::move(f));
}

json::Json CapaModel::toJson() const {
    json::Json o = json::Json::object();
    o["Titulo"] = json::text(titulo);
    o["Autor"] = json::text(autor);
    o["Rodape"] = json::text(rodape);
    o["Texto"] = json::text(texto);
    o["ImagemUrl"] = json::text(imagemUrl);
    o["BordaUrl"] = json::text(bordaUrl);
    o["ImagemExpandida"] = imagemExpandida;
    o["FontSizeTituloMultiplier"] =
        json::real(fontSizeTituloMultiplier, 0.08, "FontSizeTituloMultiplier");
    o["FontSizeAutorMultiplier"] =
        json::real(fontSizeAutorMultiplier, 0.035, "FontSizeAutorMultiplier");
    o["FontSizeRodapeMultiplier"] =
        json::real(fontSizeRodapeMultiplier, 0.035, "FontSizeRodapeMultiplier");
    o["AutorOffsetY"] = json::real(autorOffsetY, 0.0, "AutorOffsetY");
    // Kept for older readers; never read back.
    o["OriginalTitleOffsetY"] = json::real(tituloOffsetY, 0.0, "OriginalTitleOffsetY");
    o["TituloOffsetY"] = json::real(tituloOffsetY, 0.0, "TituloOffsetY");
    o["ImagemOffsetY"] = json::real(imagemOffsetY, 0.0, "ImagemOffsetY");
    o["RodapeOffsetY"] = json::real(rodapeOffsetY, 0.0, "RodapeOffsetY");
    o["ImagemMargemPercent"] = json::real(imagemMargemPercent, 0.0, "ImagemMargemPercent");
    o["MostrarBorda"] = mostrarBorda;
    o["BoldTitulo"] = boldTitulo;
    o["BoldAutor"] = boldAutor;
    o["BoldRodape"] = boldRodape;
    o["IsBloqueada"] = CapaFields::isBloqueada;
    o["TemplateId"] = json::text(templateId);
    // The template configuration is written back as it was read, or as null when there is none.
    o["TemplateConfig"] = templateConfig ? *templateConfig : json::Json(nullptr);
    o["TipoDiagramacao"] = json::text(tipoDiagramacao);
    // No rows are written as null, which readList reads back as none.
    o["LinhasFlexiveis"] = CapaLinhaModel::toJsonOrNull(linhasFlexiveis);
    return o;
}

CapaPtr CapaModel::fromJson(const json::Json& o) {
    json::requireObject(o, "Capa");
    CapaFields f;
    f.titulo = json::getString(o, "Titulo", QString());
    f.autor = json::getString(o, "Autor", QString());
    f.rodape = json::getString(o, "Rodape", QString());
    f.texto = json::getString(o, "Texto", QString());
    f.imagemUrl = model_json::readPicturePath(o, "ImagemUrl");
    f.bordaUrl = model_json::readPicturePath(o, "BordaUrl");
    f.imagemExpandida = json::getBool(o, "ImagemExpandida", false);
    f.fontSizeTituloMultiplier = json::getReal(o, "FontSizeTituloMultiplier", 0.08);
    f.fontSizeAutorMultiplier = json::getReal(o, "FontSizeAutorMultiplier", 0.035);
    f.fontSizeRodapeMultiplier = json::getReal(o, "FontSizeRodapeMultiplier", 0.035);
    f.autorOffsetY = json::getReal(o, "AutorOffsetY", 0.0);
    // Only TituloOffsetY is read; the OriginalTitleOffsetY that toJson writes is ignored here.
    f.tituloOffsetY = json::getReal(o, "TituloOffsetY", 0.0);
    f.imagemOffsetY = json::getReal(o, "ImagemOffsetY", 0.0);
    f.rodapeOffsetY = json::getReal(o, "RodapeOffsetY", 0.0);
    f.imagemMargemPercent = json::getReal(o, "ImagemMargemPercent", 0.0);
    // A border is shown unless the file says otherwise.
    f.mostrarBorda = json::getBool(o, "MostrarBorda", true);
    f.boldTitulo = json::getBool(o, "BoldTitulo", false);
    f.boldAutor = json::getBool(o, "BoldAutor", false);
    f.boldRodape = json::getBool(o, "BoldRodape", false);
    f.isBloqueada = json::getBool(o, "IsBloqueada", false);
    f.templateId = json::getString(o, "TemplateId", QStringLiteral("capa_modelo_1"));
    // Kept only when json::optObject finds an object under the key; otherwise the cover has no
    // configuration.
    if (const json::Json* config = json::optObject(o, "TemplateConfig"))
        f.templateConfig = *config;
    f.tipoDiagramacao = json::getString(o, "TipoDiagramacao", QStringLiteral("classica"));
    // None when the key is missing or null; a list whose entries are not objects throws.
    f.linhasFlexiveis = CapaLinhaModel::readList(o, "LinhasFlexiveis");
    return std::make_shared<const CapaModel>(std::move(f));
}

} // namespace trovaleza
