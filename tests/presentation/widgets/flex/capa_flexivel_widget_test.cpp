// The flexible cover view: geometry, row and block controls, the split drag, typing in place,
// pictures through the resolver and the file-dialog seam, locked and capture rendering.

#include "presentation/widgets/page_views/capa_flexivel_widget.h"

#include "data/models/capa_bloco_model.h"
#include "presentation/support/fake_file_chooser.h"
#include "presentation/support/widget_support.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace trovaleza::pageviews;
using namespace trovaleza::test;

namespace {

// Builds a text block at size 16. Only a flex other than 1 goes through copyWith, so a default
// block is returned exactly as novoTexto made it.
CapaBlocoPtr texto(const QString& t, qint64 flex = 1) {
    auto b = CapaBlocoModel::novoTexto(t, 16);
    return flex == 1 ? b : b->copyWith({.flex = flex});
}
// Builds a picture block whose height may be unset; an unset height is laid out as 180, as the
// layout test checks. Flex and url always go through copyWith, and with no url the block has no
// picture.
CapaBlocoPtr imagem(std::optional<double> altura, qint64 flex = 1,
                    std::optional<QString> url = std::nullopt) {
    auto b = CapaBlocoModel::novaImagem(altura);
    return b->copyWith({.flex = flex, .imagemUrl = url});
}

// A view on screen with its row changes recorded and fed back, as the store does.
struct FlexFixture {
    // The window is the view's Qt parent, so the view is deleted along with the fixture.
    QWidget window;
    CapaFlexivelWidget* view;
    // Every list handed to onRowsChanged is kept here in order, so sent.back() is the newest
    // change.
    std::vector<LinhasFlexiveis> sent;
    FakeFileChooser files;
    // While this is true, each change is applied back to the view. Tests that turn it off keep the
    // view on its own inputs.
    bool feedBack = true;

