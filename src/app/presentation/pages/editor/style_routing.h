#pragma once

#include "data/models/cordel_model.h"
#include "logic/bloc/editor_cordel_event.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace trovaleza {

// The papiro text's own type size, kept by the editor screen only (it is stored nowhere).
struct DefinirFontePapiro {
    double fontSize = 18.0;
};

// Which element the adjustments tools act on, the style values they show for it, and the editor
// event a change made in the tools turns into. Pure: built from the booklet current when the
// tools are drawn or when a change fires, never kept.
//
// Keys: "capa_titulo", "capa_autor", "capa_rodape", "capa_imagem", "pagina_header",
// "pagina_body", "contracapa_biografia", "contracapa_contatos", "contracapa_logo",
// "contracapa_apoio", "flexivel_bloco_" + block id, and "papiro_body" for the papiro text.
class StyleRouting {
public:
    static inline const QString prefixoFlexivel = QStringLiteral("flexivel_bloco_");

    struct Values {
        std::optional<double> size;
        std::optional<QString> align;
        std::optional<bool> bold;
        std::optional<double> lineHeight;
    };

    // What a change sends: nothing, one editor event, or the papiro's type size.
    using Change =
        std::variant<std::monostate, AtualizarEstiloCapa, AlterarTamanhoFonteCabecalhoPagina,
                     AtualizarEstiloPagina, AtualizarEstiloContraCapa, AtualizarLinhasCapaFlexivel,
                     AtualizarLinhasContraCapaFlexivel, DefinirFontePapiro>;

    // `currentPage` is the global index on screen (0 cover, 1..n inner pages, n + 1 back cover;
    // n + 2, the add card, is no page and has no target).
    StyleRouting(const CordelModel& cordel, int currentPage,
                 std::optional<QString> selectedFieldKey, std::optional<int> selectedPageIndex,
                 double papiroFontSize = 18.0);

    // The inner page the page keys address: the told page index, else the page on screen,
    // kept within the booklet's inner pages.
    static int indiceInterno(const CordelModel& cordel, int currentPage,
                             std::optional<int> selectedPageIndex);

    // The stored key, else the page's default; none on the add card.
    const std::optional<QString>& effectiveKey() const { return m_key; }
    // The flexible block the key names (for a derived key, the page's first text block).
    const CapaBlocoPtr& targetBlock() const { return m_block; }
    int innerIndex() const { return m_inner; }

    Values values() const;

    // The row of two blocks whose column shares the tools show, or null.
    CapaLinhaPtr twoBlockRow() const;
    // flex₀ / (flex₀ + flex₁) of that row within 0.2..0.8; 0.5 for a sum below 1 or no row.
    double columnProportion() const;

    // An absent value leaves the property as it is.
    Change styleChange(std::optional<double> size, std::optional<QString> align,
                       std::optional<bool> bold) const;
    Change lineHeightChange(double lineHeight) const;
    // `fraction` is the first block's share of the row, turned into whole percent 20..80.
    Change columnProportionChange(double fraction) const;

    static double proportionOf(const CapaLinhaModel& linha);

private:
    int innerCount() const { return static_cast<int>(m_cordel.paginas->size()); }
    bool isAddCard() const { return m_page > innerCount() + 1 || m_page < 0; }
    // The rows a stored flexible key is looked up in: the cover's on the cover, else the back
    // cover's.
    const std::optional<LinhasFlexiveis>& rowsForLookup() const;
    // Every row copied with its blocks, the block `id` replaced by `mudar(block)`.
    static LinhasFlexiveis replaceBlock(const LinhasFlexiveis& linhas, const QString& id,
                                        const CapaBlocoModel::Changes& mudar);
    // Sends `linhas` (built from the rows of the page on screen) to the cover or the back cover.
    Change sendRows(const std::function<LinhasFlexiveis(const LinhasFlexiveis&)>& build) const;

    CordelModel m_cordel; // cheap: its parts are shared
    int m_page;
    std::optional<QString> m_stored;
    std::optional<QString> m_key;
    CapaBlocoPtr m_block;
    int m_inner;
    double m_papiroFontSize;
};

} // namespace trovaleza
