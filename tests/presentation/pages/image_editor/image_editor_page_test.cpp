/*
 * Exercises the image studio page: a debounced black-and-transparent preview, a crop rectangle
 * kept across previews, confirming into result mode, and the awaitable abrir flow on a screen
 * stack, which gives the saved bytes or nothing on back. The test picture has a dark left half, a
 * white right half and a red top-left pixel, so each assertion shows which step changed which
 * region. Tests wait on signals or polling because previews and results arrive asynchronously.
 */
#include "presentation/pages/image_editor/crop_view.h"
#include "presentation/pages/image_editor/efeito_cordel.h"
#include "presentation/pages/image_editor/image_editor_page.h"
#include "presentation/screen_stack.h"
#include "presentation/support/widget_support.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace trovaleza {
namespace {

using test::waitUntil;

// Left half dark grey, right half white, top-left pixel red: a picture whose preview, cut and
// colours are easy to tell apart.
QByteArray figura(int w = 40, int h = 20) {
    QImage imagem(w, h, QImage::Format_ARGB32);
    imagem.fill(qRgb(255, 255, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            imagem.setPixel(x, y, qRgb(60, 60, 60));
    // The red corner survives only when the effect is off, so it tells whether thresholding ran.
    imagem.setPixel(0, 0, qRgb(255, 0, 0));
    return efeito_cordel::codificarPng(imagem);
}

QImage png(const QByteArray& bytes) {
    // Undecodable bytes become a null image, so callers need not unwrap the optional.
    return efeito_cordel::decodificar(bytes).value_or(QImage());
}

QToolButton* botao(ImageEditorPage& page, const char* name) {
    return page.findChild<QToolButton*>(QString::fromLatin1(name));
}

struct Studio : ::testing::Test {
    void SetUp() override { test::applyTheme(); }
};

TEST_F(Studio, OpensWithTheBlackAndTransparentPreviewAt128) {
    ImageEditorPage page(figura(), QStringLiteral("Estúdio de Imagem: capa"));
    page.resize(640, 520);
    page.show();
    // Until the preview timer fires, the page exposes the bytes it received unchanged.
    EXPECT_EQ(page.previewBytes(), figura()); // the bytes as received until the timer fires
    ASSERT_TRUE(waitUntil([&] { return page.previewBytes() != figura() && !page.isWorking(); }));
    const QImage preview = png(page.previewBytes());
    // Pixel (5,5) lies in the grey-60 half, below 128, so it is black; (30,5) is white and becomes
    // transparent.
    EXPECT_EQ(preview.pixel(5, 5), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(preview.pixel(30, 5)), 0);
    test::saveScreenshot(&page, QStringLiteral("image_studio_crop"));
}

TEST_F(Studio, ASliderBurstComputesOnePreview) {
    ImageEditorPage page(figura(), QStringLiteral("t"));
    QSignalSpy previews(&page, &ImageEditorPage::previewUpdated);
    // The first preview comes from construction alone, with the page never shown.
    ASSERT_TRUE(waitUntil([&] { return previews.size() == 1; }));
    auto* slider = page.findChild<QSlider*>(QStringLiteral("NivelEfeitoSlider"));
    // Eleven value changes in quick succession, from 100 to 120, restart the delay each time.
    for (int v = 100; v <= 120; v += 2)
        slider->setValue(v);
    ASSERT_TRUE(waitUntil([&] { return previews.size() == 2; }));
    // Waiting four delays afterwards proves no second preview follows the burst.
    QTest::qWait(4 * ImageEditorPage::kPreviewDelayMs);
    EXPECT_EQ(previews.size(), 2);
    EXPECT_EQ(page.threshold(), 120);
}

TEST_F(Studio, CropWithTheEffectKeepsTheWhitePixelsColourAndSaveReturnsTheResult) {
    ImageEditorPage page(figura(), QStringLiteral("t"));
    page.resize(640, 520);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.previewBytes() != figura() && !page.isWorking(); }));
    const QRect corte(10, 2, 20, 10);
    page.cropView()->setCropRect(corte);
    // A preview of the same size keeps the rectangle where the user left it.
    page.findChild<QSlider*>(QStringLiteral("NivelEfeitoSlider"))->setValue(129);
    // The spy is made after setValue because the debounced preview has not been emitted yet.
    QSignalSpy previews(&page, &ImageEditorPage::previewUpdated);
    ASSERT_TRUE(previews.wait(2000));
    EXPECT_EQ(page.cropView()->cropRect(), corte);

