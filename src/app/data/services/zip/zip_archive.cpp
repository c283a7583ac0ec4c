/*
 * Reads and writes ZIP packages through libzip. Every libzip failure becomes a ZipError carrying a
 * Problem kind, a Portuguese sentence for the user and libzip's own text as detail. Reading opens
 * a file or a byte buffer once, lists the entries, and streams each one in 256 KiB chunks.
 * Streaming applies a size cap, compares the bytes read with the declared size, takes the close
 * result from libzip and polls an optional stop flag between chunks. Writing either walks a folder
 * into an archive file or builds an archive in memory from given entries. Both produce the same 22
 * bytes when there is nothing to add. Entry names are normalised to '/' separators, and safeJoin
 * keeps extraction paths inside the target folder.
 */
#include "data/services/zip/zip_archive.h"

#include "core/errors/error_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace trovaleza::zip {

namespace {

// The number of bytes asked of zip_fread per call; each stream allocates one buffer of this size.
constexpr qint64 kChunk = 256 * 1024;

// What a libzip error code means for a user, as the ending of a Portuguese sentence.
struct Reason {
    Problem problem;
    QString phrase;
};

// NotZip carries no phrase because failOpen writes a whole sentence for it. Codes not listed fall
// to Damaged, so an unknown libzip code still gives a readable sentence.
Reason reasonOf(int code, int systemCode) {
    switch (code) {
    case ZIP_ER_NOZIP:
        return {Problem::NotZip, {}};
    case ZIP_ER_MULTIDISK:
        return {Problem::Unsupported, QStringLiteral("vários volumes")};
    case ZIP_ER_COMPNOTSUPP:
        return {Problem::Unsupported, QStringLiteral("método de compressão desconhecido")};
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return {Problem::Unsupported, QStringLiteral("conteúdo protegido por senha")};
    case ZIP_ER_CRC:
        return {Problem::Damaged, QStringLiteral("o conteúdo não confere com o original")};
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return {Problem::Damaged, QStringLiteral("os dados compactados estão danificados")};
    case ZIP_ER_INCONS:
    case ZIP_ER_INVAL:
        return {Problem::Damaged, QStringLiteral("a estrutura do arquivo é inconsistente")};
    case ZIP_ER_EOF:
        return {Problem::Damaged, QStringLiteral("o arquivo termina antes do esperado")};
    case ZIP_ER_MEMORY:
        return {Problem::Resources, QStringLiteral("memória insuficiente")};
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_REMOVE:
    case ZIP_ER_TELL:
    case ZIP_ER_RDONLY:
        // The system's own error text when libzip recorded a system error code, and a generic
        // read-or-write phrase otherwise.
        return {Problem::Io, systemCode != 0 ? systemErrorText(systemCode)
                                             : QStringLiteral("erro de leitura ou gravação")};
    default:
        return {Problem::Damaged, QStringLiteral("o arquivo não pôde ser interpretado")};
    }
}

struct Failure {
    Reason reason;
    QString detail; // libzip's own text
};

Failure failureOf(zip_error_t* error) {
    // The system code is read only for ZIP_ET_SYS errors; other error types give 0, so reasonOf
    // uses the generic phrase.
    const int system =
        zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    return {reasonOf(zip_error_code_zip(error), system),
            QString::fromUtf8(zip_error_strerror(error))};
}

// For a bare code such as zip_open's or zip_fclose's: it is wrapped in a zip_error_t so the same
// mapping and libzip text apply, then the wrapper is released.
Failure failureOf(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    Failure failure = failureOf(&error);
    zip_error_fini(&error);
    return failure;
}

// An Io failure with the caller's own phrase and no libzip detail.
Failure plainFailure(const QString& phrase) {
    return {{Problem::Io, phrase}, {}};
}

// The signature every ZIP file begins with (its first entry's local header).
const QByteArray kZipStart("PK\x03\x04", 4);

// The sentence for an archive that cannot be opened as a package. `startsAsZip`: the bytes begin
// as a ZIP file does, so one that libzip finds no archive in was cut short or damaged.
[[noreturn]] void failOpen(const Failure& failure, bool startsAsZip = false) {
    const Reason& r = failure.reason;
    // The switch covers every Problem value; the throw after it is reached only by a value outside
    // the enum.
    switch (r.problem) {
    case Problem::NotZip:
        // Example: a file that begins with the ZIP signature but whose end record is missing is
        // reported as damaged, not as "not a ZIP".
        if (startsAsZip)
            throw ZipError(Problem::Damaged,
                           QStringLiteral("O pacote está danificado ou incompleto: ele começa "
                                          "como um arquivo ZIP, mas o final do arquivo está "
                                          "faltando ou estragado."),
                           failure.detail);
        throw ZipError(r.problem,
                       QStringLiteral("O arquivo não é um pacote do Trovaleza (não está "
                                      "no formato ZIP)."),
                       failure.detail);
    case Problem::Unsupported:
        throw ZipError(r.problem,
                       QStringLiteral("O pacote usa um formato de ZIP que o Trovaleza não lê (%1).")
                           .arg(r.phrase),
                       failure.detail);
    case Problem::Damaged:
        throw ZipError(
            r.problem,
            QStringLiteral("O pacote está danificado e não pode ser aberto (%1).").arg(r.phrase),
            failure.detail);
    case Problem::Io:
    case Problem::Resources:
    case Problem::Abandoned:
        throw ZipError(r.problem,
                       QStringLiteral("Não foi possível ler o pacote: %1.").arg(r.phrase),
                       failure.detail);
    }
    throw ZipError(r.problem, QStringLiteral("O pacote não pôde ser lido."), failure.detail);
}

// The sentence for one entry that cannot be read.
[[noreturn]] void failEntry(const QString& name, const Failure& failure) {
    const Reason& r = failure.reason;
    // NotZip and Damaged both leave the switch and end in the damaged sentence below, which names
    // the entry.
    switch (r.problem) {
    case Problem::Unsupported:
        throw ZipError(r.problem,
                       QStringLiteral("O pacote usa um formato de ZIP que o Trovaleza não lê (%1, "
                                      "em \"%2\").")
                           .arg(r.phrase, name),
                       failure.detail);
    case Problem::Io:
    case Problem::Resources:
    case Problem::Abandoned:
        throw ZipError(
            r.problem,
            QStringLiteral("Não foi possível ler \"%1\" do pacote: %2.").arg(name, r.phrase),
            failure.detail);
    case Problem::NotZip:
    case Problem::Damaged:
        break;
    }
    throw ZipError(Problem::Damaged,
                   QStringLiteral("O pacote está danificado: em \"%1\", %2.").arg(name, r.phrase),
                   failure.detail);
}

// The sentence for an archive that cannot be written.
[[noreturn]] void failWrite(const QString& zipPath, const Failure& failure) {
    // Only Resources is kept as it is; every other problem is reported as Io. Phrases from other
    // problems speak of reading, so those get the generic ZIP-assembly phrase. Example:
    // ZIP_ER_MEMORY yields Resources with "memória insuficiente".
    throw ZipError(failure.reason.problem == Problem::Resources ? Problem::Resources : Problem::Io,
                   QStringLiteral("Não foi possível gravar o arquivo %1: %2.")
                       .arg(zipPath, failure.reason.problem == Problem::Io ||
                                             failure.reason.problem == Problem::Resources
                                         ? failure.reason.phrase
                                         : QStringLiteral("erro ao montar o arquivo ZIP")),
                   failure.detail);
}

// Whole seconds since the epoch; a ZIP timestamp keeps no finer part.
QDateTime fromTimeT(time_t t) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t));
}

