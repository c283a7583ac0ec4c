#pragma once

#include "data/models/cordel_model.h"
#include "logic/bloc/editor_cordel_event.h"
#include "logic/bloc/editor_cordel_state.h"
#include "logic/services/texto_cortado.h"
#include "logic/services/tipo_enum.h"
#include "presentation/shell_context.h"

#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace trovaleza {

class EditorCordelPage;

// A file name made of the booklet title: characters no file system takes, and any other
// character but an ASCII letter or digit, "_", white space or "-", become "_"; the text is
// trimmed, runs of white space become one "_" and runs of "_" one "_". May be empty.
QString sanitizarNomeArquivo(const QString& texto);

// The booklet as it is written: the catalogue title and authors follow the cover.
CordelModel sincronizarMetadadosAntesDeSalvar(const CordelModel& cordel);

// The editor screen's file commands (open, save, save as, autosave), its exports, papiro mode,
// pictures and metadata, with what they keep between calls. One per editor screen, owned by it;
// it reads the screen only through the screen's public face and asks for an autosave restart
// with a signal.
class EditorFilesPart : public QObject {
    Q_OBJECT
public:
    // Replacements of the screens these commands push, for tests; an empty member pushes the
    // real screen.
    struct Seams {
        // The PDF preview of `cordel`, pushed on the screen stack.
        std::function<void(CordelPtr cordel, TipoEnum tipo, std::optional<QByteArray> capa,
                           std::optional<QByteArray> contraCapa)>
            abrirPreviewPdf;
        // The image studio; the finished PNG, or nothing when it was left without one.
        std::function<QCoro::Task<std::optional<QByteArray>>(QByteArray bytes, QString title)>
            abrirEstudioImagem;
    };

    EditorFilesPart(EditorCordelPage& page, const ShellContext& context);

    static EditorFilesPart& of(EditorCordelPage& page);
    static void setSeams(EditorCordelPage& page, Seams seams) {
        of(page).m_seams = std::move(seams);
    }

    // The autosave timer while one runs.
    QTimer* autosaveTimer() const { return m_autosaveTimer; }
    // The text of papiro mode (empty outside it).
    QString papiroTexto() const;

    // Saves as the app-bar "Salvar" does; gives the booklet the save went on with (with its new
    // path after a save as), or the prepared booklet when the dialog was cancelled.
    // Told the store's outcome of a save that was sent.
    using AoSalvar = std::function<void(const ResultadoSalvar&)>;
    QCoro::Task<CordelPtr> salvar(bool showFeedback);
    QCoro::Task<CordelPtr> salvarComo(CordelPtr preparado, AoSalvar aoConcluir = {});
    // "Salvar Como" to its end: true once the store has written the package.
    QCoro::Task<bool> salvarComoEAguardar();
    // Before the program quits: why the poet must be asked (the booklet holds edits no save has
    // written, and autosave will not write them), or nothing when it may quit at once.
    std::optional<QString> motivoParaPerguntarAntesDeSair() const;
    // Before the program quits: whether the booklet holds edits no save has written that the
    // way out writes first, as the autosave would (autosave is on and the booklet has its file).
    bool salvaAoSair() const;
    // Sends that save (no thumbnail, silent); false when there is nothing to write. `aoConcluir`
    // is told the store's outcome.
    bool enviarSalvarAoSair(AoSalvar aoConcluir = {});
    // The way out's save to its end: waits for a save that runs, then writes what is left; the
    // store's outcome (saved when nothing was left to write; failed when no answer came).
    QCoro::Task<ResultadoSalvar> salvarAoSair();
    // Asks "Sair sem salvar?": true when the program may quit (the poet chose to, or saved under
    // a name first); false keeps it open.
    QCoro::Task<bool> confirmarSaida(QString motivo);
    void restartAutosave();
    void cancelAutosave();

    // The papiro text split into pages of `estrofesPorPagina` stanzas, sent to the store.
    CordelPtr aplicarPapiro(const CordelPtr& base, int estrofesPorPagina);

