#pragma once

// A small wrapper over libzip shared by the project packages, the catalogue and the EPUB.
//
//  - ZipReader: opens an archive held in memory or streamed from a file, entry by entry.
//  - writeFolderArchive: writes a folder tree to a ZIP file, streaming each file from disk.
//  - buildArchive: builds a whole archive in memory from a list of entries, in that order.
//  - entry-name helpers: normalise "\" to "/", refuse names that could leave a target folder,
//    and join a name to a folder only when the result stays inside it.
//
// Every failure throws ZipError: its message is a Portuguese sentence for a poet (reading speaks
// of "o pacote", since packages are all this program reads as ZIP files), its detail libzip's
// own text for the log. None of these objects is shared between threads; each call works on its
// own archive.

#include "core/errors/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace trovaleza::zip {

// What kind of failure a ZipError reports.
enum class Problem {
    NotZip,      // the bytes are not a ZIP archive at all
    Unsupported, // a ZIP form this program does not read (several volumes, a password, ...)
    Damaged,     // a ZIP archive whose structure or content is broken
    Io,          // the disk or the system failed
    Resources,   // too large, or out of memory
    Abandoned,   // the reader was told to stop (the program is ending)
};

class ZipError : public Error {
public:
    ZipError(Problem problem, const QString& message, QString detail = {})
        : Error(message, std::move(detail)), m_problem(problem) {}
    Problem problem() const noexcept { return m_problem; }

private:
    Problem m_problem;
};

// ---- entry names -------------------------------------------------------------------------------

// The name with every "\" turned into "/".
QString normalizeEntryName(const QString& name);

// True for a (normalised) name that stays below the folder it is extracted into: not empty, not
// absolute ("/x"), no UNC-style start ("//host"), no drive letter ("C:…"), no ".." segment and
// no NUL character. Directory names ("assets/") are safe names too.
bool isSafeEntryName(const QString& normalizedName);

// `folder` joined with the entry name, cleaned; an empty text when the name is not safe or the
// cleaned result does not lie strictly below `folder`.
QString safeJoin(const QString& folder, const QString& entryName);

// ---- reading -----------------------------------------------------------------------------------

struct EntryInfo {
    int index = 0;
    QString name;             // as stored, with "\" turned into "/"
    bool isDirectory = false; // the name ends in "/"
    qint64 size = 0;          // uncompressed size the archive declares
    qint64 compressedSize = 0;
    bool stored = false; // true when the entry is stored, false when compressed
    QDateTime modified;  // local modification time, invalid when the archive has none
};

class ZipReader {
public:
    // The archive held in `bytes` (shared, not copied). Throws ZipError when it is not a ZIP file;
    // an empty array is not an archive.
    static ZipReader fromBytes(const QByteArray& bytes);
    // The archive in a file, read on demand (the file is never held in memory as a whole).
    static ZipReader fromFile(const QString& path);

    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;
    ~ZipReader();

    int count() const;
    // Information on entry `index` (0 ≤ index < count()).
    EntryInfo entry(int index) const;
    std::vector<EntryInfo> entries() const;
    // Index of the first entry whose normalised name equals `name`, or -1.
    int indexOf(const QString& name) const;
    // Sum of the declared uncompressed sizes of all entries.
    qint64 totalSize() const;

    // Whole content of a file entry, checked against its CRC. Throws ZipError when the entry is
    // damaged or its content is larger than `maxBytes`.
    QByteArray read(int index, qint64 maxBytes = 256LL * 1024 * 1024) const;
    // Streams a file entry into `filePath` (created or truncated; a plain file, never a link),
    // checking its CRC and never writing more than the entry's declared size.
    void extractToFile(int index, const QString& filePath) const;
    // Reads a file entry to its end and discards it: throws ZipError unless it is intact.
    void check(int index) const;

    // From now on, a read or an extraction gives up between two chunks once `stop` is set,
    // throwing ZipError (Problem::Abandoned); `stop` must outlive the reader. None by default.
    void stopWhen(const std::atomic_bool* stop);

private:
    struct Impl;
    explicit ZipReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// ---- writing -----------------------------------------------------------------------------------

enum class Compression { Deflate, Store };

// Tells, from an entry's name, how to write it.
using CompressionChooser = std::function<Compression(const QString& entryName)>;
// Tells, from an entry's name, whether to write it at all.
using EntryFilter = std::function<bool(const QString& entryName)>;

// Writes every file and sub-folder below `folder` (recursively, following links, each folder
// visited once) into a new ZIP file at `zipPath`, replacing it. Entry names are relative to
// `folder` with "/" separators; sub-folders become directory entries; each file entry carries
// its file's modification time. Entries are sorted by path, so equal folders give equal archives.
// Without a chooser every file is deflated; with a filter, only the files and folders it accepts
// are written. Messages name `shownPath` (the file the archive is meant to become when `zipPath`
// is a temporary one), or `zipPath` when it is empty.
void writeFolderArchive(const QString& folder, const QString& zipPath,
                        const CompressionChooser& choose = {}, const EntryFilter& include = {},
                        const QString& shownPath = {});

struct MemoryEntry {
    QString name; // written exactly as given ("a/b.txt"); a directory entry gets a trailing "/"
    QByteArray data;
    Compression compression = Compression::Deflate;
    bool isDirectory = false;
    // Modification time written into the entry; the current time when absent.
    std::optional<QDateTime> modified;
    // Unix permission bits recorded for the entry (0644); libzip's default when absent.
    std::optional<int> unixMode;
};

// A whole archive in memory, the entries in the given order (an EPUB's "mimetype" goes first,
// stored). No extra fields are written.
QByteArray buildArchive(const std::vector<MemoryEntry>& entries);

} // namespace trovaleza::zip
