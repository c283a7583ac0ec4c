#include "data/services/remote_catalog_service.h"

#include "core/errors/error_text.h"
#include "core/files/file_paths.h"
#include "core/json/json.h"
#include "core/log/log.h"
#include "data/models/model_json_helpers.h"
#include "data/services/zip/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroSignal>

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace trovaleza {

namespace {

using std::chrono::milliseconds;

const QString kNoValidAddress = QStringLiteral("Nenhuma URL de fonte válida informada.");
const QString kDefaultFeedName = QStringLiteral("Minha Coleção de Cordéis");

bool isHttpScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// An absolute http or https address with a host; anything else (file:, qrc:, data:, relative
// paths) is never requested.
bool isWebAddress(const QUrl& url) {
    return url.isValid() && isHttpScheme(url.scheme()) && !url.host().isEmpty();
}

QString limitText(milliseconds limit) {
    if (limit.count() % 1000 == 0)
        return QStringLiteral("%1 s").arg(limit.count() / 1000);
    return QStringLiteral("%1 ms").arg(limit.count());
}

QString sizeText(qint64 bytes) {
    if (bytes % (1024 * 1024 * 1024) == 0)
        return QStringLiteral("%1 GiB").arg(bytes / (1024 * 1024 * 1024));
    if (bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 bytes").arg(bytes);
}

struct DeleteLater {
    void operator()(QObject* object) const {
        if (object)
            object->deleteLater();
    }
};

// What went wrong in a transfer, in Portuguese.
QString networkErrorText(QNetworkReply::NetworkError code) {
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("o servidor recusou a conexão");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("o servidor encerrou a conexão antes do fim");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("o servidor não foi encontrado");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("o servidor demorou demais para responder");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("a transferência foi interrompida");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("a conexão segura com o servidor falhou");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("a rede está indisponível");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("o endereço redireciona vezes demais");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("o endereço redireciona para uma conexão insegura");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("falha no proxy de rede");
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::AuthenticationRequiredError:
        return QStringLiteral("o servidor negou o acesso");
    case QNetworkReply::ContentNotFoundError:
        return QStringLiteral("o arquivo não existe no servidor");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("endereço não suportado");
    default:
        return QStringLiteral("falha de rede (código %1)").arg(int(code));
    }
}

// Outcome of one GET: an HTTP status outside 200..299, a failure text, or success.
struct Transfer {
    int status = 0;  // HTTP status; 0 when no answer arrived
    QString failure; // empty when the transfer itself succeeded; Portuguese
    QString detail;  // Qt's own text behind `failure`, for the log
    QString redirect; // where a refused 3xx answer pointed, when it said
    bool statusRefused() const { return failure.isEmpty() && status != 0 && !is2xx(); }
    bool ok() const { return failure.isEmpty() && !statusRefused(); }
    bool is2xx() const { return status >= 200 && status <= 299; }
};

// Receives each chunk of a 2xx body; returns a failure text to stop the transfer.
using Sink = std::function<QString(const QByteArray& chunk)>;

// What one GET may receive: at most `maxBytes` of body, refused with `tooBig`.
struct BodyLimit {
    qint64 maxBytes = 0;
    QString tooBig; // Portuguese
};

// Qt keeps at most this much of a body in memory; the rest waits in the socket until the UI
// thread has written what arrived to disk.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

// Shared between the request's signal handlers and the waiting coroutine, so a handler never
// touches a finished coroutine's frame.
struct TransferState {
    QString failure;
    qint64 received = 0;
    bool timedOut = false;
};

QString silenceText(milliseconds limit) {
    return QStringLiteral("o servidor ficou %1 sem enviar dados").arg(limitText(limit));
}

int statusOf(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Stops the reply from the event loop, never from inside one of its own signals.
void abortSoon(QNetworkReply* reply) {
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

// A 2xx answer that declares a body longer than the limit is refused before any of it is read.
void checkDeclaredLength(QNetworkReply* reply, TransferState& state, const BodyLimit& limit) {
    if (!state.failure.isEmpty())
        return;
    const int status = statusOf(*reply);
    if (status < 200 || status > 299)
        return;
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() > limit.maxBytes) {
        state.failure = limit.tooBig;
        abortSoon(reply);
    }
}

void drain(QNetworkReply* reply, TransferState& state, const BodyLimit& limit, const Sink& sink) {
    if (!reply->isOpen())
        return; // aborted
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty() || !state.failure.isEmpty())
        return;
    const int status = statusOf(*reply);
    if (status < 200 || status > 299)
        return; // the body of a refusal or a redirect is not kept
    state.received += chunk.size();
    if (state.received > limit.maxBytes) {
        state.failure = limit.tooBig;
        abortSoon(reply);
        return;
    }
    const QString sinkFailure = sink(chunk);
    if (!sinkFailure.isEmpty()) {
        state.failure = sinkFailure;
        abortSoon(reply);
    }
}

// One GET that gives up once `silence` passes without a byte arriving (connecting and waiting for
// the answer count too). A transfer that keeps moving is never cut, however slow: the body limit
// bounds it. Redirects are followed only from http(s) to http(s), never from https down to http;
// Qt refuses any other target scheme.
QCoro::Task<Transfer> httpGet(std::shared_ptr<QNetworkAccessManager> client, QUrl url,
                              milliseconds silence, BodyLimit limit, Sink sink) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    std::unique_ptr<QNetworkReply, DeleteLater> owner(client->get(request));
    QNetworkReply* reply = owner.get();
    reply->setReadBufferSize(kReadBufferBytes);
    auto state = std::make_shared<TransferState>();

    // The deadline belongs to the request: its timer, started again by everything that arrives,
    // stops the reply, and `finished` (which an abort emits too) is the only thing that resumes
    // this coroutine.
    auto* silenceTimer = new QTimer(reply);
    silenceTimer->setSingleShot(true);
    silenceTimer->setInterval(silence);
    const auto arrived = [silenceTimer] { silenceTimer->start(); };
    QObject::connect(silenceTimer, &QTimer::timeout, reply, [reply, state, silenceTimer] {
        // Bytes waiting to be read arrived: the server did not fall silent.
        if (reply->bytesAvailable() > 0) {
            silenceTimer->start();
            return;
        }
        state->timedOut = true;
        reply->abort();
    });
    const QMetaObject::Connection onHead = QObject::connect(
        reply, &QNetworkReply::metaDataChanged, reply, [reply, state, limit, arrived] {
            arrived();
            checkDeclaredLength(reply, *state, limit);
        });
    const QMetaObject::Connection onData = QObject::connect(reply, &QNetworkReply::readyRead, reply,
                                                            [reply, state, limit, sink, arrived] {
                                                                arrived();
                                                                drain(reply, *state, limit, sink);
                                                            });
    QObject::connect(reply, &QNetworkReply::downloadProgress, silenceTimer, arrived);
    QObject::connect(reply, &QNetworkReply::redirected, silenceTimer, arrived);
    silenceTimer->start();
    if (!reply->isFinished()) {
        auto finished = qCoro(reply, &QNetworkReply::finished);
        co_await std::move(finished);
    }
    silenceTimer->stop();
    QObject::disconnect(onHead);
    QObject::disconnect(onData);

    Transfer result;
    if (state->timedOut) {
        result.failure = silenceText(silence);
        co_return result;
    }
    drain(reply, *state, limit, sink);
    result.status = statusOf(*reply);
    if (result.status >= 300 && result.status <= 399) {
        QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (!target.isValid() || target.isEmpty())
            target = QUrl::fromEncoded(reply->rawHeader("Location"));
        if (target.isValid() && !target.isEmpty())
            result.redirect = reply->url().resolved(target).toString();
    }
    if (!state->failure.isEmpty()) {
        result.failure = state->failure;
    } else if ((result.is2xx() || result.status == 0) && reply->error() != QNetworkReply::NoError) {
        // No answer at all, or the connection closed before the end.
        result.failure = networkErrorText(reply->error());
        result.detail = reply->errorString();
    } else if (result.status == 0) {
        result.failure = QStringLiteral("resposta sem código HTTP");
    }
    co_return result;
}

// Why an answer outside 200..299 was refused, after the given prefix ("HTTP 404"); a redirect
// says where it pointed.
QString refusalText(const Transfer& transfer) {
    if (!transfer.redirect.isEmpty())
        return QStringLiteral("o endereço redireciona para %1, que não pode ser seguido (HTTP %2)")
            .arg(elidedPath(transfer.redirect))
            .arg(transfer.status);
    return QStringLiteral("HTTP %1").arg(transfer.status);
}

// Checks that `bytes` of a feed are UTF-8, a piece at a time so no copy of the whole is made.
bool isUtf8(QByteArrayView bytes) {
    constexpr qsizetype kPiece = 1 << 20;
    QStringDecoder decoder(QStringDecoder::Utf8);
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
        const QString piece = decoder.decode(bytes.sliced(at, std::min(kPiece, bytes.size() - at)));
        Q_UNUSED(piece)
        if (decoder.hasError())
            return false;
    }
    (void)decoder.decode(QByteArrayView());
    return !decoder.hasError();
}

