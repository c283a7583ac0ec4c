// Password prompts and the guarded page deletion; the thumbnail strip.
#include "presentation/pages/editor/editor_cordel_page.h"

#include "core/log/log.h"

#include <QFrame>

namespace trovaleza {

QCoro::Task<bool> EditorCordelPage::verificarSenhaSeProtegido(QString mensagem) {
    (void)mensagem;
    // Without a password every guarded action may go on; with one, nothing goes on until the
    // prompt exists.
    co_return !cordel()->temSenhaProtecao();
}

QCoro::Task<bool> EditorCordelPage::tentarExcluirPagina(CordelPtr cordel, int indiceInterno) {
    (void)cordel;
    (void)indiceInterno;
    log::info(QStringLiteral("Exclusão de página ainda sem confirmação: nada excluído"));
    co_return false;
}

QGraphicsView* EditorCordelPage::buildFlexibleView(bool, QWidget*) {
    return nullptr;
}

void EditorCordelPage::updateFlexibleView(QGraphicsView*, bool, const CordelModel&, bool) {}

QWidget* EditorCordelPage::buildThumbnailStrip(Qt::Orientation axis, QWidget* parent) {
    auto* strip = new QFrame(parent);
    strip->setStyleSheet(QStringLiteral("QFrame { background: #F3EFEC; }"));
    if (axis == Qt::Vertical)
        strip->setFixedWidth(120);
    else
        strip->setFixedHeight(110);
    return strip;
}

void EditorCordelPage::updateThumbnailStrip(QWidget*) {}

} // namespace trovaleza
