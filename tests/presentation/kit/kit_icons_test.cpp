#include "presentation/kit/icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

using namespace trovaleza;
using namespace Qt::Literals::StringLiterals;

namespace {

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
                                u"book"_s, u"chevron_right"_s, u"error"_s, u"gamepad"_s}) {
        SCOPED_TRACE(name.toStdString());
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