struct ParsedFeed {
    std::optional<RemoteCordelFeed> feed;
    std::exception_ptr error;
};

// Reads a feed body kept in a file; runs on a worker thread. The file is mapped, not copied.
ParsedFeed parseFeedFile(const QString& path) {
    ParsedFeed out;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw RemoteCatalogError(
                QStringLiteral("Não foi possível ler o feed baixado: %1.").arg(fileErrorText(file)),
                file.errorString());
        QByteArray body;
        if (file.size() > 0) {
            const uchar* mapped = file.map(0, file.size());
            body = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped),
                                                    qsizetype(file.size()))
                          : file.readAll();
        }
        if (!isUtf8(body))
            throw RemoteCatalogError(QStringLiteral("O feed não está em UTF-8 válido."));
        const json::Json value = json::parse(body, QStringLiteral("O feed"));
        out.feed = RemoteCordelFeed::fromJson(value);
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

// True when `path` is a project package: a ZIP file holding "projeto.json" whose entries all
// read back with their CRC. Blocking; never throws.
bool isPackageFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return false;
    try {
        const zip::ZipReader reader = zip::ZipReader::fromFile(path);
        if (reader.indexOf(QStringLiteral("projeto.json")) < 0)
            return false;
        for (const zip::EntryInfo& entry : reader.entries()) {
            if (!entry.isDirectory)
                reader.check(entry.index);
        }
        return true;
    } catch (const std::exception&) {
        log::warning(QStringLiteral("Arquivo baixado não é um pacote válido: %1").arg(path),
                     errorLogText(std::current_exception()));
        return false;
    }
}

