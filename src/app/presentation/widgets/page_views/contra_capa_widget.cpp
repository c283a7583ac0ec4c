/*
 * Places the back cover on the page scene: a biography field scrolling inside its area with an
 * overflow sign, a contacts field that grows with its text, logo and support pictures each with a
 * crop button, the border decoration and the lock badge. setInputs stores the record, puts the
 * biography and contacts into the fields and calls relayout. relayout computes a ContraCapaLayout
 * from the back-cover template and the cover margin, then places, styles and shows every item from
 * it. Edits write straight into the record; contact edits also relayout at once, biography edits
 * do not.
 */
#include "presentation/widgets/page_views/contra_capa_widget.h"

#include "data/services/template_registry.h"
#include "presentation/widgets/page_views/picture_resolver.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

namespace trovaleza::pageviews {

// The sign's lambda reads live values whenever it is asked: the biography's text height, the
// area's height, its scroll offset and whether the field hides text.
ContraCapaWidget::ContraCapaWidget(SharedAssets assets, QWidget* parent)
    : PageView(parent), m_assets(std::move(assets)), m_bioArea(new ScrollAreaItem),
      m_bioOverflow(new OverflowSignItem([this] {
          return OverflowSignItem::Extent{m_bio->textHeight(), m_bioArea->areaHeight(),
                                          m_bioArea->scrollOffset(), m_bio->hidesText()};
      })),
      m_bio(new PageTextField),
      m_contatos(new PageTextField), m_logo(new PictureBoxItem), m_apoio(new PictureBoxItem),
      m_logoCrop(new CropButtonItem), m_apoioCrop(new CropButtonItem),
      m_badge(new LockBadgeItem(QStringLiteral("Contracapa bloqueada para edição"))),
      m_border(new DecorationItem(DecorationItem::Kind::Picture)) {
    // Stacking: border 0, pictures 1, biography area and contacts 2, overflow sign and crop
    // buttons 3, lock badge 4.
    m_border->setZValue(0);
    m_logo->setZValue(1);
    m_apoio->setZValue(1);
    m_bioArea->setZValue(2);
    m_bioOverflow->setZValue(3);
    m_contatos->setZValue(2);
    m_logoCrop->setZValue(3);
    m_apoioCrop->setZValue(3);
    m_badge->setZValue(4);
    // The biography lives inside the scroll area and is registered together with it.
    m_bioArea->setContent(m_bio);
    registerElement(QStringLiteral("border_frame"), m_border);
    registerElement(QStringLiteral("contracapa_logo"), m_logo);
    registerElement(QStringLiteral("contracapa_apoio"), m_apoio);
    registerElement(QStringLiteral("contracapa_logo_crop"), m_logoCrop);
    registerElement(QStringLiteral("contracapa_apoio_crop"), m_apoioCrop);
    registerElement(QStringLiteral("lock_badge"), m_badge);
    registerField(QStringLiteral("contracapa_biografia"), m_bio, m_bioArea);
    registerElement(QStringLiteral("contracapa_biografia_rolagem"), m_bioOverflow);
    registerField(QStringLiteral("contracapa_contatos"), m_contatos);

    for (PageTextField* f : {m_bio, m_contatos})
        f->setUnderlineWhenFocused(true);
    m_contatos->setShownLimits(kShownGrowing); // grows with its text, never scrolls
    m_bio->onFocusIn = [this] {
        if (m_callbacks.onFieldFocus)
            m_callbacks.onFieldFocus(QStringLiteral("biografia"));
    };
    m_contatos->onFocusIn = [this] {
        if (m_callbacks.onFieldFocus)
            m_callbacks.onFieldFocus(QStringLiteral("contatos"));
    };
    // Biography edits only write the record; unlike contact edits they do not trigger a relayout.
    m_bio->onEdited = [this](const QString& text) {
        if (editavel())
            m_in.contraCapa->biografia = text; // written in place
    };
    m_contatos->onEdited = [this](const QString& text) {
        if (!editavel())
            return;
        m_in.contraCapa->contatos = text; // written in place
        relayout();                       // the contacts grow with their text
    };
    m_logo->onTap = [this] { tapPicture(QStringLiteral("logo"), m_callbacks.onLogoTap); };
    m_apoio->onTap = [this] { tapPicture(QStringLiteral("apoio"), m_callbacks.onApoioTap); };
    m_logoCrop->onPress = [this] {
        if (m_logoCrop->isVisible() && m_callbacks.onEditLogo)
            m_callbacks.onEditLogo();
    };
    m_apoioCrop->onPress = [this] {
        if (m_apoioCrop->isVisible() && m_callbacks.onEditApoio)
            m_callbacks.onEditApoio();
    };
    // Every item starts hidden; relayout shows them once a record arrives.
    for (QGraphicsItem* i :
         std::initializer_list<QGraphicsItem*>{m_bioArea, m_bioOverflow, m_contatos, m_logo,
                                               m_apoio, m_logoCrop, m_apoioCrop, m_badge, m_border})
        i->setVisible(false);
}

// Does nothing on a locked or view-only back cover. With the position tools open, the tap selects
// the picture by its word ("logo" or "apoio") and opens nothing. Otherwise it clears the selection
// with nullopt and then runs the picker.
void ContraCapaWidget::tapPicture(const QString& word, const std::function<void()>& picker) {
    if (!editavel())
        return;
    if (m_in.positionMode) {
        if (m_callbacks.onFieldFocus)
            m_callbacks.onFieldFocus(word);
        return;
    }
    if (m_callbacks.onFieldFocus)
        m_callbacks.onFieldFocus(std::nullopt);
    if (picker)
        picker();
}

// Inputs without a record are ignored. Unlike the cover, both texts are pushed into the fields on
// every call; setTextKeepingCaret keeps the caret of a field being typed in.
void ContraCapaWidget::setInputs(Inputs inputs) {
    if (!inputs.contraCapa)
        return;
    const bool first = !m_in.contraCapa;
    m_in = std::move(inputs);
    if (first)
        relayout(); // styled before their texts go in, the fields lay each text out once
    m_bio->setTextKeepingCaret(m_in.contraCapa->biografia);
    m_contatos->setTextKeepingCaret(m_in.contraCapa->contatos);
    relayout();
}

void ContraCapaWidget::relayout() {
    if (!m_in.contraCapa)
        return;
    const ContraCapaModel& c = *m_in.contraCapa;
    const TemplateDefinition modelo = TemplateRegistry::getContraCapa(c.templateId);
    m_layout = layoutContraCapa({.contraCapa = c,
                                 .modelo = modelo,
                                 .fonteContraCapa = m_in.fonteContraCapa,
                                 .margemCapaPercent = m_in.margemCapaPercent,
                                 .modoEdicao = m_in.modoEdicao});
    const ContraCapaLayout& l = *m_layout;
    const bool edit = editavel();

    // The biography field is as tall as its text, at least its area, and scrolls inside it. Its
    // document is styled for the area's width, so its own layout gives the text's height.
    const QRectF area = l.biografia.rect;
    // Styled first at the area's own height only to measure the text. Restyled at the taller of
    // the two: an area 200 tall with text 320 tall gives a field 320 tall, of which 120 scrolls;
    // text 150 tall leaves the field at 200.
    m_bio->setStyle(l.biografia.style, l.biografia.fontUnits, area);
    const double textHeight = m_bio->document()->documentLayout()->documentSize().height();
    m_bio->setStyle(
        l.biografia.style, l.biografia.fontUnits,
        QRectF(area.topLeft(), QSizeF(area.width(), std::max(area.height(), textHeight))));
    m_bio->setFieldState(m_in.modoEdicao, edit);
    m_bioArea->setArea(area);
    m_bioArea->setVisible(true);
    m_bioOverflow->setBox(area, m_in.modoEdicao);
    m_bioOverflow->setVisible(true);

    m_contatos->setStyle(l.contatos.style, l.contatos.fontUnits, l.contatos.rect);
    m_contatos->setFieldState(m_in.modoEdicao, edit);
    m_contatos->setVisible(true);

    const QFont labelFont = pageFont(m_in.fonteContraCapa, 12, true);
    const QColor labelColor = m_in.modoEdicao ? kText87 : QColor(Qt::black);
    // A picture whose rect the layout leaves out is hidden together with its crop button. The crop
    // button also needs edit rights, a non-empty URL and the image-editing feature.
    auto picture = [&](PictureBoxItem* box, CropButtonItem* crop, const std::optional<QRectF>& r,
                       const RoundButton& button, double icon, const std::optional<QString>& url,
                       const QString& label) {
        box->setVisible(r.has_value());
        crop->setVisible(r && edit && !url.value_or(QString()).isEmpty() &&
                         m_in.featureImageEditing);
        if (!r)
            return;
        box->setBox(*r);
        box->setPicture(resolvePicturePath(url, m_in.baseDir), PictureBoxItem::Fit::Contain);
        // A capture goes to paper: an empty picture box draws nothing there.
        box->setLabel(m_in.modoEdicao ? label : QString(), labelFont, 12, labelColor);
        box->setFramed(m_in.modoEdicao);
        box->setTappable(edit);
        crop->setButton(button.rect, icon);
    };
    // The logo's crop icon is 14; the support picture's is 18.
    picture(m_logo, m_logoCrop, l.logo, l.logoCrop, 14, c.imagemLogoUrl, QStringLiteral("LOGO"));
    picture(m_apoio, m_apoioCrop, l.apoio, l.apoioCrop, 18, c.imagensApoioUrl,
            QStringLiteral("CLIQUE PARA ADICIONAR APOIO/PATROCÍNIO"));

    // The border image is reloaded only when the border's visibility, its URL or the base
    // directory changes.
    const QString borderKey =
        QStringLiteral("%1|%2|%3")
            .arg(c.mostrarBorda)
            .arg(c.bordaUrl.value_or(QString()), m_in.baseDir.value_or(QString()));
    if (borderKey != m_borderKey) {
        m_borderKey = borderKey;
        m_border->setImage(loadBorder(*m_assets, c.mostrarBorda, c.bordaUrl, m_in.baseDir));
    }
    m_border->setBox(l.content);
    m_border->setVisible(true);

    m_badge->setBox(l.badge);
    m_badge->setVisible(m_in.modoEdicao && c.isBloqueada());
}

// The biography is the only field reported; without a record the list is empty.
QList<TextoForaDaCaixa> ContraCapaWidget::textosForaDaCaixa() const {
    QList<TextoForaDaCaixa> fora;
    if (m_in.contraCapa)
        if (const int linhas = m_bioArea->linesOutside(); linhas > 0)
            fora.append({QStringLiteral("biografia"), QString(), linhas});
    return fora;
}

} // namespace trovaleza::pageviews
