// Opening and saving, autosave, exports, papiro mode, pictures and the metadata dialog.
#include "presentation/pages/editor/editor_cordel_page.h"

#include "core/log/log.h"

#include <QPlainTextEdit>

namespace trovaleza {

namespace {
void unavailable(const char* what) {
    log::info(QStringLiteral("Ação do editor ainda indisponível"), QString::fromLatin1(what));
}
} // namespace

QCoro::Task<> EditorCordelPage::abrirCrd() {
    unavailable("abrir");
    co_return;
}
QCoro::Task<> EditorCordelPage::salvarCrd() {
    unavailable("salvar");
    co_return;
}
QCoro::Task<> EditorCordelPage::salvarComoCrd() {
    unavailable("salvar como");
    co_return;
}
void EditorCordelPage::restartAutosave() {}
void EditorCordelPage::cancelAutosave() {}
QCoro::Task<> EditorCordelPage::gerarPdfCapa(CordelPtr) {
    unavailable("pdf da capa");
    co_return;
}
QCoro::Task<> EditorCordelPage::gerarPdfMiolo(CordelPtr) {
    unavailable("pdf do miolo");
    co_return;
}
QCoro::Task<> EditorCordelPage::exportarEbookPdf(CordelPtr) {
    unavailable("pdf ebook");
    co_return;
}
QCoro::Task<> EditorCordelPage::exportarEbookEpub(CordelPtr) {
    unavailable("epub");
    co_return;
}
QCoro::Task<> EditorCordelPage::entrarModoPapiro(CordelPtr) {
    setPapiroMode(true);
    co_return;
}
QCoro::Task<> EditorCordelPage::retornarModoConvencional(CordelPtr) {
    setPapiroMode(false);
    co_return;
}
QWidget* EditorCordelPage::buildPapiroView(QWidget* parent) {
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(QStringLiteral("PapiroView"));
    view->setReadOnly(true);
    return view;
}
void EditorCordelPage::updatePapiroView(QWidget*) {}
QCoro::Task<> EditorCordelPage::selecionarImagemCapa() {
    unavailable("imagem da capa");
    co_return;
}
QCoro::Task<> EditorCordelPage::selecionarImagem(bool) {
    unavailable("imagem da contracapa");
    co_return;
}
QCoro::Task<> EditorCordelPage::selecionarImagemPagina(int) {
    unavailable("imagem da página");
    co_return;
}
QCoro::Task<> EditorCordelPage::editarImagem(QString) {
    unavailable("editar imagem");
    co_return;
}
QCoro::Task<> EditorCordelPage::editarImagemPagina(int, QString) {
    unavailable("editar imagem da página");
    co_return;
}
QCoro::Task<> EditorCordelPage::abrirDialogoMetadados(CordelPtr) {
    unavailable("dados do cordel");
    co_return;
}

} // namespace trovaleza