QCoro::Task<bool> isPackageFileAsync(QString path) {
    QFuture<bool> checked = QtConcurrent::run([path] { return isPackageFile(path); });
    const bool ok = co_await checked;
    co_return ok;
}

// Removes a body's temporary file and waits for it, with the costly part on a worker thread.
// The file system frees a big file's blocks (a quarter of a second for 600 MB) when its last
// name and its last open descriptor are both gone, and QTemporaryFile keeps its descriptor open
// until the object itself is destroyed, which may be later, on the window's thread. So a worker
// opens the file once more, the object then closes its own descriptor and removes the name
// (cheap: the worker's descriptor still holds the file), and the worker's close frees the
// blocks. A file kept (auto-removal turned off) is left alone.
QCoro::Task<> discardOnWorker(std::shared_ptr<QTemporaryFile> file) {
    if (!file->autoRemove())
        co_return;
#ifndef Q_OS_WIN
    const QByteArray path = QFile::encodeName(file->fileName());
    QFuture<int> holding =
        QtConcurrent::run([path] { return ::open(path.constData(), O_RDONLY | O_CLOEXEC); });
    const int held = co_await holding;
#endif
    file->remove(); // closes the object's descriptor, then removes the name
    file->setAutoRemove(false);
#ifndef Q_OS_WIN
    if (held >= 0) {
        QFuture<void> closing = QtConcurrent::run([held] { ::close(held); });
        co_await closing;
    }
#endif
}

