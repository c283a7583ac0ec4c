#pragma once

#include "data/models/capa_linha_model.h"
#include "logic/bloc/editor_cordel_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace trovaleza {

// Events of the editor store: plain values, built with designated initializers, e.g.
// `bloc.add(AtualizarEstiloPagina{.indice = 0, .bold = true})`. Inner pages are addressed by
// their inner index (position in `paginas`); the lock toggle uses the global index.
struct EditorCordelEvent {};

// New booklet from the shipped blank package; the fields fill in what the user asked for.
struct InicializarNovoCordel : EditorCordelEvent {
    std::optional<QString> fonteMiolo;
    std::optional<double> pageMarginLeftPercent;
    std::optional<double> pageMarginTopPercent;
    std::optional<QString> titulo;
    std::optional<QStringList> autores;
    std::optional<QString> local;
    std::optional<QString> data;
    std::optional<QString> genero;
};

// Opens a package file as it is.
struct AbrirArquivoCrd : EditorCordelEvent {
    QString arquivo;
};

// Opens a package chosen in the library; a template becomes a new, unsaved booklet.
struct CarregarProjeto : EditorCordelEvent {
    QString arquivo;
    bool comoModelo = false;
};

// How a save request ended, told to its sender: written, failed (with the Portuguese message),
// or dropped because another save was running.
struct ResultadoSalvar {
    enum class Tipo { salvo, falhou, descartado };
    Tipo tipo = Tipo::salvo;
    QString mensagem;
};

// Writes `cordel` to the package `arquivo`, with an optional cover thumbnail (PNG). `resposta`,
// when set, is called once on the UI thread with the outcome.
struct AbrirSalvarCrd : EditorCordelEvent {
    QString arquivo;
    CordelPtr cordel;
    std::optional<QByteArray> thumbnail;
    std::function<void(const ResultadoSalvar&)> resposta;
};

// Vertical offset of a cover element: `campo` "autor", "titulo", "imagem" or "rodape".
struct AtualizarOffsetVerticalCapa : EditorCordelEvent {
    QString campo;
    double offset = 0.0;
};

// Vertical offset of a back-cover element: "biografia", "logo", "apoio" or "contatos".
struct AtualizarOffsetVerticalContraCapa : EditorCordelEvent {
    QString campo;
    double offset = 0.0;
};

// Appends a new inner page of the given type size.
struct AdicionarPagina : EditorCordelEvent {
    double fontSize = 18.0;
};

struct RemoverPagina : EditorCordelEvent {
    int indice = 0;
};

// The whole new text of inner page `indice` (continuous typing).
struct AtualizarTextoPagina : EditorCordelEvent {
    int indice = 0;
    QString texto;
};

// Style of inner page `indice`; an absent value keeps the page's.
struct AtualizarEstiloPagina : EditorCordelEvent {
    int indice = 0;
    std::optional<double> fontSize;
    std::optional<QString> textAlign;
    std::optional<bool> bold;
};

// Style of every inner page; an absent alignment or bold flag keeps each page's.
struct AplicarEstiloEmTodoMiolo : EditorCordelEvent {
    double fontSize = 18.0;
    std::optional<QString> textAlign;
    std::optional<bool> bold;
};

// Style of a back-cover text: `campo` "biografia" or "contatos".
struct AtualizarEstiloContraCapa : EditorCordelEvent {
    QString campo;
    std::optional<double> fontSize;
    std::optional<QString> textAlign;
    std::optional<bool> bold;
};

// Size multiplier and bold flag of a cover text: `campo` "titulo", "autor" or "rodape".
struct AtualizarEstiloCapa : EditorCordelEvent {
    QString campo;
    std::optional<double> multiplicador;
    std::optional<bool> bold;
};

// Copies a picked picture into the working folder as the back cover's logo or sponsor picture.
struct AtualizarImagemContraCapa : EditorCordelEvent {
    QString arquivo;
    bool isLogo = false;
};

// Copies a picked picture into the working folder as the cover picture.
struct AtualizarImagemCapa : EditorCordelEvent {
    QString arquivo;
};

// Writes a picture made by the image studio: `alvo` "capa", "logo" or "apoio".
struct AtualizarImagemProcessada : EditorCordelEvent {
    QByteArray bytes;
    QString alvo;
};

struct AlterarTemplateCapa : EditorCordelEvent {
    QString templateId;
};

struct AlterarTemplatePagina : EditorCordelEvent {
    int indice = 0;
    QString templateId;
};

struct AlterarTemplateContraCapa : EditorCordelEvent {
    QString templateId;
};

// The whole new header of inner page `indice` (continuous typing).
struct AtualizarTituloPagina : EditorCordelEvent {
    int indice = 0;
    QString titulo;
};

// Copies a picture into the working folder as the picture of inner page `indice`.
struct AtualizarImagemPagina : EditorCordelEvent {
    int indice = 0;
    QString arquivo;
};

struct AlterarTamanhoFonteCabecalhoPagina : EditorCordelEvent {
    int indice = 0;
    double multiplicador = 1.0;
};

struct AtualizarFonteMiolo : EditorCordelEvent {
    QString fonte;
};

struct AtualizarFonteCapa : EditorCordelEvent {
    QString fonte;
};

struct AtualizarFonteContraCapa : EditorCordelEvent {
    QString fonte;
};

// Inner-page margins in percent; an absent value keeps the booklet's.
struct AtualizarMargensMiolo : EditorCordelEvent {
    std::optional<double> left;
    std::optional<double> top;
};

struct AtualizarMargemImagemCapa : EditorCordelEvent {
    double percent = 0.0;
};

// Replaces the whole booklet, exactly as carried.
struct AtualizarCordelTotal : EditorCordelEvent {
    CordelPtr cordel;
};

// Catalogue data; the cover's title and author line follow it.
struct AtualizarMetadados : EditorCordelEvent {
    QString titulo;
    QStringList autores;
    QString local;
    QString data;
    QString genero;
};

struct AlterarTipoDiagramacaoCapa : EditorCordelEvent {
    QString tipo;
};

struct AlterarTipoDiagramacaoContraCapa : EditorCordelEvent {
    QString tipo;
};

// The complete new row list of the flexible cover (continuous typing); stored as given.
struct AtualizarLinhasCapaFlexivel : EditorCordelEvent {
    LinhasFlexiveis linhas;
};

struct AtualizarLinhasContraCapaFlexivel : EditorCordelEvent {
    LinhasFlexiveis linhas;
};

struct DesfazerEdicao : EditorCordelEvent {};
struct RefazerEdicao : EditorCordelEvent {};

// Flips the lock of the page at global index `indiceGlobal` (0 the cover, n + 1 the back cover).
struct AlternarBloqueioPagina : EditorCordelEvent {
    int indiceGlobal = 0;
};

// Locks or unlocks the cover, every inner page and the back cover.
struct DefinirBloqueioTodasPaginas : EditorCordelEvent {
    bool bloqueada = false;
};

// Stores the hash of the new page-lock password (the sender has trimmed and checked it).
struct DefinirSenhaProtecao : EditorCordelEvent {
    QString senha;
};

struct RemoverSenhaProtecao : EditorCordelEvent {};

} // namespace trovaleza