time_t toTimeT(const QDateTime& dt) {
    return static_cast<time_t>(dt.toSecsSinceEpoch());
}

// Callers pass ZIP_FL_ENC_UTF_8 with these bytes, so names outside ASCII are marked as UTF-8 in
// the archive.
QByteArray utf8Name(const QString& name) {
    return name.toUtf8();
}

} // namespace

// ---- entry names -------------------------------------------------------------------------------

QString normalizeEntryName(const QString& name) {
    // Only backslashes change. "a\..\b" becomes "a/../b", which isSafeEntryName then refuses.
    QString normalized = name;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normalized;
}

// Examples: "a/..b" and "./a" pass because no segment is exactly "..", while "a/../b", "/x" and a
// name holding a NUL are refused.
bool isSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(0)))
        return false;
    if (name.startsWith(QLatin1Char('/'))) // absolute, and "//host/share"
        return false;
    // A drive prefix is an ASCII letter followed by a colon, as in "C:x" or "c:/x".
    if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].unicode() < 128 &&
        name[0].isLetter())
        return false;
    const QStringList segments = name.split(QLatin1Char('/'));
    return !segments.contains(QStringLiteral(".."));
}

// Returns the empty string for an unsafe name, or when the cleaned path is not strictly inside the
// folder. Example: folder "/tmp/p" with entry "a/./b" gives "/tmp/p/a/b", while entry "." cleans
// to "/tmp/p" itself and gives "".
QString safeJoin(const QString& folder, const QString& entryName) {
    const QString name = normalizeEntryName(entryName);
    if (!isSafeEntryName(name))
        return {};
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    // The cleaned base already ends in '/' only when it is a root such as "/".
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    const QString joined = QDir::cleanPath(prefix + name);
    // The result must start with the prefix and be longer than it, so the folder itself is never a
    // target.
    if (!joined.startsWith(prefix) || joined.size() <= prefix.size())
        return {};
    return joined;
}