// Receives the feed at `url` into `body` and parses it on a worker thread.
QCoro::Task<RemoteCordelFeed> receiveFeed(std::shared_ptr<QNetworkAccessManager> client,
                                          CordelRemoteSourceService::Limits limits, QString address,
                                          QUrl url, std::shared_ptr<QTemporaryFile> body) {
    Sink sink = [body](const QByteArray& chunk) {
        if (body->write(chunk) != chunk.size())
            return QStringLiteral("não foi possível guardar o feed: %1")
                .arg(fileErrorText(*body));
        return QString();
    };
    const BodyLimit limit{
        .maxBytes = limits.maxFeedBytes,
        .tooBig = QStringLiteral("o feed excede o limite de %1 e não foi lido (um catálogo "
                                 "comum tem poucos kilobytes)")
                      .arg(sizeText(limits.maxFeedBytes))};
    const Transfer transfer = co_await httpGet(client, url, limits.feedTimeout, limit, sink);
    if (transfer.statusRefused())
        throw RemoteCatalogError(
            transfer.redirect.isEmpty()
                ? QStringLiteral("Falha ao obter feed (%1): Código %2")
                      .arg(address)
                      .arg(transfer.status)
                : QStringLiteral("Falha ao obter feed (%1): %2").arg(address, refusalText(transfer)));
    if (!transfer.failure.isEmpty())
        throw RemoteCatalogError(
            QStringLiteral("Falha ao obter feed (%1): %2").arg(address, transfer.failure),
            transfer.detail);
    if (!body->flush())
        throw RemoteCatalogError(
            QStringLiteral("Não foi possível guardar o feed: %1.").arg(fileErrorText(*body)),
            body->errorString());

    const QString path = body->fileName();
    QFuture<ParsedFeed> parsing = QtConcurrent::run([path] { return parseFeedFile(path); });
    ParsedFeed parsed = co_await parsing;
    if (parsed.error)
        std::rethrow_exception(parsed.error);
    co_return std::move(*parsed.feed);
}

QCoro::Task<RemoteCordelFeed> fetchFeedWith(std::shared_ptr<QNetworkAccessManager> client,
                                            CordelRemoteSourceService::Limits limits,
                                            QString address) {
    const QUrl url(address.trimmed());
    if (!isWebAddress(url))
        throw RemoteCatalogError(
            QStringLiteral("Endereço de feed não suportado (use http ou https): %1").arg(address));
    // The body goes to a temporary file, not to memory; it is read on a worker thread.
    auto body = std::make_shared<QTemporaryFile>();
    if (!body->open())
        throw RemoteCatalogError(
            QStringLiteral("Não foi possível guardar o feed: %1.").arg(fileErrorText(*body)),
            body->errorString());
    std::optional<RemoteCordelFeed> feed;
    std::exception_ptr error;
    try {
        feed = co_await receiveFeed(client, limits, address, url, body);
    } catch (...) {
        error = std::current_exception();
    }
    co_await discardOnWorker(body);
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*feed);
}

