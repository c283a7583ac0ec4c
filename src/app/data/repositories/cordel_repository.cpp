#include "data/repositories/cordel_repository.h"

#include "core/assets/asset_bundle.h"
#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/files/atomic_file.h"
#include "core/files/file_paths.h"
#include "core/files/working_folder.h"
#include "core/log/log.h"
#include "data/models/booklet_limits.h"
#include "data/models/cordel_model.h"
#include "data/services/zip/zip_archive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trovaleza {

const char* const CordelRepository::kExampleName = "Trovaleza_ontem_hoje_e_sempre.crd";
const char* const CordelRepository::kTemplateAsset = "assets/templates/Novo_Cordel.crd";

namespace {

const QString kProjetoJson = QStringLiteral("projeto.json");
const QString kThumb = QStringLiteral("thumb.png");
const QString kAudioCache = QStringLiteral("audio_cache");
const QString kFramesPrefix = QStringLiteral("assets/images/frames/");
constexpr qint64 kMaxThumbBytes = 64LL * 1024 * 1024;
constexpr qint64 kCopyChunk = 1024 * 1024;

using files::toFsPath;

// A file operation of the standard library that failed: the sentence names the file and says
// why in Portuguese; the library's own text goes to the log.
[[noreturn]] void failFs(const QString& what, const std::error_code& ec) {
    throw Error(QStringLiteral("%1: %2.").arg(what, systemErrorText(ec.value())),
                QString::fromLocal8Bit(ec.message()));
}

QString logText() {
    return errorLogText(std::current_exception());
}

bool existsOrLink(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

bool isNonEmptyFile(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile() && fi.size() > 0;
}

[[noreturn]] void failFile(const QString& what, const QFileDevice& file) {
    throw Error(QStringLiteral("%1: %2.").arg(what, fileErrorText(file)), file.errorString());
}

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        failFile(QStringLiteral("Não foi possível gravar %1").arg(path), file);
}

void copyFile(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::copy_file(toFsPath(from), toFsPath(to),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        failFs(QStringLiteral("Não foi possível copiar %1 para %2").arg(from, to), ec);
}

void renameFile(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(toFsPath(from), toFsPath(to), ec);
    if (ec)
        failFs(QStringLiteral("Não foi possível renomear %1 para %2").arg(from, to), ec);
}

void removeFile(const QString& path) {
    std::error_code ec;
    std::filesystem::remove(toFsPath(path), ec);
    if (ec)
        failFs(QStringLiteral("Não foi possível remover %1").arg(path), ec);
}

// True when both names lead to the same file on the disk (one file under two names).
bool sameFile(const QString& a, const QString& b) {
    std::error_code ec;
    return std::filesystem::equivalent(toFsPath(a), toFsPath(b), ec) && !ec;
}

// Forces a written file onto the disk before it replaces anything; messages name `shown`.
void flushToDisk(const QString& path, const QString& shown) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        failFile(QStringLiteral("Não foi possível gravar %1").arg(shown), file);
#ifdef Q_OS_WIN
    const int rc = ::_commit(file.handle());
#else
    const int rc = ::fsync(file.handle());
#endif
    if (rc != 0) {
        const int code = errno;
        throw Error(QStringLiteral("Não foi possível gravar %1 no disco: %2.")
                        .arg(shown, systemErrorText(code)),
                    QString::fromLocal8Bit(std::strerror(code)));
    }
}

// Copies `from` over `to` through a temporary file and a rename, flushed to disk, so a crash
// mid-copy never leaves a torn file at `to`.
void copyAtomically(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        failFile(QStringLiteral("Não foi possível ler %1").arg(from), in);
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        failFile(QStringLiteral("Não foi possível gravar %1").arg(to), out);
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(kCopyChunk);
        if (buffer.isEmpty() && in.error() != QFileDevice::NoError)
            failFile(QStringLiteral("Não foi possível ler %1").arg(from), in);
        if (out.write(buffer) != buffer.size())
            failFile(QStringLiteral("Não foi possível gravar %1").arg(to), out);
    }
    if (!out.commit())
        failFile(QStringLiteral("Não foi possível gravar %1").arg(to), out);
}

QString decodeStrictUtf8(const QByteArray& bytes, const QString& what) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw JsonError(
            QStringLiteral("O arquivo %1 não está codificado em UTF-8 válido.").arg(what));
    return text;
}

const QString kProjetoSubject = QStringLiteral("O arquivo projeto.json do pacote");

json::Json parseProjetoJson(const QByteArray& bytes) {
    decodeStrictUtf8(bytes, kProjetoJson);
    return json::parseObject(bytes, kProjetoSubject);
}

// Pictures are stored as they come (already compressed); the booklet's JSON and the rest deflate.
zip::Compression chooseCompression(const QString& entryName) {
    static const QSet<QString> stored = {
        QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("mp3"),
        QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("m4a"),
        QStringLiteral("aac"), QStringLiteral("zip"),  QStringLiteral("crd"),
    };
    const QString suffix = QFileInfo(entryName).suffix().toLower();
    return stored.contains(suffix) ? zip::Compression::Store : zip::Compression::Deflate;
}

