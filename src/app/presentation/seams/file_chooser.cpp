/*
 * Wraps QFileDialog for the file chooser: each public method builds a dialog with a start folder
 * (the documents folder when none is given), an optional name filter and a file mode, then hands
 * it to run. run opens it without blocking, awaits its finished signal and returns the first
 * selected path. A proxy model rewrites the date column through QLocale(), so dates follow the
 * program's default locale. The dialog is deleted after it finishes, unless it was already
 * destroyed while waiting.
 */
#include "presentation/seams/file_chooser.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>

namespace trovaleza {
namespace {

// Example: {"crd", "png"} gives "Arquivos (*.crd *.png)"; an empty list gives an empty filter, so
// every file is shown.
QString nameFilter(const QStringList& extensions) {
    if (extensions.isEmpty())
        return QString();
    QStringList patterns;
    for (const QString& ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    return QFileDialog::tr("Arquivos (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// Qt's file dialog writes the file dates in the system's language; the program's is Portuguese.
class ProgramLocaleDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        // Column 3 of QFileSystemModel holds the modification date; other columns and roles pass
        // through unchanged.
        if (index.column() == 3 && role == Qt::DisplayRole)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)),
                                          QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

QString documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString startIn(const QString& folder) {
    return folder.isEmpty() ? documentsFolder() : folder;
}

// Opens the dialog and waits for it; the first selected file, or nothing when cancelled.
QCoro::Task<std::optional<QString>> run(QFileDialog* dialog) {
    QPointer<QFileDialog> guard(dialog);
    // Closing must not delete the dialog, because selectedFiles is read after finished;
    // deleteLater below removes it instead.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setProxyModel(new ProgramLocaleDates(dialog));
    dialog->open();
    const auto finished = co_await qCoro(dialog, &QDialog::finished);
    // When the dialog was destroyed during the wait, for instance with its parent, nothing is read
    // from it.
    if (!guard)
        co_return std::nullopt;
    std::optional<QString> chosen;
    if (finished == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace

QCoro::Task<std::optional<QString>> QtFileChooser::openFile(QWidget* parent, QString title,
                                                            QStringList extensions,
                                                            QString startFolder) {
    auto* dialog = new QFileDialog(parent, title, startIn(startFolder), nameFilter(extensions));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    auto result = run(dialog);
    co_return co_await std::move(result);
}

QCoro::Task<std::optional<QString>>
QtFileChooser::saveFile(QWidget* parent, QString title, QString suggestedName, QString extension,
                        QString startFolder) {
    // Example: an empty startFolder and suggestedName "poema.crd" give the documents path followed
    // by "/poema.crd", so the dialog opens there with that name filled in.
    const QString start = startIn(startFolder) + QLatin1Char('/') + suggestedName;
    auto* dialog = new QFileDialog(parent, title, start,
                                   extension.isEmpty() ? QString() : nameFilter({extension}));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (!extension.isEmpty())
        dialog->setDefaultSuffix(extension);
    auto result = run(dialog);
    co_return co_await std::move(result);
}

QCoro::Task<std::optional<QString>> QtFileChooser::chooseFolder(QWidget* parent, QString title,
                                                                QString startFolder) {
    auto* dialog =
        new QFileDialog(parent, title, startIn(startFolder));
    dialog->setFileMode(QFileDialog::Directory);
    // Only folders are listed and no name filter is set, so the selection is a folder path.
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    auto result = run(dialog);
    co_return co_await std::move(result);
}

} // namespace trovaleza
