/*
 * Decides which text field the style controls act on, and turns each control change into an editor
 * event. The constructor resolves a key: a stored selection is used as is; otherwise the cover or
 * back cover takes its first flexible text block (or the title or biography), and an inner page
 * takes its body text. A flexible key is prefixoFlexivel followed by a block id. values() reads
 * the size, alignment, bold and line height for that key. The *Change methods build the matching
 * event, or std::monostate when nothing applies; row edits go through sendRows, which rebuilds the
 * whole row list of the cover or back cover.
 */
#include "presentation/pages/editor/style_routing.h"

#include <algorithm>
#include <cmath>

namespace trovaleza {

namespace {

const QString kCapaTitulo = QStringLiteral("capa_titulo");
const QString kCapaAutor = QStringLiteral("capa_autor");
const QString kCapaRodape = QStringLiteral("capa_rodape");
const QString kPaginaHeader = QStringLiteral("pagina_header");
const QString kPaginaBody = QStringLiteral("pagina_body");
const QString kBiografia = QStringLiteral("contracapa_biografia");
const QString kContatos = QStringLiteral("contracapa_contatos");
const QString kPapiro = QStringLiteral("papiro_body");

// An empty optional is never flexible. blockId strips the prefix to leave the block id.
bool isFlexibleKey(const std::optional<QString>& key) {
    return key && key->startsWith(StyleRouting::prefixoFlexivel);
}

QString blockId(const QString& key) {
    return key.mid(StyleRouting::prefixoFlexivel.size());
}

// The first text block of a flexible layout's rows, row by row and block by block.
CapaBlocoPtr firstTextBlock(const QString& tipoDiagramacao,
                            const std::optional<LinhasFlexiveis>& linhas) {
    // Only the "flexivel" layout with rows present yields a block. Any other layout gives null, so
    // the constructor falls back to the fixed title or biography key.
    if (tipoDiagramacao != QLatin1String("flexivel") || !linhas)
        return nullptr;
    for (const auto& linha : *linhas)
        for (const auto& bloco : linha->blocos)
            if (bloco->tipo == TipoBloco::texto)
                return bloco;
    return nullptr;
}

// Returns the first block with that id in any row, or null when there are no rows or no match.
CapaBlocoPtr findBlock(const std::optional<LinhasFlexiveis>& linhas, const QString& id) {
    if (!linhas)
        return nullptr;
    for (const auto& linha : *linhas)
        for (const auto& bloco : linha->blocos)
            if (bloco->id == id)
                return bloco;
    return nullptr;
}

} // namespace

StyleRouting::StyleRouting(const CordelModel& cordel, int currentPage,
                           std::optional<QString> selectedFieldKey,
                           std::optional<int> selectedPageIndex, double papiroFontSize)
    : m_cordel(cordel), m_page(currentPage), m_stored(std::move(selectedFieldKey)),
      m_inner(indiceInterno(cordel, currentPage, selectedPageIndex)),
      m_papiroFontSize(papiroFontSize) {
    // On the add card no key is set, so values() is empty and every change is std::monostate.
    if (isAddCard())
        return;
    const int n = innerCount();
    // A stored key is used even when its block no longer exists. m_block then stays null, values()
    // is empty, but styleChange still sends rows built from the id.
    if (m_stored) {
        m_key = m_stored;
        // rowsForLookup searches the cover on page 0 and the back cover on every other page.
        if (isFlexibleKey(m_key))
            m_block = findBlock(rowsForLookup(), blockId(*m_key));
        return;
    }
    if (m_page == 0 || m_page == n + 1) {
        const bool capa = m_page == 0;
        m_block =
            capa ? firstTextBlock(m_cordel.capa->tipoDiagramacao, m_cordel.capa->linhasFlexiveis)
                 : firstTextBlock(m_cordel.contraCapa->tipoDiagramacao,
                                  m_cordel.contraCapa->linhasFlexiveis);
        // A cover whose first text block has id "b1" gets the key prefixoFlexivel + "b1". A fixed
        // layout gets "capa_titulo" on the cover and "contracapa_biografia" on the back cover.
        m_key = m_block ? prefixoFlexivel + m_block->id : (capa ? kCapaTitulo : kBiografia);
    } else {
        m_key = kPaginaBody;
    }
}

int StyleRouting::indiceInterno(const CordelModel& cordel, int currentPage,
                                std::optional<int> selectedPageIndex) {
    // An explicit selected index wins; otherwise it is the screen page minus one, never below 0.
    // With 5 inner pages and the back cover on screen (page 6), 5 is clamped to 4. With no inner
    // pages the index is left unclamped.
    int indice = selectedPageIndex ? *selectedPageIndex : std::max(0, currentPage - 1);
    const int n = static_cast<int>(cordel.paginas->size());
    if (n > 0 && indice >= n)
        indice = n - 1;
    return indice;
}

const std::optional<LinhasFlexiveis>& StyleRouting::rowsForLookup() const {
    return m_page == 0 ? m_cordel.capa->linhasFlexiveis : m_cordel.contraCapa->linhasFlexiveis;
}

StyleRouting::Values StyleRouting::values() const {
    if (!m_key)
        return {};
    const QString& key = *m_key;
    if (isFlexibleKey(m_key)) {
        if (!m_block)
            return {};
        return {m_block->fontSize, m_block->textAlign, m_block->bold, m_block->lineHeight};
    }
    const auto& capa = *m_cordel.capa;
    const auto& contra = *m_cordel.contraCapa;
    if (key == kCapaTitulo)
        return {capa.fontSizeTituloMultiplier, std::nullopt, capa.boldTitulo, std::nullopt};
    if (key == kCapaAutor)
        return {capa.fontSizeAutorMultiplier, std::nullopt, capa.boldAutor, std::nullopt};
    if (key == kCapaRodape)
        return {capa.fontSizeRodapeMultiplier, std::nullopt, capa.boldRodape, std::nullopt};
    // Inner-page keys need at least one page; when there is none they fall through and give empty
    // values.
    if ((key == kPaginaHeader || key == kPaginaBody) && innerCount() > 0) {
        const auto& pagina = *m_cordel.paginas->at(m_inner);
        if (key == kPaginaHeader)
            return {pagina.headerFontSizeMultiplier, std::nullopt, std::nullopt, std::nullopt};
        return {pagina.fontSize, pagina.textAlign, pagina.bold, std::nullopt};
    }
    if (key == kBiografia)
        return {contra.biografiaFontSize, contra.biografiaTextAlign, contra.boldBiografia,
                std::nullopt};
    if (key == kContatos)
        return {contra.contatosFontSize, contra.contatosTextAlign, contra.boldContatos,
                std::nullopt};
    if (key == kPapiro)
        return {m_papiroFontSize, std::nullopt, std::nullopt, std::nullopt};
    return {};
}

// Every block is copied. A block whose id matches gets the changes, others get empty changes, and
// a repeated id changes each copy. An unknown id yields a full copy with nothing changed.
LinhasFlexiveis StyleRouting::replaceBlock(const LinhasFlexiveis& linhas, const QString& id,
                                           const CapaBlocoModel::Changes& mudar) {
    LinhasFlexiveis novas;
    novas.reserve(linhas.size());
    for (const auto& linha : linhas) {
        // Fresh blocks throughout: the texts are written in place, so a new list never shares a
        // block with the one kept in the undo history.
        QList<CapaBlocoPtr> blocos;
        blocos.reserve(linha->blocos.size());
        for (const auto& bloco : linha->blocos)
            blocos.append(bloco->copyWith(bloco->id == id ? mudar : CapaBlocoModel::Changes{}));
        novas.append(linha->copyWith({.blocos = blocos}));
    }
    return novas;
}

StyleRouting::Change
StyleRouting::sendRows(const std::function<LinhasFlexiveis(const LinhasFlexiveis&)>& build) const {
    // Page 0 edits the cover, and any page from n + 1 up edits the back cover. An inner page, or a
    // side without flexible rows, gives std::monostate.
    const int n = innerCount();
    if (m_page == 0 && m_cordel.capa->linhasFlexiveis)
        return AtualizarLinhasCapaFlexivel{.linhas = build(*m_cordel.capa->linhasFlexiveis)};
    if (m_page >= n + 1 && m_cordel.contraCapa->linhasFlexiveis)
        return AtualizarLinhasContraCapaFlexivel{.linhas =
                                                     build(*m_cordel.contraCapa->linhasFlexiveis)};
    return std::monostate{};
}

StyleRouting::Change StyleRouting::styleChange(std::optional<double> size,
                                               std::optional<QString> align,
                                               std::optional<bool> bold) const {
    if (!m_key)
        return std::monostate{};
    const QString& key = *m_key;
    if (isFlexibleKey(m_key)) {
        const QString id = blockId(key);
        // Only the given fields are set in the changes; the block is sent inside the whole rebuilt
        // row list.
        CapaBlocoModel::Changes mudar{.bold = bold, .fontSize = size, .textAlign = align};
        return sendRows([&](const LinhasFlexiveis& l) { return replaceBlock(l, id, mudar); });
    }
    // The fixed keys' prefixes are cut off by length: "capa_titulo".mid(5) is "titulo".
    if (key == kCapaTitulo || key == kCapaAutor || key == kCapaRodape)
        return AtualizarEstiloCapa{.campo = key.mid(5), .multiplicador = size, .bold = bold};
    if (key == kPaginaHeader) {
        // The header has only a size multiplier; a change without a size sends nothing.
        if (!size)
            return std::monostate{};
        return AlterarTamanhoFonteCabecalhoPagina{.indice = m_inner, .multiplicador = *size};
    }
    if (key == kPaginaBody)
        return AtualizarEstiloPagina{
            .indice = m_inner, .fontSize = size, .textAlign = align, .bold = bold};
    // "contracapa_biografia".mid(11) is "biografia", and "contracapa_contatos".mid(11) is
    // "contatos".
    if (key == kBiografia || key == kContatos)
        return AtualizarEstiloContraCapa{
            .campo = key.mid(11), .fontSize = size, .textAlign = align, .bold = bold};
    // Papiro text takes only a font size; alignment and bold are ignored.
    if (key == kPapiro && size)
        return DefinirFontePapiro{.fontSize = *size};
    return std::monostate{};
}

StyleRouting::Change StyleRouting::lineHeightChange(double lineHeight) const {
    // Line height exists only on flexible blocks; every fixed field gives std::monostate.
    if (!isFlexibleKey(m_key))
        return std::monostate{};
    const QString id = blockId(*m_key);
    CapaBlocoModel::Changes mudar{.lineHeight = lineHeight};
    return sendRows([&](const LinhasFlexiveis& l) { return replaceBlock(l, id, mudar); });
}

// Looks only at the cover or the back cover. It prefers the two-block row that holds the stored
// selected block, and otherwise takes the first two-block row on that side. It reads m_stored, not
// m_key, so a block chosen by default does not steer the choice.
CapaLinhaPtr StyleRouting::twoBlockRow() const {
    const int n = innerCount();
    const std::optional<LinhasFlexiveis>* linhas = nullptr;
    if (m_page == 0)
        linhas = &m_cordel.capa->linhasFlexiveis;
    else if (m_page == n + 1)
        linhas = &m_cordel.contraCapa->linhasFlexiveis;
    if (!linhas || !*linhas || (*linhas)->isEmpty())
        return nullptr;
    if (isFlexibleKey(m_stored)) {
        const QString id = blockId(*m_stored);
        for (const auto& linha : **linhas) {
            const bool holds = std::any_of(linha->blocos.begin(), linha->blocos.end(),
                                           [&](const CapaBlocoPtr& b) { return b->id == id; });
            if (holds && linha->blocos.size() == 2)
                return linha;
        }
    }
    for (const auto& linha : **linhas)
        if (linha->blocos.size() == 2)
            return linha;
    return nullptr;
}

// The first block's share of the total flex, limited to 0.2 to 0.8. Flex 30 and 70 give 0.3, flex
// 10 and 90 give 0.2 after clamping, and a total below 1 (both 0, say) gives 0.5.
double StyleRouting::proportionOf(const CapaLinhaModel& linha) {
    if (linha.blocos.size() != 2)
        return 0.5;
    const double a = static_cast<double>(linha.blocos[0]->flex);
    const double soma = a + static_cast<double>(linha.blocos[1]->flex);
    if (soma < 1.0)
        return 0.5;
    return std::clamp(a / soma, 0.2, 0.8);
}

double StyleRouting::columnProportion() const {
    const CapaLinhaPtr linha = twoBlockRow();
    return linha ? proportionOf(*linha) : 0.5;
}

StyleRouting::Change StyleRouting::columnProportionChange(double fraction) const {
    const CapaLinhaPtr alvo = twoBlockRow();
    if (!alvo || !std::isfinite(fraction))
        return std::monostate{};
    // The fraction becomes a whole percentage limited to 20 to 80. 0.333 gives flex 33 and 67, and
    // 0.1 gives 20 and 80. Non-finite fractions were already rejected.
    const qint64 p = std::clamp<qint64>(std::lround(fraction * 100.0), 20, 80);
    const QString rowId = alvo->id;
    return sendRows([&](const LinhasFlexiveis& linhas) {
        LinhasFlexiveis novas = linhas;
        for (auto& linha : novas) {
            // Rows other than the target are copied as well, so the new list shares no row with
            // the old one.
            if (linha->id != rowId || linha->blocos.size() != 2) {
                linha = linha->copyWith({}); // fresh blocks, as in replaceBlock
                continue;
            }
            linha = linha->copyWith(
                {.blocos = QList<CapaBlocoPtr>{linha->blocos[0]->copyWith({.flex = p}),
                                               linha->blocos[1]->copyWith({.flex = 100 - p})}});
        }
        return novas;
    });
}

} // namespace trovaleza