// Calls `visit` on every picture path slot of a booklet's JSON, in the package's fixed order:
// the cover's picture and frame, the back cover's logo and sponsor picture, every inner page's
// picture, then every block picture of the cover's rows and of the back cover's rows. The back
// cover's frame is visited last when `withBackFrame` is set. Slots inside containers of the
// wrong type are left alone (the booklet reader rejects those).
template <typename Visit>
void forEachPictureSlot(json::Json& root, bool withBackFrame, Visit&& visit) {
    if (!root.is_object())
        return;
    auto slot = [&](json::Json& object, const char* key) {
        if (!object.is_object())
            return;
        auto it = object.find(key);
        if (it != object.end())
            visit(*it);
    };
    auto rows = [&](json::Json& cover) {
        if (!cover.is_object())
            return;
        auto linhas = cover.find("LinhasFlexiveis");
        if (linhas == cover.end() || !linhas->is_array())
            return;
        for (json::Json& row : *linhas) {
            if (!row.is_object())
                continue;
            auto blocos = row.find("Blocos");
            if (blocos == row.end() || !blocos->is_array())
                continue;
            for (json::Json& bloco : *blocos)
                slot(bloco, "ImagemUrl");
        }
    };
    json::Json* capa = root.contains("Capa") ? &root["Capa"] : nullptr;
    json::Json* contra = root.contains("ContraCapa") ? &root["ContraCapa"] : nullptr;
    if (capa) {
        slot(*capa, "ImagemUrl");
        slot(*capa, "BordaUrl");
    }
    if (contra) {
        slot(*contra, "ImagemLogoUrl");
        slot(*contra, "ImagensApoioUrl");
    }
    auto paginas = root.find("Paginas");
    if (paginas != root.end() && paginas->is_array()) {
        for (json::Json& pagina : *paginas)
            slot(pagina, "ImagemUrl");
    }
    if (capa)
        rows(*capa);
    if (contra)
        rows(*contra);
    if (contra && withBackFrame)
        slot(*contra, "BordaUrl");
}

// Picture paths in a package are outside input: one that could reach outside the working folder
// (absolute, a drive letter, "//" or "\\", a ".." segment) is cleared before the booklet is read.
void clearUnsafePicturePaths(json::Json& root) {
    forEachPictureSlot(root, true, [](json::Json& value) {
        if (!value.is_string())
            return;
        const QString path = json::fromStd(value.get<std::string>());
        if (path.isEmpty() || zip::isSafeEntryName(zip::normalizeEntryName(path)))
            return;
        log::warning(QStringLiteral("Caminho de imagem inseguro ignorado no pacote"), path);
        value = std::string();
    });
}

json::Json readBookletJson(const QByteArray& bytes) {
    json::Json root = parseProjetoJson(bytes);
    clearUnsafePicturePaths(root);
    return root;
}

CordelModel bookletFromJson(const json::Json& root) {
    try {
        return CordelModel::fromJson(root);
    } catch (const JsonError& e) {
        throw json::inDocument(e, kProjetoSubject);
    }
}

// A leftover worth restoring: a ZIP file that holds "projeto.json". A temporary package that
// failed verification does not qualify and must never replace the package.
bool holdsProjetoJson(const QString& path) {
    const zip::ZipReader reader = zip::ZipReader::fromFile(path);
    for (const zip::EntryInfo& entry : reader.entries()) {
        if (entry.name == kProjetoJson)
            return true;
    }
    return false;
}

bool isRecoverableLeftover(const QString& path) {
    if (!isNonEmptyFile(path))
        return false;
    try {
        return holdsProjetoJson(path);
    } catch (const std::exception&) {
        log::warning(QStringLiteral("Arquivo temporário inválido ignorado: %1").arg(path),
                     logText());
        return false;
    }
}

QString findLeftover(const QString& requested) {
    const QFileInfo info(requested);
    const QStringList first = {requested + QStringLiteral(".bak"),
                               requested + QStringLiteral(".tmp")};
    for (const QString& candidate : first) {
        if (isRecoverableLeftover(candidate))
            return candidate;
    }
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return {};
    const QString name = info.fileName();
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString fileName = file.fileName();
        if (fileName == name || !fileName.startsWith(name) || first.contains(file.filePath()))
            continue;
        if (!fileName.endsWith(QStringLiteral(".tmp")) &&
            !fileName.endsWith(QStringLiteral(".bak")))
            continue;
        if (isRecoverableLeftover(file.filePath()))
            return file.filePath();
    }
    return {};
}

} // namespace

// ---- saving ------------------------------------------------------------------------------------

