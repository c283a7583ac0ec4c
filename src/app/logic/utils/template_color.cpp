/*
 * Turns a template colour text into channels: it drops an optional "#", requires hex digits only,
 * widens the three-digit form and then reads two digits per channel.
 */
#include "logic/utils/template_color.h"

#include <algorithm>

namespace trovaleza {

std::optional<TemplateColor> parseTemplateColor(const QString& text) {
    QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    const bool hexadecimal =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                   (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                   (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        });
    if (!hexadecimal || (digits.size() != 3 && digits.size() != 6 && digits.size() != 8))
        return std::nullopt;
    // Each digit is doubled to widen the short form, so "f0a" becomes "ff00aa", which gives red
    // 255, green 0 and blue 170.
    if (digits.size() == 3) {
        QString doubled;
        for (QChar c : digits) {
            doubled += c;
            doubled += c;
        }
        digits = doubled;
    }
    auto channel = [&](int i) { return digits.mid(i * 2, 2).toInt(nullptr, 16); };
    // With six digits alpha stays 255; with eight digits, "11223380" gives alpha 0x80, which is
    // 128.
    return TemplateColor{channel(0), channel(1), channel(2), digits.size() == 8 ? channel(3) : 255};
}

} // namespace trovaleza
