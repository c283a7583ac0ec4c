#pragma once

#include <QByteArray>
#include <QString>

namespace trovaleza::files {

enum class FileAccess {
    Default,   // the system's usual permissions for a new file
    OwnerOnly, // readable and writable by its owner only (settings, keys)
};

// Writes `bytes` to `path` whole or not at all: through a temporary file beside it, flushed to
// the disk and renamed over the target, so a crash never leaves a torn file. Creates the missing
// folders. With OwnerOnly the permissions are set before any byte is written. Throws
// trovaleza::Error with a Portuguese message naming `path`.
void writeFileAtomically(const QString& path, const QByteArray& bytes,
                         FileAccess access = FileAccess::Default);

} // namespace trovaleza::files