namespace {

// A save started this long after an earlier one has outlived it: leftovers named that long ago
// by a process that has gone, or by an older version that wrote no process id, are tidied up.
constexpr qint64 kLeftoverAgeMs = 10LL * 60 * 1000;

// Temporary packages this process is writing right now (another repository of the process may
// save a booklet of the same name): never leftovers for this process's own saves.
QMutex g_writingMutex;
QSet<QString> g_writing;

class WritingTemp {
public:
    explicit WritingTemp(QString path) : m_path(std::move(path)) {
        const QMutexLocker lock(&g_writingMutex);
        g_writing.insert(m_path);
    }
    ~WritingTemp() {
        const QMutexLocker lock(&g_writingMutex);
        g_writing.remove(m_path);
    }
    WritingTemp(const WritingTemp&) = delete;
    WritingTemp& operator=(const WritingTemp&) = delete;

private:
    QString m_path;
};

bool beingWrittenHere(const QString& path) {
    const QMutexLocker lock(&g_writingMutex);
    return g_writing.contains(path);
}

bool processIsRunning(qint64 pid) {
#ifdef Q_OS_WIN
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
#else
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // EPERM: the process exists but belongs to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

// After a successful save: the temporary packages of this target that no running save is
// writing, with the ZIP library's own temporary files of them ("….tmp.XXXXXX"). A temporary
// package is named "<target>.new_<ms>_<pid>.tmp" (older versions wrote no "_<pid>"). This
// process's own are leftovers unless one of its saves is writing them now; another running
// process's never are; those of a process that has gone, and those without a process id, are
// when named at least kLeftoverAgeMs before this save started (a process on another computer
// sharing the folder may look gone from here). Another package's files stay. A failure is only
// logged.
void removeOwnLeftovers(const QString& targetPath, qint64 startedMs) {
    const QFileInfo target(targetPath);
#ifdef Q_OS_WIN
    const auto options = QRegularExpression::CaseInsensitiveOption;
#else
    const auto options = QRegularExpression::NoPatternOption;
#endif
    const QRegularExpression own(
        QStringLiteral("^%1\\.new_([0-9]{1,19})(?:_([0-9]{1,19}))?\\.tmp(\\.[A-Za-z0-9]{6})?$")
            .arg(QRegularExpression::escape(target.fileName())),
        options);
    const qint64 ownPid = QCoreApplication::applicationPid();
    const QFileInfoList files =
        target.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        const QRegularExpressionMatch match = own.match(file.fileName());
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 named = match.captured(1).toLongLong(&ok);
        if (!ok || named >= startedMs)
            continue;
        bool hasPid = false;
        const qint64 pid = match.captured(2).toLongLong(&hasPid);
        if (hasPid && pid == ownPid) {
            const QString temp = target.absoluteDir().filePath(
                file.fileName().left(match.capturedEnd(2) + 4)); // up to ".tmp"
            if (beingWrittenHere(temp))
                continue;
        } else if (hasPid && processIsRunning(pid)) {
            continue;
        } else if (named > startedMs - kLeftoverAgeMs) {
            continue;
        }
        try {
            removeFile(file.filePath());
            log::info(QStringLiteral("Sobra de salvamento interrompido removida"), file.filePath());
        } catch (const std::exception&) {
            log::warning(QStringLiteral("Falha ao remover sobra de salvamento"), logText());
        }
    }
}

// Serialises the swap of one package among the processes saving it: each keeps the previous
// package as the one "<target>.bak", which two swaps at once would take from each other. Held
// for the few file operations of the swap only.
class SwapLock {
public:
    explicit SwapLock(const QString& targetPath)
        : m_lock(targetPath + QStringLiteral(".lock")) {
        // A lock older than this is left by a process that stopped in the middle of a swap.
        m_lock.setStaleLockTime(60 * 1000);
        if (m_lock.tryLock(30 * 1000))
            return;
        if (m_lock.error() == QLockFile::LockFailedError)
            throw Error(QStringLiteral("O cordel não foi salvo: outro programa está gravando %1 "
                                       "neste momento. Tente salvar de novo.")
                            .arg(elidedPath(targetPath)));
        // A folder where no lock can be made (no rights to make files there, say): the swap
        // itself reports what the folder refuses.
        log::warning(QStringLiteral("Não foi possível reservar o pacote para a troca"), targetPath);
    }

private:
    QLockFile m_lock;
};

} // namespace

struct CordelRepository::SaveContext {
    QString workFolder;
    QString assetsFolder;
    QString baseDir;                        // empty when the booklet has none
    QHash<QString, QString> storedBySource; // canonical source path -> stored "assets/…" path
    QSet<QString> takenNames;               // lower-case file names already in "assets"
    // The booklet's own package (the one being replaced when saving in place): where a picture
    // missing from the working folder, and the kept thumbnail, come from. Opened on first use.
    QStringList fallbackPaths;
    std::vector<std::optional<zip::ZipReader>> fallbacks;
    bool fallbacksOpened = false;
};

CordelRepository::CordelRepository(SharedAssets assets, QString tempRoot)
    : m_assets(std::move(assets)),
      m_tempRoot(tempRoot.isEmpty() ? QDir::tempPath() : QDir::cleanPath(tempRoot)) {}

void CordelRepository::checkpoint(SaveStep, const QString&) {}

bool CordelRepository::linkAsBackup(const QString& targetPath, const QString& backup) {
    try {
        checkpoint(SaveStep::LinkTargetToBackup, targetPath);
        std::error_code ec;
        std::filesystem::create_hard_link(toFsPath(targetPath), toFsPath(backup), ec);
        if (!ec)
            return true;
        log::info(QStringLiteral("Disco sem segundo nome para arquivos: o pacote anterior é "
                                 "movido para .bak"),
                  QString::fromLocal8Bit(ec.message()));
    } catch (const std::exception&) {
        log::info(QStringLiteral("Disco sem segundo nome para arquivos: o pacote anterior é "
                                 "movido para .bak"),
                  logText());
    }
    return false;
}

namespace {

void openFallbacks(std::vector<std::optional<zip::ZipReader>>& readers, const QStringList& paths) {
    for (const QString& path : paths) {
        if (!isNonEmptyFile(path))
            continue;
        try {
            readers.emplace_back(zip::ZipReader::fromFile(path));
        } catch (const std::exception&) {
            log::warning(QStringLiteral("Pacote anterior ilegível ignorado: %1").arg(path),
                         logText());
        }
    }
}

} // namespace

