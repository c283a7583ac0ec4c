// The page content of each card: which page view shows which page, and what it is given.
#include "presentation/widgets/visualizador_paginado.h"

#include "presentation/widgets/cordel_context_menu.h"
#include "presentation/widgets/page_views/page_view.h"
#include "presentation/widgets/page_views/pagina_widget.h"

#include <QGraphicsView>

namespace trovaleza {

using pageviews::PageView;
using pageviews::PaginaWidget;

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

QGraphicsView* VisualizadorPaginado::makePageView(int index, QWidget* parent) {
    const QString kind = contentKind(index);
    PageView* view = nullptr;
    if (kind == QLatin1String("pagina")) {
        auto* pagina = new PaginaWidget(parent);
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
        cb.onFieldFocus = [this, inner](const QString& word) {
            if (m_callbacks.onFieldSelected)
                m_callbacks.onFieldSelected(QStringLiteral("pagina_") + word, inner);
        };
        cb.sendTitulo = [this](AtualizarTituloPagina e) {
            if (m_callbacks.sendTitulo)
                m_callbacks.sendTitulo(std::move(e));
        };
        cb.sendTexto = [this](AtualizarTextoPagina e) {
            if (m_callbacks.sendTexto)
                m_callbacks.sendTexto(std::move(e));
        };
        pagina->setCallbacks(std::move(cb));
        view = pagina;
    } else {
        // Covers keep an empty page until their views exist.
        view = new PageView(parent);
    }
    view->setAutoFit(false);
    view->setContextMenuHook([](pageviews::PageTextField& field, const QPoint& screenPos) {
        CordelContextMenu::builder(field, screenPos);
    });
    return view;
}

void VisualizadorPaginado::updatePageView(int index, QGraphicsView* view) {
    auto* page = static_cast<PageView*>(view);
    page->setCardColor(cardColor());
    const CordelModel& c = *m_in.cordel;
    if (auto* pagina = qobject_cast<PaginaWidget*>(view)) {
        const int inner = index - 1;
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

QImage VisualizadorPaginado::capturePageView(int index, double scale) const {
    const auto* view = static_cast<const PageView*>(pageView(index));
    if (!view)
        return {};
    return view->capture(scale, cardColor());
}

} // namespace trovaleza
