#pragma once

#include <QString>

namespace trovaleza {

// The print product: cover sheet, imposed inner pages or e-book PDF.
enum class TipoEnum { capa, conteudo, ebook };

// Key under which the product's page count is known ("capa", "miolo", "ebook").
inline QString tipoProductKey(TipoEnum tipo) {
    switch (tipo) {
    case TipoEnum::capa:
        return QStringLiteral("capa");
    case TipoEnum::conteudo:
        return QStringLiteral("miolo");
    case TipoEnum::ebook:
        break;
    }
    return QStringLiteral("ebook");
}

// Word after "Imprimir " in the print dialog's title, also the PDF's document subject.
inline QString tipoKindWord(TipoEnum tipo) {
    switch (tipo) {
    case TipoEnum::capa:
        return QStringLiteral("Capas");
    case TipoEnum::conteudo:
        return QStringLiteral("Miolo");
    case TipoEnum::ebook:
        break;
    }
    return QStringLiteral("Ebook");
}

// Kind label of the PDF preview.
inline QString tipoPreviewLabel(TipoEnum tipo) {
    return tipo == TipoEnum::capa ? QStringLiteral("Capa") : QStringLiteral("Conteúdo");
}

// Word of the exported PDF's file name: <clean title>_<word>.pdf.
inline QString tipoFileWord(TipoEnum tipo) {
    return tipoProductKey(tipo);
}

} // namespace trovaleza