bool CordelRepository::copyFromFallback(const QString& entryName, const QString& destination,
                                        SaveContext& context) {
    if (!context.fallbacksOpened) {
        context.fallbacksOpened = true;
        openFallbacks(context.fallbacks, context.fallbackPaths);
    }
    for (const std::optional<zip::ZipReader>& reader : context.fallbacks) {
        const int index = reader->indexOf(entryName);
        if (index < 0 || reader->entry(index).isDirectory)
            continue;
        reader->extractToFile(index, destination);
        return true;
    }
    return false;
}

// The file's own name, or "<name>_<n>.<ext>" with the first n no entry has taken yet.
template <typename Names>
static QString freeAssetName(const QFileInfo& info, const Names& takenNames) {
    QString name = info.fileName();
    for (int n = 2; takenNames.contains(name.toLower()); ++n) {
        const QString suffix = info.suffix();
        name = suffix.isEmpty()
                   ? QStringLiteral("%1_%2").arg(info.fileName()).arg(n)
                   : QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(n).arg(suffix);
    }
    return name;
}

QString CordelRepository::copiarParaPacote(const std::optional<QString>& caminho,
                                           SaveContext& context) {
    if (!caminho || caminho->isEmpty())
        return QString();
    const QString& path = *caminho;
    if (path.startsWith(kFramesPrefix))
        return path;
    QString source = path;
    if (!context.baseDir.isEmpty() && !QDir::isAbsolutePath(path)) {
        source = zip::safeJoin(context.baseDir, path);
        if (source.isEmpty()) {
            log::warning(QStringLiteral("Caminho de imagem fora da pasta de trabalho ignorado"),
                         path);
            return QString();
        }
    }
    const QFileInfo info(source);
    if (!info.isFile()) {
        // A picture from elsewhere on the disk that has gone is simply left out; one the working
        // folder should hold (another program may have cleaned the temporary folder) comes from
        // the package, or the save stops before the previous package is touched.
        if (context.baseDir.isEmpty() || QDir::isAbsolutePath(path))
            return QString();
        return copyMissingPicture(zip::normalizeEntryName(QDir::cleanPath(path)), context);
    }

    // The same file named twice is carried once; two different files of the same name each get
    // an entry of their own.
    const QString canonical = info.canonicalFilePath();
    if (const auto it = context.storedBySource.constFind(canonical);
        it != context.storedBySource.cend())
        return it.value();
    const QString name = freeAssetName(info, context.takenNames);
    checkpoint(SaveStep::CopyPicture, source);
    copyFile(source, context.assetsFolder + QLatin1Char('/') + name);
    context.takenNames.insert(name.toLower());
    const QString stored = QStringLiteral("assets/") + name;
    context.storedBySource.insert(canonical, stored);
    return stored;
}

QString CordelRepository::copyMissingPicture(const QString& entryName, SaveContext& context) {
    if (const auto it = context.storedBySource.constFind(u'\x01' + entryName);
        it != context.storedBySource.cend())
        return it.value();
    const QFileInfo info(entryName);
    const QString name = freeAssetName(info, context.takenNames);
    checkpoint(SaveStep::CopyPicture, entryName);
    if (!copyFromFallback(entryName, context.assetsFolder + QLatin1Char('/') + name, context))
        throw Error(QStringLiteral("O cordel não foi salvo: a imagem \"%1\" não está mais na "
                                   "pasta de trabalho nem no arquivo anterior. O arquivo "
                                   "anterior foi mantido; feche e abra o cordel de novo.")
                        .arg(elidedPath(entryName)));
    log::warning(QStringLiteral("Imagem ausente da pasta de trabalho recuperada do pacote"),
                 entryName);
    context.takenNames.insert(name.toLower());
    const QString stored = QStringLiteral("assets/") + name;
    context.storedBySource.insert(u'\x01' + entryName, stored);
    return stored;
}

void CordelRepository::replacePicturePaths(json::Json& root, SaveContext& context) {
    forEachPictureSlot(root, false, [&](json::Json& value) {
        std::optional<QString> path;
        if (value.is_string())
            path = json::fromStd(value.get<std::string>());
        value = json::toStd(copiarParaPacote(path, context));
    });
}

void CordelRepository::salvarPacote(const CordelModel& cordel, const QString& targetPath,
                                    const std::optional<QByteArray>& thumbnailPng) {
    // Leftovers named from before this moment belong to saves that can no longer be running.
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    const QFileInfo targetInfo(targetPath);
    if (targetInfo.isDir())
        throw Error(QStringLiteral("Já existe uma pasta com esse nome: %1. Escolha outro nome "
                                   "para o arquivo do cordel.")
                        .arg(elidedPath(targetPath)));
    SaveContext context;
    // Only the booklet's own package: a target holding another booklet has other pictures.
    if (cordel.path && !cordel.path->isEmpty())
        context.fallbackPaths << *cordel.path;
    checkpoint(SaveStep::CreateWorkFolder, m_tempRoot);
    // The folder goes when this handle does, whatever happens; a failed removal is logged. It is
    // locked meanwhile, so another instance's start-up sweep leaves it alone.
    const files::WorkingFolderPtr work =
        files::WorkingFolder::create(m_tempRoot, QStringLiteral("Trovaleza_"));
    context.workFolder = work->path();
    context.assetsFolder = context.workFolder + QStringLiteral("/assets");
    if (!QDir().mkdir(context.assetsFolder))
        throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(context.assetsFolder));
    doSave(cordel, targetPath, thumbnailPng, context);
    removeOwnLeftovers(targetPath, startedMs);
}