    struct Capas {
        std::optional<QByteArray> capa;
        std::optional<QByteArray> contraCapa;
        // The texts the captured pictures show cut, as their views showed them.
        std::vector<TextoCortado> cortes;
    };
    // Both covers of `cordel` drawn for export on white, with what they show cut; the canvas
    // keeps the page it shows.
    QCoro::Task<Capas> capturarCapasParaExportacao(CordelPtr cordel);
    QCoro::Task<CordelPtr> salvarAntesDeExportar(CordelPtr mostrado);
    // The save an e-book export runs first, then both covers captured; nothing (after a red
    // snack bar naming `produto` when a cover could not be drawn) when the export cannot go on.
    struct ExportacaoComCapas {
        CordelPtr cordel;
        QByteArray capa;
        QByteArray contraCapa;
        std::vector<TextoCortado> cortes;
    };
    QCoro::Task<std::optional<ExportacaoComCapas>> salvarECapturarCapas(CordelPtr mostrado,
                                                                        QString produto);
    void abrirPreview(CordelPtr cordel, TipoEnum tipo, std::optional<QByteArray> capa,
                      std::optional<QByteArray> contraCapa);
    // Before an export writes its file: the texts it would cut (those of `produto` laid out as
    // printed, none for the EPUB, whose pages reflow, and `dasCapas`, the cut texts of the
    // editor's cover pictures); with any, the poet is asked. True to go on exporting.
    QCoro::Task<bool> confirmarCortes(CordelPtr cordel, std::optional<TipoEnum> produto,
                                      bool capasDoEditor, std::vector<TextoCortado> dasCapas);

    std::optional<QString> resolverImagem(const QString& caminho) const;
    // Opens the picture at `caminho` (a path of the working folder, or absolute) in the image
    // studio titled `title`; the studio's picture, or none when it was closed without one, the
    // screen has gone, or the file is missing (then a snack bar says so and no studio opens).
    QCoro::Task<std::optional<QByteArray>> abrirEstudio(QString caminho, QString title);
    QCoro::Task<std::optional<QString>> escolherImagem();

signals:
    // A save was sent: the autosave interval starts again.
    void autosaveRestartWanted();

private:
    // The booklet a save writes: the store's, with the papiro text applied (and posted) in
    // papiro mode; null when no booklet is loaded.
    CordelPtr prepararCordel();
    QString pastaSalvarComo(const CordelModel& cordel) const;
    void enviarSalvar(const QString& arquivo, CordelPtr cordel, std::optional<QByteArray> thumb,
                      bool showFeedback, bool silencioso, AoSalvar aoConcluir = {});
    void salvarSilencioso();
    // Verses typed in papiro mode that no booklet holds yet.
    bool papiroPendente(const CordelModel& cordel) const;

    QCoro::Task<> aguardarVezDeCapturar();
    // Marks a capture as running; the guard clears the flags on every path, the page gone
    // included.
    [[nodiscard]] QScopeGuard<std::function<void()>> marcarCaptura();
    // A page drawn for a capture, and the texts it shows cut (for the covers).
    struct Captura {
        QImage imagem;
        std::vector<TextoCortado> cortes;
    };
    // Page `index` of `cordel` drawn `scale` pixels per page unit over `fundo`, from a view of
    // its own and a band of rows at a time; a null picture when the screen went away.
    QCoro::Task<Captura> capturarImagem(CordelPtr cordel, int index, double scale, QColor fundo);
    static QFuture<std::optional<QByteArray>> codificarPng(QImage imagem);
    // The cover of `cordel` as the package's thumbnail.
    QCoro::Task<std::optional<QByteArray>> capturarThumbnail(CordelPtr cordel);

    EditorCordelPage& m_page;
    ShellContext m_context;
    Seams m_seams;
    QPointer<QTimer> m_autosaveTimer;
    bool m_capturando = false;
    // The save failure last shown; an autosave that fails the same way shows nothing again
    // until a save succeeds.
    std::optional<QString> m_falhaMostrada;
};

} // namespace trovaleza
