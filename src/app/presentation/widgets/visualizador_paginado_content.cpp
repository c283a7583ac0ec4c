// The page content of each card: which page view shows which page, and what it is given.
#include "presentation/widgets/visualizador_paginado.h"

#include "presentation/widgets/cordel_context_menu.h"
#include "presentation/widgets/page_views/capa_widget.h"
#include "presentation/widgets/page_views/contra_capa_widget.h"
#include "presentation/widgets/page_views/page_view.h"
#include "presentation/widgets/page_views/pagina_widget.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScopeGuard>

namespace trovaleza {

using pageviews::CapaWidget;
using pageviews::ContraCapaWidget;
using pageviews::PageView;
using pageviews::PaginaWidget;

// Index 0 is the cover and n + 1 the back cover; every other index counts as "pagina". With three
// inner pages, 0 is the cover, 1..3 are pages and 4 is the back cover. Either cover is "_flexivel"
// only when its tipoDiagramacao is "flexivel".
QString VisualizadorPaginado::contentKind(int index) const {
    const CordelModel& c = *m_in.cordel;
    const int n = static_cast<int>(c.paginas->size());
    if (index == 0)
        return c.capa->tipoDiagramacao == QLatin1String("flexivel")
                   ? QStringLiteral("capa_flexivel")
                   : QStringLiteral("capa");
    if (index == n + 1)
        return c.contraCapa->tipoDiagramacao == QLatin1String("flexivel")
                   ? QStringLiteral("contracapa_flexivel")
                   : QStringLiteral("contracapa");
    return QStringLiteral("pagina");
}

// The tap and focus lambdas look up m_callbacks only when they fire. sendTitulo and sendTexto are
// copied into the view now, so a view keeps the edit callbacks it was built with.
QGraphicsView* VisualizadorPaginado::makePageView(int index, QWidget* parent) {
    const QString kind = contentKind(index);
    PageView* view = nullptr;
    if (kind == QLatin1String("pagina")) {
        auto* pagina = new PaginaWidget(parent);
        // Global index 1 is inner page 0, since the cover takes global index 0.
        const int inner = index - 1;
        PaginaWidget::Callbacks cb;
        cb.onImageTap = [this, inner] {
            if (m_callbacks.onPickPageImage)
                m_callbacks.onPickPageImage(inner);
        };
        cb.onEditImage = [this, inner] {
            if (m_callbacks.onEditPageImage)
                m_callbacks.onEditPageImage(inner);
        };
        // Field keys get the kind's prefix. A word w focused on inner page 2 is reported as
        // ("pagina_" + w, 2).
        cb.onFieldFocus = [this, inner](const QString& word) {
            if (m_callbacks.onFieldSelected)
                m_callbacks.onFieldSelected(QStringLiteral("pagina_") + word, inner);
        };
        // The edits go straight to the editor's store, with no layer of the carousel between.
        cb.sendTitulo = m_callbacks.sendTitulo;
        cb.sendTexto = m_callbacks.sendTexto;
        pagina->setCallbacks(std::move(cb));
        view = pagina;
    } else if (kind == QLatin1String("capa")) {
        auto* capa = new CapaWidget(m_assets, parent);
        CapaWidget::Callbacks cb;
        cb.onImageTap = [this] {
            if (m_callbacks.onPickCoverImage)
                m_callbacks.onPickCoverImage();
        };
        cb.onEditImage = [this] {
            if (m_callbacks.onEditCoverImage)
                m_callbacks.onEditCoverImage();
        };
        cb.onFieldFocus = [this](const QString& word) {
            if (m_callbacks.onFieldSelected)
                m_callbacks.onFieldSelected(QStringLiteral("capa_") + word, 0);
        };
        capa->setCallbacks(std::move(cb));
        view = capa;
    } else if (kind == QLatin1String("contracapa")) {
        auto* contra = new ContraCapaWidget(m_assets, parent);
        ContraCapaWidget::Callbacks cb;
        cb.onLogoTap = [this] {
            if (m_callbacks.onPickLogo)
                m_callbacks.onPickLogo();
        };
        cb.onApoioTap = [this] {
            if (m_callbacks.onPickSupportImage)
                m_callbacks.onPickSupportImage();
        };
        cb.onEditLogo = [this] {
            if (m_callbacks.onEditLogo)
                m_callbacks.onEditLogo();
        };
        cb.onEditApoio = [this] {
            if (m_callbacks.onEditSupportImage)
                m_callbacks.onEditSupportImage();
        };
        cb.onFieldFocus = [this](const std::optional<QString>& word) {
            // No word (a picture picker is about to open): nothing to select.
            if (word && m_callbacks.onFieldSelected)
                m_callbacks.onFieldSelected(QStringLiteral("contracapa_") + *word, pageCount() - 2);
        };
        contra->setCallbacks(std::move(cb));
        view = contra;
    } else {
        // Only the two flexible kinds reach here; `capa` tells the maker whether the view is for
        // the cover or the back cover.
        const bool capa = kind == QLatin1String("capa_flexivel");
        QGraphicsView* flexible =
            m_callbacks.makeFlexibleView ? m_callbacks.makeFlexibleView(capa, parent) : nullptr;
        // A flexible view that is not a PageView goes back as it is. It skips the auto-fit switch
        // and the context menu hook below, since those are PageView calls.
        if (flexible && !qobject_cast<PageView*>(flexible))
            return flexible;
        // An empty page until the flexible view exists.
        view = flexible ? static_cast<PageView*>(flexible) : new PageView(parent);
    }
    // Auto-fit is off because the carousel scales each view itself: the card's fit scale times the
    // shared zoom.
    view->setAutoFit(false);
    // Right clicks on a text field of the page open the booklet's context menu at the click's
    // screen position.
    view->setContextMenuHook([](pageviews::PageTextField& field, const QPoint& screenPos) {
        CordelContextMenu::builder(field, screenPos);
    });
    return view;
}

// Flexible kinds only get the card colour when they are a PageView. The rest of their content
// comes from updateFlexibleView, given the booklet and the edit mode. The other kinds are filled
// from the booklet by their own type.
void VisualizadorPaginado::updatePageView(int index, QGraphicsView* view) {
    const CordelModel& c = *m_in.cordel;
    const QString kind = contentKind(index);
    if (kind.endsWith(QLatin1String("_flexivel"))) {
        if (auto* page = qobject_cast<PageView*>(view))
            page->setCardColor(cardColor());
        if (m_callbacks.updateFlexibleView)
            m_callbacks.updateFlexibleView(view, kind == QLatin1String("capa_flexivel"), c,
                                           m_in.modoEdicao);
        return;
    }
    // Kinds without "_flexivel" were built by makePageView as CapaWidget, ContraCapaWidget or
    // PaginaWidget, all PageViews. That is why this cast does not check.
    auto* page = static_cast<PageView*>(view);
    page->setCardColor(cardColor());
    if (auto* capa = qobject_cast<CapaWidget*>(view)) {
        CapaWidget::Inputs in;
        in.capa = c.capa;
        in.baseDir = c.baseDir;
        in.modoEdicao = m_in.modoEdicao;
        in.fonteCapa = c.fonteCapa;
        in.positionMode = m_in.positionMode;
        in.featureImageEditing = m_in.featureImageEditing;
        capa->setInputs(std::move(in));
        return;
    }
    if (auto* contra = qobject_cast<ContraCapaWidget*>(view)) {
        ContraCapaWidget::Inputs in;
        in.contraCapa = c.contraCapa;
        in.baseDir = c.baseDir;
        in.modoEdicao = m_in.modoEdicao;
        in.fonteContraCapa = c.fonteContraCapa;
        in.positionMode = m_in.positionMode;
        // The back cover is given the cover's image margin percentage, not one of its own.
        in.margemCapaPercent = c.capa->imagemMargemPercent;
        in.featureImageEditing = m_in.featureImageEditing;
        contra->setInputs(std::move(in));
        return;
    }
    if (auto* pagina = qobject_cast<PaginaWidget*>(view)) {
        const int inner = index - 1;
        // An index that maps outside the inner pages leaves the view as it was.
        if (inner < 0 || inner >= c.paginas->size())
            return;
        PaginaWidget::Inputs in;
        in.pagina = c.paginas->at(inner);
        in.indice = inner;
        in.baseDir = c.baseDir;
        in.modoEdicao = m_in.modoEdicao;
        in.fonteMiolo = c.fonteMiolo;
        in.marginLeftPercent = c.pageMarginLeftPercent;
        in.marginTopPercent = c.pageMarginTopPercent;
        in.featureImageEditing = m_in.featureImageEditing;
        pagina->setInputs(std::move(in));
    }
}

std::unique_ptr<QGraphicsView> VisualizadorPaginado::makeCaptureView(int index,
                                                                     const CordelPtr& cordel) {
    // A null booklet or an index outside 0..n+1 gives null. That includes the add card, which sits
    // one past the back cover.
    if (!cordel || index < 0 || index > int(cordel->paginas->size()) + 1)
        return nullptr;
    // The views are made from the carousel's inputs: for this one, those of the capture.
    Inputs saved = m_in;
    // The scope guard puts the carousel's own inputs back on every way out of this function. The
    // page views built for this capture read the swapped inputs only while it runs.
    const auto restore = qScopeGuard([&] { m_in = std::move(saved); });
    m_in.cordel = cordel;
    // With editing and position mode off, the view shows no editing chrome, as the page goes to
    // paper.
    m_in.modoEdicao = false;
    m_in.positionMode = false;
    // With no parent, the unique_ptr alone owns the view, and it is never placed in a card.
    std::unique_ptr<QGraphicsView> view(makePageView(index, nullptr));
    if (view)
        updatePageView(index, view.get());
    return view;
}

QImage VisualizadorPaginado::capturePageView(int index, double scale) const {
    // pageView builds the card of the index when it is away from the screen, so a capture can cost
    // one card build.
    const QGraphicsView* view = pageView(index);
    if (!view)
        return {};
    // A PageView draws itself at `scale` over the card colour.
    if (const auto* page = qobject_cast<const PageView*>(view))
        return page->capture(scale, cardColor());
    // Another view (the flexible one): its scene drawn the same way.
    QImage image(QSize(qRound(kPageWidth * scale), qRound(kPageHeight * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(cardColor());
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The scene's page box (0, 0, kPageWidth, kPageHeight) is stretched over the whole image. A
    // scene drawn outside that box is clipped.
    view->scene()->render(&painter, QRectF(QPointF(0, 0), image.size()),
                          QRectF(0, 0, kPageWidth, kPageHeight));
    return image;
}

} // namespace trovaleza
