/*
 * Turns a byte count into text: small counts are spelled out directly, larger ones get the biggest
 * unit that fits and are then rounded, which may move them up one more unit.
 */
#include "platform/ByteCountFormatter.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace platform {

QString ByteCountFormatter::fileStyle(quint64 bytes)
{
    bytes = std::min<quint64>(bytes, quint64(std::numeric_limits<qint64>::max()));
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");

    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    constexpr int unitCount = int(std::size(units));
    int unit = 0;
    double scale = 1000.0;
    // The scale is the number of bytes in the current unit and must move together with it:
    // 1,500,000 ends at MB with a scale of 1,000,000.
    while (unit + 1 < unitCount && double(bytes) >= scale * 1000.0) {
        ++unit;
        scale *= 1000.0;
    }
    for (;;) {
        const int fractionDigits = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
        const double factor = std::pow(10.0, fractionDigits);
        const double rounded = std::round(double(bytes) / scale * factor) / factor;
        // Rounding can reach the next unit: 999,600 bytes round to 1000 KB, so the loop runs again
        // with MB and gives "1 MB".
        if (rounded >= 1000.0 && unit + 1 < unitCount) {
            ++unit;
            scale *= 1000.0;
            continue;
        }
        // 'f' with the digits of the unit, then the zeros a fraction does not need are dropped.
        QString number = QString::number(rounded, 'f', fractionDigits);
        // Without a decimal point the zeros are significant: "100" must not shrink to "1".
        if (number.contains(QLatin1Char('.'))) {
            while (number.endsWith(QLatin1Char('0')))
                number.chop(1);
            if (number.endsWith(QLatin1Char('.')))
                number.chop(1);
        }
        return number + QLatin1Char(' ') + QLatin1String(units[unit]);
    }
}

} // namespace platform
