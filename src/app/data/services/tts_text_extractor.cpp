/*
 * Builds the spoken text of a page. It tests the page's dynamic type as a cover, then an inner
 * page, then a back cover, and joins labelled parts through addPart. Each part ends in ". ", and
 * the final trim removes the last space.
 */
#include "data/services/tts_text_extractor.h"

#include "data/models/capa_model.h"
#include "data/models/contra_capa_model.h"
#include "data/models/pagina_model.h"

namespace trovaleza {

namespace {
// For example, label "Título: " with text "Sol" appends "Título: Sol. ". A text that already ends
// in a period gets a second one.
void addPart(QString& out, const QString& label, const QString& text) {
    if (!text.isEmpty())
        out += label + text + QStringLiteral(". ");
}
} // namespace

QString TtsTextExtractor::extract(const IPaginaModel& page) {
    QString out;
    if (const auto* capa = dynamic_cast<const CapaModel*>(&page)) {
        out += QStringLiteral("Capa. ");
        addPart(out, QStringLiteral("Título: "), capa->titulo);
        addPart(out, QStringLiteral("Autor: "), capa->autor);
        addPart(out, QString(), capa->texto);
        addPart(out, QString(), capa->rodape);
    } else if (const auto* pagina = dynamic_cast<const PaginaModel*>(&page)) {
        // A missing header and an empty header both add nothing.
        addPart(out, QString(), pagina->tituloPagina.value_or(QString()));
        addPart(out, QString(), pagina->texto);
    } else if (const auto* contra = dynamic_cast<const ContraCapaModel*>(&page)) {
        out += QStringLiteral("Contracapa. ");
        addPart(out, QStringLiteral("Biografia: "), contra->biografia);
        addPart(out, QStringLiteral("Contatos: "), contra->contatos);
    }
    // A cover with every field empty gives just "Capa."
    return out.trimmed();
}

} // namespace trovaleza
