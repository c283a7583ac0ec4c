#pragma once

#include "core/files/working_folder.h"
#include "core/json/json.h"
#include "data/models/capa_model.h"
#include "data/models/contra_capa_model.h"
#include "data/models/i_pagina_model.h"
#include "data/models/pagina_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace trovaleza {

// The inner pages in reading order. A list is never changed once shared: an operation that
// changes the pages builds a new list (and shares the pages it did not change).
using PaginaList = QList<PaginaPtr>;
using PaginasPtr = std::shared_ptr<const PaginaList>;

// The whole booklet: a plain value, cheap to copy (cover, back cover and page list are shared
// immutable parts). Build one with designated initializers, CordelModel{.capa = ..., ...}; the
// field defaults are what a reader takes for missing keys. capa, paginas and contraCapa are
// never null.
class CordelModel {
public:
    CapaPtr capa = std::make_shared<const CapaModel>();
    PaginasPtr paginas = std::make_shared<const PaginaList>();
    ContraCapaPtr contraCapa = std::make_shared<const ContraCapaModel>();
    std::optional<QString> baseDir; // working folder of the opened package; never stored
    // Keeps the working folder alive while any copy of this booklet lives (undo steps, saves and
    // exports on workers included); the folder goes with the last one. Null for a folder the
    // program does not own. Never stored.
    files::WorkingFolderPtr baseDirOwner;
    std::optional<QString> path; // the ".crd" file; none when never saved
    std::optional<QString> assetsPath;
    qint64 ultimaPaginaLida = 0;
    bool isTemplate = false;
    QString fonteMiolo = QStringLiteral("Trovaleza");
    QString fonteCapa = QStringLiteral("Trovaleza");
    QString fonteContraCapa = QStringLiteral("Trovaleza");
    double pageMarginLeftPercent = 29.4;
    double pageMarginTopPercent = 20.8;
    std::optional<QString> senhaBloqueioHash;
    QString docTitulo = QStringLiteral("Novo Cordel");
    QStringList docAutores = {QStringLiteral("Autor Desconhecido")};
    QString docLocal;
    QString docData;
    QString docGenero = QStringLiteral("Cultura Popular");

    // The new booklet: no inner pages, cover "Novo Cordel" / "Autor Desconhecido" /
    // "Literatura de Cordel" with a bold title, default back cover, no path.
    static CordelModel vazio();

    struct Changes {
        CapaPtr capa; // null: keep
        std::optional<PaginaList> paginas;
        ContraCapaPtr contraCapa;             // null: keep
        std::optional<QString> baseDir;       // another folder drops the owner unless one is given
        files::WorkingFolderPtr baseDirOwner; // null: keep
        std::optional<QString> path;
        std::optional<bool> isTemplate;
        std::optional<QString> fonteMiolo;
        std::optional<QString> fonteCapa;
        std::optional<QString> fonteContraCapa;
        std::optional<double> pageMarginLeftPercent;
        std::optional<double> pageMarginTopPercent;
        std::optional<QString> senhaBloqueioHash;
        std::optional<QString> docTitulo;
        std::optional<QStringList> docAutores;
        std::optional<QString> docLocal;
        std::optional<QString> docData;
        std::optional<QString> docGenero;
        bool clearPath = false;          // true: no path, whatever `path` says
        bool clearSenhaBloqueio = false; // true: no password hash, whatever the hash says
    };
    // A new booklet sharing the cover, back cover and page list unless they are replaced;
    // assetsPath and ultimaPaginaLida are always carried over.
    CordelModel copyWith(const Changes& changes) const;

    // A whole independent copy: new cover, back cover, page list, pages, rows and blocks, so the
    // copy can go to another thread while the editor keeps writing texts in place. Call it on
    // the thread that writes those texts.
    CordelModel deepCopy() const;

    // [cover, inner pages..., back cover]: index 0 the cover, 1..n the pages, n + 1 the back cover.
    QList<std::shared_ptr<const IPaginaModel>> todasAsPaginas() const;

    // True when the typed password matches the stored hash; with no hash every password passes.
    bool verificarSenha(const QString& senha) const;
    bool temSenhaProtecao() const;

    // projeto.json's object, keys in the file's order.
    json::Json toJson() const;
    // Reads projeto.json's object; throws JsonError when any value has the wrong type.
    static CordelModel fromJson(const json::Json& object);

    // The text without a leading "Autor:", "Autores:", "por", "de", "escrito por" label (any
    // letter case). A label counts only when followed by blanks and ":", a blank, or the end, so
    // a name such as "Denise" keeps its letters. Trimmed.
    static QString limparPrefixoAutor(const QString& texto);
    // "Autor: Ana, Bia e Caio" -> [Ana, Bia, Caio]; empty pieces are dropped.
    static QStringList parseAutores(const QString& texto);
    // [] -> "Autor Desconhecido"; [Ana] -> "Ana"; [Ana, Bia, Caio] -> "Ana, Bia e Caio".
    static QString formatarAutores(const QStringList& autores);
};

} // namespace trovaleza