    // The callbacks are installed before the first setInputs, and the window must be exposed
    // before any test runs, so that scene-to-viewport mapping uses real geometry.
    explicit FlexFixture(LinhasFlexiveis linhas, bool modoEdicao = true, bool bloqueada = false) {
        applyTheme();
        window.resize(340, 480);
        view = new CapaFlexivelWidget(test::sourceAssets(), &window);
        view->resize(window.size());
        CapaFlexivelWidget::Callbacks cb;
        // The change is recorded at once. It reaches the view only through a zero-delay timer,
        // after the current event returns, which is why tests call settle() before relying on the
        // new rows.
        cb.onRowsChanged = [this](const LinhasFlexiveis& l) {
            sent.push_back(l);
            if (feedBack) {
                auto in = view->inputs();
                in.linhas = l;
                // Later, as a store's published state arrives.
                QTimer::singleShot(0, view, [this, in] { view->setInputs(in); });
            }
        };
        // The fake chooser returns whatever answer() last set and records each request as text,
        // which tests compare later.
        cb.pickImage = [this] {
            return files.openFile(view, QStringLiteral("Selecionar imagem"),
                                  CapaFlexivelWidget::kImageExtensions);
        };
        view->setCallbacks(cb);
        CapaFlexivelWidget::Inputs in;
        in.linhas = std::move(linhas);
        in.modoEdicao = modoEdicao;
        in.isBloqueada = bloqueada;
        // The border is on, so the border-on paddings and the frame element apply by default.
        in.mostrarBorda = true;
        view->setInputs(in);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Maps a point in scene units to viewport pixels; every synthetic mouse event is aimed through
    // this.
    QPoint at(const QPointF& scenePoint) const { return view->mapFromScene(scenePoint); }
    // `buttons` is the state held during the event and `button` is the one that changed. sendEvent
    // delivers synchronously, so the view's handlers have run before this returns.
    void mouse(QEvent::Type type, const QPointF& scenePoint, Qt::MouseButtons buttons,
               Qt::MouseButton button = Qt::NoButton) {
        const QPointF local = at(scenePoint);
        QMouseEvent e(type, local, view->viewport()->mapToGlobal(local), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    // A move with no button at the element's centre is what makes a row or block count as hovered
    // and shows its controls.
    void hover(const QString& key) {
        mouse(QEvent::MouseMove, view->element(key).rect.center(), Qt::NoButton);
    }
    // A press and a release at the same centre; the release carries no held buttons.
    void click(const QString& key) {
        const QPointF c = view->element(key).rect.center();
        mouse(QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, c, Qt::NoButton, Qt::LeftButton);
    }
    // 20 ms of event loop lets the zero-delay feedback timers run.
    void settle() { QTest::qWait(20); }
};

TEST(FlexLayout, PaddingsAndMarginsFollowTheBorderSwitch) {
    LinhasFlexiveis linhas{CapaLinhaModel::simples(imagem(std::nullopt))};
    struct Case {
        bool borda;
        double margem;
        QMarginsF padding; // left, top, right, bottom
    };
    // With the border on: a 5% margin and paddings of 10, 22, 10 and 18. With it off: no margin
    // and paddings of 6, 12, 6 and 10.
    for (const Case& c : {Case{true, 5, {10, 22, 10, 18}}, Case{false, 0, {6, 12, 6, 10}}}) {
        const auto l = layoutCapaFlexivel(
            {.linhas = linhas, .mostrarBorda = c.borda, .margemPercent = c.margem});
        // For example, margin 5 gives mx = kPageWidth * 0.05, and the frame's width is the page
        // width less 2 * mx.
        const double mx = kPageWidth * c.margem / 100, my = kPageHeight * c.margem / 100;
        EXPECT_NEAR(l.frame.left(), mx, 1e-9);
        EXPECT_NEAR(l.frame.top(), my, 1e-9);
        EXPECT_NEAR(l.frame.width(), kPageWidth - 2 * mx, 1e-9);
        EXPECT_NEAR(l.content.left() - l.frame.left(), c.padding.left(), 1e-9);
        EXPECT_NEAR(l.content.top() - l.frame.top(), c.padding.top(), 1e-9);
        EXPECT_NEAR(l.frame.right() - l.content.right(), c.padding.right(), 1e-9);
        EXPECT_NEAR(l.frame.bottom() - l.content.bottom(), c.padding.bottom(), 1e-9);
        ASSERT_EQ(l.linhas.size(), 1);
        EXPECT_EQ(l.linhas[0].blocos[0].rect.height(), 180) << "no height: 180";
        EXPECT_EQ(l.linhas[0].rect.width(), l.content.width());
    }
}

TEST(FlexLayout, SharesOfTwoBlockRows) {
    struct Case {
        qint64 left, right;
        int share;
    };
    // flexShare is the left block's percentage, clamped to between 20 and 80. For example, 1/9 is
    // 10% raw but gives 20, 9/1 gives 80, 30/70 gives 30 as is, and 0/0 falls back to 50.
    for (const Case& c :
         {Case{1, 1, 50}, Case{1, 9, 20}, Case{9, 1, 80}, Case{0, 0, 50}, Case{30, 70, 30}}) {
        SCOPED_TRACE(testing::Message() << c.left << "/" << c.right);
        EXPECT_EQ(flexShare(c.left, c.right), c.share);
        LinhasFlexiveis linhas{CapaLinhaModel::dupla(imagem(100, c.left), imagem(100, c.right))};
        for (bool edit : {true, false}) {
            const auto l = layoutCapaFlexivel({.linhas = linhas, .editavel = edit});
            const auto& row = l.linhas[0];
            // The gap between the two blocks is 14 while editing and 8 otherwise. With share 30,
            // the left block gets 0.3 * (content width − gap) and the right block gets the rest.
            const double gap = edit ? 14 : 8;
            const double avail = l.content.width() - gap;
            EXPECT_NEAR(row.blocos[0].rect.width(), avail * c.share / 100.0, 1e-9);
            EXPECT_NEAR(row.blocos[1].rect.width(), avail * (100 - c.share) / 100.0, 1e-9);
            EXPECT_NEAR(row.blocos[1].rect.left() - row.blocos[0].rect.right(), gap, 1e-9);
            // The split handle exists only in an editable layout.
            EXPECT_EQ(row.handle.has_value(), edit);
        }
    }
}

TEST(FlexLayout, RowsStackWithTheirSpacingAndSkipEmptyRowsAndExtraBlocks) {
    // This row has three blocks and vertical spacing 7. Only the first two are laid out, so the
    // row is 80 tall (the taller of 60 and 80), not 200.
    auto tres = CapaLinhaModel::dupla(imagem(60), imagem(80));
    tres = tres->copyWith({.blocos = QList<CapaBlocoPtr>{imagem(60), imagem(80), imagem(200)},
                           .espacamentoVertical = 7});
    // A row with no blocks is skipped, so three input rows give two laid-out rows.
    auto vazia = CapaLinhaModel::simples(imagem(50))->copyWith({.blocos = QList<CapaBlocoPtr>{}});
    LinhasFlexiveis linhas{tres, vazia, CapaLinhaModel::simples(texto(QStringLiteral("a")))};
    const auto l = layoutCapaFlexivel({.linhas = linhas, .fonte = QStringLiteral("Trovaleza")});
    ASSERT_EQ(l.linhas.size(), 2);
    EXPECT_EQ(l.linhas[0].blocos.size(), 2) << "only the first two blocks are drawn";
    EXPECT_EQ(l.linhas[0].rect.height(), 80) << "top-aligned, as tall as the tallest";
    EXPECT_NEAR(l.linhas[1].rect.top(), l.linhas[0].rect.bottom() + 7, 1e-9);
    EXPECT_GT(l.linhas[1].rect.height(), 10);
    // With the border on, a text field sits 14 in from its block's left edge.
    EXPECT_NEAR(l.linhas[1].blocos[0].fieldRect.left() - l.linhas[1].blocos[0].rect.left(), 14,
                1e-9)
        << "text side padding with the border on";
}

TEST(FlexView, PictureHeightButtonsClamp) {
    struct Case {
        std::optional<double> altura;
        double delta;
        double expected;
    };
    // Heights step by 15 within 40..510, and an unset height starts from 180. Traces: 180+15 =
    // 195, 180−15 = 165, 45−15 = 30 clamped up to 40, 500+15 = 515 clamped down to 510. At 510,
    // the press still sends one list with 510 unchanged.
    for (const Case& c : {Case{std::nullopt, 15, 195}, Case{std::nullopt, -15, 165},
                          Case{45, -15, 40}, Case{500, 15, 510}, Case{510, 15, 510}}) {
        auto bloco = imagem(c.altura);
        FlexFixture f({CapaLinhaModel::simples(bloco)});
        // Element keys are a prefix plus the block id; the buttons and the label add suffixes to
        // this key.
        const QString key = QStringLiteral("bloco_img_") + bloco->id;
        f.hover(key);
        ASSERT_EQ(f.view->hoveredBlocoId(), bloco->id);
        const QString button =
            key + (c.delta > 0 ? QStringLiteral("_mais") : QStringLiteral("_menos"));
        ASSERT_TRUE(f.view->element(button).visible);
        EXPECT_EQ(f.view->element(key + QStringLiteral("_altura")).text,
                  QStringLiteral("%1px").arg(qint64(c.altura.value_or(180))));
        EXPECT_FALSE(f.view->element(key + QStringLiteral("_trocar")).exists) << "no picture yet";
        f.click(button);
        ASSERT_EQ(f.sent.size(), 1u);
        // The change rebuilds the height, but the block id and the row id must carry over to the
        // sent list.
        EXPECT_EQ(f.sent[0][0]->blocos[0]->altura, c.expected);
        EXPECT_EQ(f.sent[0][0]->blocos[0]->id, bloco->id);
        EXPECT_EQ(f.sent[0][0]->id, f.view->inputs().linhas[0]->id);
    }
}

TEST(FlexView, MovingAndDeletingRows) {
    auto a = CapaLinhaModel::simples(imagem(60));
    auto b = CapaLinhaModel::simples(imagem(60));
    auto c = CapaLinhaModel::simples(imagem(60));
    FlexFixture f({a, b, c});
    const auto key = [](const CapaLinhaPtr& l, const char* what) {
        return QStringLiteral("linha_") + l->id + QLatin1Char('_') + QLatin1String(what);
    };
    f.hover(QStringLiteral("linha_") + a->id);
    EXPECT_TRUE(f.view->element(key(a, "subir")).visible);
    // Controls appear only for the hovered row. At the ends of the list they are shown but
    // disabled.
    EXPECT_FALSE(f.view->element(key(a, "subir")).enabled) << "first row cannot go up";
    EXPECT_FALSE(f.view->element(key(b, "subir")).visible) << "only the hovered row's controls";
    f.hover(QStringLiteral("linha_") + c->id);
    EXPECT_FALSE(f.view->element(key(c, "descer")).enabled) << "last row cannot go down";
    // A click on a disabled control must send nothing.
    f.click(key(c, "descer"));
    EXPECT_TRUE(f.sent.empty());
    f.hover(QStringLiteral("linha_") + b->id);
    EXPECT_EQ(f.view->element(key(b, "subir")).tooltip, QStringLiteral("Subir linha"));
    f.click(key(b, "subir"));
    ASSERT_EQ(f.sent.size(), 1u);
    // "Subir" on the middle row swaps it with the row above.
    EXPECT_EQ(f.sent[0], (LinhasFlexiveis{b, a, c}));
    // Settling first lets the sent order become the view's inputs. Without it, the direct calls
    // below would start from the old order.
    f.settle();
    // An offset of 1 moves b from index 0 down to index 1.
    f.view->moverLinha(b->id, 1);
    EXPECT_EQ(f.sent.back(), (LinhasFlexiveis{a, b, c}));
    f.settle();
    f.view->excluirLinha(a->id);
    EXPECT_EQ(f.sent.back(), (LinhasFlexiveis{b, c}));
}

TEST(FlexView, TheOnlyRowCannotMoveAndDeletingItShowsTheEmptyText) {
    auto only = CapaLinhaModel::simples(imagem(60));
    FlexFixture f({only});
    const QString row = QStringLiteral("linha_") + only->id;
    f.hover(row);
    EXPECT_FALSE(f.view->element(row + QStringLiteral("_subir")).enabled);
    EXPECT_FALSE(f.view->element(row + QStringLiteral("_descer")).enabled);
    EXPECT_TRUE(f.view->element(row + QStringLiteral("_excluir")).enabled);
    EXPECT_FALSE(f.view->element(QStringLiteral("flex_vazio")).exists);
    // Deleting the only row is allowed and sends an empty list. Once that list comes back, the
    // view shows the italic empty text.
    f.click(row + QStringLiteral("_excluir"));
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_TRUE(f.sent[0].isEmpty());
    f.settle();
    EXPECT_EQ(f.view->element(QStringLiteral("flex_vazio")).text, kFlexEmptyText);
    EXPECT_TRUE(f.view->element(QStringLiteral("flex_vazio")).font.italic());
}

TEST(FlexView, SplitDragFollowsTheDragFromItsStart) {
    auto left = imagem(100);
    auto right = imagem(100);
    auto extra = imagem(100);
    // A third block is kept in the input so the drag's output can be seen to drop it.
    auto row = CapaLinhaModel::dupla(left, right)
                   ->copyWith({.blocos = QList<CapaBlocoPtr>{left, right, extra}});
    auto other = CapaLinhaModel::simples(imagem(50));
    FlexFixture f({row, other});
    const QString handle = QStringLiteral("linha_") + row->id + QStringLiteral("_split");
    ASSERT_TRUE(f.view->element(handle).visible);
    EXPECT_EQ(f.view->element(handle).cursor, Qt::SplitHCursor);
    const double W = f.view->currentLayout().linhas[0].rect.width();
    // A slow drag: many moves of a tenth of a percent each still add up.
    const QPointF start = f.view->element(handle).rect.center();
    // The drag is measured from this press point. Thirty moves of 0.1% of the row width each add
    // up to 3%, so 50/50 becomes 53/47; per-move rounding would lose each step.
    f.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 30; ++i)
        f.mouse(QEvent::MouseMove, start + QPointF(W * 0.001 * i, 0), Qt::LeftButton);
    f.settle();
    ASSERT_FALSE(f.sent.empty());
    const LinhasFlexiveis last = f.sent.back();
    ASSERT_EQ(last[0]->blocos.size(), 2) << "a three-block row keeps the first two";
    EXPECT_EQ(last[0]->blocos[0]->flex, 53);
    EXPECT_EQ(last[0]->blocos[1]->flex, 47);
    EXPECT_EQ(last[0]->blocos[0]->id, left->id);
    // Rows not being dragged are passed through as the same pointers.
    EXPECT_EQ(last[1], other) << "other rows are kept";
    // Far to the left stops at 20, even after the rows came back from the store.
    f.mouse(QEvent::MouseMove, start - QPointF(W, 0), Qt::LeftButton);
    // Even after settle() has fed the store's rows back mid-drag, a move a full row width left
    // clamps at 20/80.
    f.mouse(QEvent::MouseButtonRelease, start - QPointF(W, 0), Qt::NoButton, Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.sent.back()[0]->blocos[0]->flex, 20);
    EXPECT_EQ(f.sent.back()[0]->blocos[1]->flex, 80);
    const size_t count = f.sent.size();
    // Once the button is released, a move with no button must not send anything.
    f.mouse(QEvent::MouseMove, start + QPointF(W, 0), Qt::NoButton);
    EXPECT_EQ(f.sent.size(), count) << "no drag after the release";
}

TEST(FlexView, TypingWritesTheBlockInPlaceAndSendsTheSameRowsAgain) {
    auto bloco = texto(QStringLiteral("Titulo"));
    LinhasFlexiveis linhas{CapaLinhaModel::simples(bloco)};
    FlexFixture f(linhas);
    // Feedback is off and the callbacks are replaced, so the view keeps the original row objects
    // and the test can check in-place edits.
    f.feedBack = false;
    PageTextField* field = f.view->field(QStringLiteral("input_") + bloco->id);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(f.view->element(QStringLiteral("input_") + bloco->id).editable);
    QStringList selected;
    auto cb = CapaFlexivelWidget::Callbacks{};
    cb.onRowsChanged = [&f](const LinhasFlexiveis& l) { f.sent.push_back(l); };
    cb.onBlockSelected = [&selected](const QString& b) { selected << b; };
    f.view->setCallbacks(cb);
    f.click(QStringLiteral("input_") + bloco->id);
    // Each tap fires onBlockSelected with "bloco_" plus the id, even on an already selected block.
    f.click(QStringLiteral("input_") + bloco->id);
    EXPECT_GE(selected.size(), 2) << "every tap selects the block";
    EXPECT_EQ(selected.value(0), QStringLiteral("bloco_") + bloco->id);
    // Ctrl+End puts the caret at the end, so "ab" is appended. Two keystrokes give two lists.
    QTest::keyClick(f.view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(f.view, QStringLiteral("ab"));
    EXPECT_EQ(bloco->texto.right(2), QStringLiteral("ab"));
    ASSERT_EQ(f.sent.size(), 2u) << "one list per keystroke";
    // Typing mutates the block itself, so the same row and block pointers are sent again rather
    // than copies.
    EXPECT_EQ(f.sent[1][0].get(), linhas[0].get()) << "the same rows";
    EXPECT_EQ(f.sent[1][0]->blocos[0].get(), bloco.get());
}

TEST(FlexView, AlignmentWordsAndTextStyle) {
    // Any word not listed, "outra" for instance, falls back to centred.
    for (const auto& [word, align] : {std::pair{"left", Qt::AlignLeft},
                                      {"right", Qt::AlignRight},
                                      {"justify", Qt::AlignJustify},
                                      {"center", Qt::AlignHCenter},
                                      {"outra", Qt::AlignHCenter}})
        EXPECT_EQ(flexTextAlign(QString::fromLatin1(word)), align) << word;
    auto bloco = CapaBlocoModel::novoTexto(QStringLiteral("x"), 22)->copyWith({.bold = true});
    FlexFixture f({CapaLinhaModel::simples(bloco)});
    const ElementInfo info = f.view->element(QStringLiteral("input_") + bloco->id);
    // The field keeps the block's 22 units exactly, not half of them.
    EXPECT_NEAR(info.fontUnits, 22, 1e-9) << "not halved";
    EXPECT_TRUE(info.font.bold());
}

TEST(FlexView, PicturesThroughTheResolverAndTheFileDialog) {
    QTemporaryDir dir;
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("assets"))));
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("assets/foto.png"))));
    const QString outside = dir.filePath(QStringLiteral("fora.png"));
    ASSERT_TRUE(red.save(outside));

    auto relativa = imagem(100, 1, QStringLiteral("assets/foto.png"));
    auto absoluta = imagem(100, 1, outside);
    auto fugindo = imagem(100, 1, QStringLiteral("../fora.png"));
    auto vazia = imagem(100);
    FlexFixture f({CapaLinhaModel::simples(relativa), CapaLinhaModel::simples(absoluta),
                   CapaLinhaModel::simples(fugindo), CapaLinhaModel::simples(vazia)});
    auto in = f.view->inputs();
    // Relative urls resolve against baseDir, here dir/sub, where a copy of assets/foto.png also
    // exists. "../fora.png" would reach a real file but leaves baseDir, so it is refused; absolute
    // paths are used as given.
    in.baseDir = QDir(dir.path()).absolutePath() + QStringLiteral("/sub");
    ASSERT_TRUE(QDir().mkpath(*in.baseDir + QStringLiteral("/assets")));
    ASSERT_TRUE(red.save(*in.baseDir + QStringLiteral("/assets/foto.png")));
    f.view->setInputs(in);
    const auto pic = [&](const CapaBlocoPtr& b) {
        return f.view->element(QStringLiteral("bloco_img_") + b->id);
    };
    EXPECT_TRUE(pic(relativa).hasPicture) << "inside the working folder";
    EXPECT_TRUE(pic(absoluta).hasPicture) << "an absolute path as it is";
    EXPECT_FALSE(pic(fugindo).hasPicture) << "never outside the working folder";
    EXPECT_FALSE(pic(vazia).hasPicture);
    // An empty block shows a hint and a pointing cursor while editing.
    EXPECT_EQ(pic(vazia).text, QStringLiteral("Clique para selecionar imagem"));
    EXPECT_EQ(pic(vazia).cursor, Qt::PointingHandCursor);

    // A tap picks a file; a cancelled dialog changes nothing.
    f.files.answer(std::nullopt);
    // An answer of nullopt plays a cancelled dialog, and no list must be sent.
    f.click(QStringLiteral("bloco_img_") + vazia->id);
    f.settle();
    EXPECT_TRUE(f.sent.empty());
    f.files.answer(outside);
    f.click(QStringLiteral("bloco_img_") + vazia->id);
    // The test waits for the list instead of expecting it to arrive within the click.
    ASSERT_TRUE(waitUntil([&] { return !f.sent.empty(); }));
    // The request names the dialog title and the extensions from kImageExtensions.
    EXPECT_EQ(f.files.requests.last(),
              QStringLiteral("open Selecionar imagem [jpg,jpeg,png,webp]"));
    // Index 3 is the fourth row, the one that had no picture.
    EXPECT_EQ(f.sent.back()[3]->blocos[0]->imagemUrl, outside);
    f.settle();
    // "Trocar" and delete show once a picture is set; delete clears it.
    f.hover(QStringLiteral("bloco_img_") + vazia->id);
    // Hovering after settle() shows the controls of the updated block. "Remover" sends the block
    // with its url cleared.
    EXPECT_TRUE(f.view->element(QStringLiteral("bloco_img_%1_trocar").arg(vazia->id)).visible);
    f.click(QStringLiteral("bloco_img_%1_remover").arg(vazia->id));
    EXPECT_FALSE(f.sent.back()[3]->blocos[0]->imagemUrl.has_value());
}