void CordelRepository::doSave(const CordelModel& cordel, const QString& targetPath,
                              const std::optional<QByteArray>& thumbnailPng, SaveContext& context) {
    context.baseDir = cordel.baseDir.value_or(QString());
    const QString& work = context.workFolder;

    json::Json root = cordel.toJson();
    // A package the editor would refuse to open again is never written over the previous one.
    if (const std::optional<QString> excesso = excessoNoCordel(root))
        throw Error(QStringLiteral("O cordel não foi salvo: %1. O arquivo anterior foi mantido.")
                        .arg(*excesso));
    replacePicturePaths(root, context);
    const QByteArray projetoJson = json::dumpCompact(root);
    if (const std::optional<QString> excesso = excessoNoTamanhoDoCordel(projetoJson.size()))
        throw Error(QStringLiteral("O cordel não foi salvo: %1. O arquivo anterior foi mantido.")
                        .arg(*excesso));
    writeWholeFile(work + QLatin1Char('/') + kProjetoJson, projetoJson);

    // Without a new thumbnail (an autosave) the package keeps the one it has: the booklet's
    // package holds the newest, then the one the working folder was opened with.
    const QString thumbOut = work + QLatin1Char('/') + kThumb;
    if (thumbnailPng) {
        writeWholeFile(thumbOut, *thumbnailPng);
    } else if (!copyFromFallback(kThumb, thumbOut, context) && !context.baseDir.isEmpty()) {
        const QString oldThumb = context.baseDir + QLatin1Char('/') + kThumb;
        if (QFileInfo(oldThumb).isFile())
            copyFile(oldThumb, thumbOut);
    }

    if (!context.baseDir.isEmpty()) {
        const QDir audio(context.baseDir + QLatin1Char('/') + kAudioCache);
        if (audio.exists()) {
            const QString audioOut = work + QLatin1Char('/') + kAudioCache;
            if (!QDir().mkdir(audioOut))
                throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(audioOut));
            for (const QFileInfo& file :
                 audio.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
                copyFile(file.filePath(), audioOut + QLatin1Char('/') + file.fileName());
        }
    }

    // Closed before the swap: Windows does not rename a file that is open.
    context.fallbacks.clear();

    const QFileInfo target(targetPath);
    const QString targetDir = target.absolutePath();
    if (!QDir().mkpath(targetDir))
        throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(targetDir));

    // The process id tells other running instances whose temporary package this is (they leave
    // it alone while this process lives); the reader recovers it as any "<target>….tmp".
    QString tempPackage;
    do {
        tempPackage = QStringLiteral("%1.new_%2_%3.tmp")
                          .arg(targetPath)
                          .arg(files::uniqueMilliseconds())
                          .arg(QCoreApplication::applicationPid());
    } while (existsOrLink(tempPackage));
    const WritingTemp writing(QFileInfo(tempPackage).absoluteFilePath());
    checkpoint(SaveStep::WriteZip, tempPackage);
    // Messages name the booklet's file, which the poet chose, not the temporary one.
    zip::writeFolderArchive(
        work, tempPackage, chooseCompression,
        [](const QString& name) { return !files::WorkingFolder::isLockEntry(name); }, targetPath);

    // Verification; a temporary package that fails it stays where it is.
    checkpoint(SaveStep::Verify, tempPackage);
    if (!isNonEmptyFile(tempPackage))
        throw Error(QStringLiteral("Falha ao gerar o arquivo temporário de compactação."));
    {
        const zip::ZipReader reader = zip::ZipReader::fromFile(tempPackage);
        bool hasJson = false;
        for (const zip::EntryInfo& entry : reader.entries()) {
            hasJson = hasJson || entry.name == kProjetoJson;
        }
        if (!hasJson)
            throw Error(QStringLiteral("Pacote gerado inválido: projeto.json ausente."));
        // Every entry must read back with its CRC before the old package is given up.
        for (const zip::EntryInfo& entry : reader.entries()) {
            if (!entry.isDirectory)
                reader.check(entry.index);
        }
    }
    flushToDisk(tempPackage, targetPath);

    const QString backup = targetPath + QStringLiteral(".bak");
    bool movedAway = false;
    auto removeTemp = [&] {
        if (!existsOrLink(tempPackage))
            return;
        try {
            removeFile(tempPackage);
        } catch (const std::exception&) {
            log::warning(QStringLiteral("Falha ao remover o pacote temporário"), logText());
        }
    };
    std::optional<SwapLock> swapping;
    try {
        swapping.emplace(targetPath);
        if (existsOrLink(targetPath)) {
            if (existsOrLink(backup))
                removeFile(backup);
            checkpoint(SaveStep::MoveTargetToBackup, targetPath);
            // The previous package is kept as ".bak" by a second name for the same file where
            // the disk allows it, so the target never goes missing (another window may be reading
            // it) and the rename below replaces it in one step; elsewhere it is moved away.
            if (!linkAsBackup(targetPath, backup))
                renameFile(targetPath, backup);
            movedAway = true;
        }
        checkpoint(SaveStep::MoveTempToTarget, tempPackage);
        renameFile(tempPackage, targetPath);
    } catch (...) {
        if (movedAway && existsOrLink(backup) && existsOrLink(targetPath) &&
            sameFile(backup, targetPath)) {
            // The target never left: its second name goes.
            try {
                removeFile(backup);
            } catch (const std::exception&) {
                log::warning(QStringLiteral("Falha ao remover o pacote anterior"), logText());
            }
        } else if (movedAway && existsOrLink(backup) && !existsOrLink(targetPath)) {
            try {
                checkpoint(SaveStep::RestoreBackup, backup);
                renameFile(backup, targetPath);
            } catch (const std::exception&) {
                log::warning(QStringLiteral("Falha ao restaurar o pacote anterior"), logText());
            }
        }
        removeTemp();
        throw;
    }
    // The new package is in place: what remains is tidying up, which never fails the save.
    if (movedAway && existsOrLink(backup)) {
        try {
            removeFile(backup);
        } catch (const std::exception&) {
            log::warning(QStringLiteral("Falha ao remover o pacote anterior"), logText());
        }
    }
    removeTemp();
    log::info(QStringLiteral("Pacote .crd gerado com sucesso em"), targetPath);
}

