#pragma once

// A stand-in for the system's file dialogs: answers queued by the test, in order, and a record
// of every request.

#include "core/errors/errors.h"
#include "presentation/seams/file_chooser.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <variant>

namespace trovaleza::test {

class FakeFileChooser : public FileChooser {
public:
    // A chosen path, nothing (cancelled), or a failure with its message.
    struct Fails {
        QString message;
    };
    using Answer = std::variant<std::optional<QString>, Fails>;

    void answer(std::optional<QString> path) { answers.push_back(std::move(path)); }
    void fail(QString message) { answers.push_back(Fails{std::move(message)}); }

    QCoro::Task<std::optional<QString>> openFile(QWidget*, QString title, QStringList extensions,
                                                 QString startFolder = {}) override {
        requests << QStringLiteral("open %1 [%2]").arg(title, extensions.join(QLatin1Char(',')));
        startFolders << startFolder;
        co_return next();
    }
    QCoro::Task<std::optional<QString>> saveFile(QWidget*, QString title, QString suggested,
                                                 QString extension,
                                                 QString startFolder = {}) override {
        requests << QStringLiteral("save %1 %2 [%3]").arg(title, suggested, extension);
        startFolders << startFolder;
        co_return next();
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QWidget*, QString title,
                                                     QString start) override {
        requests << QStringLiteral("folder %1 %2").arg(title, start).trimmed();
        co_return next();
    }

    // "open <title> [crd,tmp]", "save <title> <name> [pdf]", "folder <title> <start>".
    QStringList requests;
    // The start folder each open/save request asked for (empty: the documents folder).
    QStringList startFolders;
    std::deque<Answer> answers;

private:
    std::optional<QString> next() {
        if (answers.empty())
            return std::nullopt;
        Answer a = std::move(answers.front());
        answers.pop_front();
        if (auto* f = std::get_if<Fails>(&a))
            throw Error(f->message);
        return std::get<std::optional<QString>>(a);
    }
};

} // namespace trovaleza::test