    QSignalSpy results(&page, &ImageEditorPage::resultUpdated);
    botao(page, "ImageEditorConfirm")->click();
    // Result mode starts as soon as the button is pressed; the result bytes arrive later.
    EXPECT_TRUE(page.isResultMode());
    ASSERT_TRUE(results.wait(2000));
    const QImage resultado = png(page.resultBytes());
    ASSERT_EQ(resultado.size(), corte.size());
    // The cut starts at (10,2), inside the grey half, so its corner is black.
    EXPECT_EQ(resultado.pixel(0, 0), qRgba(0, 0, 0, 255));
    // White became transparent and keeps RGB 255 through crop and final threshold.
    EXPECT_EQ(resultado.pixel(15, 5), qRgba(255, 255, 255, 0));
    test::saveScreenshot(&page, QStringLiteral("image_studio_result"));

    ScreenStack stack;
    // A base widget under the studio lets the test see it popped, leaving depth 1.
    stack.push(new QWidget);
    // The outer optional is set when abrir returns; an empty inner one means the user went back.
    std::optional<std::optional<QByteArray>> valor;
    auto espera = [&]() -> QCoro::Task<> {
        valor = co_await ImageEditorPage::abrir(stack, figura(), QStringLiteral("t"));
    };
    // Calling the coroutine starts it; it suspends in abrir after the studio is pushed, so the
    // page is on top on return.
    espera();
    auto* aberto = qobject_cast<ImageEditorPage*>(stack.top());
    ASSERT_NE(aberto, nullptr);
    // With no rectangle set, the crop covers the whole picture, which is why the saved result is
    // 40 by 20.
    aberto->cropView()->crop();
    ASSERT_TRUE(waitUntil([&] {
        return aberto->isResultMode() && aberto->isWorking() == false &&
               botao(*aberto, "ImageEditorSave")->isEnabled();
    }));
    botao(*aberto, "ImageEditorSave")->click();
    ASSERT_TRUE(waitUntil([&] { return valor.has_value(); }));
    ASSERT_TRUE(valor->has_value());
    EXPECT_EQ(png(**valor).size(), QSize(40, 20));
    EXPECT_EQ(stack.depth(), 1);
}

TEST_F(Studio, EffectOffCropsThePictureAsItIs) {
    ImageEditorPage page(figura(), QStringLiteral("t"));
    // With the effect off the preview is the input itself, so no work is pending right after the
    // switch.
    page.findChild<QCheckBox*>(QStringLiteral("EfeitoCordelSwitch"))->setChecked(false);
    EXPECT_EQ(page.previewBytes(), figura());
    EXPECT_FALSE(page.isWorking());
    QSignalSpy results(&page, &ImageEditorPage::resultUpdated);
    page.cropView()->setCropRect(QRect(0, 0, 4, 4));
    botao(page, "ImageEditorConfirm")->click();
    ASSERT_TRUE(results.wait(2000));
    const QImage resultado = png(page.resultBytes());
    EXPECT_EQ(resultado.size(), QSize(4, 4));
    // The cut keeps the original colours: the red corner and the grey left half.
    EXPECT_EQ(resultado.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(resultado.pixel(2, 2), qRgba(60, 60, 60, 255));
}

TEST_F(Studio, BackGivesNothingAndUndecodableBytesDisableTheCheckMark) {
    // A picture that cannot be decoded disables the confirm button, and the preview stays the raw
    // bytes even after the delay.
    ImageEditorPage quebrada(QByteArray("nada"), QStringLiteral("t"));
    EXPECT_FALSE(botao(quebrada, "ImageEditorConfirm")->isEnabled());
    QTest::qWait(3 * ImageEditorPage::kPreviewDelayMs);
    EXPECT_EQ(quebrada.previewBytes(), QByteArray("nada"));

    ScreenStack stack;
    stack.push(new QWidget);
    std::optional<std::optional<QByteArray>> valor;
    auto espera = [&]() -> QCoro::Task<> {
        valor = co_await ImageEditorPage::abrir(stack, figura(), QStringLiteral("t"));
    };
    espera();
    auto* aberto = qobject_cast<ImageEditorPage*>(stack.top());
    ASSERT_NE(aberto, nullptr);
    // Going back resolves abrir with an empty inner value and pops the studio.
    botao(*aberto, "ImageEditorBack")->click();
    ASSERT_TRUE(waitUntil([&] { return valor.has_value(); }));
    EXPECT_FALSE(valor->has_value());
    EXPECT_EQ(stack.depth(), 1);
}

} // namespace
} // namespace trovaleza
