#pragma once

#include <QString>

namespace trovaleza {

// The cover title as used in exported file names: every run of white space becomes "_", then
// every character other than an ASCII letter, an ASCII digit or "_" is removed.
QString cleanTitle(const QString& titulo);

} // namespace trovaleza