// Receives `url` into the open temporary file `file` beside `target`, then puts it in the
// target's place when the whole body arrived and opens as a package (turning the file's
// auto-removal off).
QCoro::Task<Transfer> receivePackage(std::shared_ptr<QNetworkAccessManager> client,
                                     CordelRemoteSourceService::Limits limits, QUrl url,
                                     std::shared_ptr<QTemporaryFile> file, QString target) {
    auto fileFailure = [](Transfer& r, const QFileDevice& f) {
        r.failure = QStringLiteral("não foi possível gravar o arquivo: %1").arg(fileErrorText(f));
        r.detail = f.errorString();
    };
    Sink sink = [file](const QByteArray& chunk) {
        if (file->write(chunk) != chunk.size())
            return QStringLiteral("não foi possível gravar o arquivo: %1")
                .arg(fileErrorText(*file));
        return QString();
    };
    const BodyLimit limit{.maxBytes = limits.maxPackageBytes,
                          .tooBig = QStringLiteral("o arquivo excede o limite de %1")
                                        .arg(sizeText(limits.maxPackageBytes))};
    Transfer result = co_await httpGet(client, url, limits.downloadTimeout, limit, sink);
    if (!result.ok())
        co_return result; // the target stays as it was
    if (!file->flush()) {
        fileFailure(result, *file);
        co_return result;
    }
#ifndef Q_OS_WIN
    // Waiting for the disk takes seconds for a big package: never on the UI thread.
    const int handle = file->handle();
    QFuture<int> syncing =
        QtConcurrent::run([handle] { return ::fsync(handle) == 0 ? 0 : errno; });
    const int syncError = co_await syncing;
    if (syncError != 0) {
        result.failure = QStringLiteral("não foi possível gravar o arquivo: %1")
                             .arg(systemErrorText(syncError));
        co_return result;
    }
#endif
    file->close();
    const QString part = file->fileName();
    QCoro::Task<bool> checking = isPackageFileAsync(part);
    const bool isPackage = co_await std::move(checking);
    if (!isPackage) {
        result.failure = QStringLiteral("o arquivo recebido não é um pacote de cordel (.crd)");
        co_return result;
    }
    std::error_code ec;
    std::filesystem::rename(files::toFsPath(part), files::toFsPath(target), ec);
    if (ec) {
        result.failure = QStringLiteral("não foi possível gravar o arquivo: %1")
                             .arg(systemErrorText(ec.value()));
        result.detail = QString::fromLocal8Bit(ec.message());
        co_return result;
    }
    file->setAutoRemove(false);
    co_return result;
}

// Downloads `address` into `target` through a temporary file in the same folder; the target is
// replaced only when the whole body arrived and opens as a package. A refused body's file is
// removed on a worker thread before this returns.
QCoro::Task<Transfer> downloadTo(std::shared_ptr<QNetworkAccessManager> client,
                                 CordelRemoteSourceService::Limits limits, QString address,
                                 QString target) {
    Transfer result;
    const QUrl url(address.trimmed());
    if (!isWebAddress(url)) {
        result.failure =
            QStringLiteral("endereço não suportado (use http ou https): %1").arg(address);
        co_return result;
    }
    // Hidden and not ending in ".crd": never listed as a package, even when left behind.
    auto file = std::make_shared<QTemporaryFile>(QFileInfo(target).absolutePath() +
                                                 QStringLiteral("/.baixando_XXXXXX.part"));
    if (!file->open()) {
        result.failure =
            QStringLiteral("não foi possível gravar o arquivo: %1").arg(fileErrorText(*file));
        result.detail = file->errorString();
        co_return result;
    }
    result = co_await receivePackage(client, limits, url, file, target);
    co_await discardOnWorker(file);
    co_return result;
}

// One item of the merged list that can be fetched.
struct PlannedDownload {
    qsizetype position = 0; // in the merged list, from 0
    QString titulo;
    QString url;
    QString target; // full path inside "baixados"
};

// What the download phase walks through: the merged list reduced to the items it can fetch, with
// their targets chosen. Built and released on worker threads, since a feed may list a million
// items.
struct DownloadPlan {
    std::vector<PlannedDownload> downloads;
    qsizetype merged = 0; // items in the merged list
    qsizetype unsupported = 0;
    QString firstUnsupported;
};

// Merges the feeds' items in order and plans their downloads; runs on a worker thread, and the
// feeds are released there too.
std::shared_ptr<const DownloadPlan> planDownloads(std::vector<RemoteCordelFeed> feeds,
                                                  const QString& folder) {
    auto plan = std::make_shared<DownloadPlan>();
    const QDir downloads(folder);
    qsizetype position = 0;
    for (const RemoteCordelFeed& feed : feeds) {
        for (const RemoteCordelItem& item : feed.cordeis) {
            const qsizetype i = position++;
            if (item.url.isEmpty())
                continue;
            if (!isWebAddress(QUrl(item.url.trimmed()))) {
                if (plan->unsupported++ == 0)
                    plan->firstUnsupported = item.titulo;
                continue;
            }
            plan->downloads.push_back(
                {.position = i,
                 .titulo = item.titulo,
                 .url = item.url,
                 .target = downloads.filePath(
                     CordelRemoteSourceService::targetFileName(item, i))});
        }
    }
    plan->merged = position;
    feeds.clear();
    return plan;
}

