/*
 * Places the classic cover on the page scene: three text fields (author, title, footer) with their
 * overflow signs, a picture box with its crop button, a click target over the picture's words, the
 * border decoration and the lock badge. The constructor builds every item once and hides it.
 * setInputs stores the record, and relayout then computes a CapaLayout from the cover template and
 * moves, styles and shows each item from it. Typing writes into the record through recordText and
 * defers a relayout to after the frame. Record texts that differ from the fields are pushed back
 * into the fields after the frame by syncFields, and each pending flag lets only one of its
 * deferred calls be queued.
 */
#include "presentation/widgets/page_views/capa_widget.h"

#include "data/services/template_registry.h"
#include "presentation/widgets/page_views/picture_resolver.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>

namespace trovaleza::pageviews {

// The words of the empty picture box ("CLIQUE PARA ADICIONAR…") as a click target of their own,
// above the texts: a long title's box may span them, and a click on the words the poet reads
// opens the picture all the same. It draws nothing; the picture box draws the words.
class CapaLabelTapItem : public QGraphicsItem {
public:
    // Only the left button is accepted, so other buttons fall through to the items below.
    CapaLabelTapItem() {
        setAcceptedMouseButtons(Qt::LeftButton);
        setCursor(Qt::PointingHandCursor);
        setFlag(ItemStopsClickFocusPropagation); // the title underneath takes no caret
    }
    // Equal areas are skipped; any other change must be announced with prepareGeometryChange
    // before boundingRect starts returning the new area.
    void setArea(const QRectF& area) {
        if (area == m_area)
            return;
        prepareGeometryChange();
        m_area = area;
    }
    QRectF boundingRect() const override { return m_area; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    std::function<void()> onTap;

protected:
    // Accepting the press makes this item the mouse grabber, so the matching release comes back
    // here; an ignored press goes on to the items below.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            event->accept();
        else
            event->ignore();
    }
    // The tap fires only when the release lands inside the area, so a press dragged off the words
    // does nothing.
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
        if (m_area.contains(event->pos()) && onTap)
            onTap();
    }

private:
    QRectF m_area;
};

namespace {
// kKeys and kWords are indexed by Campo (Autor 0, Titulo 1, Rodape 2), as are m_fields and
// m_signs.
const std::array<QString, 3> kKeys = {QStringLiteral("capa_autor"), QStringLiteral("capa_titulo"),
                                      QStringLiteral("capa_rodape")};
const std::array<QString, 3> kWords = {QStringLiteral("autor"), QStringLiteral("titulo"),
                                       QStringLiteral("rodape")};
} // namespace

CapaWidget::CapaWidget(SharedAssets assets, QWidget* parent)
    : PageView(parent), m_assets(std::move(assets)), m_imagem(new PictureBoxItem),
      m_crop(new CropButtonItem),
      m_badge(new LockBadgeItem(QStringLiteral("Capa bloqueada para edição"))),
      m_border(new DecorationItem(DecorationItem::Kind::Picture)), m_label(new CapaLabelTapItem) {
    // Stacking: border 0, picture 1, text fields 2, the words' tap target 2.5, overflow signs and
    // crop button 3, lock badge 4.
    m_border->setZValue(0);
    m_imagem->setZValue(1);
    m_label->setZValue(2.5); // above the texts, below the crop button
    // The tap target is added to the scene directly rather than registered, so it has no element
    // key of its own.
    pageScene()->addItem(m_label);
    m_crop->setZValue(3);
    m_badge->setZValue(4);
    registerElement(QStringLiteral("border_frame"), m_border);
    registerElement(QStringLiteral("capa_imagem"), m_imagem);
    registerElement(QStringLiteral("capa_imagem_crop"), m_crop);
    registerElement(QStringLiteral("lock_badge"), m_badge);

    for (int i = 0; i < 3; ++i) {
        auto* f = new PageTextField;
        f->setZValue(2);
        f->setUnderlineWhenFocused(true);
        f->setCaretColor(Qt::black);
        // The author is held to 1 line and the footer to 2; the title gets 0 and, with clipping
        // off below, may run past its box.
        f->setMaxLines(i == Autor ? 1 : i == Rodape ? 2 : 0);
        f->setClipToBox(i != Titulo);
        f->setShownLimits(kShownGrowing);
        f->onFocusIn = [this, i] {
            if (m_callbacks.onFieldFocus)
                m_callbacks.onFieldFocus(kWords[i]);
        };
        // Edits are dropped while the cover is locked or only shown. Each keystroke writes the
        // record, and relayoutAfterFrame folds all keystrokes of one frame into a single relayout.
        f->onEdited = [this, i](const QString& text) {
            if (!editavel())
                return;
            recordText(Campo(i)) = text; // the cover's texts are written in place
            relayoutAfterFrame();
        };
        registerField(kKeys[i], f);
        m_fields[i] = f;
        // The sign compares the text's height with what is shown: for the title that is
        // tituloMostrado, its room less the padding, not the field's own shown height. The third
        // value is always 0 here.
        auto* sign = new OverflowSignItem([this, f, i] {
            return OverflowSignItem::Extent{f->textHeight(),
                                            i == Titulo ? tituloMostrado() : f->shownHeight(), 0};
        });
        sign->setZValue(3);
        sign->setVisible(false);
        registerElement(kKeys[i] + QStringLiteral("_rolagem"), sign);
        m_signs[i] = sign;
    }

    m_imagem->onTap = [this] { tapImage(); };
    m_label->onTap = [this] { tapImage(); };
    m_crop->onPress = [this] {
        if (m_crop->isVisible() && m_callbacks.onEditImage)
            m_callbacks.onEditImage();
    };
    // Every item starts hidden; relayout shows each one once a cover arrives.
    for (QGraphicsItem* i : std::initializer_list<QGraphicsItem*>{
             m_imagem, m_crop, m_badge, m_border, m_label, m_fields[0], m_fields[1], m_fields[2]})
        i->setVisible(false);
}

