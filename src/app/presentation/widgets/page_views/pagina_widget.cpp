/*
 * Shows and edits one inner page: a header field, a scrolling verses field, the page number, a
 * divider, a picture box with its crop button and a lock badge. setInputs takes the record and the
 * view's settings. When only the verses changed it refits the body; otherwise it creates or drops
 * fields and calls relayout. relayout runs layoutPagina and pushes each rectangle and style into
 * the items. Field edits leave through the callbacks as AtualizarTituloPagina and
 * AtualizarTextoPagina, tagged with the current m_in.indice. fitBody reads m_layout, so it needs a
 * relayout to have run first.
 */
#include "presentation/widgets/page_views/pagina_widget.h"

#include "data/services/template_registry.h"
#include "presentation/widgets/page_views/picture_resolver.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace trovaleza::pageviews {

namespace {
// The keys under which the two per-page fields are registered and later removed.
const QString kHeader = QStringLiteral("pagina_header");
const QString kBody = QStringLiteral("pagina_body");

// Whether two records of a page differ in their verses at most: the rest of the page stands
// where it stood.
bool onlyVersesDiffer(const PaginaModel& a, const PaginaModel& b) {
    // Compares every record field the page shows except texto; any difference here sends setInputs
    // down the full relayout path.
    return a.numeroPagina == b.numeroPagina && a.fontSize == b.fontSize &&
           a.textAlign == b.textAlign && a.bold == b.bold &&
           a.PaginaFields::isBloqueada == b.PaginaFields::isBloqueada &&
           a.templateId == b.templateId && a.tituloPagina == b.tituloPagina &&
           a.imagemUrl == b.imagemUrl && a.headerFontSizeMultiplier == b.headerFontSizeMultiplier;
}
} // namespace

PaginaWidget::PaginaWidget(QWidget* parent)
    : PageView(parent), m_numero(new PageTextField),
      m_divider(new DecorationItem(DecorationItem::Kind::HorizontalLine)),
      m_imagem(new PictureBoxItem), m_crop(new CropButtonItem),
      m_badge(new LockBadgeItem(QStringLiteral("Página bloqueada para edição"))),
      m_bodySign(new OverflowSignItem([this] {
          // The header and body are created later, in setInputs. Until then the sign gets an empty
          // extent.
          if (!m_body || !m_bodyArea)
              return OverflowSignItem::Extent{};
          return OverflowSignItem::Extent{m_body->textHeight(), m_bodyArea->areaHeight(),
                                          m_bodyArea->scrollOffset(), m_body->hidesText()};
      })) {
    // The page number is display-only: no text interaction, no focus and no mouse buttons.
    m_numero->setTextInteractionFlags(Qt::NoTextInteraction);
    m_numero->setFlag(QGraphicsItem::ItemIsFocusable, false);
    m_numero->setAcceptedMouseButtons(Qt::NoButton);
    m_divider->setLine(kDividerLine, 0.5);
    // Fields sit at z 1; the crop button and overflow sign sit above them, and the badge sits
    // above everything.
    m_crop->setZValue(2);
    m_badge->setZValue(3);
    m_bodySign->setZValue(2);
    registerElement(QStringLiteral("pagina_body_rolagem"), m_bodySign);
    registerElement(QStringLiteral("pagina_numero"), m_numero);
    registerElement(QStringLiteral("pagina_divider"), m_divider);
    registerElement(QStringLiteral("pagina_imagem"), m_imagem);
    registerElement(QStringLiteral("pagina_imagem_crop"), m_crop);
    registerElement(QStringLiteral("lock_badge"), m_badge);
    // Taps reach the callback only while the page is editable; a crop press only while the button
    // is shown.
    m_imagem->onTap = [this] {
        if (editavel() && m_callbacks.onImageTap)
            m_callbacks.onImageTap();
    };
    m_crop->onPress = [this] {
        if (m_crop->isVisible() && m_callbacks.onEditImage)
            m_callbacks.onEditImage();
    };
    // These items stay hidden until relayout shows each one according to the layout.
    for (QGraphicsItem* i :
         std::initializer_list<QGraphicsItem*>{m_numero, m_divider, m_imagem, m_crop, m_badge})
        i->setVisible(false);
}

PageTextField* PaginaWidget::makeField(const QString& key, const QString& text) {
    // A plain field at z 1, registered under its key, so it also picks up the context-menu hook.
    auto* f = new PageTextField;
    f->setZValue(1);
    f->setPlainText(text);
    registerField(key, f);
    return f;
}