TEST(FlexView, FrameIsAPictureOrAPlainLine) {
    FlexFixture f({CapaLinhaModel::simples(imagem(60))});
    // With no bordaUrl the frame is a plain line. A bordaUrl resolved through the assets makes it
    // a picture, and turning the border off removes the frame.
    EXPECT_TRUE(f.view->element(QStringLiteral("flex_frame")).framed);
    EXPECT_FALSE(f.view->element(QStringLiteral("flex_frame")).hasPicture) << "the plain line";
    auto in = f.view->inputs();
    in.bordaUrl = QStringLiteral("assets/images/frames/borda_cordel_1.png");
    f.view->setInputs(in);
    EXPECT_TRUE(f.view->element(QStringLiteral("flex_frame")).hasPicture) << "the shipped frame";
    in.mostrarBorda = false;
    f.view->setInputs(in);
    EXPECT_FALSE(f.view->element(QStringLiteral("flex_frame")).framed);
}

LinhasFlexiveis sampleRows() {
    auto titulo = CapaBlocoModel::novoTexto(QStringLiteral("O Pavão Misterioso"), 26)
                      ->copyWith({.bold = true});
    auto autor = CapaBlocoModel::novoTexto(QStringLiteral("Zé da Viola"), 14);
    // Title row, picture beside author, and two pictures with no url; the empty pictures feed the
    // hint and capture checks.
    return {CapaLinhaModel::simples(titulo), CapaLinhaModel::dupla(imagem(140), autor),
            CapaLinhaModel::dupla(imagem(100), imagem(100))};
}

