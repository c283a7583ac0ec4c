#pragma once

#include "data/models/cordel_model.h"
#include "logic/services/epub/epub_book.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace trovaleza {

// Writes the booklet as an EPUB 3 e-book beside its package: "ebook/<clean title>_ebook.epub".
class CordelEpubService {
public:
    explicit CordelEpubService(CordelModel cordel) : m_cordel(std::move(cordel)) {}

    // The cover and back-cover pictures are PNG bytes rendered by the editor. Resolves to the
    // written file's full path (native separators); throws trovaleza::Error with the Portuguese
    // message when the booklet has no working folder or package path, or writing fails.
    // (Named exportEpub: "export" is a C++ keyword.)
    QCoro::Task<QString> exportEpub(QByteArray capaPng, QByteArray contraCapaPng) const;

    // The texts the EPUB needs, copied from the booklet (call it on the UI thread, which
    // writes some of those texts in place).
    static epub::BookSource sourceOf(const CordelModel& cordel);

private:
    CordelModel m_cordel;
};

} // namespace trovaleza
