// Saves and reopens a booklet holding 40 pictures of about 1.5 MB each and prints the times next
// to what `zip -r` and `unzip` take for the same folder in the same run, plus the growth of the
// peak resident memory during each step.
// Targets: a save in at most half the time of `zip -r`, an open within 1.1x `unzip`, and memory
// that does not grow with the pictures' total size.
// Usage: package_bench [pictures (40)] [rounds (3)]

#include "core/json/json.h"
#include "data/models/cordel_model.h"
#include "data/repositories/cordel_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace trovaleza;

namespace {

// Peak resident set in KiB; resetPeak() makes the next reading start from the current size.
qint64 peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double seconds(const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e9;
}

void runTool(const QString& program, const QStringList& args, const QString& cwd) {
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s falhou: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
}

double best(std::vector<double> v) {
    return *std::min_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pictures = argc > 1 ? std::atoi(argv[1]) : 40;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    constexpr int kPictureBytes = 1536 * 1024;

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("pasta"));
    QDir().mkpath(folder + QStringLiteral("/assets"));

    // Random bytes stand for already compressed pictures: deflate cannot shrink them.
    QRandomGenerator gen(42);
    PaginaList paginas;
    for (int i = 0; i < pictures; ++i) {
        QByteArray bytes(kPictureBytes, '\0');
        gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), kPictureBytes / 4);
        const QString name = QStringLiteral("assets/foto_%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        QFile f(folder + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
        paginas.append(std::make_shared<const PaginaModel>(PaginaFields{
            .numeroPagina = i + 1,
            .texto = QStringLiteral("Verso de exemplo\n").repeated(12),
            .imagemUrl = name,
        }));
    }
    const CordelModel cordel =
        CordelModel::vazio().copyWith({.paginas = paginas, .baseDir = folder});
    {
        QFile json(folder + QStringLiteral("/projeto.json"));
        json.open(QIODevice::WriteOnly);
        json.write(json::dumpCompact(cordel.toJson()));
    }

    const QString tempRoot = root.filePath(QStringLiteral("tmp"));
    CordelRepository repo(tempRoot);
    const QString crd = root.filePath(QStringLiteral("bench.crd"));
    const QString zipFile = root.filePath(QStringLiteral("pasta.zip"));
    const QString unzipped = root.filePath(QStringLiteral("descompactado"));
    std::vector<double> save, open, zip, unzip;
    qint64 saveGrowth = 0, openGrowth = 0;

    for (int round = 0; round < rounds; ++round) {
        zip.push_back(seconds([&] {
            QFile::remove(zipFile);
            runTool(QStringLiteral("zip"), {QStringLiteral("-rq"), zipFile, QStringLiteral(".")},
                    folder);
        }));
        resetPeak();
        const qint64 beforeSave = peakKiB();
        save.push_back(seconds([&] { repo.salvarPacote(cordel, crd, std::nullopt); }));
        saveGrowth = std::max(saveGrowth, peakKiB() - beforeSave);

        unzip.push_back(seconds([&] {
            runTool(QStringLiteral("unzip"),
                    {QStringLiteral("-qo"), zipFile, QStringLiteral("-d"), unzipped}, root.path());
        }));
        resetPeak();
        const qint64 beforeOpen = peakKiB();
        CordelModel opened;
        open.push_back(seconds([&] { opened = repo.abrirArquivoCrd(crd); }));
        openGrowth = std::max(openGrowth, peakKiB() - beforeOpen);
        // The open must really have extracted every picture.
        qint64 extracted = 0;
        for (const QFileInfo& fi :
             QDir(*opened.baseDir + QStringLiteral("/assets")).entryInfoList(QDir::Files))
            extracted += fi.size();
        if (extracted != qint64(pictures) * kPictureBytes) {
            std::fprintf(stderr, "abertura incompleta: %lld bytes\n",
                         static_cast<long long>(extracted));
            return 1;
        }
        QDir(tempRoot).removeRecursively();
        QDir(unzipped).removeRecursively();
    }

    const double total = double(pictures) * kPictureBytes / (1024.0 * 1024.0);
    std::printf("pacote: %d imagens, %.1f MiB; melhor de %d rodadas\n", pictures, total, rounds);
    std::printf("salvar  %.3f s   zip -r %.3f s   razão %.2f (meta <= 0.50) %s\n", best(save),
                best(zip), best(save) / best(zip),
                best(save) <= 0.5 * best(zip) ? "ok" : "ACIMA DA META");
    std::printf("abrir   %.3f s   unzip  %.3f s   razão %.2f (meta <= 1.10) %s\n", best(open),
                best(unzip), best(open) / best(unzip),
                best(open) <= 1.1 * best(unzip) ? "ok" : "ACIMA DA META");
    std::printf(
        "memória: pico cresceu %.1f MiB ao salvar e %.1f MiB ao abrir (imagens: %.1f MiB)\n",
        saveGrowth / 1024.0, openGrowth / 1024.0, total);
    return 0;
}