TEST(FlexView, LockedAndCaptureRendering) {
    struct Case {
        const char* name;
        bool modoEdicao, bloqueada, badge;
    };
    // Both locked editing and capture mode make the view non-editable. Only the locked case shows
    // the badge.
    for (const Case& c : {Case{"locked", true, true, true}, Case{"capture", false, false, false}}) {
        SCOPED_TRACE(c.name);
        const LinhasFlexiveis rows = sampleRows();
        FlexFixture f(rows, c.modoEdicao, c.bloqueada);
        EXPECT_FALSE(f.view->isEditable());
        EXPECT_EQ(f.view->element(QStringLiteral("lock_badge")).visible, c.badge);
        if (c.badge) {
            EXPECT_EQ(f.view->element(QStringLiteral("lock_badge")).tooltip,
                      QStringLiteral("Página bloqueada para edição"));
        }
        const QString texto = QStringLiteral("input_") + rows[0]->blocos[0]->id;
        EXPECT_FALSE(f.view->element(texto).editable);
        EXPECT_FALSE(f.view->element(texto).enabled);
        const QString pic = QStringLiteral("bloco_img_") + rows[1]->blocos[0]->id;
        EXPECT_EQ(f.view->element(pic).cursor, Qt::ArrowCursor);
        // Hovering the row and then the picture would reveal controls if any were allowed; every
        // element key is then scanned for their suffixes.
        f.hover(QStringLiteral("linha_") + rows[1]->id);
        f.hover(pic);
        for (const QString& key : f.view->elementKeys()) {
            EXPECT_FALSE(key.endsWith(QLatin1String("_split")) ||
                         key.endsWith(QLatin1String("_excluir")) ||
                         key.endsWith(QLatin1String("_mais")))
                << key.toStdString();
        }
        // A tap on a picture must open no dialog and send nothing.
        f.click(pic);
        f.settle();
        EXPECT_TRUE(f.files.requests.isEmpty()) << "taps do nothing";
        EXPECT_TRUE(f.view->element(QStringLiteral("flex_frame")).framed) << "frame drawn as usual";
        EXPECT_TRUE(f.sent.empty());
    }
}

