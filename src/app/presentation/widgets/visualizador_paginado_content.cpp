// The page content of each card: which page view shows which page, and what it is given.
#include "presentation/widgets/visualizador_paginado.h"

#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QPainter>

namespace trovaleza {

QGraphicsView* VisualizadorPaginado::makePageView(int index, QWidget* parent) {
    auto* view = new QGraphicsView(parent);
    auto* scene = new QGraphicsScene(QRectF(0, 0, kPageWidth, kPageHeight), view);
    view->setScene(scene);
    auto* label = scene->addSimpleText(QString());
    label->setPos(24, 24);
    view->setProperty("pageIndex", index);
    return view;
}

void VisualizadorPaginado::updatePageView(int index, QGraphicsView* view) {
    const int n = pageCount() - 2;
    const QString name = index == 0       ? QStringLiteral("Capa")
                         : index == n + 1 ? QStringLiteral("Contracapa")
                                          : QStringLiteral("Página %1").arg(index);
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            t->setText(name);
}

QImage VisualizadorPaginado::capturePageView(int index, double scale) const {
    const QGraphicsView* view = pageView(index);
    if (!view)
        return {};
    QImage image(QSize(qRound(kPageWidth * scale), qRound(kPageHeight * scale)),
                 QImage::Format_ARGB32);
    image.fill(cardColor());
    QPainter p(&image);
    view->scene()->render(&p, QRectF(QPointF(0, 0), image.size()),
                          QRectF(0, 0, kPageWidth, kPageHeight));
    return image;
}

} // namespace trovaleza
