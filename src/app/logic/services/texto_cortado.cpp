/*
 * Turns reports of text an export would cut into Portuguese messages, merging duplicate reports
 * first. juntarCortes sorts reports into booklet order and keeps one entry per field with the
 * larger count of lines left out. The order is cover, inner pages by number, back cover, with
 * fields in a fixed order within a page. descreverCorte builds each sentence from the page name,
 * the field name with its article and verb agreement, and the line count. ordemDoBlocoDeTexto
 * supplies the block number that a "bloco" field's sentence shows.
 */
#include "logic/services/texto_cortado.h"

#include <algorithm>
#include <tuple>

namespace trovaleza {

namespace {

QString nomeDaPagina(const TextoCortado& c) {
    switch (c.pagina) {
    case TextoCortado::Pagina::capa:
        return QStringLiteral("Capa");
    case TextoCortado::Pagina::contraCapa:
        return QStringLiteral("Contra-capa");
    case TextoCortado::Pagina::miolo:
        break;
    }
    return QStringLiteral("Página ") + QString::number(c.numero);
}

// plural makes descreverCorte write "não cabem" instead of "não cabe".
struct NomeDoCampo {
    QString nome;
    bool plural = false;
};

// An unknown field name falls back to "o texto", so it still gets a sentence.
NomeDoCampo nomeDoCampo(const TextoCortado& c) {
    if (c.campo == QStringLiteral("autor"))
        return {QStringLiteral("o autor")};
    if (c.campo == QStringLiteral("titulo"))
        return {QStringLiteral("o título")};
    if (c.campo == QStringLiteral("rodape"))
        return {QStringLiteral("o rodapé")};
    if (c.campo == QStringLiteral("biografia"))
        return {QStringLiteral("a biografia")};
    if (c.campo == QStringLiteral("contatos"))
        return {QStringLiteral("os contatos"), true};
    if (c.campo == QStringLiteral("header"))
        return {QStringLiteral("o título da página")};
    if (c.campo == QStringLiteral("versos"))
        return {QStringLiteral("os versos"), true};
    if (c.campo == QStringLiteral("bloco"))
        return {QStringLiteral("o bloco de texto ") + QString::number(c.bloco)};
    return {QStringLiteral("o texto")};
}

// Unknown fields get the list's size as their rank, so they sort after every listed field and then
// by name through the tuple in juntarCortes.
int ordemDoCampo(const QString& campo) {
    static const QStringList ordem = {
        QStringLiteral("autor"),     QStringLiteral("titulo"),   QStringLiteral("rodape"),
        QStringLiteral("header"),    QStringLiteral("versos"),   QStringLiteral("biografia"),
        QStringLiteral("contatos"),  QStringLiteral("bloco")};
    const qsizetype i = ordem.indexOf(campo);
    return i < 0 ? int(ordem.size()) : int(i);
}

} // namespace

QString descreverCorte(const TextoCortado& c) {
    const NomeDoCampo campo = nomeDoCampo(c);
    // The singular form is used only for exactly 1, so any other count reads as plural.
    const QString linhas = c.linhasFora == 1
                               ? QStringLiteral("1 linha fica de fora")
                               : QString::number(c.linhasFora) + QStringLiteral(" linhas ficam de fora");
    return nomeDaPagina(c) + QStringLiteral(": ") + campo.nome +
           (campo.plural ? QStringLiteral(" não cabem") : QStringLiteral(" não cabe")) +
           QStringLiteral(" no espaço (") + linhas + QLatin1Char(')');
}

QStringList descreverCortes(const std::vector<TextoCortado>& cortes) {
    QStringList frases;
    for (const TextoCortado& c : cortes)
        frases << descreverCorte(c);
    return frases;
}

std::vector<TextoCortado> juntarCortes(std::vector<TextoCortado> cortes) {
    auto chave = [](const TextoCortado& c) {
        // Explicit ranks from 0 to 2 put cover, inner pages and back cover in that order, and
        // numero then orders the inner pages.
        const int pagina = c.pagina == TextoCortado::Pagina::capa         ? 0
                           : c.pagina == TextoCortado::Pagina::miolo      ? 1
                                                                          : 2;
        return std::make_tuple(pagina, c.numero, ordemDoCampo(c.campo), c.campo, c.bloco);
    };
    // stable_sort keeps reports with equal keys in input order, and it leaves equal keys next to
    // each other for the merge below.
    std::stable_sort(cortes.begin(), cortes.end(),
                     [&](const TextoCortado& a, const TextoCortado& b) { return chave(a) < chave(b); });
    std::vector<TextoCortado> juntos;
    for (TextoCortado& c : cortes) {
        // Reports with no lines left out are dropped before merging.
        if (c.linhasFora <= 0)
            continue;
        // Reports with the same page, field and block collapse to one entry with the larger count.
        // For example, counts 3 and 5 become 5.
        if (!juntos.empty() && chave(juntos.back()) == chave(c)) {
            juntos.back().linhasFora = std::max(juntos.back().linhasFora, c.linhasFora);
            continue;
        }
        juntos.push_back(std::move(c));
    }
    return juntos;
}

// Counts only text blocks among the first two of each row. For example, with rows [texto A,
// imagem, texto X] and [texto B], A is 1, B is 2, and X returns 0.
int ordemDoBlocoDeTexto(const std::optional<LinhasFlexiveis>& linhas, const QString& id) {
    if (!linhas)
        return 0;
    int ordem = 0;
    for (const CapaLinhaPtr& linha : *linhas) {
        for (qsizetype i = 0; i < std::min<qsizetype>(2, linha->blocos.size()); ++i) {
            const CapaBlocoModel& bloco = *linha->blocos[i];
            if (bloco.tipo != TipoBloco::texto)
                continue;
            ++ordem;
            if (bloco.id == id)
                return ordem;
        }
    }
    return 0;
}

} // namespace trovaleza