// Pixels darker than mid-grey inside `rect` (scene units) of a capture at `scale`.
int darkPixelsIn(const QImage& image, const QRectF& rect, double scale) {
    // The scene rect is scaled to capture pixels, rounded outward by toAlignedRect, and clipped to
    // the image. For example, a 10×10 rect at scale 2 checks 20×20 pixels.
    const QRect r = QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect() &
                    image.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as dark when its channel sum is below 384.
            if (c.red() + c.green() + c.blue() < 3 * 128)
                ++n;
        }
    return n;
}

TEST(FlexView, EmptyPictureBlocksShowTheirHintOnlyWhileEditing) {
    const LinhasFlexiveis rows = sampleRows();
    const QString keys[] = {QStringLiteral("bloco_img_") + rows[1]->blocos[0]->id,
                            QStringLiteral("bloco_img_") + rows[2]->blocos[1]->id};
    for (const bool editing : {true, false}) {
        SCOPED_TRACE(editing ? "editing" : "capture");
        FlexFixture f(rows, editing);
        const QImage shot = f.view->capture(2.0);
        for (const QString& key : keys) {
            const ElementInfo box = f.view->element(key);
            ASSERT_TRUE(box.exists);
            if (editing) {
                EXPECT_EQ(box.text, QStringLiteral("Clique para selecionar imagem"));
                // While editing, the hint text leaves more than 20 dark pixels inside the box.
                EXPECT_GT(darkPixelsIn(shot, box.rect, 2.0), 20);
            } else {
                EXPECT_TRUE(box.text.isEmpty());
                EXPECT_EQ(darkPixelsIn(shot, box.rect, 2.0), 0);
                // Nothing at all: the page shows through.
                const QPointF c = box.rect.center() * 2.0;
                EXPECT_EQ(shot.pixelColor(c.toPoint()),
                          shot.pixelColor((box.rect.topLeft() * 2.0).toPoint() + QPoint(2, 2)));
            }
        }
    }
}

TEST(FlexView, Screenshots) {
    const LinhasFlexiveis rows = sampleRows();
    {
        // Four states are saved: editing with a hovered picture, locked, a capture at scale 2 with
        // a picture frame, and no rows at all.
        FlexFixture f(rows);
        f.hover(QStringLiteral("linha_") + rows[1]->id);
        f.hover(QStringLiteral("bloco_img_") + rows[1]->blocos[0]->id);
        f.settle();
        saveScreenshot(&f.window, QStringLiteral("flex_cover_editing"));
    }
    {
        FlexFixture f(rows, true, true);
        f.settle();
        saveScreenshot(&f.window, QStringLiteral("flex_cover_locked"));
    }
    {
        FlexFixture f(rows, false);
        auto in = f.view->inputs();
        in.bordaUrl = QStringLiteral("assets/images/frames/borda_cordel_3.png");
        f.view->setInputs(in);
        const QImage shot = f.view->capture(2.0);
        const QString dir =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/flex_cover_capture.png")));
    }
    {
        FlexFixture f({});
        f.settle();
        saveScreenshot(&f.window, QStringLiteral("flex_cover_empty"));
    }
}

} // namespace
