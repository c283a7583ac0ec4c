#pragma once

#include <array>

namespace trovaleza::pdf {

// The standard (not embedded) PDF fonts the program writes.
enum class StandardFont { Helvetica, HelveticaBold, Times, TimesBold, Courier, CourierBold };

// Metrics in thousandths of the font size; widths by WinAnsi code 32..255.
struct StandardFontMetrics {
    const char* baseFont;
    int ascender;
    int descender;
    int capHeight;
    std::array<int, 4> bbox;
    std::array<int, 224> widths;
};

const StandardFontMetrics& standardFontMetrics(StandardFont font);

} // namespace trovaleza::pdf
