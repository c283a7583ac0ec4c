/*
 * Wraps outside command-line tools used to check generated PDFs. runTool runs a program to its end
 * and collects its exit code and output. writePdf stores bytes in a temporary folder that lasts
 * for the whole process. The text helpers run pdftotext on one page and read what it writes to
 * standard output.
 */
#include "support/pdf_tools.h"

#include "support/test_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace trovaleza::test {

ToolResult runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    // A program that cannot start, or does not finish within 60 s, leaves exitCode at -1 and puts
    // the reason in err, with no output collected.
    if (!process.waitForFinished(60000)) {
        result.err =
            QStringLiteral("não terminou: ") + program + QLatin1Char(' ') + process.errorString();
        process.kill();
        return result;
    }
    // A crash also gives -1, so exitCode alone cannot tell a crash from a timeout.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString writePdf(const QByteArray& pdf, const QString& name) {
    // A function-local static, created on first use and removed at exit; writing the same name
    // again overwrites the earlier file.
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    writeFile(path, pdf);
    // For looking at the files by hand: TROVALEZA_KEEP_TEST_PDFS=/some/folder
    const QString keep = qEnvironmentVariable("TROVALEZA_KEEP_TEST_PDFS");
    if (!keep.isEmpty()) {
        writeFile(keep + QLatin1Char('/') + name, pdf);
    }
    return path;
}

QString pdfText(const QString& path, int page) {
    const QString p = QString::number(page);
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), p, QStringLiteral("-l"), p, path, QStringLiteral("-")})
        .out;
}

QString pdfTextIn(const QString& path, int page, double x, double y, double width, double height) {
    const QString p = QString::number(page);
    // pdftotext takes whole numbers, so each value is rounded, e.g. 10.6 becomes 11 and 10.4
    // becomes 10.
    auto n = [](double v) { return QString::number(static_cast<int>(std::lround(v))); };
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), p, QStringLiteral("-l"), p, QStringLiteral("-x"), n(x),
                    QStringLiteral("-y"), n(y), QStringLiteral("-W"), n(width),
                    QStringLiteral("-H"), n(height), path, QStringLiteral("-")})
        .out;
}

} // namespace trovaleza::test
