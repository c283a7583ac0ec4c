#pragma once

#include <QString>

namespace trovaleza {

class IPaginaModel;

// The text read aloud for one page of a booklet.
class TtsTextExtractor {
public:
    // Cover: "Capa. Título: …. Autor: …. <texto>. <rodapé>."; inner page: "<header>. <verses>.";
    // back cover: "Contracapa. Biografia: …. Contatos: ….". Empty parts are left out, and the
    // whole is trimmed. Any other kind of page gives the empty text.
    static QString extract(const IPaginaModel& page);
};

} // namespace trovaleza
