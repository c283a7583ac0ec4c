/*
 * Tests the text TtsTextExtractor reads aloud for each kind of page: cover, inner page, back
 * cover, and an IPaginaModel subclass it doesn't know. The helpers build each model from its
 * fields struct, filling only the fields the extractor reads.
 */
#include "data/services/tts_text_extractor.h"

#include "data/models/capa_model.h"
#include "data/models/contra_capa_model.h"
#include "data/models/pagina_model.h"

#include <gtest/gtest.h>

using namespace trovaleza;

namespace {
CapaModel capa(const QString& titulo, const QString& autor, const QString& texto,
               const QString& rodape) {
    CapaFields f;
    f.titulo = titulo;
    f.autor = autor;
    f.texto = texto;
    f.rodape = rodape;
    return CapaModel(f);
}

ContraCapaModel contraCapa(const QString& biografia, const QString& contatos) {
    ContraCapaFields f;
    f.biografia = biografia;
    f.contatos = contatos;
    return ContraCapaModel(f);
}

PaginaModel pagina(std::optional<QString> titulo, const QString& texto) {
    return PaginaModel(PaginaFields{.texto = texto, .tituloPagina = titulo});
}

// A page kind unknown to the extractor; its text must be empty.
class OutraPagina final : public IPaginaModel {
public:
    bool isBloqueada() const override { return false; }
};
} // namespace

// The cases show the rules. Each non-empty part becomes a sentence ending in ". ", and the title,
// author, biography and contacts carry a label. Covers and back covers always start with their own
// label, so an empty cover still reads "Capa.". A full stop is added even after one ("Poeta.."),
// and inner page text keeps its newlines. An empty inner page gives "", with no label.
TEST(TtsTextExtractor, TextOfEachKindOfPage) {
    struct Case {
        const char* name;
        std::function<QString()> extract;
        QString expected;
    };
    const QList<Case> cases = {
        {"cover, title and author only",
         [] { return TtsTextExtractor::extract(capa("O Pavão", "J. Silva", "", "")); },
         "Capa. Título: O Pavão. Autor: J. Silva."},
        {"cover, every part",
         [] { return TtsTextExtractor::extract(capa("T", "A", "Um texto", "Recife, 2024")); },
         "Capa. Título: T. Autor: A. Um texto. Recife, 2024."},
        {"empty cover", [] { return TtsTextExtractor::extract(capa("", "", "", "")); }, "Capa."},
        {"inner page with header",
         [] { return TtsTextExtractor::extract(pagina("Cabeçalho\nAutor", "Verso\n\nVerso 2\n")); },
         "Cabeçalho\nAutor. Verso\n\nVerso 2\n."},
        {"inner page without header",
         [] { return TtsTextExtractor::extract(pagina(std::nullopt, "Verso")); }, "Verso."},
        {"inner page, empty header and text",
         [] { return TtsTextExtractor::extract(pagina(QString(), QString())); }, ""},
        {"back cover, empty", [] { return TtsTextExtractor::extract(contraCapa("", "")); },
         "Contracapa."},
        {"back cover, both",
         [] { return TtsTextExtractor::extract(contraCapa("Poeta.", "@poeta")); },
         "Contracapa. Biografia: Poeta.. Contatos: @poeta."},
        {"another kind", [] { return TtsTextExtractor::extract(OutraPagina()); }, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.extract(), c.expected) << c.name;
}