// ---- opening -----------------------------------------------------------------------------------

namespace {

// Set once the program is ending: reads for the screens give up (see abandonReads).
std::atomic_bool g_readsAbandoned = false;

void throwIfAbandoned() {
    if (g_readsAbandoned.load(std::memory_order_relaxed))
        throw zip::ZipError(zip::Problem::Abandoned,
                            QStringLiteral("A leitura do pacote foi interrompida: o programa está "
                                           "sendo encerrado."));
}

// A package read for a screen: it gives up when the program ends.
zip::ZipReader openForScreens(const QString& path) {
    throwIfAbandoned();
    zip::ZipReader reader = zip::ZipReader::fromFile(path);
    reader.stopWhen(&g_readsAbandoned);
    return reader;
}

// A picture path the package names but does not hold is cleared, so the booklet refers only to
// what its working folder has (a save refuses to lose a picture that has gone from there).
void clearDanglingPicturePaths(json::Json& root, const QString& workFolder) {
    forEachPictureSlot(root, true, [&](json::Json& value) {
        if (!value.is_string())
            return;
        const QString path = json::fromStd(value.get<std::string>());
        if (path.isEmpty() || path.startsWith(kFramesPrefix))
            return;
        const QString file = zip::safeJoin(workFolder, path);
        if (!file.isEmpty() && QFileInfo(file).isFile())
            return;
        log::warning(QStringLiteral("Imagem ausente do pacote ignorada"), path);
        value = std::string();
    });
}

struct Extracted {
    std::optional<CordelModel> cordel;
    // Removed with everything extracted into it when the open fails before a booklet holds it.
    files::WorkingFolderPtr workFolder;
};

// A file entry whose folder cannot be made because a file of that name is in the way (or the
// reverse, which extractToFile reports): the package names one path as both.
[[noreturn]] void failBothFileAndFolder(const QString& entryName) {
    throw zip::ZipError(zip::Problem::Damaged,
                        QStringLiteral("O pacote está danificado: \"%1\" é ao mesmo tempo um "
                                       "arquivo e uma pasta.")
                            .arg(entryName));
}

// Every package is counted, and its booklet measured by the size the package declares for it,
// before anything of it is read or extracted (the reader never takes more than that size).
void checkEntryCount(const zip::ZipReader& reader) {
    if (reader.count() > kMaxEntradasPorLista)
        throw Error(QStringLiteral("O cordel não pode ser aberto: o pacote tem %1 entradas, e o "
                                   "limite é de %2.")
                        .arg(formatarContagem(reader.count()),
                             formatarContagem(kMaxEntradasPorLista)));
    for (const zip::EntryInfo& entry : reader.entries()) {
        if (entry.isDirectory || QDir::cleanPath(entry.name) != kProjetoJson)
            continue;
        if (const std::optional<QString> excesso = excessoNoTamanhoDoCordel(entry.size))
            throw Error(QStringLiteral("O cordel não pode ser aberto: %1.").arg(*excesso));
    }
}

// Two entries that name one file ("assets/./a.png" and "assets/a.png"): one would silently
// replace the other, so the package is damaged.
[[noreturn]] void failSameEntryTwice(const QString& name, const QString& first,
                                     const QString& second) {
    QString also;
    if (first != name)
        also = first;
    else if (second != name)
        also = second;
    throw zip::ZipError(zip::Problem::Damaged,
                        also.isEmpty()
                            ? QStringLiteral("O pacote está danificado: \"%1\" aparece duas "
                                             "vezes nele.")
                                  .arg(name)
                            : QStringLiteral("O pacote está danificado: \"%1\" aparece duas "
                                             "vezes nele (também como \"%2\").")
                                  .arg(name, also));
}

Extracted extractPackage(const zip::ZipReader& reader, const QString& tempRoot) {
    checkEntryCount(reader);
    if (reader.totalSize() > CordelRepository::kMaxUnpackedBytes)
        throw Error(QStringLiteral(
            "O pacote .crd é grande demais para ser aberto: mais de 2 GiB descompactados."));
    Extracted result;
    result.workFolder = files::WorkingFolder::create(tempRoot);
    const QString& workFolder = result.workFolder->path();
    std::optional<json::Json> booklet;
    QHash<QString, QString> extracted; // cleaned name -> the name the entry has in the package
    for (const zip::EntryInfo& entry : reader.entries()) {
        throwIfAbandoned();
        if (entry.isDirectory)
            continue;
        // "./assets/x.png" and "assets//x.png" name the same file as "assets/x.png".
        const QString name = zip::isSafeEntryName(entry.name) ? QDir::cleanPath(entry.name)
                                                              : entry.name;
        if (name == kProjetoJson) {
            booklet = readBookletJson(reader.read(entry.index, kMaxBytesDoCordel));
            continue;
        }
        const QString destination = zip::safeJoin(workFolder, name);
        if (destination.isEmpty() ||
            files::WorkingFolder::isLockEntry(destination.mid(workFolder.size() + 1))) {
            log::warning(QStringLiteral("Entrada insegura ignorada no pacote"), entry.name);
            continue;
        }
        if (const auto it = extracted.constFind(name); it != extracted.cend())
            failSameEntryTwice(name, it.value(), entry.name);
        extracted.insert(name, entry.name);
        const QString folder = QFileInfo(destination).absolutePath();
        if (!QDir().mkpath(folder)) {
            // The entry at fault is the file standing where this one needs a folder.
            for (QString up = folder; up.size() > workFolder.size(); up = QFileInfo(up).path()) {
                if (QFileInfo(up).isFile()) {
                    const QString inTheWay = up.mid(workFolder.size() + 1);
                    failBothFileAndFolder(extracted.value(inTheWay, inTheWay));
                }
            }
            throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(folder));
        }
        reader.extractToFile(entry.index, destination);
    }
    if (booklet) {
        throwIfAbandoned();
        clearDanglingPicturePaths(*booklet, workFolder);
        result.cordel = bookletFromJson(*booklet);
    }
    return result;
}

} // namespace

