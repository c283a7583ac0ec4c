// Saves and reopens booklets of 10, 40 and 160 pictures (about 1.5 MB each, random bytes like
// an already compressed JPEG) and prints the median times next to outside tools on the same
// files, every side run as a whole process of its own:
//  - save   against `zip -r0` plus `sync` of the archive (stored entries, flushed to the disk:
//           what a save does), and `zip -r` plus `sync` as a second line (it deflates too);
//  - open   against `unzip` of the stored archive into a new folder.
// It also prints how much the peak resident memory of the saving and opening processes grew
// during the operation itself, next to the pictures' total size.
// Usage: package_bench [rounds (5)] [picture counts (10,40,160)]
//        package_bench --troca [opens (500)]
//   opens one package again and again while a thread puts two saves of it in its place in turn,
//   by a link and a rename as a save of another window does; prints how many opens failed.

#include "bench_assets.h"
#include "core/assets/asset_bundle.h"
#include "core/errors/error_text.h"
#include "core/json/json.h"
#include "data/models/cordel_model.h"
#include "data/repositories/cordel_repository.h"
#include "support/package_swapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <cstdlib>
#include <vector>

using namespace trovaleza;

namespace {

constexpr int kPictureBytes = 1536 * 1024;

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

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Runs one whole process and returns its wall time in seconds; its standard output in `out`.
double timed(const QString& program, const QStringList& args, const QString& cwd = {},
             QByteArray* out = nullptr) {
    QProcess p;
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("%1 falhou: %2")
                 .arg(program, QString::fromLocal8Bit(p.readAllStandardError())));
    const double elapsed = timer.nsecsElapsed() / 1e9;
    if (out)
        *out = p.readAllStandardOutput();
    return elapsed;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---- the two child modes: one save or one open, as a whole process ----

// package_bench --salvar <folder> <package> <temp root>: saves the booklet whose projeto.json
// and pictures lie in <folder>; prints the peak memory growth in KiB.
int childSave(const QStringList& args) {
    const QString folder = args.value(2), crd = args.value(3), tempRoot = args.value(4);
    QFile json(folder + QStringLiteral("/projeto.json"));
    if (!json.open(QIODevice::ReadOnly))
        fail(QStringLiteral("sem projeto.json em %1").arg(folder));
    const CordelModel cordel =
        CordelModel::fromJson(json::parseObject(json.readAll())).copyWith({.baseDir = folder});
    resetPeak();
    const qint64 before = peakKiB();
    CordelRepository(bench::sourceAssets(), tempRoot).salvarPacote(cordel, crd, std::nullopt);
    std::printf("%lld\n", static_cast<long long>(peakKiB() - before));
    return 0;
}

// package_bench --abrir <package> <temp root> <picture bytes>: opens the package, checks that
// every picture was extracted, prints the peak memory growth in KiB and leaves the working
// folder for the caller to remove (as unzip leaves its output).
int childOpen(const QStringList& args) {
    const QString crd = args.value(2), tempRoot = args.value(3);
    const qint64 expected = args.value(4).toLongLong();
    resetPeak();
    const qint64 before = peakKiB();
    const CordelModel opened =
        CordelRepository(bench::sourceAssets(), tempRoot).abrirArquivoCrd(crd);
    const qint64 growth = peakKiB() - before;
    qint64 extracted = 0;
    for (const QFileInfo& fi :
         QDir(*opened.baseDir + QStringLiteral("/assets")).entryInfoList(QDir::Files))
        extracted += fi.size();
    if (extracted != expected)
        fail(QStringLiteral("abertura incompleta: %1 de %2 bytes").arg(extracted).arg(expected));
    std::printf("%lld\n", static_cast<long long>(growth));
    std::fflush(stdout);
    std::_Exit(0); // skip removing the working folder, as unzip never removes its output
}

// ---- the comparison ----

struct Figures {
    int pictures = 0;
    double save = 0, zip0 = 0, zip = 0, open = 0, unzip = 0;
    double saveGrowthMiB = 0, openGrowthMiB = 0;
};

void makeBooklet(const QString& folder, int pictures) {
    QDir().mkpath(folder + QStringLiteral("/assets"));
    QRandomGenerator gen(42);
    PaginaList paginas;
    for (int i = 0; i < pictures; ++i) {
        QByteArray bytes(kPictureBytes, '\0');
        gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), kPictureBytes / 4);
        const QString name = QStringLiteral("assets/foto_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QFile f(folder + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            fail(QStringLiteral("não foi possível gravar %1").arg(f.fileName()));
        paginas.append(std::make_shared<const PaginaModel>(PaginaFields{
            .numeroPagina = i + 1,
            .texto = QStringLiteral("Verso de exemplo\n").repeated(12),
            .imagemUrl = name,
        }));
    }
    const CordelModel cordel = CordelModel::vazio().copyWith({.paginas = paginas});
    QFile json(folder + QStringLiteral("/projeto.json"));
    if (!json.open(QIODevice::WriteOnly) || json.write(json::dumpCompact(cordel.toJson())) < 0)
        fail(QStringLiteral("não foi possível gravar projeto.json"));
}

