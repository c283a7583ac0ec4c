/*
 * Builds, copies and serialises the whole booklet value, and turns an author line into a list of
 * names and back. The cover, back cover and page list are shared immutable records: copyWith swaps
 * only the ones it is given, while deepCopy rebuilds all of them. toJson and fromJson hand each
 * part to that record's own writer and reader. fromJson reads the inner pages before the back
 * cover because the back cover's number depends on how many pages there are. When the catalogue
 * fields are absent, it falls back to the cover's title and author.
 */
#include "data/models/cordel_model.h"

#include "core/errors/errors.h"
#include "core/utils/password_hash_helper.h"
#include "data/models/booklet_limits.h"
#include "data/models/model_json_helpers.h"

#include <QRegularExpression>

namespace trovaleza {

using model_json::apply;

namespace {
// Shared by vazio, by the author fallback in fromJson and by formatarAutores for an empty list.
const QString kAutorDesconhecido = QStringLiteral("Autor Desconhecido");
} // namespace

CordelModel CordelModel::vazio() {
    CapaFields capa;
    capa.titulo = QStringLiteral("Novo Cordel");
    capa.autor = kAutorDesconhecido;
    capa.rodape = QStringLiteral("Literatura de Cordel");
    capa.texto = QStringLiteral("Novo Cordel");
    capa.boldTitulo = true;
    CordelModel cordel;
    cordel.capa = std::make_shared<const CapaModel>(std::move(capa));
    return cordel;
}

CordelModel CordelModel::copyWith(const Changes& c) const {
    // Copying the value shares the cover, back cover, page list and folder owner with this
    // booklet.
    CordelModel copy = *this;
    if (c.capa)
        copy.capa = c.capa;
    if (c.paginas)
        copy.paginas = std::make_shared<const PaginaList>(*c.paginas);
    if (c.contraCapa)
        copy.contraCapa = c.contraCapa;
    if (c.baseDir) {
        // Moving to another folder drops the old owner, so the copy no longer keeps that folder
        // alive; the same folder keeps it. Example: baseDir a with an owner, changed to b, leaves
        // the owner null unless baseDirOwner is also given.
        if (copy.baseDir != c.baseDir)
            copy.baseDirOwner.reset();
        copy.baseDir = c.baseDir;
    }
    // Comes after the reset above, so an owner passed together with a new folder survives.
    if (c.baseDirOwner)
        copy.baseDirOwner = c.baseDirOwner;
    if (c.path)
        copy.path = c.path;
    apply(copy.isTemplate, c.isTemplate);
    apply(copy.fonteMiolo, c.fonteMiolo);
    apply(copy.fonteCapa, c.fonteCapa);
    apply(copy.fonteContraCapa, c.fonteContraCapa);
    apply(copy.pageMarginLeftPercent, c.pageMarginLeftPercent);
    apply(copy.pageMarginTopPercent, c.pageMarginTopPercent);
    if (c.senhaBloqueioHash)
        copy.senhaBloqueioHash = c.senhaBloqueioHash;
    apply(copy.docTitulo, c.docTitulo);
    apply(copy.docAutores, c.docAutores);
    apply(copy.docLocal, c.docLocal);
    apply(copy.docData, c.docData);
    apply(copy.docGenero, c.docGenero);
    // The clear flags are applied last, so they win over a path or hash set above.
    if (c.clearPath)
        copy.path.reset();
    if (c.clearSenhaBloqueio)
        copy.senhaBloqueioHash.reset();
    return copy;
}

CordelModel CordelModel::deepCopy() const {
    CordelModel copy = *this;
    // copyWith({}) of a cover builds a new record with its own rows and blocks.
    copy.capa = capa ? capa->copyWith({}) : std::make_shared<const CapaModel>();
    copy.contraCapa =
        contraCapa ? contraCapa->copyWith({}) : std::make_shared<const ContraCapaModel>();
    PaginaList pages;
    if (paginas) {
        pages.reserve(paginas->size());
        // Null entries stay null instead of being replaced.
        for (const PaginaPtr& p : *paginas)
            pages.append(p ? p->copyWith({}) : p);
    }
    // Even a null page list becomes a new empty list, so the copy never holds a null one.
    copy.paginas = std::make_shared<const PaginaList>(std::move(pages));
    return copy;
}

QList<std::shared_ptr<const IPaginaModel>> CordelModel::todasAsPaginas() const {
    QList<std::shared_ptr<const IPaginaModel>> all;
    // Two extra slots are for the cover and the back cover; with 3 pages the list has 5 entries
    // and the back cover sits at index 4.
    all.reserve((paginas ? paginas->size() : 0) + 2);
    all.append(capa);
    if (paginas)
        for (const PaginaPtr& p : *paginas)
            all.append(p);
    all.append(contraCapa);
    return all;
}

bool CordelModel::verificarSenha(const QString& senha) const {
    return PasswordHashHelper::verifyPassword(senha, senhaBloqueioHash);
}

bool CordelModel::temSenhaProtecao() const {
    // A stored but empty hash counts as no protection.
    return senhaBloqueioHash && !senhaBloqueioHash->isEmpty();
}

json::Json CordelModel::toJson() const {
    json::Json o = json::Json::object();
    // A null cover is written as a default cover's object, so the key always holds one.
    o["Capa"] = capa ? capa->toJson() : CapaModel().toJson();
    json::Json pages = json::Json::array();
    // Null pages are skipped, so they are lost on a round trip, and on reading the back cover's
    // number counts only the pages that were written.
    if (paginas)
        for (const PaginaPtr& p : *paginas)
            if (p)
                pages.push_back(p->toJson());
    o["Paginas"] = std::move(pages);
    o["ContraCapa"] = contraCapa ? contraCapa->toJson() : ContraCapaModel().toJson();
    o["Path"] = json::text(path);
    o["AssetsPath"] = json::text(assetsPath);
    o["UltimaPaginaLida"] = ultimaPaginaLida;
    o["IsTemplate"] = isTemplate;
    o["FonteMiolo"] = json::text(fonteMiolo);
    o["FonteCapa"] = json::text(fonteCapa);
    o["FonteContraCapa"] = json::text(fonteContraCapa);
    o["PageMarginLeftPercent"] = json::real(pageMarginLeftPercent, 29.4, "PageMarginLeftPercent");
    o["PageMarginTopPercent"] = json::real(pageMarginTopPercent, 20.8, "PageMarginTopPercent");
    o["SenhaBloqueioHash"] = json::text(senhaBloqueioHash);
    o["DocTitulo"] = json::text(docTitulo);
    o["DocAutores"] = json::textList(docAutores);
    o["DocLocal"] = json::text(docLocal);
    o["DocData"] = json::text(docData);
    o["DocGenero"] = json::text(docGenero);
    return o;
}

CordelModel CordelModel::fromJson(const json::Json& o) {
    json::requireObject(o, "projeto");
    // Before any field is taken: a booklet beyond the limits must never reach a screen.
    if (const std::optional<QString> excesso = excessoNoCordel(o))
        throw Error(QStringLiteral("O cordel não pode ser aberto: %1.").arg(*excesso));
    CordelModel cordel;

    // A missing Capa or ContraCapa object reads as all defaults through this empty object.
    static const json::Json kEmpty = json::Json::object();
    const json::Json* capaJson = json::optObject(o, "Capa");
    cordel.capa = CapaModel::fromJson(capaJson ? *capaJson : kEmpty);

    PaginaList pages;
    if (const json::Json* list = json::optArray(o, "Paginas")) {
        // Checks that every entry is an object before any page is parsed, so a single bad entry
        // fails the whole read.
        model_json::requireObjectArray(*list, "Paginas");
        pages.reserve(qsizetype(list->size()));
        for (const json::Json& p : *list)
            pages.append(PaginaModel::fromJson(p));
    }
    // Example: 12 inner pages give the back cover number 13.
    const qint64 numeroContraCapa = qint64(pages.size()) + 1;
    cordel.paginas = std::make_shared<const PaginaList>(std::move(pages));

    const json::Json* contraJson = json::optObject(o, "ContraCapa");
    cordel.contraCapa =
        ContraCapaModel::fromJson(contraJson ? *contraJson : kEmpty, numeroContraCapa);

    cordel.path = json::optString(o, "Path");
    cordel.assetsPath = json::optString(o, "AssetsPath");
    cordel.ultimaPaginaLida = json::getInt(o, "UltimaPaginaLida", 0);
    cordel.isTemplate = json::getBool(o, "IsTemplate", false);
    cordel.fonteMiolo = json::getString(o, "FonteMiolo", QStringLiteral("Trovaleza"));
    // Defaults to the fonteMiolo just read, so it must come after it: FonteMiolo "X" with no
    // FonteCapa gives fonteCapa "X".
    cordel.fonteCapa = json::getString(o, "FonteCapa", cordel.fonteMiolo);
    cordel.fonteContraCapa = json::getString(o, "FonteContraCapa", cordel.fonteMiolo);
    cordel.pageMarginLeftPercent = json::getReal(o, "PageMarginLeftPercent", 29.4);
    cordel.pageMarginTopPercent = json::getReal(o, "PageMarginTopPercent", 20.8);
    cordel.senhaBloqueioHash = json::optString(o, "SenhaBloqueioHash");

    // Older files have no catalogue data: take it from the cover as the file has it.
    const std::optional<QString> fileTitulo =
        capaJson ? json::optString(*capaJson, "Titulo") : std::nullopt;
    const std::optional<QString> fileAutor =
        capaJson ? json::optString(*capaJson, "Autor") : std::nullopt;
    // The title falls back in this order: DocTitulo, then the cover's Titulo, then "Novo Cordel".
    cordel.docTitulo =
        json::getString(o, "DocTitulo", fileTitulo.value_or(QStringLiteral("Novo Cordel")));
    if (const json::Json* autores = json::optArray(o, "DocAutores")) {
        // Cleared first because the default list holds "Autor Desconhecido"; an empty array
        // therefore gives an empty list. Non-string entries are kept as their compact JSON text,
        // so 42 gives "42".
        cordel.docAutores.clear();
        for (const json::Json& a : *autores)
            cordel.docAutores.append(model_json::textualForm(a));
    } else if (fileAutor) {
        // Example: a cover Autor of "Autor: Ana e Bia" gives [Ana, Bia]; an Autor that is only a
        // label, such as "Autor:", gives an empty list.
        cordel.docAutores = parseAutores(*fileAutor);
    } else {
        cordel.docAutores = QStringList{kAutorDesconhecido};
    }
    cordel.docLocal = json::getString(o, "DocLocal", QString());
    cordel.docData = json::getString(o, "DocData", QString());
    cordel.docGenero = json::getString(o, "DocGenero", QStringLiteral("Cultura Popular"));
    return cordel;
}

QString CordelModel::limparPrefixoAutor(const QString& texto) {
    // The lookahead keeps names that merely begin with a label ("Denise", "Portela") intact.
    static const QRegularExpression prefix(
        QStringLiteral(R"(^(?:autores|autor|escrito\s+por|por|de)(?=\s|:|$)\s*:?\s*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = texto;
    // Only one label is removed, and only at the start: "Autores: Ana" loses "Autores: " and
    // leaves "Ana", while "Autor: por Ana" becomes "por Ana".
    const QRegularExpressionMatch m = prefix.match(out);
    if (m.hasMatch())
        out.remove(0, m.capturedLength());
    return out.trimmed();
}

QStringList CordelModel::parseAutores(const QString& texto) {
    // No case option is set, so only a lowercase e between blanks counts: "Ana E Bia" stays one
    // name.
    static const QRegularExpression conjuncao(QStringLiteral(R"(\s+e\s+)"));
    QString limpo = limparPrefixoAutor(texto);
    // Turning the conjunction into a comma lets one split handle both separators: "Ana, Bia e
    // Caio" becomes "Ana, Bia,Caio".
    limpo.replace(conjuncao, QStringLiteral(","));
    QStringList out;
    for (const QString& piece : limpo.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        // Drops pieces left empty by doubled or trailing commas; "Ana,,Bia," gives [Ana, Bia].
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}

QString CordelModel::formatarAutores(const QStringList& autores) {
    if (autores.isEmpty())
        return kAutorDesconhecido;
    if (autores.size() == 1)
        return autores.first();
    // Every name but the last, joined with commas; [Ana, Bia] gives "Ana e Bia".
    const QStringList head = autores.mid(0, autores.size() - 1);
    return head.join(QStringLiteral(", ")) + QStringLiteral(" e ") + autores.last();
}

} // namespace trovaleza
