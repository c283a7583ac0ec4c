/*
 * Copies, writes and reads the back cover record. copyWith starts from all fields of this record,
 * lays the given changes over them and builds a new shared record, leaving this one unchanged.
 * toJson and fromJson use the same key names and defaults as ContraCapaFields, so a missing key
 * reads back as the field's default. fromJson takes the page number from its caller because the
 * JSON object does not hold it.
 */
#include "data/models/contra_capa_model.h"

#include "data/models/model_json_helpers.h"

namespace trovaleza {

using model_json::apply;

ContraCapaPtr ContraCapaModel::copyWith(const Changes& c) const {
    // Slicing *this down to its fields keeps every value that Changes does not name, numero
    // included, and drops the IPaginaModel base.
    ContraCapaFields f = *this;
    // Optional picture fields are assigned only when the change holds a path, so an unset change
    // never clears one; removing the border goes through clearBordaUrl.
    if (c.imagemLogoUrl)
        f.imagemLogoUrl = c.imagemLogoUrl;
    if (c.imagensApoioUrl)
        f.imagensApoioUrl = c.imagensApoioUrl;
    if (c.bordaUrl)
        f.bordaUrl = c.bordaUrl;
    apply(f.biografiaFontSize, c.biografiaFontSize);
    apply(f.biografiaTextAlign, c.biografiaTextAlign);
    apply(f.contatosFontSize, c.contatosFontSize);
    apply(f.contatosTextAlign, c.contatosTextAlign);
    apply(f.biografiaOffsetY, c.biografiaOffsetY);
    apply(f.logoOffsetY, c.logoOffsetY);
    apply(f.imagensApoioOffsetY, c.imagensApoioOffsetY);
    apply(f.contatosOffsetY, c.contatosOffsetY);
    apply(f.mostrarBorda, c.mostrarBorda);
    apply(f.boldBiografia, c.boldBiografia);
    apply(f.boldContatos, c.boldContatos);
    apply(f.isBloqueada, c.isBloqueada);
    apply(f.templateId, c.templateId);
    apply(f.tipoDiagramacao, c.tipoDiagramacao);
    f.linhasFlexiveis = CapaLinhaModel::copyRows(f.linhasFlexiveis, c.linhasFlexiveis);
    // Done after bordaUrl above, so a change that both sets a new border and asks to clear it ends
    // with none.
    if (c.clearBordaUrl)
        f.bordaUrl.reset();
    return std::make_shared<const ContraCapaModel>(std::move(f));
}

json::Json ContraCapaModel::toJson() const {
    json::Json o = json::Json::object();
    o["Biografia"] = json::text(biografia);
    o["Contatos"] = json::text(contatos);
    o["ImagemLogoUrl"] = json::text(imagemLogoUrl);
    o["ImagensApoioUrl"] = json::text(imagensApoioUrl);
    o["BordaUrl"] = json::text(bordaUrl);
    o["BiografiaFontSize"] = json::real(biografiaFontSize, 10.0, "BiografiaFontSize");
    o["BiografiaTextAlign"] = json::text(biografiaTextAlign);
    o["ContatosFontSize"] = json::real(contatosFontSize, 10.0, "ContatosFontSize");
    o["ContatosTextAlign"] = json::text(contatosTextAlign);
    o["BiografiaOffsetY"] = json::real(biografiaOffsetY, 0.0, "BiografiaOffsetY");
    o["LogoOffsetY"] = json::real(logoOffsetY, 0.0, "LogoOffsetY");
    o["ImagensApoioOffsetY"] = json::real(imagensApoioOffsetY, 0.0, "ImagensApoioOffsetY");
    o["ContatosOffsetY"] = json::real(contatosOffsetY, 0.0, "ContatosOffsetY");
    o["MostrarBorda"] = mostrarBorda;
    o["BoldBiografia"] = boldBiografia;
    o["BoldContatos"] = boldContatos;
    // Qualified so it reads the field rather than the isBloqueada() override of the same name.
    o["IsBloqueada"] = ContraCapaFields::isBloqueada;
    o["TemplateId"] = json::text(templateId);
    // A missing config is written as JSON null, so the key is always present.
    o["TemplateConfig"] = templateConfig ? *templateConfig : json::Json(nullptr);
    o["TipoDiagramacao"] = json::text(tipoDiagramacao);
    o["LinhasFlexiveis"] = CapaLinhaModel::toJsonOrNull(linhasFlexiveis);
    return o;
}

ContraCapaPtr ContraCapaModel::fromJson(const json::Json& o, qint64 numero) {
    // Rejects a non-object before any field is read.
    json::requireObject(o, "ContraCapa");
    ContraCapaFields f;
    // Taken from the caller because toJson never writes it.
    f.numero = numero;
    f.biografia = json::getString(o, "Biografia", QString());
    f.contatos = json::getString(o, "Contatos", QString());
    // Picture paths have backslashes turned into forward slashes, so a path written as
    // img\logo.png reads as img/logo.png.
    f.imagemLogoUrl = model_json::readPicturePath(o, "ImagemLogoUrl");
    f.imagensApoioUrl = model_json::readPicturePath(o, "ImagensApoioUrl");
    f.bordaUrl = model_json::readPicturePath(o, "BordaUrl");
    f.biografiaFontSize = json::getReal(o, "BiografiaFontSize", 10.0);
    f.biografiaTextAlign = json::getString(o, "BiografiaTextAlign", QStringLiteral("justify"));
    f.contatosFontSize = json::getReal(o, "ContatosFontSize", 10.0);
    f.contatosTextAlign = json::getString(o, "ContatosTextAlign", QStringLiteral("left"));
    f.biografiaOffsetY = json::getReal(o, "BiografiaOffsetY", 0.0);
    f.logoOffsetY = json::getReal(o, "LogoOffsetY", 0.0);
    f.imagensApoioOffsetY = json::getReal(o, "ImagensApoioOffsetY", 0.0);
    f.contatosOffsetY = json::getReal(o, "ContatosOffsetY", 0.0);
    f.mostrarBorda = json::getBool(o, "MostrarBorda", true);
    f.boldBiografia = json::getBool(o, "BoldBiografia", false);
    f.boldContatos = json::getBool(o, "BoldContatos", false);
    f.isBloqueada = json::getBool(o, "IsBloqueada", false);
    f.templateId = json::getString(o, "TemplateId", QStringLiteral("contracapa_modelo_1"));
    // When the key holds an object, it is copied as read.
    if (const json::Json* config = json::optObject(o, "TemplateConfig"))
        f.templateConfig = *config;
    f.tipoDiagramacao = json::getString(o, "TipoDiagramacao", QStringLiteral("classica"));
    f.linhasFlexiveis = CapaLinhaModel::readList(o, "LinhasFlexiveis");
    return std::make_shared<const ContraCapaModel>(std::move(f));
}

} // namespace trovaleza
