#pragma once

#include <QString>

#include <exception>

namespace trovaleza {

// The text to log for a caught failure: the Portuguese message of our own errors, what() of any
// other exception, "erro desconhecido" for anything else.
QString errorText(const std::exception_ptr& error);

} // namespace trovaleza
