/*
 * Turns a captured exception back into text by rethrowing it and catching from the most specific
 * type to anything at all.
 */
#include "logic/bloc/error_text.h"

#include "core/errors/errors.h"

namespace trovaleza {

QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("erro desconhecido");
    }
}

} // namespace trovaleza