// ---- reading -----------------------------------------------------------------------------------

struct ZipReader::Impl {
    QByteArray bytes; // keeps a memory archive alive while libzip reads it
    zip_t* archive = nullptr;
    // Null means never stop. The flag is not owned, so whatever it points to must outlive every
    // read made after stopWhen.
    const std::atomic_bool* stop = nullptr;
    // zip_discard frees the archive without writing; a read-only archive has nothing to write
    // anyway.
    ~Impl() {
        if (archive)
            zip_discard(archive);
    }
};

ZipReader::ZipReader(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

namespace {

ZipError emptyPackage() {
    return ZipError(Problem::Damaged, QStringLiteral("O pacote está vazio."));
}

// Opens `source` (owned by the archive from then on); throws the sentence of the failure.
zip_t* openSource(zip_source_t* source, zip_error_t* error, bool startsAsZip) {
    // On failure zip_open_from_source leaves the source with the caller, so it is freed here. On
    // success the archive owns it.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, error);
    if (!archive) {
        zip_source_free(source);
        const Failure failure = failureOf(error);
        // The error is finalised on both paths before returning or throwing.
        zip_error_fini(error);
        failOpen(failure, startsAsZip);
    }
    zip_error_fini(error);
    return archive;
}

} // namespace

ZipReader ZipReader::fromBytes(const QByteArray& bytes) {
    // libzip opens an empty buffer as an empty archive; an empty file is no package.
    if (bytes.isEmpty())
        throw emptyPackage();
    auto impl = std::make_unique<Impl>();
    // The bytes are kept in the Impl, so the buffer source reads memory that lives exactly as long
    // as the reader.
    impl->bytes = bytes;
    zip_error_t error;
    zip_error_init(&error);
    // A freep of 0 tells libzip not to free the data; the QByteArray in the Impl owns it.
    zip_source_t* source = zip_source_buffer_create(
        impl->bytes.constData(), static_cast<zip_uint64_t>(impl->bytes.size()), 0, &error);
    if (!source) {
        const Failure failure = failureOf(&error);
        zip_error_fini(&error);
        failOpen(failure);
    }
    // The signature is tested on the bytes themselves, so a damaged package that starts like a ZIP
    // gets the damaged sentence.
    impl->archive = openSource(source, &error, impl->bytes.startsWith(kZipStart));
    return ZipReader(std::move(impl));
}

namespace {

// The package file opened once: its length, its first bytes and everything libzip reads come
// from that one open file, so another window renaming a new package onto the path meanwhile
// never gives one file's length with the other's bytes.
std::FILE* openPackageFile(const QString& path, qint64& size, bool& startsAsZip) {
#ifdef Q_OS_WIN
    // Opens first and then stats that same open file. A folder cannot be opened with fopen here,
    // so isDir asks QFileInfo about the path instead.
    std::FILE* file = ::_wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"rb");
    int code = file ? 0 : errno;
    struct _stat64 st;
    const bool stated = file && ::_fstat64(::_fileno(file), &st) == 0;
    const bool isDir = !file && QFileInfo(path).isDir();
    const bool isRegular = stated && (st.st_mode & _S_IFREG);
    if (file && !isRegular) {
        std::fclose(file);
        file = nullptr;
    }
#else
    // Non-blocking, so a named pipe at the path is refused instead of waited on.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // errno is captured right after open, before later calls can change it.
    int code = fd < 0 ? errno : 0;
    struct stat st;
    const bool stated = fd >= 0 && ::fstat(fd, &st) == 0;
    // A failed fstat replaces the 0 with its own errno.
    if (fd >= 0 && !stated)
        code = errno;
    // On POSIX a folder opens with O_RDONLY, so fstat is what recognises it.
    const bool isDir = stated && S_ISDIR(st.st_mode);
    const bool isRegular = stated && S_ISREG(st.st_mode);
    std::FILE* file = nullptr;
    if (isRegular) {
        // Non-blocking mode is cleared before fdopen so stdio reads wait normally. If fcntl or
        // fdopen fails, file stays null and code holds errno.
        if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
            file = ::fdopen(fd, "rb");
        if (!file)
            code = errno;
    }
    // The descriptor is closed here only when no FILE took it over; once fdopen succeeds, fclose
    // owns it.
    if (!file && fd >= 0)
        ::close(fd);
#endif
    // Checks run in this order: a folder, then a missing path or a non-regular file (a pipe, a
    // device) reported as not existing, then any other open failure with the system's text.
    if (isDir)
        throw ZipError(Problem::NotZip, QStringLiteral("%1 é uma pasta, não um pacote.").arg(path));
    // ENOTDIR means some part of the path is a file rather than a folder.
    if (code == ENOENT || code == ENOTDIR || (stated && !isRegular))
        throw ZipError(Problem::Io, QStringLiteral("O pacote %1 não existe.").arg(path));
    if (!file)
        throw ZipError(
            Problem::Io,
            QStringLiteral("Não foi possível ler o pacote: %1.").arg(systemErrorText(code)),
            QString::fromLocal8Bit(std::strerror(code)));
    // Reaching here means file is non-null, which on both platforms means the stat succeeded, so
    // st is filled.
    size = static_cast<qint64>(st.st_size);
    char head[4] = {};
    // A file shorter than four bytes, or a short read, is never taken as starting like a ZIP.
    startsAsZip = size >= 4 && std::fread(head, 1, sizeof head, file) == sizeof head &&
                  QByteArray(head, sizeof head) == kZipStart;
    // The rewind undoes the four-byte read before libzip starts reading.
    std::rewind(file);
    return file;
}

} // namespace

