#pragma once

#include <QString>

namespace trovaleza::files {

// The sentence for a new private folder whose lock file could not be written, from the system's
// error number of that write (0 when unknown): "Não foi possível reservar a pasta <folder>: o
// disco está cheio."
QString reservationFailure(const QString& folder, int systemCode);

} // namespace trovaleza::files