CordelModel CordelRepository::abrirArquivoCrd(const QString& arquivo) {
    QString source = arquivo;
    if (!isNonEmptyFile(arquivo)) {
        const QString leftover = findLeftover(arquivo);
        if (!leftover.isEmpty()) {
            log::info(QStringLiteral("Auto-Recovery ativado: Restaurando %1 para %2")
                          .arg(leftover, arquivo));
            try {
                copyAtomically(leftover, arquivo);
            } catch (const std::exception&) {
                log::warning(QStringLiteral("Falha ao restaurar o pacote"), logText());
                source = leftover;
            }
        }
    }
    if (!isNonEmptyFile(source))
        throw Error(QStringLiteral("O arquivo de cordel não foi encontrado ou está vazio: %1")
                        .arg(arquivo));

    const zip::ZipReader reader = openForScreens(source);
    Extracted extracted = extractPackage(reader, m_tempRoot);
    if (!extracted.cordel)
        throw Error(QStringLiteral("Arquivo projeto.json não encontrado no pacote .crd."));
    return extracted.cordel->copyWith(CordelModel::Changes{
        .baseDir = extracted.workFolder->path(),
        .baseDirOwner = extracted.workFolder,
        .path = arquivo,
    });
}

CordelModel CordelRepository::abrirCrdDosAssets() {
    const QByteArray bytes = m_assets->readBytes(QString::fromLatin1(kTemplateAsset));
    zip::ZipReader reader = zip::ZipReader::fromBytes(bytes);
    reader.stopWhen(&g_readsAbandoned);
    Extracted extracted = extractPackage(reader, m_tempRoot);
    if (!extracted.cordel)
        throw Error(QStringLiteral("Arquivo projeto.json não encontrado no template."));
    return extracted.cordel->copyWith(CordelModel::Changes{
        .baseDir = extracted.workFolder->path(),
        .baseDirOwner = extracted.workFolder,
        .clearPath = true,
    });
}

// ---- library -----------------------------------------------------------------------------------

void CordelRepository::abandonReads() {
    g_readsAbandoned = true;
}

void CordelRepository::resumeReads() {
    g_readsAbandoned = false;
}

std::optional<CordelMetadata> CordelRepository::peekCrdMetadata(const QString& arquivo,
                                                                bool isDownloaded,
                                                                Thumbnails thumbnails) const {
    try {
        const zip::ZipReader reader = openForScreens(arquivo);
        checkEntryCount(reader);
        QString titulo = QFileInfo(arquivo).completeBaseName();
        QString autor = QStringLiteral("Desconhecido");
        bool isTemplate = false;
        std::optional<QByteArray> thumbnail;
        bool thumbnailInPackage = false;
        for (const zip::EntryInfo& entry : reader.entries()) {
            if (entry.name == kProjetoJson) {
                const json::Json root =
                    parseProjetoJson(reader.read(entry.index, kMaxBytesDoCordel));
                throwIfAbandoned();
                // A card never shows what the editor would refuse to open.
                if (const std::optional<QString> excesso = excessoNoCordel(root))
                    throw Error(
                        QStringLiteral("O cordel não pode ser aberto: %1.").arg(*excesso));
                if (const json::Json* capa = json::optObject(root, "Capa")) {
                    if (auto t = json::optString(*capa, "Titulo"))
                        titulo = *t;
                    if (auto a = json::optString(*capa, "Autor"))
                        autor = *a;
                }
                isTemplate = json::optBool(root, "IsTemplate").value_or(false);
            } else if (entry.name == kThumb || entry.name == QStringLiteral("assets/thumb.png")) {
                if (thumbnails == Thumbnails::Copied) {
                    thumbnail = reader.read(entry.index, kMaxThumbBytes);
                } else {
                    // Checked as a copy would be, then dropped.
                    if (entry.size > kMaxThumbBytes)
                        throw Error(QStringLiteral("Miniatura grande demais."));
                    reader.check(entry.index);
                    thumbnailInPackage = entry.size > 0;
                }
            }
        }
        return CordelMetadata(arquivo, titulo, autor, isTemplate, isDownloaded, thumbnail,
                              thumbnailInPackage);
    } catch (const zip::ZipError& e) {
        if (e.problem() != zip::Problem::Abandoned)
            log::warning(QStringLiteral("Pacote .crd ilegível ignorado: %1").arg(arquivo),
                         logText());
        return std::nullopt;
    } catch (const std::exception&) {
        log::warning(QStringLiteral("Pacote .crd ilegível ignorado: %1").arg(arquivo), logText());
        return std::nullopt;
    }
}

