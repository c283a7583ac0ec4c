#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace trovaleza {

// The system's file dialogs, the only system dialogs the screens reach through an interface so
// that tests can answer them. Each returns nothing when the user cancels, and throws
// trovaleza::Error when the dialog cannot be shown.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // One existing file; `extensions` without dots ("crd", "png"); empty means any file. The
    // dialog starts in `startFolder`, or in the user's documents folder when it is empty.
    virtual QCoro::Task<std::optional<QString>> openFile(QWidget* parent, QString title,
                                                         QStringList extensions,
                                                         QString startFolder = {}) = 0;
    // A file to write, proposing `suggestedName` inside `startFolder` (documents when empty);
    // `extension` without a dot, empty for any.
    virtual QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, QString title,
                                                         QString suggestedName, QString extension,
                                                         QString startFolder = {}) = 0;
    // A folder; an empty `startFolder` starts in the user's documents folder.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QWidget* parent, QString title,
                                                             QString startFolder) = 0;
};

// The real dialogs (QFileDialog), opened window-modal and awaited, never exec()'d.
class QtFileChooser : public FileChooser {
public:
    QCoro::Task<std::optional<QString>> openFile(QWidget* parent, QString title,
                                                 QStringList extensions,
                                                 QString startFolder = {}) override;
    QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, QString title,
                                                 QString suggestedName, QString extension,
                                                 QString startFolder = {}) override;
    QCoro::Task<std::optional<QString>> chooseFolder(QWidget* parent, QString title,
                                                     QString startFolder) override;
};

} // namespace trovaleza