ZipReader ZipReader::fromFile(const QString& path) {
    qint64 size = 0;
    bool startsAsZip = false;
    std::FILE* file = openPackageFile(path, size, startsAsZip);
    // The empty check comes after opening, so a missing path reports "does not exist" rather than
    // "empty".
    if (size == 0) {
        std::fclose(file);
        throw emptyPackage();
    }
    auto impl = std::make_unique<Impl>();
    zip_error_t error;
    zip_error_init(&error);
    // The length read above: libzip reads no more of the file than what was measured.
    zip_source_t* source = zip_source_filep_create(file, 0, size, &error);
    if (!source) {
        std::fclose(file); // libzip takes the file only when it makes the source
        const Failure failure = failureOf(&error);
        zip_error_fini(&error);
        failOpen(failure);
    }
    // On failure openSource frees the source, which also closes the file it took over.
    impl->archive = openSource(source, &error, startsAsZip);
    return ZipReader(std::move(impl));
}

int ZipReader::count() const {
    // A negative result (an error) counts as no entries.
    const zip_int64_t n = zip_get_num_entries(m_impl->archive, 0);
    return n < 0 ? 0 : static_cast<int>(n);
}

EntryInfo ZipReader::entry(int index) const {
    zip_stat_t st;
    zip_stat_init(&st);
    // An index out of range fails through failEntry too; the message names the entry as "#5"
    // because its name is unknown.
    if (index < 0 || index >= count() ||
        zip_stat_index(m_impl->archive, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        failEntry(QStringLiteral("#%1").arg(index), failureOf(zip_get_error(m_impl->archive)));
    EntryInfo info;
    info.index = index;
    // Without a name, the name stays empty and the entry is not a directory.
    if (st.valid & ZIP_STAT_NAME)
        info.name = normalizeEntryName(QString::fromUtf8(st.name));
    // A directory is recognised only by the trailing '/', after backslashes have become '/'.
    info.isDirectory = info.name.endsWith(QLatin1Char('/'));
    if (st.valid & ZIP_STAT_SIZE)
        info.size = static_cast<qint64>(std::min<zip_uint64_t>(st.size, INT64_MAX));
    if (st.valid & ZIP_STAT_COMP_SIZE)
        info.compressedSize = static_cast<qint64>(std::min<zip_uint64_t>(st.comp_size, INT64_MAX));
    // stored is true only when libzip reports the method and it is STORE.
    info.stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
    if (st.valid & ZIP_STAT_MTIME)
        info.modified = fromTimeT(st.mtime);
    return info;
}

// Throws at the first entry that cannot be stat'ed, returning nothing.
std::vector<EntryInfo> ZipReader::entries() const {
    std::vector<EntryInfo> all;
    const int n = count();
    all.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        all.push_back(entry(i));
    return all;
}

// Compares the normalised name exactly and case-sensitively. With repeated names the lowest index
// wins, and -1 means absent. Each step stats an entry, so the cost grows with the number of
// entries.
int ZipReader::indexOf(const QString& name) const {
    const int n = count();
    for (int i = 0; i < n; ++i) {
        if (entry(i).name == name)
            return i;
    }
    return -1;
}

qint64 ZipReader::totalSize() const {
    qint64 total = 0;
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const qint64 size = entry(i).size;
        // A saturating sum: two entries of INT64_MAX - 1 bytes give INT64_MAX instead of wrapping
        // negative.
        total = (size > INT64_MAX - total) ? INT64_MAX : total + size;
    }
    return total;
}

namespace {

// Streams one entry to `sink`, refusing more bytes than the entry declares (a damaged or hostile
// archive must not write without bound) and letting libzip check the CRC at the end.
[[noreturn]] void failAbandoned() {
    // Abandoned is the Problem reserved for a stop request, separate from any fault in the
    // package.
    throw ZipError(Problem::Abandoned,
                   QStringLiteral("A leitura do pacote foi interrompida: o programa está sendo "
                                  "encerrado."));
}

template <typename Sink>
void streamEntry(zip_t* archive, const EntryInfo& info, qint64 limit, const std::atomic_bool* stop,
                 Sink&& sink) {
    // A relaxed load is enough because only the flag's value is used; no other data travels with
    // it.
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    if (stopped())
        failAbandoned();
    auto damaged = [&](const QString& phrase) -> void {
        throw ZipError(
            Problem::Damaged,
            QStringLiteral("O pacote está danificado: em \"%1\", %2.").arg(info.name, phrase));
    };
    // The cap is checked against the declared size before the entry is opened. read(i, 1000) on an
    // entry declaring 5000 bytes throws Resources without reading a byte.
    if (info.size > limit)
        throw ZipError(Problem::Resources,
                       QStringLiteral("O conteúdo \"%1\" do pacote é grande demais para ser lido "
                                      "(%2 bytes).")
                           .arg(info.name)
                           .arg(info.size));
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(info.index), 0);
    // A password-protected or unknown-method entry usually fails here, and failEntry phrases it as
    // unsupported.
    if (!file)
        failEntry(info.name, failureOf(zip_get_error(archive)));
    std::vector<char> buffer(static_cast<size_t>(kChunk));
    qint64 total = 0;
    try {
        for (;;) {
            if (stopped())
                failAbandoned();
            const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
            if (n < 0)
                failEntry(info.name, failureOf(zip_file_get_error(file)));
            if (n == 0)
                break;
            total += n;
            // Checked before the sink, so the chunk that crosses the declared size is never passed
            // on; no more than info.size bytes ever reach the sink.
            if (total > info.size)
                damaged(QStringLiteral("há mais dados do que o declarado"));
            sink(buffer.data(), static_cast<qint64>(n));
        }
    } catch (...) {
        zip_fclose(file);
        throw;
    }
    // Mismatches found at close come back as a code here; ZIP_ER_CRC becomes "o conteúdo não
    // confere com o original".
    const int closeCode = zip_fclose(file);
    if (closeCode != 0)
        failEntry(info.name, failureOf(closeCode));
    // Fewer bytes than declared is damage too; together with the check in the loop, the total must
    // equal info.size exactly.
    if (total != info.size)
        damaged(QStringLiteral("há menos dados do que o declarado"));
}

[[noreturn]] void failFile(const QString& action, const QString& filePath, const QFile& file) {
    throw ZipError(Problem::Io,
                   QStringLiteral("Não foi possível %1 o arquivo %2: %3.")
                       .arg(action, filePath, fileErrorText(file)),
                   file.errorString());
}

} // namespace

