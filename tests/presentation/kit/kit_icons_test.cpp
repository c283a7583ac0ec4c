/*
 * Checks the icon kit by rendering icons to pixmaps and counting pixels with non-zero alpha. Each
 * named glyph of the plain, line and bar tables must draw more than a small threshold, and an
 * unknown name gives a null icon or an empty image. Bar icons must paint the disabled colour in
 * Disabled mode, and the arrow variant of the print icon must keep the height while widening in a
 * fixed ratio.
 */
#include "presentation/kit/icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

using namespace trovaleza;
using namespace Qt::Literals::StringLiterals;

namespace {

// Any pixel with alpha above zero counts, so anti-aliased edges add to the total.
int inkedPixels(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(size, size).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

} // namespace

// Every name a screen asks for draws something; an unknown name draws nothing.
TEST(KitIcons, EveryGlyphOfTheTableDraws) {
    for (const QString& name : {u"home"_s, u"folder"_s, u"folder_open"_s, u"edit"_s, u"settings"_s,
                                u"info"_s, u"add_circle"_s, u"remove_circle"_s, u"history"_s,
                                u"book"_s, u"chevron_right"_s, u"error"_s, u"gamepad"_s,
                                u"texto"_s, u"margens"_s, u"paginas"_s, u"voz"_s, u"posicao"_s,
                                u"fechar"_s, u"voltar"_s, u"alinhar_left"_s, u"alinhar_center"_s,
                                u"alinhar_right"_s, u"alinhar_justify"_s, u"subir"_s, u"descer"_s,
                                u"play"_s, u"pause"_s, u"stop"_s, u"cadeado"_s,
                                u"cadeado_aberto"_s, u"ajustes"_s, u"chave"_s, u"lapis"_s,
                                u"escudo"_s, u"adicionar"_s, u"excluir"_s, u"layout"_s,
                                u"moldura"_s, u"menos"_s, u"mais"_s}) {
        SCOPED_TRACE(name.toStdString());
        // At 24 px each glyph must ink more than 20 pixels, which a blank or clipped drawing
        // fails.
        EXPECT_GT(inkedPixels(icons::get(name, Qt::black), 24), 20);
    }
    EXPECT_TRUE(icons::get(u"nenhum"_s).isNull());

    for (const QString& name :
         {u"lock"_s,    u"lock_open"_s,    u"shield"_s, u"edit"_s,   u"copy"_s,      u"eye"_s,
          u"eye_off"_s, u"check_circle"_s, u"circle"_s, u"block"_s,  u"add_photo"_s, u"text"_s,
          u"image"_s,   u"split"_s,        u"delete"_s, u"up"_s,     u"down"_s,      u"plus"_s,
          u"minus"_s,   u"book"_s,         u"notes"_s,  u"square"_s, u"swap"_s,      u"back"_s,
          u"check"_s,   u"save"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_GT(inkedPixels(icons::line(name, Qt::black), 24), 20);
        // The size asked for is honoured.
        EXPECT_GT(inkedPixels(icons::line(name, Qt::black, 48), 48),
                  2 * inkedPixels(icons::line(name, Qt::black), 24));
    }
    EXPECT_EQ(inkedPixels(icons::line(u"nenhum"_s, Qt::black), 24), 0);
}

// The bars' icons draw in the enabled colour and, disabled, in the disabled one; the print
// button's arrow widens its icon.
TEST(KitIcons, BarIconsFollowTheStateColours) {
    for (const QString& name :
         {u"abrir"_s, u"salvar"_s, u"salvar_como"_s, u"desfazer"_s, u"refazer"_s, u"imprimir"_s,
          u"seta"_s, u"mais"_s, u"papiro"_s, u"paginas"_s, u"formulario"_s, u"ajustes"_s,
          u"livro"_s, u"pdf"_s, u"cadeado"_s, u"cadeado_aberto"_s, u"zoom_mais"_s,
          u"zoom_menos"_s, u"zoom_restaurar"_s, u"mais_grande"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QIcon icon = icons::bar(name, Qt::red, Qt::blue);
        EXPECT_GT(inkedPixels(icon, 20), 15);
        // At a device pixel ratio of 2.0 the image has 40 by 40 device pixels. At least one of
        // them must match the disabled colour exactly, not blended.
        const QImage off = icon.pixmap(QSize(20, 20), 2.0, QIcon::Disabled).toImage();
        bool blue = false;
        for (int y = 0; y < off.height() && !blue; ++y)
            for (int x = 0; x < off.width() && !blue; ++x)
                blue = off.pixelColor(x, y) == QColor(Qt::blue);
        EXPECT_TRUE(blue);
    }
    EXPECT_EQ(inkedPixels(icons::bar(u"nenhum"_s, Qt::red, Qt::blue), 20), 0);
    const QSize plain = icons::bar(u"imprimir"_s, Qt::red, Qt::blue).availableSizes().value(0);
    const QSize wide =
        icons::barWithArrow(u"imprimir"_s, Qt::red, Qt::blue).availableSizes().value(0);
    EXPECT_EQ(wide.height(), plain.height());
    // The widths must stand at 32 to 20, so a 20-wide plain icon gives a 32-wide arrow icon.
    EXPECT_EQ(wide.width() * 20, plain.width() * 32);
}
