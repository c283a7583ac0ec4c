#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace trovaleza {

class CordelModel;

// What the editor store needs of the package repository; tests hold or fail each call with a fake.
// Every call blocks and is made from a worker thread: implementations keep no shared state.
// Failures throw trovaleza::Error (or a subclass) carrying the Portuguese message.
class CordelRepositoryInterface {
public:
    virtual ~CordelRepositoryInterface() = default;

    // Writes the booklet to the package at `targetPath` (verified swap through ".bak").
    virtual void salvarPacote(const CordelModel& cordel, const QString& targetPath,
                              const std::optional<QByteArray>& thumbnailPng) = 0;
    // Opens a package into a new working folder; `path` is the path that was asked for.
    virtual CordelModel abrirArquivoCrd(const QString& arquivo) = 0;
    // A new booklet from the shipped blank package, in a new working folder, path cleared.
    virtual CordelModel abrirCrdDosAssets() = 0;
};

} // namespace trovaleza
