#pragma once

#include "logic/services/cordel_pdf_service.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace trovaleza {

// Runs `gerar` (which builds one document) on a worker thread; a failure there is rethrown to
// the awaiting caller. `gerar` must own what it uses: it outlives the caller's frame.
template <typename Gerar>
QCoro::Task<CordelPdfService::DocumentPtr> gerarNoTrabalhador(Gerar gerar) {
    struct Resultado {
        CordelPdfService::DocumentPtr document;
        std::exception_ptr erro;
    };
    auto trabalho = [gerar = std::move(gerar)]() -> Resultado {
        try {
            return Resultado{gerar(), nullptr};
        } catch (...) {
            return Resultado{nullptr, std::current_exception()};
        }
    };
    // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
    QFuture<Resultado> futuro = QtConcurrent::run(std::move(trabalho));
    const Resultado resultado = co_await futuro;
    if (resultado.erro) {
        std::rethrow_exception(resultado.erro);
    }
    co_return resultado.document;
}

} // namespace trovaleza
