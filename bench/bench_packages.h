#pragma once

// A library of real packages for the benchmarks: each one a "projeto.json" with its own title and
// a cover thumbnail of 297 x 420 pixels with fine detail (about what the editor writes), so that
// listing and decoding cost what they do for a poet's real library.

#include "core/json/json.h"
#include "data/models/cordel_model.h"
#include "data/services/zip/zip_archive.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

#include <string>

namespace trovaleza::bench {

inline QByteArray thumbnailPng(int seed) {
    QImage picture(297, 420, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(seed * 37 % 360, 120, 220));
    QPainter painter(&picture);
    QRandomGenerator random(quint32(seed) + 1);
    for (int i = 0; i < 400; ++i) {
        painter.setPen(QColor::fromRgb(random.generate()));
        painter.drawLine(random.bounded(297), random.bounded(420), random.bounded(297),
                         random.bounded(420));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Writes `count` packages cordel_0000.crd, cordel_0001.crd, … into `folder`; false when a file
// cannot be written.
inline bool writePackages(const QString& folder, int count) {
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        json::Json doc = CordelModel::vazio().toJson();
        const std::string title = "Cordel " + std::to_string(i + 1);
        doc["Capa"]["Titulo"] = title;
        doc["DocTitulo"] = title;
        const QByteArray archive = zip::buildArchive(
            {{.name = QStringLiteral("projeto.json"), .data = json::dumpCompact(doc)},
             {.name = QStringLiteral("thumb.png"), .data = thumbnailPng(i)}});
        QFile file(QStringLiteral("%1/cordel_%2.crd").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
            return false;
    }
    return true;
}

} // namespace trovaleza::bench
