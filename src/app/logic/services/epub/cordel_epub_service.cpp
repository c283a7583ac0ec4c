/*
 * Exports a booklet as an EPUB file without blocking the calling thread. The booklet's texts are
 * first copied into a plain BookSource on the caller's thread. writeEpub then runs on the Qt
 * Concurrent pool while the coroutine waits on its future. Any exception from the worker is
 * carried back inside the outcome and rethrown on the awaiting side as a trovaleza::Error with a
 * Portuguese message.
 */
#include "logic/services/epub/cordel_epub_service.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "logic/services/epub/epub_writer.h"

#include <QDateTime>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <exception>

namespace trovaleza {

// Reads the cover, back cover and page list through their pointers, so all three must be set.
// Absent optional texts become empty strings, which BookSource reads as "none".
epub::BookSource CordelEpubService::sourceOf(const CordelModel& cordel) {
    epub::BookSource source;
    source.titulo = cordel.capa->titulo;
    source.autor = cordel.capa->autor;
    source.docTitulo = cordel.docTitulo;
    source.docAutores = cordel.docAutores;
    source.docGenero = cordel.docGenero;
    source.docData = cordel.docData;
    source.biografia = cordel.contraCapa->biografia;
    source.baseDir = cordel.baseDir.value_or(QString());
    for (const PaginaPtr& pagina : *cordel.paginas) {
        source.pages.push_back({pagina->numeroPagina, pagina->tituloPagina.value_or(QString()),
                                pagina->imagemUrl.value_or(QString()), pagina->texto,
                                pagina->bold});
    }
    return source;
}

namespace {

// The written file's path on success; otherwise the captured exception, plus a flag telling
// whether it was already a trovaleza::Error.
struct Outcome {
    QString path;
    std::exception_ptr error;
    bool ownError = false; // one of our own errors, which says what failed
};

// The file work on the worker pool. A failure comes back inside the outcome, so the reader
// describes the very exception thrown.
QFuture<Outcome> startWriting(epub::BookSource source, QString packagePath, QByteArray capaPng,
                              QByteArray contraCapaPng, QDateTime now) {
    return QtConcurrent::run([source = std::move(source), packagePath = std::move(packagePath),
                              capaPng = std::move(capaPng),
                              contraCapaPng = std::move(contraCapaPng), now]() -> Outcome {
        try {
            return {epub::writeEpub(source, packagePath, capaPng, contraCapaPng, now), {}, false};
        } catch (const Error&) {
            return {{}, std::current_exception(), true};
        } catch (...) {
            return {{}, std::current_exception(), false};
        }
    });
}

} // namespace

QCoro::Task<QString> CordelEpubService::exportEpub(QByteArray capaPng,
                                                   QByteArray contraCapaPng) const {
    // Both the working folder and the package path are needed before any file work starts.
    if (!m_cordel.baseDir || m_cordel.baseDir->isEmpty() || !m_cordel.path ||
        m_cordel.path->isEmpty()) {
        throw Error(QStringLiteral("Caminho do cordel é inválido."));
    }
    // Kept in a named future: the coroutine frame then holds no temporaries across the wait.
    QFuture<Outcome> writing = startWriting(sourceOf(m_cordel), *m_cordel.path, std::move(capaPng),
                                            std::move(contraCapaPng), QDateTime::currentDateTime());
    const Outcome outcome = co_await writing;
    if (outcome.error) {
        // Logs the full text first, then rethrows with the user-facing message and the detail of
        // the same exception.
        log::warning(QStringLiteral("Erro ao exportar EPUB"), errorLogText(outcome.error));
        const QString text = errorText(outcome.error);
        throw Error(outcome.ownError ? text : QStringLiteral("Falha ao gerar o EPUB: ") + text,
                    errorDetail(outcome.error));
    }
    log::info(QStringLiteral("EPUB gerado em"), outcome.path);
    co_return outcome.path;
}

} // namespace trovaleza