// Nothing happens before the first layout or while the cover cannot be edited. With the position
// tools open and a framed (not full-screen) picture, the tap selects the picture through
// onFieldFocus("imagem"); otherwise it goes to onImageTap.
void CapaWidget::tapImage() {
    if (!editavel() || !m_layout)
        return;
    if (!m_layout->fullScreen && m_in.positionMode) {
        if (m_callbacks.onFieldFocus)
            m_callbacks.onFieldFocus(QStringLiteral("imagem"));
    } else if (m_callbacks.onImageTap) {
        m_callbacks.onImageTap();
    }
}

// Returns the record's own string for the field, so assigning to it writes straight into the
// shared cover record.
QString& CapaWidget::recordText(Campo campo) const {
    const CapaModel& c = *m_in.capa;
    return campo == Autor ? c.autor : campo == Titulo ? c.titulo : c.rodape;
}

// Inputs without a cover are ignored. For the first cover, the fields are styled by relayout
// before their texts go in. Later covers only compare texts, and any field that differs is synced
// after the frame rather than at once.
void CapaWidget::setInputs(Inputs inputs) {
    if (!inputs.capa)
        return;
    const bool first = !m_in.capa;
    m_in = std::move(inputs);
    if (first) {
        // Styled before their texts go in, the fields lay each text out once.
        relayout();
        for (int i = 0; i < 3; ++i)
            m_fields[i]->setTextKeepingCaret(recordText(Campo(i)));
    } else {
        bool differs = false;
        for (int i = 0; i < 3; ++i)
            differs = differs || m_fields[i]->text() != recordText(Campo(i));
        // However many setInputs calls arrive within a frame, only one syncFields is queued.
        if (differs && !m_syncPending) {
            m_syncPending = true;
            afterFrame([this] { syncFields(); });
        }
    }
    relayout();
}

void CapaWidget::syncFields() {
    // The flag is cleared first, so a difference found after this sync can queue another one.
    m_syncPending = false;
    if (!m_in.capa)
        return;
    for (int i = 0; i < 3; ++i)
        m_fields[i]->setTextKeepingCaret(recordText(Campo(i)));
    relayout();
}

// Many edits within one frame lead to a single relayout after it.
void CapaWidget::relayoutAfterFrame() {
    if (m_relayoutPending)
        return;
    m_relayoutPending = true;
    afterFrame([this] {
        m_relayoutPending = false;
        relayout();
    });
}