Figures measure(const QString& self, int pictures, int rounds) {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("pasta"));
    makeBooklet(folder, pictures);
    const QString tempRoot = root.filePath(QStringLiteral("tmp"));
    const QString crd = root.filePath(QStringLiteral("bench.crd"));
    const QString stored = root.filePath(QStringLiteral("r0.zip"));
    const QString deflated = root.filePath(QStringLiteral("r.zip"));
    const QString unzipped = root.filePath(QStringLiteral("descompactado"));
    const QString sync = QStringLiteral("sync");
    const QString bytes = QString::number(qint64(pictures) * kPictureBytes);

    std::vector<double> save, zip0, zip, open, unzip;
    double saveGrowth = 0, openGrowth = 0;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(stored);
        QFile::remove(deflated);
        zip0.push_back(timed(QStringLiteral("zip"), {"-r0q", stored, "."}, folder) +
                       timed(sync, {stored}));
        QByteArray out;
        save.push_back(timed(self, {"--salvar", folder, crd, tempRoot}, {}, &out));
        saveGrowth = std::max(saveGrowth, out.trimmed().toLongLong() / 1024.0);
        zip.push_back(timed(QStringLiteral("zip"), {"-rq", deflated, "."}, folder) +
                      timed(sync, {deflated}));

        unzip.push_back(timed(QStringLiteral("unzip"), {"-qo", stored, "-d", unzipped}));
        open.push_back(timed(self, {"--abrir", crd, tempRoot, bytes}, {}, &out));
        openGrowth = std::max(openGrowth, out.trimmed().toLongLong() / 1024.0);
        QDir(tempRoot).removeRecursively();
        QDir(unzipped).removeRecursively();
    }
    return {pictures,     median(save),  median(zip0), median(zip),
            median(open), median(unzip), saveGrowth,   openGrowth};
}

// ---- opening a package another window is replacing ----

int swapWhileOpening(int opens) {
    QTemporaryDir root;
    const QString tempRoot = root.filePath(QStringLiteral("tmp"));
    CordelRepository repository(bench::sourceAssets(), tempRoot);
    // Two saves of one booklet, of one and of two pictures: two lengths.
    QString saves[2];
    for (int i = 0; i < 2; ++i) {
        const QString folder = root.filePath(QStringLiteral("pasta%1").arg(i));
        makeBooklet(folder, i + 1);
        QFile json(folder + QStringLiteral("/projeto.json"));
        if (!json.open(QIODevice::ReadOnly))
            fail(QStringLiteral("sem projeto.json em %1").arg(folder));
        const CordelModel cordel =
            CordelModel::fromJson(json::parseObject(json.readAll())).copyWith({.baseDir = folder});
        saves[i] = root.filePath(QStringLiteral("salvo%1.crd").arg(i));
        repository.salvarPacote(cordel, saves[i], std::nullopt);
    }
    const QString target = root.filePath(QStringLiteral("peleja.crd"));
    QFile::copy(saves[0], target);

    test::PackageSwapper swapper(target, {saves[0], saves[1]});
    int failed = 0;
    QString first;
    std::vector<double> times;
    for (int i = 0; i < opens; ++i) {
        QElapsedTimer clock;
        clock.start();
        try {
            repository.abrirArquivoCrd(target);
        } catch (const std::exception&) {
            if (failed++ == 0)
                first = errorLogText(std::current_exception());
        }
        times.push_back(clock.nsecsElapsed() / 1e9);
        QDir(tempRoot).removeRecursively();
    }
    swapper.stop();
    std::printf("%d aberturas durante %d trocas: %d falharam; abertura mediana %.3fs\n", opens,
                swapper.swaps(), failed, median(times));
    if (failed > 0)
        std::printf("primeira falha: %s\n", qPrintable(first));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QStringLiteral("--salvar"))
        return childSave(args);
    if (args.value(1) == QStringLiteral("--abrir"))
        return childOpen(args);
    if (args.value(1) == QStringLiteral("--troca"))
        return swapWhileOpening(std::max(1, args.size() > 2 ? args[2].toInt() : 500));

    const int rounds = std::max(1, args.size() > 1 ? args[1].toInt() : 5);
    std::vector<int> counts = {10, 40, 160};
    if (args.size() > 2) {
        counts.clear();
        for (const QString& n : args[2].split(QLatin1Char(',')))
            counts.push_back(std::max(1, n.toInt()));
    }

    std::printf("cada lado é um processo inteiro; medianas de %d rodadas; imagens de %.1f MiB\n",
                rounds, kPictureBytes / (1024.0 * 1024.0));
    std::printf("%8s %9s | %8s %13s %6s | %12s %6s | %8s %8s %6s | %9s %9s\n", "imagens", "MiB",
                "salvar", "zip -r0+sync", "razão", "zip -r+sync", "razão", "abrir", "unzip",
                "razão", "pico salv", "pico abr");
    for (int pictures : counts) {
        const Figures f = measure(app.applicationFilePath(), pictures, rounds);
        std::printf("%8d %9.1f | %7.3fs %12.3fs %6.2f | %11.3fs %6.2f | %7.3fs %7.3fs %6.2f | "
                    "%6.1f MiB %6.1f MiB\n",
                    f.pictures, double(pictures) * kPictureBytes / (1024.0 * 1024.0), f.save,
                    f.zip0, f.save / f.zip0, f.zip, f.save / f.zip, f.open, f.unzip,
                    f.open / f.unzip, f.saveGrowthMiB, f.openGrowthMiB);
        std::fflush(stdout);
    }
    return 0;
}
