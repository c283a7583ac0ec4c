// Exports that would print a text cut ask first: the app bar's export commands, the warning
// dialog with "Voltar" and "Exportar assim mesmo", and nothing asked when every text fits.
#include "presentation/dialogs/files/texto_cortado_dialog.h"
#include "presentation/pages/editor/editor_cordel_page_files.h"
#include "presentation/pages/editor/editor_page_fixture.h"
#include "presentation/widgets/editor_app_bar.h"

#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace trovaleza::test {
namespace {

TextoCortadoDialog* avisoAberto() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TextoCortadoDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

QPushButton* botao(QWidget* w, const QString& texto) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

QString versos(int n) {
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("Verso longo número %1").arg(i);
    return l.join(QLatin1Char('\n'));
}

class EditorCortesTest : public EditorPageTest {
protected:
    void abrir(CordelModel c) {
        c.path = QDir(tmp.path()).filePath(QStringLiteral("cortes.crd"));
        editor().carregado(c);
        open();
        EditorFilesPart::setSeams(*page, {.abrirPreviewPdf = [this](CordelPtr, TipoEnum t,
                                                                    std::optional<QByteArray>,
                                                                    std::optional<QByteArray>) {
                                              previews.push_back(t);
                                          }});
    }
    // The poet's way: the print button, then the command in its menu.
    void escolher(const QString& comando) {
        auto* imprimir = page->appBar()->findChild<QToolButton*>(QStringLiteral("imprimir"));
        ASSERT_NE(imprimir, nullptr);
        QTest::mouseClick(imprimir, Qt::LeftButton);
        QMenu* menu = page->appBar()->openMenu();
        ASSERT_NE(menu, nullptr);
        QAction* escolhida = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == comando)
                escolhida = a;
        ASSERT_NE(escolhida, nullptr) << comando.toStdString();
        escolhida->trigger();
        menu->close();
    }
    // The warning's sentences, once it shows.
    QString aviso() {
        TextoCortadoDialog* d = nullptr;
        if (!waitUntil([&] { return (d = avisoAberto()); }, 20000))
            return {};
        auto* lista = d->findChild<QLabel*>(QStringLiteral("TextoCortadoLista"));
        return lista ? lista->text() : QString();
    }
    void responder(const QString& botaoTexto) {
        TextoCortadoDialog* d = avisoAberto();
        ASSERT_NE(d, nullptr);
        QPushButton* b = botao(d, botaoTexto);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !avisoAberto(); }));
    }
    // Lets a command that was not asked about run to its end.
    void esperarFim() {
        ASSERT_TRUE(waitUntil([&] { return !page->isCapturing(); }, 20000));
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QTest::qWait(20);
        }
    }

    QTemporaryDir tmp;
    std::vector<TipoEnum> previews;
};

TEST_F(EditorCortesTest, InnerPagesAskAboutCutVersesAndGoBackOrExportAsTheyAre) {
    CordelModel c = cordelComPaginas(3);
    PaginaList paginas = *c.paginas;
    PaginaFields longa = *paginas[1];
    longa.texto = longa.conteudo = versos(60);
    paginas[1] = pagina(std::move(longa));
    c.paginas = std::make_shared<const PaginaList>(std::move(paginas));
    abrir(c);

    escolher(QStringLiteral("Gerar PDF do Miolo"));
    const QString frases = aviso();
    EXPECT_TRUE(frases.startsWith(QStringLiteral("• Página 2: os versos não cabem no espaço (")))
        << frases.toStdString();
    EXPECT_TRUE(frases.endsWith(QStringLiteral(" linhas ficam de fora)"))) << frases.toStdString();
    EXPECT_FALSE(frases.contains(QStringLiteral("Página 1")));
    saveScreenshot(avisoAberto(), QStringLiteral("aviso_texto_cortado"));
    responder(QStringLiteral("Voltar"));
    esperarFim();
    EXPECT_TRUE(previews.empty()) << "going back writes nothing";

    escolher(QStringLiteral("Gerar PDF do Miolo"));
    EXPECT_FALSE(aviso().isEmpty());
    responder(QStringLiteral("Exportar assim mesmo"));
    ASSERT_TRUE(waitUntil([&] { return !previews.empty(); }, 20000));
    EXPECT_EQ(previews, std::vector<TipoEnum>{TipoEnum::conteudo});

    // The cover sheet lays out the covers, whose texts fit: nothing is asked.
    escolher(QStringLiteral("Gerar PDF da Capa"));
    ASSERT_TRUE(waitUntil([&] { return previews.size() == 2; }, 20000));
    EXPECT_EQ(previews[1], TipoEnum::capa);
    EXPECT_EQ(avisoAberto(), nullptr);
}

TEST_F(EditorCortesTest, EbooksAskAboutWhatTheCoverPicturesCut) {
    CordelModel c = cordelComPaginas(1);
    ContraCapaFields contra = *c.contraCapa;
    QStringList bio;
    for (int i = 1; i <= 13; ++i)
        bio << QStringLiteral("Nasceu no sertão do Cariri, linha %1").arg(i);
    contra.biografia = bio.join(QLatin1Char('\n'));
    c.contraCapa = std::make_shared<const ContraCapaModel>(std::move(contra));
    abrir(c);

    // The e-book PDF shows the editor's picture of the back cover: the view's cut is the one.
    escolher(QStringLiteral("PDF Ebook"));
    const QString frases = aviso();
    EXPECT_TRUE(
        frases.startsWith(QStringLiteral("• Contra-capa: a biografia não cabe no espaço (")))
        << frases.toStdString();
    EXPECT_EQ(frases.count(QLatin1Char('\n')), 0) << "one sentence: " << frases.toStdString();
    EXPECT_FALSE(page->isCapturing()) << "asked after the pictures were taken";
    responder(QStringLiteral("Exportar assim mesmo"));
    ASSERT_TRUE(waitUntil([&] { return !previews.empty(); }, 20000));
    EXPECT_EQ(previews[0], TipoEnum::ebook);

    // The EPUB carries the same picture; going back writes no file.
    escolher(QStringLiteral("EPUB Ebook"));
    EXPECT_TRUE(aviso().contains(QStringLiteral("Contra-capa: a biografia")));
    responder(QStringLiteral("Voltar"));
    esperarFim();
    QDirIterator epubs(tmp.path(), {QStringLiteral("*.epub")}, QDir::Files,
                       QDirIterator::Subdirectories);
    EXPECT_FALSE(epubs.hasNext());
}

} // namespace
} // namespace trovaleza::test
