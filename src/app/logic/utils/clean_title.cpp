/*
 * Maps a title to a file-name word in one pass. For example, "Meu  Livro" becomes "Meu_Livro".
 */
#include "logic/utils/clean_title.h"

namespace trovaleza {

QString cleanTitle(const QString& titulo) {
    QString result;
    result.reserve(titulo.size());
    bool inSpace = false;
    for (const QChar c : titulo) {
        if (c.isSpace()) {
            if (!inSpace) {
                result += u'_';
            }
            inSpace = true;
            continue;
        }
        // A dropped character still ends a space run, so "a - b" becomes "a__b".
        inSpace = false;
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
            u == u'_') {
            result += c;
        }
    }
    return result;
}

} // namespace trovaleza