QByteArray ZipReader::read(int index, qint64 maxBytes) const {
    const EntryInfo info = entry(index);
    QByteArray out;
    // The reservation is capped by maxBytes, so a huge declared size never reserves more than the
    // caller allows.
    out.reserve(static_cast<qsizetype>(std::min(info.size, maxBytes)));
    streamEntry(m_impl->archive, info, maxBytes, m_impl->stop,
                [&](const char* data, qint64 n) { out.append(data, static_cast<qsizetype>(n)); });
    return out;
}

// The parent folder must already exist, since QFile::open creates no folders.
void ZipReader::extractToFile(int index, const QString& filePath) const {
    const EntryInfo info = entry(index);
    const QFileInfo target(filePath);
    // Two entries of one name, a file and a folder ("assets" and "assets/x.png"): the package
    // is damaged, not the disk.
    if (target.isDir() && !target.isSymLink())
        throw ZipError(Problem::Damaged,
                       QStringLiteral("O pacote está danificado: \"%1\" é ao mesmo tempo um "
                                      "arquivo e uma pasta.")
                           .arg(info.name));
    // Never write through a link that happens to sit at the target.
    QFile out(filePath);
    // The link itself is removed, not what it points to, and a new regular file is then created at
    // the path.
    if (target.isSymLink() && !out.remove())
        failFile(QStringLiteral("substituir"), filePath, out);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failFile(QStringLiteral("criar"), filePath, out);
    streamEntry(m_impl->archive, info, INT64_MAX, m_impl->stop, [&](const char* data, qint64 n) {
        // A short write throws from inside the sink; streamEntry closes the libzip file and QFile
        // closes at scope end.
        if (out.write(data, n) != n)
            failFile(QStringLiteral("gravar"), filePath, out);
    });
    if (!out.flush())
        failFile(QStringLiteral("gravar"), filePath, out);
}

