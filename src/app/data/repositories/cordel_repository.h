#pragma once

#include "core/assets/shared_assets.h"
#include "core/json/json.h"
#include "data/models/cordel_metadata.h"
#include "data/repositories/cordel_repository_interface.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace trovaleza {

// Reads and writes project packages (".crd" ZIP files) and lists the project library.
//
// A save builds the package in a private work folder, zips it to "<target>.new_<ms>_<pid>.tmp"
// beside the target, verifies it, then swaps it in keeping the previous package as "<target>.bak"
// until the new one is in place. Several processes may save one package at once: the swap is
// serialised through "<target>.lock", and a save tidies up only the leftovers no running save is
// writing. Opening restores a missing or empty package from those leftovers (older versions'
// "<target>.new_<ms>.tmp" included). Texts and lists beyond the limits of booklet_limits.h, and
// packages of more than kMaxEntradasPorLista entries, are refused when read and never written.
//
// Holds nothing but its assets and folder: instances may be made freely. Every call blocks; callers
// run them on a worker thread (QtConcurrent) and await the result. Failures throw trovaleza::Error
// with a Portuguese message; the listing calls never throw.
class CordelRepository : public CordelRepositoryInterface {
public:
    // The new-booklet template and the example booklet come from `assets`. Working folders and
    // save work folders are made under `tempRoot` (the system's temporary folder when empty).
    explicit CordelRepository(SharedAssets assets, QString tempRoot = {});

    void salvarPacote(const CordelModel& cordel, const QString& targetPath,
                      const std::optional<QByteArray>& thumbnailPng) override;
    CordelModel abrirArquivoCrd(const QString& arquivo) override;
    CordelModel abrirCrdDosAssets() override;

    // Whether a card holds a copy of its package's thumbnail, or leaves it in the package to be
    // read when the card is shown (a library of a thousand packages then holds no thumbnail
    // bytes). Either way the package is checked whole, so the same packages give cards.
    enum class Thumbnails { Copied, LeftInPackage };

    // The library card of one package, read without extracting it; none when it cannot be read.
    std::optional<CordelMetadata> peekCrdMetadata(const QString& arquivo, bool isDownloaded = false,
                                                  Thumbnails thumbnails = Thumbnails::Copied) const;
    // Cards of the storage folder's packages (restoring interrupted saves on the way), then of
    // its "baixados" sub-folder. Never fails: problems are logged and the file left out.
    std::vector<CordelMetadata> listLocalProjects(const QString& storageFolder,
                                                  Thumbnails thumbnails = Thumbnails::Copied) const;
    // The package's thumbnail PNG, as its card would copy it; none when the package holds none
    // or cannot be read.
    std::optional<QByteArray> readThumbnail(const QString& arquivo) const;
    // Puts the shipped example booklet into `baixadosFolder` unless it is there. Never fails.
    void provisionarExemplosEmBaixados(const QString& baixadosFolder) const;

    // Makes every open and library read in progress, in every repository of the process, give
    // up soon with an error, and every later one fail at once: the program is ending and nothing
    // will show what they read. Saves are never given up. resumeReads() undoes it (for tests).
    static void abandonReads();
    static void resumeReads();

    // A package whose entries add up to more than this is refused rather than filling the disk.
    static constexpr qint64 kMaxUnpackedBytes = 2LL * 1024 * 1024 * 1024;
    static const char* const kExampleName;   // "Trovaleza_ontem_hoje_e_sempre.crd"
    static const char* const kTemplateAsset; // "assets/templates/Novo_Cordel.crd"

protected:
    // The steps of a save, in order; a test overrides checkpoint() to make one of them fail.
    enum class SaveStep {
        CreateWorkFolder,
        CopyPicture,
        WriteZip,
        Verify,
        MoveTargetToBackup,
        LinkTargetToBackup, // failing: the disk gives a file no second name, the target moves
        MoveTempToTarget,
        RestoreBackup,
    };
    // Called just before each step with the path the step works on; throwing makes it fail.
    virtual void checkpoint(SaveStep step, const QString& path);

private:
    struct SaveContext;

    // Copies one picture into the save work folder; returns the path to store ("" when none).
    // Gives the target its ".bak" name as a second name of the same file; false where the disk
    // cannot (the caller then moves the target).
    bool linkAsBackup(const QString& targetPath, const QString& backup);
    QString copiarParaPacote(const std::optional<QString>& caminho, SaveContext& context);
    // A working-folder picture that has gone, taken from the replaced or the opened package;
    // throws when neither holds it.
    QString copyMissingPicture(const QString& entryName, SaveContext& context);
    // Extracts `entryName` of the first fallback package holding it; false when none does.
    bool copyFromFallback(const QString& entryName, const QString& destination,
                          SaveContext& context);
    void replacePicturePaths(json::Json& root, SaveContext& context);
    void doSave(const CordelModel& cordel, const QString& targetPath,
                const std::optional<QByteArray>& thumbnailPng, SaveContext& context);

    SharedAssets m_assets;
    QString m_tempRoot;
};

} // namespace trovaleza
