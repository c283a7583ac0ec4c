#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace trovaleza {

// One package listed by a catalogue feed. Every text comes from outside: screens show them as
// plain text only, never as rich text.
struct RemoteCordelItem {
    QString id;
    QString titulo;
    QStringList autores;
    QString local;
    QString data; // free text
    QString genero;
    QString url; // never empty in an item read from a feed

    // Reads one item object. Numbers and true/false are taken in their written form; a missing
    // or null "titulo" gives "Sem título"; "autor" is read only when "autores" is not an array.
    // Throws JsonError when `object` is not an object.
    static RemoteCordelItem fromJson(const json::Json& object);
    // Keys in the feed's order; "titulo" and "url" always, the others only when not empty.
    json::Json toJson() const;

    bool operator==(const RemoteCordelItem&) const = default;
};

// One catalogue feed: a named collection of packages, in the feed's order.
struct RemoteCordelFeed {
    QString nome;
    QString descricao;
    QList<RemoteCordelItem> cordeis;

    // Reads an object with "nome", "descricao" and "cordeis", or a bare array of items (named
    // "Fonte Externa"); any other value is an empty feed named "Fonte Externa". Elements that are
    // not objects and items without an address are skipped. Throws JsonError when "cordeis" is
    // present but not an array.
    static RemoteCordelFeed fromJson(const json::Json& value);
    // "nome" and "cordeis" always, "descricao" only when not empty.
    json::Json toJson() const;

    bool operator==(const RemoteCordelFeed&) const = default;
};

// The outcome of one download run.
struct SyncResult {
    int downloadedCount = 0; // packages downloaded and written
    int existingCount = 0;   // packages skipped because a package was already there
    QStringList warnings;    // one text per failed feed or failed download, in order
};

} // namespace trovaleza
