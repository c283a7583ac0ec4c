// The editing handlers of the editor store: each derives a new booklet from the current one and
// publishes it as one undo step (continuous typing is coalesced by the history).
#include "logic/bloc/editor_cordel_bloc.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/utils/password_hash_helper.h"
#include "data/models/cordel_model.h"
#include "logic/bloc/editor_imagens.h"

#include <QDateTime>
#include <QDir>

#include <tuple>

namespace trovaleza {

namespace {

// Milliseconds since the epoch as decimal text. Each picture's file name carries it, so a new
// picture for the same slot gets a different name from the one before it, e.g. "capa_" then this
// number then the extension.
QString carimbo() {
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

using imagens::alvoValido;
using imagens::colocarImagem;
using imagens::extensao;

// ---- shared steps ----

void EditorCordelBloc::alterarCordel(const std::function<CordelModel(const CordelModel&)>& mudar,
                                     bool isContinuousText) {
    // Edits are dropped when the state is not EditorCarregado, because cordelAtual is null then.
    // `mudar` returns a new value, which is wrapped in a fresh shared object, and `atual` is
    // passed on so emitCarregado can record it as the step to undo back to.
    const CordelPtr atual = cordelAtual();
    if (!atual)
        return;
    emitCarregado(std::make_shared<const CordelModel>(mudar(*atual)), atual, isContinuousText);
}

void EditorCordelBloc::alterarPagina(int indice,
                                     const std::function<PaginaPtr(const PaginaModel&)>& mudar,
                                     bool isContinuousText) {
    const CordelPtr atual = cordelAtual();
    // The index is checked against the booklet as it is now. With 3 inner pages, `indice` 3 or -1
    // publishes nothing.
    if (!atual || indice < 0 || indice >= atual->paginas->size())
        return;
    // The list copy still shares every page pointer; only the entry at `indice` is replaced, so
    // untouched pages stay the same objects.
    PaginaList paginas = *atual->paginas;
    paginas[indice] = mudar(*paginas[indice]);
    emitCarregado(std::make_shared<const CordelModel>(atual->copyWith({.paginas = paginas})), atual,
                  isContinuousText);
}

// ---- offsets and styles ----

void EditorCordelBloc::onAtualizarOffsetVerticalCapa(const AtualizarOffsetVerticalCapa& e) {
    // An unrecognised `campo` leaves every change absent, and the booklet is still published with
    // the same cover values.
    alterarCordel([&e](const CordelModel& c) {
        CapaModel::Changes m;
        if (e.campo == QStringLiteral("autor"))
            m.autorOffsetY = e.offset;
        else if (e.campo == QStringLiteral("titulo"))
            m.tituloOffsetY = e.offset;
        else if (e.campo == QStringLiteral("imagem"))
            m.imagemOffsetY = e.offset;
        else if (e.campo == QStringLiteral("rodape"))
            m.rodapeOffsetY = e.offset;
        return c.copyWith({.capa = c.capa->copyWith(m)});
    });
}

void EditorCordelBloc::onAtualizarOffsetVerticalContraCapa(
    const AtualizarOffsetVerticalContraCapa& e) {
    // Same dispatch as the cover offsets, on the back cover's four fields.
    alterarCordel([&e](const CordelModel& c) {
        ContraCapaModel::Changes m;
        if (e.campo == QStringLiteral("biografia"))
            m.biografiaOffsetY = e.offset;
        else if (e.campo == QStringLiteral("logo"))
            m.logoOffsetY = e.offset;
        else if (e.campo == QStringLiteral("apoio"))
            m.imagensApoioOffsetY = e.offset;
        else if (e.campo == QStringLiteral("contatos"))
            m.contatosOffsetY = e.offset;
        return c.copyWith({.contraCapa = c.contraCapa->copyWith(m)});
    });
}

// The range check and the undo step come from alterarPagina; this only maps the event's three
// optional values onto the page.
void EditorCordelBloc::onAtualizarEstiloPagina(const AtualizarEstiloPagina& e) {
    alterarPagina(e.indice, [&e](const PaginaModel& p) {
        return p.copyWith({.fontSize = e.fontSize, .textAlign = e.textAlign, .bold = e.bold});
    });
}

// `fontSize` is a plain value here, so every inner page gets it. Alignment and bold are optional
// and pass through as given.
void EditorCordelBloc::onAplicarEstiloEmTodoMiolo(const AplicarEstiloEmTodoMiolo& e) {
    alterarCordel([&e](const CordelModel& c) {
        PaginaList paginas;
        for (const PaginaPtr& p : *c.paginas)
            paginas << p->copyWith(
                {.fontSize = e.fontSize, .textAlign = e.textAlign, .bold = e.bold});
        return c.copyWith({.paginas = paginas});
    });
}

void EditorCordelBloc::onAtualizarEstiloContraCapa(const AtualizarEstiloContraCapa& e) {
    alterarCordel([&e](const CordelModel& c) {
        ContraCapaModel::Changes m;
        // Only the three fields of the named text change; any other `campo` publishes the back
        // cover unchanged.
        if (e.campo == QStringLiteral("biografia")) {
            m.biografiaFontSize = e.fontSize;
            m.biografiaTextAlign = e.textAlign;
            m.boldBiografia = e.bold;
        } else if (e.campo == QStringLiteral("contatos")) {
            m.contatosFontSize = e.fontSize;
            m.contatosTextAlign = e.textAlign;
            m.boldContatos = e.bold;
        }
        return c.copyWith({.contraCapa = c.contraCapa->copyWith(m)});
    });
}

void EditorCordelBloc::onAtualizarEstiloCapa(const AtualizarEstiloCapa& e) {
    alterarCordel([&e](const CordelModel& c) {
        CapaModel::Changes m;
        // Each cover text has its own multiplier and bold flag; the multiplier scales the type
        // rather than setting a size.
        if (e.campo == QStringLiteral("titulo")) {
            m.fontSizeTituloMultiplier = e.multiplicador;
            m.boldTitulo = e.bold;
        } else if (e.campo == QStringLiteral("autor")) {
            m.fontSizeAutorMultiplier = e.multiplicador;
            m.boldAutor = e.bold;
        } else if (e.campo == QStringLiteral("rodape")) {
            m.fontSizeRodapeMultiplier = e.multiplicador;
            m.boldRodape = e.bold;
        }
        return c.copyWith({.capa = c.capa->copyWith(m)});
    });
}

// ---- inner pages ----

void EditorCordelBloc::onAdicionarPagina(const AdicionarPagina& e) {
    alterarCordel([&e](const CordelModel& c) {
        PaginaList paginas = *c.paginas;
        // The next number follows the last page's number, not the page count. Pages numbered 1 to
        // 4 give 5, and an empty list gives 1.
        const qint64 numero = paginas.isEmpty() ? 1 : paginas.last()->numeroPagina + 1;
        paginas << std::make_shared<const PaginaModel>(
            PaginaFields{.numeroPagina = numero,
                         .texto = QStringLiteral("Nova página de cordel..."),
                         .fontSize = e.fontSize});
        return c.copyWith({.paginas = paginas});
    });
}

void EditorCordelBloc::onRemoverPagina(const RemoverPagina& e) {
    // The index is checked before alterarCordel because the lambda removes by position without
    // checking.
    const CordelPtr atual = cordelAtual();
    if (!atual || e.indice < 0 || e.indice >= atual->paginas->size())
        return;
    alterarCordel([&e](const CordelModel& c) {
        PaginaList paginas = *c.paginas;
        paginas.removeAt(e.indice);
        // Pages are renumbered from 1 in list order. Removing index 1 from pages 1, 2, 3 leaves 1,
        // 3, which becomes 1, 2. A page whose number already matches keeps its pointer.
        for (qsizetype i = 0; i < paginas.size(); ++i) {
            if (paginas[i]->numeroPagina != i + 1)
                paginas[i] = paginas[i]->copyWith({.numeroPagina = i + 1});
        }
        return c.copyWith({.paginas = paginas});
    });
}

void EditorCordelBloc::onAtualizarTextoPagina(const AtualizarTextoPagina& e) {
    // The trailing true flags this as continuous text, so the history handles successive
    // keystrokes as typing, not as separate edits.
    alterarPagina(
        e.indice, [&e](const PaginaModel& p) { return p.copyWith({.texto = e.texto}); }, true);
}

void EditorCordelBloc::onAtualizarTituloPagina(const AtualizarTituloPagina& e) {
    // Header typing is flagged as continuous text, like the page body.
    alterarPagina(
        e.indice, [&e](const PaginaModel& p) { return p.copyWith({.tituloPagina = e.titulo}); },
        true);
}

void EditorCordelBloc::onAlterarTemplatePagina(const AlterarTemplatePagina& e) {
    // Template changes are discrete steps, so no continuous-text flag is passed.
    alterarPagina(e.indice,
                  [&e](const PaginaModel& p) { return p.copyWith({.templateId = e.templateId}); });
}

void EditorCordelBloc::onAlterarTamanhoFonteCabecalhoPagina(
    const AlterarTamanhoFonteCabecalhoPagina& e) {
    alterarPagina(e.indice, [&e](const PaginaModel& p) {
        return p.copyWith({.headerFontSizeMultiplier = e.multiplicador});
    });
}

// ---- templates, fonts, margins ----

void EditorCordelBloc::onAlterarTemplateCapa(const AlterarTemplateCapa& e) {
    alterarCordel([&e](const CordelModel& c) {
        return c.copyWith({.capa = c.capa->copyWith({.templateId = e.templateId})});
    });
}

void EditorCordelBloc::onAlterarTemplateContraCapa(const AlterarTemplateContraCapa& e) {
    alterarCordel([&e](const CordelModel& c) {
        return c.copyWith({.contraCapa = c.contraCapa->copyWith({.templateId = e.templateId})});
    });
}

void EditorCordelBloc::onAtualizarFonteMiolo(const AtualizarFonteMiolo& e) {
    // The font name is stored as given; nothing here checks that it exists.
    alterarCordel([&e](const CordelModel& c) { return c.copyWith({.fonteMiolo = e.fonte}); });
}

void EditorCordelBloc::onAtualizarFonteCapa(const AtualizarFonteCapa& e) {
    alterarCordel([&e](const CordelModel& c) { return c.copyWith({.fonteCapa = e.fonte}); });
}

void EditorCordelBloc::onAtualizarFonteContraCapa(const AtualizarFonteContraCapa& e) {
    alterarCordel([&e](const CordelModel& c) { return c.copyWith({.fonteContraCapa = e.fonte}); });
}

void EditorCordelBloc::onAtualizarMargensMiolo(const AtualizarMargensMiolo& e) {
    alterarCordel([&e](const CordelModel& c) {
        // Both margins are optional in the event and pass through to copyWith as given.
        return c.copyWith({.pageMarginLeftPercent = e.left, .pageMarginTopPercent = e.top});
    });
}

void EditorCordelBloc::onAtualizarMargemImagemCapa(const AtualizarMargemImagemCapa& e) {
    alterarCordel([&e](const CordelModel& c) {
        return c.copyWith({.capa = c.capa->copyWith({.imagemMargemPercent = e.percent})});
    });
}

// ---- whole booklet, metadata, layouts ----

void EditorCordelBloc::onAtualizarCordelTotal(const AtualizarCordelTotal& e) {
    // The carried booklet is published only when a booklet is already open and the pointer is not
    // null; the open one becomes the undo step.
    const CordelPtr atual = cordelAtual();
    if (!atual || !e.cordel)
        return;
    emitCarregado(e.cordel, atual); // the very object the sender built
}

void EditorCordelBloc::onAtualizarMetadados(const AtualizarMetadados& e) {
    // One step writes the catalogue fields and the cover's title and author line together, so undo
    // restores both at once. The author line is built from the list by formatarAutores.
    alterarCordel([&e](const CordelModel& c) {
        return c.copyWith(
            {.capa = c.capa->copyWith(
                 {.titulo = e.titulo, .autor = CordelModel::formatarAutores(e.autores)}),
             .docTitulo = e.titulo,
             .docAutores = e.autores,
             .docLocal = e.local,
             .docData = e.data,
             .docGenero = e.genero});
    });
}

void EditorCordelBloc::onAlterarTipoDiagramacaoCapa(const AlterarTipoDiagramacaoCapa& e) {
    // The layout type string is stored without validation.
    alterarCordel([&e](const CordelModel& c) {
        return c.copyWith({.capa = c.capa->copyWith({.tipoDiagramacao = e.tipo})});
    });
}

void EditorCordelBloc::onAlterarTipoDiagramacaoContraCapa(
    const AlterarTipoDiagramacaoContraCapa& e) {
    alterarCordel([&e](const CordelModel& c) {
        return c.copyWith({.contraCapa = c.contraCapa->copyWith({.tipoDiagramacao = e.tipo})});
    });
}

void EditorCordelBloc::onAtualizarLinhasCapaFlexivel(const AtualizarLinhasCapaFlexivel& e) {
    // Row lists are flagged as continuous text because the editor sends the whole list on every
    // keystroke.
    alterarCordel(
        [&e](const CordelModel& c) {
            return c.copyWith({.capa = c.capa->copyWith({.linhasFlexiveis = e.linhas})});
        },
        true);
}

void EditorCordelBloc::onAtualizarLinhasContraCapaFlexivel(
    const AtualizarLinhasContraCapaFlexivel& e) {
    // Same as the cover's flexible rows, on the back cover.
    alterarCordel(
        [&e](const CordelModel& c) {
            return c.copyWith(
                {.contraCapa = c.contraCapa->copyWith({.linhasFlexiveis = e.linhas})});
        },
        true);
}

// ---- locks and the lock password ----

void EditorCordelBloc::onAlternarBloqueioPagina(const AlternarBloqueioPagina& e) {
    // The global index is resolved against the page count now. With n = 3, index 0 is the cover, 1
    // to 3 are inner pages 0 to 2, and 4 is the back cover; any other value does nothing.
    const CordelPtr atual = cordelAtual();
    if (!atual)
        return;
    const qsizetype n = atual->paginas->size();
    const int i = e.indiceGlobal;
    if (i == 0) {
        alterarCordel([](const CordelModel& c) {
            return c.copyWith({.capa = c.capa->copyWith({.isBloqueada = !c.capa->isBloqueada()})});
        });
    } else if (i >= 1 && i <= n) {
        // The global index is shifted down by one to reach the inner index alterarPagina expects.
        alterarPagina(i - 1, [](const PaginaModel& p) {
            return p.copyWith({.isBloqueada = !p.isBloqueada()});
        });
    } else if (i == n + 1) {
        alterarCordel([](const CordelModel& c) {
            return c.copyWith({.contraCapa = c.contraCapa->copyWith(
                                   {.isBloqueada = !c.contraCapa->isBloqueada()})});
        });
    }
}

void EditorCordelBloc::onDefinirBloqueioTodasPaginas(const DefinirBloqueioTodasPaginas& e) {
    // This sets one value on all three kinds of page rather than flipping each one, so pages with
    // mixed locks all end up the same.
    alterarCordel([&e](const CordelModel& c) {
        PaginaList paginas;
        for (const PaginaPtr& p : *c.paginas)
            paginas << p->copyWith({.isBloqueada = e.bloqueada});
        return c.copyWith({.capa = c.capa->copyWith({.isBloqueada = e.bloqueada}),
                           .paginas = paginas,
                           .contraCapa = c.contraCapa->copyWith({.isBloqueada = e.bloqueada})});
    });
}

void EditorCordelBloc::onDefinirSenhaProtecao(const DefinirSenhaProtecao& e) {
    alterarCordel([&e](const CordelModel& c) {
        // Only the result of hashPassword goes into the booklet; the plain password is not stored.
        return c.copyWith({.senhaBloqueioHash = PasswordHashHelper::hashPassword(e.senha)});
    });
}

void EditorCordelBloc::onRemoverSenhaProtecao(const RemoverSenhaProtecao&) {
    // The model is told to clear the hash through a flag, since an absent optional in copyWith
    // keeps the current value.
    alterarCordel([](const CordelModel& c) { return c.copyWith({.clearSenhaBloqueio = true}); });
}

// ---- pictures ----

std::pair<QString, files::WorkingFolderPtr>
EditorCordelBloc::pastaDeTrabalho(const CordelModel& cordel) {
    // A booklet with a non-empty base folder writes pictures there and hands back its owner, so
    // the caller keeps that folder alive.
    if (cordel.baseDir && !cordel.baseDir->isEmpty())
        return {*cordel.baseDir, cordel.baseDirOwner};
    // Never the shared temporary folder itself: other programs' files live there.
    files::WorkingFolderPtr pasta;
    // The folder made earlier is reused only within the same generation and while some booklet or
    // pending picture still holds it. If the weak pointer has expired, a new folder is made and
    // remembered under the current generation.
    if (m_pastaSemBase && m_pastaSemBase->first == m_geracao)
        pasta = m_pastaSemBase->second.lock();
    if (!pasta) {
        pasta = files::WorkingFolder::create();
        m_pastaSemBase.emplace(m_geracao, pasta);
    }
    return {pasta->path(), pasta};
}

QCoro::Task<> EditorCordelBloc::gravarImagem(Imagem imagem, AplicarImagem aplicar) {
    // A picture needs an open booklet only to find its working folder; it is applied later to
    // whatever booklet is current then.
    const CordelPtr inicio = cordelAtual();
    if (!inicio)
        co_return;
    // The generation is captured before any suspension, so an open or new booklet started during
    // the copy can be detected afterwards.
    const quint64 geracao = m_geracao;
    QString pasta;
    files::WorkingFolderPtr dono; // keeps the folder while the picture is written
    try {
        std::tie(pasta, dono) = pastaDeTrabalho(*inicio);
        // The worker lambda captures the folder path and the picture by value, because it runs on
        // another thread while this coroutine is suspended.
        auto trabalho = runInWorker([pasta, imagem] {
            colocarImagem(pasta, imagem.nomeArquivo, imagem.origem, imagem.bytes);
        });
        co_await trabalho;
    } catch (...) {
        // Failing to find the folder or to write the file only logs `linhaErro` with the error
        // text; nothing is published and no event reports it.
        log::warning(imagem.linhaErro, errorLogText(std::current_exception()));
        co_return;
    }
    // Apply only this picture to the booklet current now, so that changes published while the
    // file was copied (another picture among them) are kept.
    const CordelPtr atual = cordelAtual();
    // If the generation changed, another booklet was opened or began opening during the copy, so
    // the picture is not applied to it.
    if (geracao != m_geracao || !atual)
        co_return;
    // The stored path is relative to the working folder and uses the platform separator, e.g.
    // "assets/capa_…" on a system whose separator is a slash.
    const QString relativo = QStringLiteral("assets") + QDir::separator() + imagem.nomeArquivo;
    std::optional<CordelModel> novo = aplicar(*atual, relativo);
    if (!novo)
        co_return;
    // The result is stamped with the folder and its owner, so a booklet that had no base folder
    // now carries the one the picture went into.
    emitCarregado(std::make_shared<const CordelModel>(
                      novo->copyWith({.baseDir = pasta, .baseDirOwner = dono})),
                  atual);
}

QCoro::Task<> EditorCordelBloc::onAtualizarImagemCapa(const AtualizarImagemCapa& e) {
    // The event fields are read before the first suspension; the name is "capa_", the timestamp,
    // then the source's extension as given by extensao.
    auto tarefa = gravarImagem(
        {.origem = e.arquivo,
         .nomeArquivo = QStringLiteral("capa_") + carimbo() + extensao(e.arquivo),
         .linhaErro = QStringLiteral("Erro ao atualizar imagem capa")},
        [](const CordelModel& c, const QString& relativo) -> std::optional<CordelModel> {
            return c.copyWith({.capa = c.capa->copyWith({.imagemUrl = relativo})});
        });
    co_await tarefa;
}

QCoro::Task<> EditorCordelBloc::onAtualizarImagemContraCapa(const AtualizarImagemContraCapa& e) {
    // The flag is copied into a local and captured by value, so the apply step that runs after the
    // copy does not read the event.
    const bool isLogo = e.isLogo;
    auto tarefa = gravarImagem(
        {.origem = e.arquivo,
         .nomeArquivo = (isLogo ? QStringLiteral("logo_") : QStringLiteral("apoio_")) + carimbo() +
                        extensao(e.arquivo),
         .linhaErro = QStringLiteral("Erro ao atualizar imagem contra-capa")},
        [isLogo](const CordelModel& c, const QString& relativo) -> std::optional<CordelModel> {
            ContraCapaModel::Changes m;
            if (isLogo)
                m.imagemLogoUrl = relativo;
            else
                m.imagensApoioUrl = relativo;
            return c.copyWith({.contraCapa = c.contraCapa->copyWith(m)});
        });
    co_await tarefa;
}

QCoro::Task<> EditorCordelBloc::onAtualizarImagemPagina(const AtualizarImagemPagina& e) {
    // The index is captured by value and checked again in the apply step, against the booklet
    // current when the copy ends, which may have fewer pages by then.
    const int indice = e.indice;
    auto tarefa = gravarImagem(
        {.origem = e.arquivo,
         .nomeArquivo = QStringLiteral("pagina_%1_").arg(indice) + carimbo() + extensao(e.arquivo),
         .linhaErro = QStringLiteral("Erro ao atualizar imagem de página")},
        [indice](const CordelModel& c, const QString& relativo) -> std::optional<CordelModel> {
            if (indice < 0 || indice >= c.paginas->size())
                return std::nullopt; // the copy stays in the folder; nothing is published
            PaginaList paginas = *c.paginas;
            paginas[indice] = paginas[indice]->copyWith({.imagemUrl = relativo});
            return c.copyWith({.paginas = paginas});
        });
    co_await tarefa;
}

QCoro::Task<> EditorCordelBloc::onAtualizarImagemProcessada(const AtualizarImagemProcessada& e) {
    // The target word is copied before any suspension and, after validation, becomes part of the
    // file name: "processed_", the target, an underscore, the timestamp, then ".png".
    const QString alvo = e.alvo;
    if (!cordelAtual())
        co_return;
    // The word becomes part of a file name: refuse anything that could leave the folder.
    if (!alvoValido(alvo)) {
        log::warning(QStringLiteral("Erro ao salvar imagem processada"),
                     QStringLiteral("alvo inválido \"%1\"").arg(alvo));
        co_return;
    }
    auto tarefa = gravarImagem(
        {.bytes = e.bytes,
         .nomeArquivo = QStringLiteral("processed_") + alvo + QLatin1Char('_') + carimbo() +
                        QStringLiteral(".png"),
         .linhaErro = QStringLiteral("Erro ao salvar imagem processada")},
        [alvo](const CordelModel& c, const QString& relativo) -> std::optional<CordelModel> {
            // Only "capa", "logo" and "apoio" change the booklet.
            if (alvo == QStringLiteral("capa"))
                return c.copyWith({.capa = c.capa->copyWith({.imagemUrl = relativo})});
            if (alvo == QStringLiteral("logo"))
                return c.copyWith(
                    {.contraCapa = c.contraCapa->copyWith({.imagemLogoUrl = relativo})});
            if (alvo == QStringLiteral("apoio"))
                return c.copyWith(
                    {.contraCapa = c.contraCapa->copyWith({.imagensApoioUrl = relativo})});
            return std::nullopt; // the file is written, the booklet stays
        });
    co_await tarefa;
}

} // namespace trovaleza