void PaginaWidget::setInputs(Inputs inputs) {
    // A null record is ignored, and the previous page stays as it was.
    if (!inputs.pagina)
        return;
    // This is a new page when no record was shown before or when the page number differs.
    const bool newPage = !m_in.pagina || m_in.pagina->numeroPagina != inputs.pagina->numeroPagina;
    // Typing changes the verses alone: the header, picture and number keep their places, and
    // only the verses' height follows (the field has laid out its own text already).
    const bool versesOnly = !newPage && m_layout && m_in.pagina != inputs.pagina &&
                            inputs.pagina->texto != m_in.pagina->texto &&
                            onlyVersesDiffer(*inputs.pagina, *m_in.pagina) &&
                            inputs.baseDir == m_in.baseDir &&
                            inputs.modoEdicao == m_in.modoEdicao &&
                            inputs.fonteMiolo == m_in.fonteMiolo &&
                            inputs.marginLeftPercent == m_in.marginLeftPercent &&
                            inputs.marginTopPercent == m_in.marginTopPercent &&
                            inputs.featureImageEditing == m_in.featureImageEditing;
    // The checks above compare against the previous inputs, so they must run before m_in is
    // replaced.
    m_in = std::move(inputs);
    // Fast path: the body takes the record's text and is refitted, reusing the m_layout from the
    // last relayout; it still counts as a layout pass.
    if (versesOnly && m_body) {
        m_body->syncWithRecord(m_in.pagina->texto);
        ++m_layoutPasses;
        fitBody();
        return;
    }
    const PaginaModel& p = *m_in.pagina;
    if (newPage) {
        // Another page at this place: fresh fields, with no history of the previous one.
        if (m_header)
            removeElement(kHeader);
        if (m_body) {
            removeElement(kBody); // takes the scroll area with it
            m_bodyArea = nullptr;
        }
    }
    // The template is looked up by the record's id on every call, so a template change is picked
    // up here.
    const TemplateDefinition modelo = TemplateRegistry::getPagina(p.templateId);

    // Fresh fields are styled before their texts go in, so each text is laid out once.
    std::optional<QString> freshHeader;
    std::optional<QString> freshBody;
    // A header field exists only while the template has a header; otherwise any existing one is
    // removed.
    if (modelo.hasHeaderOrDefault()) {
        const QString titulo = p.tituloPagina.value_or(QString());
        if (!m_header) {
            m_header = makeField(kHeader, QString());
            // The new field starts empty, and its title is held back until relayout has styled it.
            freshHeader = titulo;
            m_header->setHint(kHeaderHint);
            m_header->setShownLimits(kShownGrowing); // grows with its text, never scrolls
            m_header->onFocusIn = [this] {
                if (m_callbacks.onFieldFocus)
                    m_callbacks.onFieldFocus(QStringLiteral("header"));
            };
            // Edits are dropped while not editable. The header relays out after sending because
            // its height follows its text.
            m_header->onEdited = [this](const QString& text) {
                if (!editavel())
                    return;
                m_header->noteSent(text);
                if (m_callbacks.sendTitulo)
                    m_callbacks.sendTitulo(
                        AtualizarTituloPagina{.indice = m_in.indice, .titulo = text});
                relayout(); // the header's height follows its text
            };
        } else {
            m_header->syncWithRecord(titulo);
        }
    } else if (m_header) {
        removeElement(kHeader);
    }

    // The body lives inside a scroll area registered as its element, so removing kBody deletes the
    // area and the field together.
    if (!m_body) {
        m_body = new PageTextField;
        freshBody = p.texto;
        m_bodyArea = new ScrollAreaItem;
        m_bodyArea->setZValue(1);
        m_bodyArea->setContent(m_body);
        registerField(kBody, m_body, m_bodyArea);
        m_body->onFocusIn = [this] {
            if (m_callbacks.onFieldFocus)
                m_callbacks.onFieldFocus(QStringLiteral("body"));
        };
        // Unlike the header, this edit does not relayout. The verses' box is refitted by fitBody
        // when setInputs takes the record again.
        m_body->onEdited = [this](const QString& text) {
            if (!editavel())
                return;
            m_body->noteSent(text);
            if (m_callbacks.sendTexto)
                m_callbacks.sendTexto(AtualizarTextoPagina{.indice = m_in.indice, .texto = text});
        };
    } else {
        m_body->syncWithRecord(p.texto);
    }
    // The first pass styles fields that are still empty. The held-back texts then go in, and a
    // second pass sizes the header and verses to them.
    relayout();
    if (freshHeader || freshBody) {
        if (m_header && freshHeader)
            m_header->setFirstText(*freshHeader);
        if (freshBody)
            m_body->setFirstText(*freshBody);
        relayout(); // the header's height and the verses' field follow their texts
    }
}