// Drops the last hold on `value` on a worker thread: freeing a million items takes a while.
template <typename T>
void releaseOnWorker(std::shared_ptr<T> value) {
    (void)QtConcurrent::run([value = std::move(value)]() mutable { value.reset(); });
}

bool startsWithWebScheme(const QString& address) {
    return address.startsWith(QLatin1String("http://")) ||
           address.startsWith(QLatin1String("https://"));
}

// The text of a key found in the package document, which must be a text when present.
std::optional<QString> docText(const json::Json& doc, const json::Json* capa, const char* docKey,
                               const char* capaKey) {
    if (auto value = json::optString(doc, docKey))
        return value;
    if (capa)
        return json::optString(*capa, capaKey);
    return std::nullopt;
}

RemoteCordelItem readPackage(const QFileInfo& file, const QString& base) {
    RemoteCordelItem item;
    item.id = file.completeBaseName();
    item.titulo = item.id;
    const zip::ZipReader reader = zip::ZipReader::fromFile(file.filePath());
    for (const zip::EntryInfo& entry : reader.entries()) {
        if (entry.isDirectory || entry.name != QLatin1String("projeto.json"))
            continue;
        const json::Json doc =
            json::parseObject(reader.read(entry.index), QStringLiteral("O arquivo projeto.json"));
        const json::Json* capa = json::optObject(doc, "Capa");
        item.titulo = docText(doc, capa, "DocTitulo", "Titulo").value_or(item.titulo);
        const auto docAutores = doc.find("DocAutores");
        if (docAutores != doc.end() && docAutores->is_array()) {
            item.autores.clear();
            for (const json::Json& autor : *docAutores)
                item.autores.append(model_json::textualForm(autor));
        } else if (capa) {
            const auto autor = capa->find("Autor");
            if (autor != capa->end() && !autor->is_null())
                item.autores = QStringList{model_json::textualForm(*autor)};
        }
        item.local = docText(doc, capa, "DocLocal", "Local").value_or(QString());
        item.data = docText(doc, capa, "DocData", "Data").value_or(QString());
        item.genero = docText(doc, capa, "DocGenero", "Genero").value_or(QString());
    }
    item.url = base + file.fileName();
    return item;
}

} // namespace

CordelRemoteSourceService::CordelRemoteSourceService(std::shared_ptr<QNetworkAccessManager> client)
    : CordelRemoteSourceService(std::move(client), Limits{}) {}

CordelRemoteSourceService::CordelRemoteSourceService(std::shared_ptr<QNetworkAccessManager> client,
                                                     Limits limits)
    : m_client(client ? std::move(client) : std::make_shared<QNetworkAccessManager>()),
      m_limits(limits) {}

QCoro::Task<RemoteCordelFeed> CordelRemoteSourceService::fetchFeed(QString address) const {
    auto client = m_client;
    const Limits limits = m_limits;
    RemoteCordelFeed feed = co_await fetchFeedWith(client, limits, address);
    co_return feed;
}

