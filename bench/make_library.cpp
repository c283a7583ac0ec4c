// Writes a library of real packages with thumbnails into a folder, for the benchmarks of the
// whole program (bench/program/).
// Usage: bench_make_library <folder> [packages (1000)]

#include "bench_packages.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [packages]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
    return trovaleza::bench::writePackages(QString::fromLocal8Bit(argv[1]), count) ? 0 : 1;
}
