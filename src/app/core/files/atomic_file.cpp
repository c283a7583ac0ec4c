/*
 * Writes a file in one step through QSaveFile and turns each failed step into a trovaleza::Error
 * whose message names the path and whose detail keeps Qt's own error text.
 */
#include "core/files/atomic_file.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace trovaleza::files {

void writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(folder));
    QSaveFile file(path);
    // Shared by every failing step. The reason and errorString are read before cancelWriting,
    // because cancelling sets the file's own error and would hide the real cause.
    auto fail = [&] {
        const QString reason = fileErrorText(file);
        const QString detail = file.errorString();
        file.cancelWriting();
        throw Error(QStringLiteral("Não foi possível gravar %1: %2.").arg(path, reason), detail);
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (access == FileAccess::OwnerOnly &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail();
    if (file.write(bytes) != bytes.size())
        fail();
    if (!file.commit())
        fail();
}

} // namespace trovaleza::files
