#pragma once

// Turning failures into the Portuguese sentences a poet reads. The library's or the system's own
// text (libzip's, the JSON reader's, strerror's) never reaches a screen: it goes to the log line
// only, through errorLogText().

#include <QString>

#include <exception>

class QFileDevice;

namespace trovaleza {

// The Portuguese sentence for a caught exception: the message of our own errors; for a failure of
// the standard library, the system or the JSON reader, a sentence saying what kind of failure it
// was; "Ocorreu um erro inesperado." for anything else. Overlong paths in it keep only their
// start and end, joined by "…" (the log line keeps them whole).
QString errorText(const std::exception_ptr& error);
QString errorText(const std::exception& error);

// `path` as a message quotes it: at most 160 characters, its middle replaced by "…".
QString elidedPath(const QString& path);

// The library's or system's own text behind a caught exception, for the log; empty when the
// Portuguese sentence says it all.
QString errorDetail(const std::exception_ptr& error);

// The text of a log line: the Portuguese sentence followed by the library's text in brackets
// when there is one ("O pacote está danificado. [Multi-disk zip archives not supported]").
QString errorLogText(const std::exception_ptr& error);

// A Portuguese phrase for a system error number (errno), such as "o disco está cheio"; without
// a final stop, to be placed after a colon. An unknown number gives "erro do sistema (código N)".
QString systemErrorText(int code);

// The Portuguese phrase for what went wrong in a file operation of `file`: the system's reason
// when Qt reported one, otherwise the kind of operation that failed.
QString fileErrorText(const QFileDevice& file);

} // namespace trovaleza