QCoro::Task<SyncResult>
CordelRemoteSourceService::sincronizarFontes(QString storageFolder, QStringList addresses,
                                             ProgressCallback onProgress) const {
    // Copied first: the coroutine must not reach `this` after it suspends.
    auto client = m_client;
    const Limits limits = m_limits;
    const auto report = [&onProgress](const QString& message, double fraction) {
        if (onProgress)
            onProgress(message, fraction);
    };

    SyncResult result;
    // The warning a poet reads; the log line adds the library's own text when there is one.
    const auto warn = [&result](const QString& text, const QString& detail = {}) {
        log::warning(detail.isEmpty() ? text : text + QStringLiteral(" [") + detail + u']');
        result.warnings.append(text);
    };

    QStringList valid;
    for (const QString& address : addresses) {
        const QString trimmed = address.trimmed();
        if (!trimmed.isEmpty() && startsWithWebScheme(trimmed))
            valid.append(trimmed);
    }
    if (valid.isEmpty()) {
        warn(kNoValidAddress);
        co_return result;
    }

    const QString folder = QDir(storageFolder).filePath(QStringLiteral("baixados"));
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw RemoteCatalogError(
            QStringLiteral("Não foi possível criar a pasta de downloads: %1").arg(folder));

    // The feeds stay as they were parsed until a worker merges them.
    std::vector<RemoteCordelFeed> feeds;
    const qsizetype n = valid.size();
    for (qsizetype i = 0; i < n; ++i) {
        report(QStringLiteral("Lendo fonte %1/%2...").arg(i + 1).arg(n), double(i) / n * 0.3);
        try {
            RemoteCordelFeed feed = co_await fetchFeedWith(client, limits, valid[i]);
            feeds.push_back(std::move(feed));
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            warn(QStringLiteral("Erro na fonte %1: %2").arg(valid[i], errorText(error)),
                 errorDetail(error));
        }
    }

    std::shared_ptr<const DownloadPlan> plan;
    {
        QFuture<std::shared_ptr<const DownloadPlan>> planning =
            QtConcurrent::run([feeds = std::move(feeds), folder]() mutable {
                return planDownloads(std::move(feeds), folder);
            });
        plan = co_await planning;
    }
    const qsizetype m = plan->merged;
    for (const PlannedDownload& item : plan->downloads) {
        const double fraction = double(item.position) / m * 0.7 + 0.3;
        // Only a package counts as present: an empty, torn or foreign file is fetched again.
        // Checked here, not while planning: an earlier item may have just written this target.
        bool present = false;
        if (QFileInfo::exists(item.target)) {
            QCoro::Task<bool> checking = isPackageFileAsync(item.target);
            present = co_await std::move(checking);
        }
        if (present) {
            report(QStringLiteral("Cordel já existe: %1").arg(item.titulo), fraction);
            ++result.existingCount;
            continue;
        }
        report(QStringLiteral("Baixando: %1 (%2/%3)...")
                   .arg(item.titulo)
                   .arg(item.position + 1)
                   .arg(m),
               fraction);
        const Transfer transfer = co_await downloadTo(client, limits, item.url, item.target);
        if (transfer.ok())
            ++result.downloadedCount;
        else if (transfer.statusRefused())
            warn(QStringLiteral("Erro ao baixar \"%1\": %2")
                     .arg(item.titulo, refusalText(transfer)));
        else
            warn(QStringLiteral("Erro ao baixar \"%1\": %2").arg(item.titulo, transfer.failure),
                 transfer.detail);
    }
    // Items whose address can never be fetched make one warning with their count.
    const qsizetype unsupported = plan->unsupported;
    const QString firstUnsupported = plan->firstUnsupported;
    releaseOnWorker(std::move(plan));
    if (unsupported == 1)
        warn(QStringLiteral("Erro ao baixar \"%1\": endereço não suportado (use http ou https)")
                 .arg(firstUnsupported));
    else if (unsupported > 1)
        warn(QStringLiteral("%1 cordéis do feed foram ignorados: endereço não suportado (use "
                            "http ou https). O primeiro é \"%2\".")
                 .arg(unsupported)
                 .arg(firstUnsupported));

    report(QStringLiteral("Sincronização concluída!"), 1.0);
    co_return result;
}

QCoro::Task<QList<RemoteCordelItem>>
CordelRemoteSourceService::scanFolderForCrdFiles(QString folder, QString baseAddress) const {
    QFuture<QList<RemoteCordelItem>> done =
        QtConcurrent::run([folder, baseAddress] { return scanFolder(folder, baseAddress); });
    QList<RemoteCordelItem> items = co_await done;
    co_return items;
}

QList<RemoteCordelItem> CordelRemoteSourceService::scanFolder(const QString& folder,
                                                              const QString& baseAddress) {
    QList<RemoteCordelItem> items;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return items;
    QString base = baseAddress.trimmed();
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        if (!file.fileName().endsWith(QLatin1String(".crd"), Qt::CaseInsensitive))
            continue;
        try {
            items.append(readPackage(file, base));
        } catch (...) {
            log::warning(QStringLiteral("Erro ao ler .crd para feed (%1)").arg(file.filePath()),
                         errorLogText(std::current_exception()));
        }
    }
    return items;
}

