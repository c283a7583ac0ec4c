#include "logic/bloc/bloc.h"

#include "core/errors/error_text.h"

#include <QMetaObject>

namespace trovaleza::bloc {

BlocBase::BlocBase() = default;

BlocBase::~BlocBase() {
    if (m_pending.load() > 0)
        log::warning(QStringLiteral("Estado encerrado com eventos pendentes"),
                     QString::number(m_pending.load()));
}

void BlocBase::post(std::function<void()> run) {
    ++m_pending;
    // Queued even from the store's own thread: the sender's step always ends first.
    QMetaObject::invokeMethod(this, std::move(run), Qt::QueuedConnection);
}

void BlocBase::finished() {
    --m_pending;
}

void BlocBase::logUnhandled(std::exception_ptr error) {
    log::warning(QStringLiteral("Erro não tratado em um evento"), errorLogText(error));
}

} // namespace trovaleza::bloc
