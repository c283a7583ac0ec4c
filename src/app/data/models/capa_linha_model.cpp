/*
 * Gives a flexible row its new ids, its copies and its JSON form, and does the same for whole
 * lists of rows for the covers. Each copy made here copies the blocks too, because a block's text
 * is written in place. Writing skips null rows and null blocks. Reading turns a missing or null
 * list into none or into an empty row.
 */
#include "data/models/capa_linha_model.h"

#include "data/models/model_json_helpers.h"

#include <atomic>

namespace trovaleza {

namespace {
// Separate from the block counter; atomic, so rows made on any thread get distinct numbers.
std::atomic<qint64> linhaCounter{0};
} // namespace

QString CapaLinhaModel::novoId() {
    const qint64 n = ++linhaCounter;
    return QStringLiteral("linha_%1_%2").arg(model_json::nowMicros()).arg(n);
}

// Both makers set the spacing below the row to 2.0, the same as the member default.
CapaLinhaPtr CapaLinhaModel::simples(CapaBlocoPtr bloco) {
    return std::make_shared<const CapaLinhaModel>(
        CapaLinhaModel{.id = novoId(), .blocos = {std::move(bloco)}, .espacamentoVertical = 2.0});
}

CapaLinhaPtr CapaLinhaModel::dupla(CapaBlocoPtr primeiro, CapaBlocoPtr segundo) {
    return std::make_shared<const CapaLinhaModel>(
        CapaLinhaModel{.id = novoId(),
                       .blocos = {std::move(primeiro), std::move(segundo)},
                       .espacamentoVertical = 2.0});
}

CapaLinhaPtr CapaLinhaModel::copyWith(const Changes& c) const {
    // Built with an empty block list that is filled next, so the source's block pointers are never
    // shared by default.
    CapaLinhaModel copy{.id = id, .blocos = {}, .espacamentoVertical = espacamentoVertical};
    if (c.blocos) {
        // Blocks given in `changes` are taken as they are, shared with whoever passed them.
        copy.blocos = *c.blocos;
    } else {
        copy.blocos.reserve(blocos.size());
        // Each block is copied through copyWith({}), which keeps all its fields; a null entry
        // stays null.
        for (const CapaBlocoPtr& b : blocos)
            copy.blocos.append(b ? b->copyWith({}) : b);
    }
    if (c.espacamentoVertical)
        copy.espacamentoVertical = *c.espacamentoVertical;
    return std::make_shared<const CapaLinhaModel>(std::move(copy));
}

json::Json CapaLinhaModel::toJson() const {
    json::Json o = json::Json::object();
    o["Id"] = json::text(id);
    json::Json list = json::Json::array();
    // Null blocks are left out, so a row that holds one reads back with fewer blocks.
    for (const CapaBlocoPtr& b : blocos)
        if (b)
            list.push_back(b->toJson());
    o["Blocos"] = std::move(list);
    o["EspacamentoVertical"] = json::real(espacamentoVertical, 2.0, "EspacamentoVertical");
    return o;
}

CapaLinhaPtr CapaLinhaModel::fromJson(const json::Json& o) {
    json::requireObject(o, "LinhasFlexiveis");
    CapaLinhaModel linha{.id = model_json::readId(o, "Id"),
                         .blocos = {},
                         .espacamentoVertical = json::getReal(o, "EspacamentoVertical", 2.0)};
    // A missing or null "Blocos" leaves the row with no blocks.
    if (const json::Json* blocos = json::optArray(o, "Blocos")) {
        model_json::requireObjectArray(*blocos, "Blocos");
        for (const json::Json& b : *blocos)
            linha.blocos.append(CapaBlocoModel::fromJson(b));
    }
    return std::make_shared<const CapaLinhaModel>(std::move(linha));
}

LinhasFlexiveis CapaLinhaModel::deepCopy(const LinhasFlexiveis& linhas) {
    LinhasFlexiveis out;
    out.reserve(linhas.size());
    for (const CapaLinhaPtr& l : linhas)
        out.append(l ? l->copyWith({}) : l);
    return out;
}

std::optional<LinhasFlexiveis>
CapaLinhaModel::copyRows(const std::optional<LinhasFlexiveis>& linhas,
                         const std::optional<LinhasFlexiveis>& change) {
    // A given change wins even when it is an empty list.
    if (change)
        return change;
    if (linhas)
        return deepCopy(*linhas);
    return std::nullopt;
}

json::Json CapaLinhaModel::toJson(const LinhasFlexiveis& linhas) {
    json::Json list = json::Json::array();
    // Null rows are skipped as in a row's own toJson.
    for (const CapaLinhaPtr& l : linhas)
        if (l)
            list.push_back(l->toJson());
    return list;
}

json::Json CapaLinhaModel::toJsonOrNull(const std::optional<LinhasFlexiveis>& linhas) {
    return linhas ? toJson(*linhas) : json::Json(nullptr);
}

std::optional<LinhasFlexiveis> CapaLinhaModel::readList(const json::Json& object,
                                                        std::string_view key) {
    // Each entry must be an object; a wrong entry throws from requireObjectArray or fromJson.
    const json::Json* list = json::optArray(object, key);
    if (!list)
        return std::nullopt;
    model_json::requireObjectArray(*list, key);
    LinhasFlexiveis out;
    for (const json::Json& l : *list)
        out.append(fromJson(l));
    return out;
}

} // namespace trovaleza