// Works from the template named by the record's templateId and touches every item. Without a cover
// it does nothing.
void CapaWidget::relayout() {
    if (!m_in.capa)
        return;
    const CapaModel& capa = *m_in.capa;
    const TemplateDefinition modelo = TemplateRegistry::getCapa(capa.templateId);
    m_layout = layoutCapa({.capa = capa, .modelo = modelo, .fonteCapa = m_in.fonteCapa});
    const CapaLayout& l = *m_layout;
    const bool edit = editavel();

    const std::array<const std::optional<TextBox>*, 3> boxes = {&l.autor, &l.titulo, &l.rodape};
    for (int i = 0; i < 3; ++i) {
        PageTextField* f = m_fields[i];
        const std::optional<TextBox>& box = *boxes[i];
        f->setVisible(box.has_value());
        m_signs[i]->setVisible(box.has_value());
        if (box)
            m_signs[i]->setBox(i == Titulo ? l.tituloEspaco : box->rect, m_in.modoEdicao);
        if (!box)
            continue;
        f->setStyle(box->style, box->fontUnits, box->rect, 2);
        f->setFieldState(m_in.modoEdicao, edit);
        // The shadow effect is created or removed only when the layout's shadow setting changes,
        // so an existing effect is kept across relayouts.
        if (l.shadow && !f->graphicsEffect()) {
            f->setGraphicsEffect(new PageShadowEffect(4));
        } else if (!l.shadow && f->graphicsEffect()) {
            f->setGraphicsEffect(nullptr);
        }
    }

    m_imagem->setVisible(true);
    m_imagem->setBox(l.imagem);
    m_imagem->setPicture(resolvePicturePath(capa.imagemUrl, m_in.baseDir),
                         l.fullScreen ? PictureBoxItem::Fit::Stretch
                                      : PictureBoxItem::Fit::Contain);
    // A capture goes to paper: an empty picture box draws nothing there.
    const QString label =
        !m_in.modoEdicao ? QString()
        : !edit          ? QStringLiteral("Capa bloqueada")
        : l.fullScreen   ? QStringLiteral("CLIQUE PARA ADICIONAR\nSUA XILOGRAVURA EM TELA CHEIA")
                         : QStringLiteral("CLIQUE PARA ADICIONAR\nSUA XILOGRAVURA");
    const QFont labelFont = pageFont(m_in.fonteCapa, 12, true);
    // The words are empty outside edit mode, "Capa bloqueada" when the cover is locked, and
    // otherwise the full-screen or framed invitation.
    m_imagem->setLabel(label, labelFont, 12, m_in.modoEdicao ? kText87 : QColor(Qt::black));
    m_imagem->setFramed(m_in.modoEdicao);
    m_imagem->setTappable(edit);
    // The words are shown (no picture) and tappable: they take their clicks above the texts.
    const bool wordsShown = edit && !m_imagem->hasPicture() && !label.isEmpty();
    // The target covers the wrapped words as measured in the label font, grown by 2 on every side
    // and cut to the picture box.
    if (wordsShown)
        m_label->setArea(QFontMetricsF(labelFont)
                             .boundingRect(l.imagem, Qt::AlignCenter | Qt::TextWordWrap, label)
                             .adjusted(-2, -2, 2, 2)
                             .intersected(l.imagem));
    m_label->setVisible(wordsShown);

    m_crop->setButton(l.imagemCrop.rect, 18);
    // The crop button needs an editable cover, a non-empty picture URL and the image-editing
    // feature.
    m_crop->setVisible(edit && !capa.imagemUrl.value_or(QString()).isEmpty() &&
                       m_in.featureImageEditing);

    // The border image is reloaded only when the border's visibility, its URL or the base
    // directory changes.
    const QString borderKey =
        QStringLiteral("%1|%2|%3")
            .arg(capa.mostrarBorda)
            .arg(capa.bordaUrl.value_or(QString()), m_in.baseDir.value_or(QString()));
    if (borderKey != m_borderKey) {
        m_borderKey = borderKey;
        m_border->setImage(loadBorder(*m_assets, capa.mostrarBorda, capa.bordaUrl, m_in.baseDir));
    }
    m_border->setBox(l.content);
    m_border->setVisible(true);

    m_badge->setBox(l.badge);
    m_badge->setVisible(m_in.modoEdicao && capa.isBloqueada());
}

// For example, a room 120 tall shows 118 of the title; a room under 2 tall shows 0.
double CapaWidget::tituloMostrado() const {
    // The title's text starts below its padding of 2.
    return m_layout ? std::max(0.0, m_layout->tituloEspaco.height() - 2) : 0;
}

// Hidden fields are skipped. The title's lines are counted against its shown room, starting 2
// above the document, while the author and footer use their own clipped boxes.
QList<TextoForaDaCaixa> CapaWidget::textosForaDaCaixa() const {
    QList<TextoForaDaCaixa> fora;
    for (int i : {int(Autor), int(Titulo), int(Rodape)}) {
        const PageTextField* f = m_fields[i];
        if (!f->isVisible())
            continue;
        // The title is not clipped: its lines past its room run over the footer or off the page.
        const int linhas =
            i == Titulo ? linesOutside(*f->document(), -2, tituloMostrado()) : f->linesOutsideBox();
        if (linhas > 0)
            fora.append({kWords[i], QString(), linhas});
    }
    return fora;
}

} // namespace trovaleza::pageviews