// Reads the whole entry and discards the bytes, so only read, size and close failures surface.
void ZipReader::check(int index) const {
    streamEntry(m_impl->archive, entry(index), INT64_MAX, m_impl->stop, [](const char*, qint64) {});
}

// Takes effect for reads started afterwards; passing null turns stopping off.
void ZipReader::stopWhen(const std::atomic_bool* stop) {
    m_impl->stop = stop;
}

// ---- writing -----------------------------------------------------------------------------------

namespace {

struct FolderItem {
    QString name;     // relative, "/" separators
    QString filePath; // absolute source file
    bool isDirectory = false;
    QDateTime modified;
};

// Depth first, in name order within each folder. A folder's item comes before its contents, so the
// archive lists each directory before its files. Hidden and system entries are included.
void collectFolder(const QString& dir, const QString& prefix, QSet<QString>& visited,
                   std::vector<FolderItem>& out) {
    const QFileInfoList list = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& fi : list) {
        const QString name = prefix + fi.fileName();
        if (fi.isDir()) {
            // A link back up the tree would loop for ever: visit each real folder once.
            const QString canonical = fi.canonicalFilePath();
            // An empty canonical path, as for a folder that vanished meanwhile, is skipped like
            // one already visited.
            if (canonical.isEmpty() || visited.contains(canonical))
                continue;
            visited.insert(canonical);
            out.push_back({name, fi.absoluteFilePath(), true, fi.lastModified()});
            collectFolder(fi.absoluteFilePath(), name + QLatin1Char('/'), visited, out);
        } else if (fi.isFile()) {
            out.push_back({name, fi.absoluteFilePath(), false, fi.lastModified()});
        }
        // Anything else (a broken link, a socket) holds no bytes to carry.
    }
}

