/*
 * Reads a six-digit hex colour into a number.
 */
#include "model/HexColor.h"

namespace pelko::HexColor {

std::optional<quint32> rgb(const QString &text)
{
    const QStringView digits = text.startsWith(QLatin1Char('#')) ? QStringView(text).mid(1) : QStringView(text);
    if (digits.size() != 6)
        return std::nullopt;
    // Vetted before converting, because toUInt is called without an ok flag and its 0 for bad text
    // would pass as black.
    for (const QChar c : digits) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return std::nullopt;
    }
    return static_cast<quint32>(digits.toUInt(nullptr, 16));
}

} // namespace pelko::HexColor
