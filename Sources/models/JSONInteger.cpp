#include "models/JSONInteger.h"

#include <cmath>

std::optional<qint64> strictJsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 2^63 is exactly representable; everything from it up is out of range.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || number != std::trunc(number) || number >= limit || number < -limit)
        return std::nullopt;
    return static_cast<qint64>(number);
}
