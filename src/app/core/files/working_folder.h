#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <memory>

class QLockFile;

namespace trovaleza::files {

// A private folder under the temporary folder that lives exactly as long as something refers to
// it: a booklet's working folder (pictures, thumbnail, speech cache) or a save's work folder.
//
// Every model copy, undo step, save or PDF worker that needs the folder holds the shared handle,
// so the folder goes when the last of them lets go, never while a worker still reads it. While
// it lives, the folder holds a lock file that tells other running instances it is in use; the
// start-up sweep removes folders of this naming scheme that nothing holds any more and that have
// not changed for a week (left by a crash or a killed process).
//
// Naming scheme, directly under the temporary folder: the current milliseconds in decimal digits
// (working folders) or "Trovaleza_" and the milliseconds (save work folders), each holding
// kLockFileName.
class WorkingFolder {
public:
    // Creates a new folder `prefix` + milliseconds under `root` (the system's temporary folder
    // when empty), readable by its owner only, and locks it. Throws trovaleza::Error.
    static std::shared_ptr<const WorkingFolder> create(const QString& root = {},
                                                       const QString& prefix = {});

    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    // Unlocks and removes the folder with all its content; a failure is only logged.
    ~WorkingFolder();

    const QString& path() const { return m_path; }

    // Name of the lock file inside every folder of the scheme; never part of a package.
    static const QString kLockFileName;
    // True for an entry name (relative to the folder) that belongs to the lock.
    static bool isLockEntry(const QString& relativeName);

    // The folder names of the scheme: digits only, or "Trovaleza_" and digits.
    static bool hasSchemeName(const QString& folderName);

    // Removes the folders of the scheme directly under `root` (the system's temporary folder when
    // empty) that are older than `maxAge` and not locked by a running instance; never anything
    // else (another name, a link, a folder without our lock file unless named "Trovaleza_…", a
    // folder of another user). Returns how many went. Blocks: run it on a worker.
    static int removeStale(const QString& root = {},
                           std::chrono::hours maxAge = std::chrono::hours(24 * 7));

private:
    WorkingFolder(QString path, std::unique_ptr<QLockFile> lock);

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

// The current milliseconds since 1970, but strictly increasing within the process, so two names
// asked for in the same millisecond still differ.
qint64 uniqueMilliseconds();

using WorkingFolderPtr = std::shared_ptr<const WorkingFolder>;

// Starts WorkingFolder::removeStale() on the global worker pool; the application root calls it
// once at start. The pool is waited for when the application object goes.
void startStaleWorkingFolderSweep();

} // namespace trovaleza::files