void PaginaWidget::relayout() {
    // There is nothing to lay out before a record arrives; the pass counter counts only real
    // passes.
    if (!m_in.pagina)
        return;
    ++m_layoutPasses;
    const PaginaModel& p = *m_in.pagina;
    const TemplateDefinition modelo = TemplateRegistry::getPagina(p.templateId);
    PaginaLayoutInput in{.pagina = p,
                         .modelo = modelo,
                         .fonteMiolo = m_in.fonteMiolo,
                         .marginLeftPercent = m_in.marginLeftPercent,
                         .marginTopPercent = m_in.marginTopPercent,
                         .modoEdicao = m_in.modoEdicao,
                         .headerText = std::nullopt};
    // The field's own text is used, since it can be ahead of the record while the user types.
    if (m_header)
        in.headerText = m_header->text();
    m_layout = layoutPagina(in);
    const PaginaLayout& l = *m_layout;
    const bool edit = editavel();

    // The header is styled only when both the field and a layout box for it exist.
    if (m_header && l.header) {
        m_header->setStyle(l.header->style, l.header->fontUnits, l.header->rect);
        m_header->setFieldState(m_in.modoEdicao, edit);
    }
    // m_body is always created by setInputs before relayout runs, so no null check is needed.
    m_body->setStyle(l.body.style, l.body.fontUnits, l.body.rect);
    m_body->setFieldState(m_in.modoEdicao, edit);
    m_bodyArea->setArea(l.body.rect);
    m_bodySign->setBox(l.body.rect, m_in.modoEdicao);
    fitBody();

    m_numero->setStyle(l.numero.style, l.numero.fontUnits, l.numero.rect);
    m_numero->setTextKeepingCaret(QString::number(p.numeroPagina));
    m_numero->setVisible(true);

    // The divider and the picture box are shown only when the layout gives them a box.
    m_divider->setVisible(l.dividerBand.has_value());
    if (l.dividerBand)
        m_divider->setBox(*l.dividerBand);

    m_imagem->setVisible(l.imagem.has_value());
    if (l.imagem) {
        m_imagem->setBox(*l.imagem);
        m_imagem->setPicture(resolvePicturePath(p.imagemUrl, m_in.baseDir),
                             PictureBoxItem::Fit::Contain);
        // The label's font is the inner-page font at 6 units, bold. It is kText87 in edit mode and
        // plain black otherwise.
        m_imagem->setLabel(edit ? QStringLiteral("CLIQUE PARA ADICIONAR\nSUA IMAGEM EXPOSITIVA")
                                : QStringLiteral("Página bloqueada"),
                           pageFont(m_in.fonteMiolo, 6, true, innerPageFallbacks(m_in.fonteMiolo)),
                           6, m_in.modoEdicao ? kText87 : QColor(Qt::black));
        m_imagem->setFramed(m_in.modoEdicao);
        m_imagem->setTappable(edit);
        m_crop->setButton(l.imagemCrop.rect, 12);
    }
    // The crop button needs a picture box, an editable page, a non-empty picture URL and the
    // image-editing feature all at once.
    m_crop->setVisible(l.imagem && edit && !p.imagemUrl.value_or(QString()).isEmpty() &&
                       m_in.featureImageEditing);
    m_badge->setBox(l.badge);
    // The badge shows only in edit mode on a locked page.
    m_badge->setVisible(m_in.modoEdicao && p.isBloqueada());
}

void PaginaWidget::fitBody() {
    // The verses field is as tall as its text, at least its area, and scrolls inside the area.
    // Its document is styled for the area's width, so its own layout gives the text's height.
    const TextBox& body = m_layout->body;
    const QRectF& area = body.rect;
    const double textHeight = m_body->document()->documentLayout()->documentSize().height();
    // For example, with an area 200 tall, text 350 tall gives a box 350 tall and text 120 tall
    // keeps it at 200.
    const QRectF box(area.topLeft(), QSizeF(area.width(), std::max(area.height(), textHeight)));
    // The body is restyled only when its box changes, since restyling lays the document out again.
    if (box != m_body->box())
        m_body->setStyle(body.style, body.fontUnits, box);
    // The current offset is applied again to the resized content, and the sign is redrawn with the
    // new extent.
    m_bodyArea->scrollTo(m_bodyArea->scrollOffset());
    m_bodySign->update();
}

QList<TextoForaDaCaixa> PaginaWidget::textosForaDaCaixa() const {
    // Only the verses are reported, and only when some of their lines fall outside the scroll
    // area.
    QList<TextoForaDaCaixa> fora;
    if (m_bodyArea)
        if (const int linhas = m_bodyArea->linesOutside(); linhas > 0)
            fora.append({QStringLiteral("versos"), QString(), linhas});
    return fora;
}

} // namespace trovaleza::pageviews
