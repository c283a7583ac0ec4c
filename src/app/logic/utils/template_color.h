#pragma once

#include <QString>

#include <optional>

namespace trovaleza {

// A colour of a layout template, 8 bits per channel, alpha not premultiplied.
struct TemplateColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    bool operator==(const TemplateColor&) const = default;
};

// Reads a template's "textColor" the one way the screen and the print share: an optional
// leading "#", then 3 hex digits (each doubled: "#FFF" is opaque white), 6 (RGB, opaque) or 8
// (RGB, then alpha). Anything else is none; each caller decides what an unreadable colour means.
std::optional<TemplateColor> parseTemplateColor(const QString& text);

} // namespace trovaleza
