// The program's style and stylesheet as the screens get them: scroll bars whose handle reads as
// the part that moves, tool buttons that a click does not focus nor frame.

#include "presentation/kit/theme.h"

#include "presentation/support/widget_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace trovaleza::test;

namespace {

// A scroll bar whose style option the test can read.
class ProbeBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    QRect part(QStyle::SubControl control) const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
    }
};

} // namespace

TEST(KitTheme, ScrollBarHandlesAreClearlyDarkerThanTheirGrooves) {
    applyTheme();
    for (Qt::Orientation axis : {Qt::Vertical, Qt::Horizontal}) {
        QScrollArea area;
        auto* bar = new ProbeBar(axis);
        if (axis == Qt::Vertical)
            area.setVerticalScrollBar(bar);
        else
            area.setHorizontalScrollBar(bar);
        auto* content = new QLabel(QStringLiteral("Sobre"));
        content->setMinimumSize(900, 900);
        area.setWidget(content);
        area.resize(300, 300);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        ASSERT_GT(bar->maximum(), 0);
        const QImage shown = bar->grab().toImage();
        // The handle at the start, the groove's far end free of it.
        const QRect handle = bar->part(QStyle::SC_ScrollBarSlider);
        const QRect groove = bar->part(QStyle::SC_ScrollBarGroove);
        ASSERT_FALSE(handle.isEmpty()) << axis;
        const QPoint free = axis == Qt::Vertical ? QPoint(groove.center().x(), groove.bottom() - 4)
                                                 : QPoint(groove.right() - 4, groove.center().y());
        ASSERT_FALSE(handle.contains(free)) << axis;
        const QColor handleColour = shown.pixelColor(handle.center());
        const QColor grooveColour = shown.pixelColor(free);
        EXPECT_EQ(handleColour, palette::kGrey) << axis;
        EXPECT_EQ(grooveColour, palette::kMist) << axis;
        EXPECT_LT(handleColour.lightness() + 60, grooveColour.lightness()) << axis;
        if (axis == Qt::Vertical)
            saveScreenshot(&area, QStringLiteral("kit_scroll_bar"));
    }
}

TEST(KitTheme, AClickedToolButtonTakesNoFocusTabReachesItAndHoverDrawsNoFrame) {
    applyTheme();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    row->addWidget(field);
    const QList<QToolButton*> buttons{new QToolButton(&window), new QToolButton(&window)};
    // The second asks for click focus, as a screen might: the kit's style takes it back.
    buttons[1]->setFocusPolicy(Qt::StrongFocus);
    for (QToolButton* b : buttons) {
        b->setText(QStringLiteral("Centralizar"));
        b->setAutoRaise(true);
        row->addWidget(b);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (QToolButton* b : buttons) {
        field->setFocus();
        int clicks = 0;
        QObject::connect(b, &QToolButton::clicked, [&] { ++clicks; });
        const QPoint at = b->mapTo(&window, b->rect().center());
        QTest::mouseMove(window.windowHandle(), at);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(b->focusPolicy(), Qt::TabFocus);
        EXPECT_FALSE(b->hasFocus());
        EXPECT_TRUE(field->hasFocus()) << "the click kept the typing where it was";
        // Under the resting pointer: a soft tint, no frame along the edges.
        ASSERT_TRUE(waitUntil([&] { return b->underMouse(); }));
        const QImage shown = b->grab().toImage();
        const int middle = shown.height() / 2;
        for (int x : {0, 1, shown.width() - 2, shown.width() - 1})
            EXPECT_GT(shown.pixelColor(x, middle).lightness(), 220) << x;
        EXPECT_NE(shown.pixelColor(4, middle), window.palette().color(QPalette::Window));
    }
    saveScreenshot(&window, QStringLiteral("kit_tool_button_hovered"));
    // The keyboard still reaches both.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(buttons[0]->hasFocus());
    QTest::keyClick(buttons[0], Qt::Key_Tab);
    EXPECT_TRUE(buttons[1]->hasFocus());
}