// Adds one source under `name`; takes ownership of `source` in every case.
zip_int64_t addSource(zip_t* archive, const QString& name, zip_source_t* source) {
    // On failure zip_file_add leaves the source with the caller, so it is freed here and ownership
    // always ends with this call.
    const zip_int64_t index =
        zip_file_add(archive, utf8Name(name).constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0)
        zip_source_free(source);
    return index;
}

// Returns false when either libzip call fails; the error stays on the archive, where the caller
// reads it with zip_get_error.
bool setEntryOptions(zip_t* archive, zip_int64_t index, Compression compression,
                     const QDateTime& modified) {
    const auto i = static_cast<zip_uint64_t>(index);
    const zip_int32_t method = compression == Compression::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(archive, i, method, 0) != 0)
        return false;
    // An invalid time leaves the timestamp libzip chose.
    return !modified.isValid() || zip_file_set_mtime(archive, i, toTimeT(modified), 0) == 0;
}

} // namespace

// Collects the folder's items, filters them, opens the target with ZIP_TRUNCATE, adds every item
// with its options, then closes the archive to write it. Any failure discards the archive and
// throws the write sentence, naming shownPath when it is given.
void writeFolderArchive(const QString& folder, const QString& zipPath,
                        const CompressionChooser& choose, const EntryFilter& include,
                        const QString& shownPath) {
    auto fail = [&](const Failure& failure) -> void {
        failWrite(shownPath.isEmpty() ? zipPath : shownPath, failure);
    };
    const QFileInfo root(folder);
    if (!root.isDir())
        fail(plainFailure(QStringLiteral("a pasta %1 não existe").arg(folder)));

    std::vector<FolderItem> items;
    // The root is seeded as visited, so a link inside the tree that points back to the root is
    // skipped.
    QSet<QString> visited{root.canonicalFilePath()};
    collectFolder(root.absoluteFilePath(), QString(), visited, items);
    // The filter sees each relative name on its own. Leaving out "assets" does not leave out
    // "assets/x.png"; the file entry then stays without a directory entry.
    if (include)
        std::erase_if(items, [&](const FolderItem& item) { return !include(item.name); });

    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        fail(failureOf(code));
    auto discardWith = [&](const Failure& failure) -> void {
        zip_discard(archive);
        fail(failure);
    };

    for (const FolderItem& item : items) {
        zip_int64_t index = -1;
        Compression compression = Compression::Store; // directories hold no data
        if (item.isDirectory) {
            index = zip_dir_add(archive, utf8Name(item.name).constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The file is read from disk only while the archive is written, one at a time.
            zip_source_t* source = zip_source_file_create(
                QFile::encodeName(item.filePath).constData(), 0, -1, nullptr);
            if (!source)
                discardWith(
                    plainFailure(QStringLiteral("não foi possível ler %1").arg(item.filePath)));
            index = addSource(archive, item.name, source);
            // The chooser decides per relative name; without one every file is deflated.
            compression = choose ? choose(item.name) : Compression::Deflate;
        }
        if (index < 0 || !setEntryOptions(archive, index, compression, item.modified))
            discardWith(failureOf(zip_get_error(archive)));
    }

    if (items.empty()) {
        // libzip writes no file for an archive without entries; an empty folder still gives a
        // valid (empty) archive.
        zip_discard(archive);
        // The same 22 bytes that buildArchive returns for an empty entry list.
        static const char emptyArchive[22] = {'P', 'K', 5, 6};
        QFile out(zipPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(emptyArchive, sizeof emptyArchive) != qint64(sizeof emptyArchive))
            fail(Failure{{Problem::Io, fileErrorText(out)}, out.errorString()});
        return;
    }
    // zip_close does the actual writing. On failure the archive is still open, so discardWith
    // frees it.
    if (zip_close(archive) != 0)
        discardWith(failureOf(zip_get_error(archive)));
}

// Builds an archive in memory: a growable buffer source is opened as an archive, each entry is
// added from the caller's bytes, zip_close writes into the buffer, and the buffer is read back
// into a QByteArray.
QByteArray buildArchive(const std::vector<MemoryEntry>& entries) {
    auto fail = [](const Failure& failure) -> void {
        throw ZipError(
            failure.reason.problem == Problem::Resources ? Problem::Resources : Problem::Io,
            QStringLiteral("Não foi possível montar o arquivo ZIP: %1.").arg(failure.reason.phrase),
            failure.detail);
    };
    if (entries.empty())
        return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');

    zip_error_t error;
    zip_error_init(&error);
    // A null, zero-length buffer source that grows as the archive is written into it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        const Failure failure = failureOf(&error);
        zip_error_fini(&error);
        fail(failure);
    }
    // The buffer must outlive the archive: it holds the result.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer); // the reference open_from_source did not take
        zip_source_free(buffer);
        const Failure failure = failureOf(&error);
        zip_error_fini(&error);
        fail(failure);
    }
    zip_error_fini(&error);
    auto discardWith = [&](const Failure& failure) -> void {
        zip_discard(archive);
        zip_source_free(buffer);
        fail(failure);
    };

    // One timestamp is shared by every entry that has no modified time of its own.
    const QDateTime now = QDateTime::currentDateTime();
    for (const MemoryEntry& e : entries) {
        // Names are written as given: callers (and tests of hostile archives) choose them.
        QString name = e.name;
        zip_int64_t index = -1;
        if (e.isDirectory) {
            // Trailing slashes are stripped because zip_dir_add appends its own.
            while (name.endsWith(QLatin1Char('/')))
                name.chop(1);
            index = zip_dir_add(archive, utf8Name(name).constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The entry's bytes stay owned by `entries` until zip_close has copied them.
            zip_source_t* source = zip_source_buffer(archive, e.data.constData(),
                                                     static_cast<zip_uint64_t>(e.data.size()), 0);
            if (!source)
                discardWith(failureOf(zip_get_error(archive)));
            index = addSource(archive, name, source);
        }
        // Directories are always stored, whatever compression the entry asks for.
        const Compression compression = e.isDirectory ? Compression::Store : e.compression;
        if (index < 0 || !setEntryOptions(archive, index, compression, e.modified.value_or(now)))
            discardWith(failureOf(zip_get_error(archive)));
        // Mode bits are combined with the file or directory type and placed in the high 16 bits.
        // For a file with mode 0644: (0100000 | 0644) << 16 = 0x81A40000.
        if (e.unixMode) {
            const zip_uint32_t type = e.isDirectory ? 0040000u : 0100000u;
            const zip_uint32_t attributes = (type | static_cast<zip_uint32_t>(*e.unixMode)) << 16;
            if (zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                                 ZIP_OPSYS_UNIX, attributes) != 0)
                discardWith(failureOf(zip_get_error(archive)));
        }
    }
    // Writes every entry into the kept buffer; the caller's bytes are read during this call.
    if (zip_close(archive) != 0)
        discardWith(failureOf(zip_get_error(archive)));

    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    // The stat gives the written length, and opening the buffer allows it to be read from the
    // start.
    if (zip_source_stat(buffer, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        zip_source_open(buffer) != 0) {
        const Failure failure = failureOf(zip_source_error(buffer));
        zip_source_free(buffer);
        fail(failure);
    }
    out.resize(static_cast<qsizetype>(st.size));
    // The whole archive is read in one call into a QByteArray already sized to it.
    const zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    // A read shorter than the stat'ed size is reported as an incomplete read instead of returning
    // a truncated archive.
    if (n != static_cast<zip_int64_t>(st.size))
        fail(plainFailure(QStringLiteral("leitura incompleta do arquivo montado")));
    return out;
}

} // namespace trovaleza::zip