QString CordelRemoteSourceService::generateFeedJson(const QList<RemoteCordelItem>& items,
                                                    const QString& nome, const QString& descricao) {
    const RemoteCordelFeed feed{
        .nome = nome.isEmpty() ? kDefaultFeedName : nome, .descricao = descricao, .cordeis = items};
    return QString::fromUtf8(json::dumpIndented(feed.toJson()));
}

namespace {

// The characters and shape that make a name safe, whatever its length.
bool hasSafeShape(const QString& name) {
    // A leading dot would hide the file ("…/baixados/.crd").
    if (!name.endsWith(QLatin1String(".crd"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        // C0 and C1 controls, DEL, and what Windows refuses or reads as a separator.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f) ||
            QStringView(u"/\\:*?\"<>|").contains(c))
            return false;
    }
    // Windows opens a device for these names whatever extension follows.
    static const QStringList devices = [] {
        QStringList list{QStringLiteral("CON"),    QStringLiteral("PRN"),
                         QStringLiteral("AUX"),    QStringLiteral("NUL"),
                         QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
        const QString digits = QStringLiteral("0123456789\u00b9\u00b2\u00b3");
        for (const QString& port : {QStringLiteral("COM"), QStringLiteral("LPT")}) {
            for (const QChar digit : digits)
                list.append(port + digit);
        }
        return list;
    }();
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed();
    return !devices.contains(stem, Qt::CaseInsensitive);
}

// A name of at most kMaxNameBytes UTF-8 bytes: a longer one keeps as many whole letters of its
// start as fit, then "-" and eight hexadecimal digits of its SHA-256 (so two long names that
// begin alike stay apart), then its extension.
QString fittedName(const QString& name) {
    constexpr qsizetype kMax = CordelRemoteSourceService::kMaxNameBytes;
    if (name.toUtf8().size() <= kMax)
        return name;
    const QString extension = name.right(4); // ".crd" in its own case
    const QString stem = name.chopped(4);
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    const qsizetype room = kMax - extension.size() - 1 - digest.size();
    // Cut between letters as a reader sees them, so no accent is parted from its letter.
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, stem);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    for (qsizetype at = letters.toNextBoundary(); at > 0; at = letters.toNextBoundary()) {
        bytes += QStringView(stem).sliced(cut, at - cut).toUtf8().size();
        if (bytes > room)
            break;
        cut = at;
    }
    return stem.left(cut) + u'-' + digest + extension;
}

// The last segment of `url`'s path with its escapes decoded; none when the decoded bytes are
// not UTF-8.
std::optional<QString> decodedLastSegment(const QUrl& url) {
    const QByteArray segment =
        url.path(QUrl::FullyEncoded).section(QLatin1Char('/'), -1).toLatin1();
    const QByteArray bytes = QByteArray::fromPercentEncoding(segment);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString CordelRemoteSourceService::targetFileName(const RemoteCordelItem& item,
                                                  qsizetype position) {
    const QString fallback = QStringLiteral("cordel_%1.crd").arg(position + 1);
    QString segment;
    const QUrl url(item.url.trimmed());
    if (url.isValid()) {
        const std::optional<QString> decoded = decodedLastSegment(url);
        if (!decoded)
            return fallback; // no name can be read from it
        segment = *decoded;
    }
    QString name;
    if (segment.toLower().endsWith(QLatin1String(".crd")))
        name = segment;
    else if (!item.id.isEmpty())
        name = item.id + QStringLiteral(".crd");
    else
        return fallback;
    // The rules hold for the decoded name: "%2F" is a separator like "/".
    return hasSafeShape(name) ? fittedName(name) : fallback;
}

bool CordelRemoteSourceService::isSafeDownloadName(const QString& name) {
    return hasSafeShape(name) && name.toUtf8().size() <= kMaxNameBytes;
}

} // namespace trovaleza