std::optional<QByteArray> CordelRepository::readThumbnail(const QString& arquivo) const {
    try {
        const zip::ZipReader reader = openForScreens(arquivo);
        int last = -1;
        for (const zip::EntryInfo& entry : reader.entries())
            if (entry.name == kThumb || entry.name == QStringLiteral("assets/thumb.png"))
                last = entry.index;
        if (last < 0)
            return std::nullopt;
        return reader.read(last, kMaxThumbBytes);
    } catch (const std::exception&) {
        log::warning(QStringLiteral("Miniatura ilegível: %1").arg(arquivo), logText());
        return std::nullopt;
    }
}

std::vector<CordelMetadata> CordelRepository::listLocalProjects(const QString& storageFolder,
                                                                Thumbnails thumbnails) const {
    std::vector<CordelMetadata> cards;
    const QDir storage(storageFolder);
    if (storageFolder.isEmpty() || !storage.exists())
        return cards;

    const QFileInfoList files = storage.entryInfoList(QDir::Files, QDir::Name);
    QSet<QString> known;
    for (const QFileInfo& file : files) {
        if (g_readsAbandoned)
            return cards; // nothing will show them
        if (!file.fileName().toLower().endsWith(QStringLiteral(".crd")))
            continue;
        known.insert(file.completeBaseName());
        try {
            if (auto card = peekCrdMetadata(file.filePath(), false, thumbnails))
                cards.push_back(std::move(*card));
        } catch (const std::exception&) {
            log::warning(QStringLiteral("Erro ao ler metadados de %1").arg(file.filePath()),
                         logText());
        }
    }

    for (const QFileInfo& file : files) {
        if (g_readsAbandoned)
            return cards;
        const QString name = file.fileName();
        const QString lower = name.toLower();
        if (!lower.contains(QStringLiteral(".crd")) ||
            !(lower.endsWith(QStringLiteral(".tmp")) || lower.endsWith(QStringLiteral(".bak"))))
            continue;
        const QString targetName = name.left(lower.indexOf(QStringLiteral(".crd")) + 4);
        const QString baseName = QFileInfo(targetName).completeBaseName();
        if (known.contains(baseName))
            continue;
        const QString targetPath = storage.filePath(targetName);
        if (isNonEmptyFile(targetPath))
            continue;
        try {
            if (!holdsProjetoJson(file.filePath()))
                continue;
            log::info(QStringLiteral("Auto-Recovery na listagem de projetos: Restaurando %1 -> %2")
                          .arg(file.filePath(), targetPath));
            copyAtomically(file.filePath(), targetPath);
            known.insert(baseName);
            if (auto card = peekCrdMetadata(targetPath, false, thumbnails))
                cards.push_back(std::move(*card));
        } catch (const std::exception&) {
            log::warning(
                QStringLiteral("Arquivo temporário inválido ignorado: %1").arg(file.filePath()),
                logText());
        }
    }

    const QString baixados = storage.filePath(QStringLiteral("baixados"));
    provisionarExemplosEmBaixados(baixados);
    const QDir downloaded(baixados);
    if (downloaded.exists()) {
        for (const QFileInfo& file : downloaded.entryInfoList(QDir::Files, QDir::Name)) {
            if (g_readsAbandoned)
                return cards;
            if (!file.fileName().toLower().endsWith(QStringLiteral(".crd")))
                continue;
            try {
                if (auto card = peekCrdMetadata(file.filePath(), true, thumbnails))
                    cards.push_back(std::move(*card));
            } catch (const std::exception&) {
                log::warning(QStringLiteral("Erro ao ler metadados de cordel baixado %1")
                                 .arg(file.filePath()),
                             logText());
            }
        }
    }
    return cards;
}

void CordelRepository::provisionarExemplosEmBaixados(const QString& baixadosFolder) const {
    try {
        if (!QDir().mkpath(baixadosFolder))
            throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(baixadosFolder));
        const QString name = QString::fromLatin1(kExampleName);
        const QString file = QDir(baixadosFolder).filePath(name);
        if (isNonEmptyFile(file))
            return;
        try {
            const QByteArray bytes = m_assets->readBytes(QStringLiteral("assets/example/") + name);
            files::writeFileAtomically(file, bytes);
            log::info(QStringLiteral("Cordel de exemplo provisionado em baixados"), file);
        } catch (const std::exception&) {
            log::warning(QStringLiteral("Aviso ao carregar asset de exemplo %1").arg(name),
                         logText());
        }
    } catch (const std::exception&) {
        log::warning(QStringLiteral("Erro ao provisionar exemplos em baixados"), logText());
    }
}

} // namespace trovaleza
