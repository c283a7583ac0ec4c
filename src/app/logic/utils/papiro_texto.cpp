/*
 * Moves a poem's text between one whole string and a list of pages, using stanzas (blocks
 * separated by blank lines) as the unit. juntarPaginas joins page texts, and dividirEstrofes
 * splits text back into stanzas. aplicarTexto, through agruparEstrofes, regroups all stanzas a
 * fixed number per page and reuses existing pages in order. derramarTexto instead keeps the stanza
 * count each page with text already had and sends only the surplus to empty trailing pages and
 * then new pages. Pages are shared immutable models, so changes go through copyWith or a new
 * PaginaModel.
 */
#include "logic/utils/papiro_texto.h"

#include <QRegularExpression>

#include <algorithm>

namespace trovaleza::papiro {

QString juntarPaginas(const PaginaList& paginas) {
    QStringList partes;
    partes.reserve(paginas.size());
    for (const PaginaPtr& pagina : paginas)
        partes.append(pagina->texto.trimmed());
    return partes.join(QStringLiteral("\n\n"));
}

QStringList dividirEstrofes(const QString& texto) {
    // A line of only white space counts as blank, and \s also swallows extra newlines. For
    // example, "a\n  \n\nb" gives two stanzas.
    static const QRegularExpression separador(QStringLiteral("\n\\s*\n"));
    QStringList estrofes;
    for (const QString& parte : texto.split(separador)) {
        const QString estrofe = parte.trimmed();
        if (!estrofe.isEmpty())
            estrofes.append(estrofe);
    }
    return estrofes;
}

QStringList agruparEstrofes(const QStringList& estrofes, int estrofesPorPagina) {
    // Counts below 1 fall back to kEstrofesPorPaginaPadrao.
    const qsizetype k = estrofesPorPagina >= 1 ? estrofesPorPagina : kEstrofesPorPaginaPadrao;
    // With no stanzas the result is still one empty page, so aplicarTexto always returns at least
    // one page.
    if (estrofes.isEmpty())
        return {QString()};
    QStringList paginas;
    // For example, 5 stanzas with k=2 give pages of 2, 2 and 1 stanzas.
    for (qsizetype inicio = 0; inicio < estrofes.size(); inicio += k)
        paginas.append(estrofes.mid(inicio, std::min(k, estrofes.size() - inicio))
                           .join(QStringLiteral("\n\n")));
    return paginas;
}

PaginaList aplicarTexto(const PaginaList& paginas, const QString& texto, int estrofesPorPagina) {
    const QStringList textos = agruparEstrofes(dividirEstrofes(texto), estrofesPorPagina);
    PaginaList novas;
    novas.reserve(textos.size());
    for (qsizetype i = 0; i < textos.size(); ++i) {
        const QString& textoPagina = textos[i];
        // Existing pages keep their other fields and get only new text. Old pages beyond the
        // number of groups are not carried over.
        if (i < paginas.size()) {
            novas.append(paginas[i]->copyWith({.conteudo = textoPagina, .texto = textoPagina}));
        } else {
            PaginaFields campos;
            // New pages are numbered from their 1-based index and keep the model's other defaults.
            campos.numeroPagina = i + 1;
            campos.conteudo = textoPagina;
            campos.texto = textoPagina;
            novas.append(std::make_shared<const PaginaModel>(std::move(campos)));
        }
    }
    return novas;
}

PaginaList derramarTexto(const PaginaList& paginas, const QString& texto, int estrofesPorPagina) {
    const qsizetype k = estrofesPorPagina >= 1 ? estrofesPorPagina : kEstrofesPorPaginaPadrao;
    const QStringList estrofes = dividirEstrofes(texto);
    QList<QStringList> atuais;
    atuais.reserve(paginas.size());
    // It stays -1 when no page has text, and then every page takes k stanzas.
    qsizetype ultimaComTexto = -1;
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        atuais.append(dividirEstrofes(paginas[i]->texto));
        if (!atuais.last().isEmpty())
            ultimaComTexto = i;
    }
    PaginaList novas;
    novas.reserve(std::max(paginas.size(), qsizetype(1)));
    qsizetype proxima = 0;
    const auto tomar = [&](qsizetype quantas) {
        // The clamp makes the last pages take only what is left, and an empty list once the
        // stanzas run out. A page can therefore end up empty but is kept.
        const qsizetype n = std::clamp(quantas, qsizetype(0), estrofes.size() - proxima);
        const QStringList parte = estrofes.mid(proxima, n);
        proxima += n;
        return parte;
    };
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        // Pages up to the last one with text hold what they hold; the empty ones after it are
        // where a longer text goes first.
        const QStringList parte = tomar(i <= ultimaComTexto ? atuais[i].size() : k);
        // An unchanged page reuses its shared pointer instead of getting a copy.
        if (parte == atuais[i]) {
            novas.append(paginas[i]);
            continue;
        }
        const QString textoPagina = parte.join(QStringLiteral("\n\n"));
        novas.append(paginas[i]->copyWith({.conteudo = textoPagina, .texto = textoPagina}));
    }
    // Leftover stanzas fill new pages of k each. novas.isEmpty() guarantees one page even when
    // there are no pages and no text.
    while (proxima < estrofes.size() || novas.isEmpty()) {
        const QString textoPagina = tomar(k).join(QStringLiteral("\n\n"));
        PaginaFields campos;
        // New pages copy their formatting from the last existing page, and their number follows
        // novas' current size.
        if (!paginas.isEmpty()) {
            const PaginaModel& ultima = *paginas.last();
            campos.fontSize = ultima.fontSize;
            campos.textAlign = ultima.textAlign;
            campos.bold = ultima.bold;
            campos.templateId = ultima.templateId;
            campos.templateConfig = ultima.templateConfig;
            campos.headerFontSizeMultiplier = ultima.headerFontSizeMultiplier;
        }
        campos.numeroPagina = novas.size() + 1;
        campos.conteudo = textoPagina;
        campos.texto = textoPagina;
        novas.append(std::make_shared<const PaginaModel>(std::move(campos)));
    }
    return novas;
}

int lerEstrofesPorPagina(const QString& campo) {
    bool ok = false;
    const int valor = campo.trimmed().toInt(&ok);
    // Blank input, non-numbers and values below 1 give the default. For example, " 3 " gives 3 and
    // "0" gives the default.
    return ok && valor >= 1 ? valor : kEstrofesPorPaginaPadrao;
}

} // namespace trovaleza::papiro
