#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace trovaleza::test {

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs an outside program (qpdf, pdffonts, pdfinfo, pdftotext) and waits for it.
ToolResult runTool(const QString& program, const QStringList& arguments);

// Writes `pdf` to a file that lives as long as the test process; returns its path.
QString writePdf(const QByteArray& pdf, const QString& name);

// Text of one page (1-based), optionally only inside a rectangle in points from the top left.
QString pdfText(const QString& path, int page);
QString pdfTextIn(const QString& path, int page, double x, double y, double width, double height);

} // namespace trovaleza::test
