/*
 * Checks a parsed booklet against the size limits and, on the first excess, says in Portuguese
 * where it lies as a reader of the booklet would name it. walk goes depth-first through the JSON
 * and keeps a path of keys and list positions, pushing one step before each child and popping it
 * after. At the first string, key, textual id, list or object over its limit it stops. It then
 * builds a phrase from placeOf (where the value is), readerName and fieldPhrase (what the field is
 * called) and tooLong. excessoNoTamanhoDoCordel checks only the stored byte count, and
 * formatarContagem writes every number in those phrases.
 */
#include "data/models/booklet_limits.h"

#include <QLocale>

#include <string>
#include <variant>
#include <vector>

namespace trovaleza {

namespace {

// One step down the object: a key of an object or a position in a list.
using Step = std::variant<std::string, std::size_t>;

// UTF-16 code units of a UTF-8 text, without decoding it: one per lead byte, two for the lead
// byte of a four-byte sequence (a character beyond the basic plane).
qsizetype utf16Length(const std::string& utf8) {
    // A text cannot hold more UTF-16 units than it has bytes.
    if (qsizetype(utf8.size()) <= kMaxCaracteresPorCampo)
        return qsizetype(utf8.size());
    // Counts every byte that is not a continuation byte; a four-byte lead counts twice, because
    // its character becomes a surrogate pair in UTF-16. For example, "é" (C3 A9) gives 1 and a
    // four-byte character gives 2.
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 only for
        // them.
        if ((byte & 0xC0) != 0x80)
            units += (byte & 0xF8) == 0xF0 ? 2 : 1;
    }
    return units;
}

// Null when the path is too short or the step there is a list position, so callers stop describing
// at the first step that does not fit.
const std::string* keyAt(const std::vector<Step>& path, std::size_t i) {
    return i < path.size() ? std::get_if<std::string>(&path[i]) : nullptr;
}

// Null when the path is too short or the step there is a key.
const std::size_t* indexAt(const std::vector<Step>& path, std::size_t i) {
    return i < path.size() ? std::get_if<std::size_t>(&path[i]) : nullptr;
}

// Decodes the UTF-8 key and wraps it in double quotes, as in "TemplateConfig".
QString quotedKey(const std::string& key) {
    return QLatin1Char('"') + json::fromStd(key) + QLatin1Char('"');
}

// Readers count from one: position 2 is written "3".
QString ordinal(std::size_t index) {
    return QString::number(qulonglong(index) + 1);
}

// Where a path lies, as a reader of the booklet says it: "da capa", "da página 3", "do bloco 2
// da linha 1 da contracapa". `field` receives the key that names the field there.
QString placeOf(const std::vector<Step>& path, std::string& field) {
    // A path that does not begin with a key (the root itself, or a root that is a list) is placed
    // in the booklet as a whole, and `field` is left as it was.
    const std::string* top = keyAt(path, 0);
    if (!top)
        return QStringLiteral("do cordel");
    field = *top;
    // Example: the path Capa, LinhasFlexiveis, 0, Blocos, 1, Texto gives "do bloco 2 da linha 1 da
    // capa" with field "Texto".
    if (*top == "Capa" || *top == "ContraCapa") {
        const QString cover = *top == "Capa" ? QStringLiteral("da capa")
                                             : QStringLiteral("da contracapa");
        const std::string* key = keyAt(path, 1);
        if (!key)
            return QStringLiteral("do cordel");
        field = *key;
        const std::size_t* row = indexAt(path, 2);
        // Any other key under a cover, or the row list itself, is placed on the cover as a whole;
        // the key becomes the field.
        if (*key != "LinhasFlexiveis" || !row)
            return cover;
        const std::string* rowKey = keyAt(path, 3);
        if (!rowKey)
            return QStringLiteral("da linha %1 %2").arg(ordinal(*row), cover);
        field = *rowKey;
        const std::size_t* block = indexAt(path, 4);
        if (*rowKey != "Blocos" || !block)
            return QStringLiteral("da linha %1 %2").arg(ordinal(*row), cover);
        const QString place =
            QStringLiteral("do bloco %1 da linha %2 %3").arg(ordinal(*block), ordinal(*row), cover);
        // A path that ends at the block itself (a block object with too many fields) names the
        // field "Blocos".
        if (const std::string* blockKey = keyAt(path, 5))
            field = *blockKey;
        else
            field = "Blocos";
        return place;
    }
    // Paginas, 2, Texto gives "da página 3" with field "Texto"; a path that ends at the page keeps
    // "Paginas" as the field.
    if (*top == "Paginas") {
        const std::size_t* page = indexAt(path, 1);
        if (!page)
            return QStringLiteral("do cordel");
        if (const std::string* key = keyAt(path, 2))
            field = *key;
        return QStringLiteral("da página %1").arg(ordinal(*page));
    }
    // Every top-level key that starts with "Doc" belongs to the catalogue data.
    if (top->rfind("Doc", 0) == 0)
        return QStringLiteral("dos dados do catálogo");
    return QStringLiteral("do cordel");
}

// A field named as the poet knows it, with whether the name is plural.
struct FieldName {
    QString text;
    bool plural = false;
};

// The fields the poet types into, by the words the screens use for them; none for the others,
// which are named by their key.
std::optional<FieldName> readerName(const QString& place, const std::string& field) {
    // Maps keys to the words the screens use, one table per kind of place.
    struct Known {
        const char* key;
        const char* name;
        bool plural;
    };
    static const Known kCover[] = {{"Titulo", "o título", false},
                                   {"Autor", "o autor", false},
                                   {"Rodape", "o rodapé", false},
                                   {"Texto", "o texto", false}};
    static const Known kBackCover[] = {{"Biografia", "a biografia", false},
                                       {"Contatos", "os contatos", true}};
    static const Known kPage[] = {{"Texto", "o texto", false},
                                  {"Conteudo", "o conteúdo", false},
                                  {"TituloPagina", "o título", false},
                                  {"AutorPagina", "o autor", false}};
    static const Known kBlock[] = {{"Texto", "o texto", false}};
    const auto find = [&](const auto& table) -> std::optional<FieldName> {
        for (const Known& k : table)
            if (field == k.key)
                return FieldName{QString::fromUtf8(k.name), k.plural};
        return std::nullopt;
    };
    // Tested before "da linha ", because a block's place also contains a row.
    if (place.startsWith(QLatin1String("do bloco ")))
        return find(kBlock);
    // A row's own fields (Id, EspacamentoVertical, …) are never typed by the poet, so they go by
    // their key.
    if (place.startsWith(QLatin1String("da linha ")))
        return std::nullopt;
    if (place == QLatin1String("da capa"))
        return find(kCover);
    if (place == QLatin1String("da contracapa"))
        return find(kBackCover);
    if (place.startsWith(QStringLiteral("da página ")))
        return find(kPage);
    return std::nullopt;
}

// "o título da capa", "o texto da página 3", "os autores do catálogo"; a field the poet never
// types into by its key: "o campo \"TemplateConfig\" da página 1".
FieldName fieldPhrase(const std::vector<Step>& path) {
    std::string field;
    const QString place = placeOf(path, field);
    // Example: DocAutores gives "os autores do catálogo", plural. A catalogue key that is not in
    // the table falls through to the generic phrase below.
    if (place == QStringLiteral("dos dados do catálogo")) {
        struct Known {
            const char* key;
            const char* name;
            bool plural;
        };
        static const Known kCatalogue[] = {{"DocTitulo", "o título", false},
                                           {"DocAutores", "os autores", true},
                                           {"DocLocal", "o local", false},
                                           {"DocData", "a data", false},
                                           {"DocGenero", "o gênero", false}};
        for (const Known& k : kCatalogue)
            if (field == k.key)
                return {QString::fromUtf8(k.name) + QStringLiteral(" do catálogo"), k.plural};
    } else if (const std::optional<FieldName> name = readerName(place, field)) {
        return {name->text + QLatin1Char(' ') + place, name->plural};
    }
    // Example: Paginas, 0, TemplateConfig gives 'o campo "TemplateConfig" da página 1'.
    return {QStringLiteral("o campo %1 %2").arg(quotedKey(field), place), false};
}

QString tooLong(const FieldName& what, qsizetype length) {
    // The verb agrees with the name: "os contatos da contracapa têm …", "o título da capa tem …".
    return QStringLiteral("%1 %2 %3 caracteres, e o limite é de %4")
        .arg(what.text, what.plural ? QStringLiteral("têm") : QStringLiteral("tem"),
             formatarContagem(length), formatarContagem(kMaxCaracteresPorCampo));
}

// Values the readers take in their textual form whatever their JSON type: row and block ids,
// and the entries of "DocAutores".
bool readAsText(const std::vector<Step>& path) {
    // The entries of DocAutores sit exactly two steps down, such as DocAutores, 0.
    if (path.size() == 2 && keyAt(path, 0) && *keyAt(path, 0) == "DocAutores")
        return true;
    // Any value stored under a key "Id", at any depth.
    const std::string* last = path.empty() ? nullptr : keyAt(path, path.size() - 1);
    return last && *last == "Id";
}

// Returns the phrase for the first excess in document order, or none. `path` goes back to its
// length on entry before every return that finds nothing.
std::optional<QString> walk(const json::Json& value, std::vector<Step>& path) {
    switch (value.type()) {
    case json::Json::value_t::string: {
        const qsizetype length = utf16Length(value.get_ref<const std::string&>());
        if (length > kMaxCaracteresPorCampo)
            return tooLong(fieldPhrase(path), length);
        return std::nullopt;
    }
    case json::Json::value_t::array: {
        // The list's own size is checked before its entries, so a list that is too long is
        // reported as such and its entries are not walked.
        if (qsizetype(value.size()) > kMaxEntradasPorLista) {
            std::string field;
            const QString place = placeOf(path, field);
            return QStringLiteral("a lista %1 %2 tem %3 entradas, e o limite é de %4")
                .arg(quotedKey(field), place, formatarContagem(qint64(value.size())),
                     formatarContagem(kMaxEntradasPorLista));
        }
        break;
    }
    case json::Json::value_t::object: {
        if (qsizetype(value.size()) > kMaxEntradasPorLista) {
            std::string field;
            const QString place = placeOf(path, field);
            return QStringLiteral("o objeto %1 %2 tem %3 campos, e o limite é de %4")
                .arg(quotedKey(field), place, formatarContagem(qint64(value.size())),
                     formatarContagem(kMaxEntradasPorLista));
        }
        break;
    }
    default:
        break;
    }
    // A value of another type read as text is measured by its compact JSON text: an Id of 12345
    // becomes "12345", which is 5 units.
    if (!value.is_string() && !value.is_null() && readAsText(path)) {
        const qsizetype length = utf16Length(json::dumpCompact(value).toStdString());
        if (length > kMaxCaracteresPorCampo)
            return tooLong(fieldPhrase(path), length);
    }
    // Children are walked in order, and the walk stops at the first one that reports an excess.
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            path.emplace_back(i);
            std::optional<QString> found = walk(value[i], path);
            path.pop_back();
            if (found)
                return found;
        }
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // A key is measured before its value is entered; the phrase names only the place,
            // since the key itself is the oversized text.
            const qsizetype keyLength = utf16Length(it.key());
            if (keyLength > kMaxCaracteresPorCampo) {
                std::string field;
                const QString place = placeOf(path, field);
                return tooLong({QStringLiteral("o nome de um campo %1").arg(place)}, keyLength);
            }
            path.emplace_back(it.key());
            std::optional<QString> found = walk(it.value(), path);
            path.pop_back();
            if (found)
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

// Starts from an empty path, so the root is placed "do cordel".
std::optional<QString> excessoNoCordel(const json::Json& booklet) {
    std::vector<Step> path;
    return walk(booklet, path);
}

// A count equal to the limit passes. The megabyte figure is the integer division 16000000 /
// 1000000 = 16.
std::optional<QString> excessoNoTamanhoDoCordel(qint64 bytes) {
    if (bytes <= kMaxBytesDoCordel)
        return std::nullopt;
    return QStringLiteral("o texto do cordel tem %1 bytes, e o limite é de %2 (%3 MB)")
        .arg(formatarContagem(bytes), formatarContagem(kMaxBytesDoCordel),
             formatarContagem(kMaxBytesDoCordel / 1000000));
}

QString formatarContagem(qint64 count) {
    // Built once on first use; with Brazilian grouping 10485760 becomes "10.485.760".
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil.toString(count);
}

} // namespace trovaleza
