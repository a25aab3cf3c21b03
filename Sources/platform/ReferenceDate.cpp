/*
 * Converts between the system clock, QDateTime and seconds counted from 2001 by moving the origin
 * by one fixed offset.
 */
#include "platform/ReferenceDate.h"

#include <chrono>
#include <cmath>

namespace platform {

ReferenceDate ReferenceDate::now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const double unixSeconds = std::chrono::duration<double>(sinceEpoch).count();
    return {unixSeconds - double(unixSecondsAtReference)};
}

ReferenceDate ReferenceDate::fromDateTime(const QDateTime &dateTime)
{
    return {double(dateTime.toMSecsSinceEpoch()) / 1000.0 - double(unixSecondsAtReference)};
}

QDateTime ReferenceDate::toDateTime() const
{
    // Floor rounds towards the earlier millisecond, before 1970 too: 0.0015 becomes 978307200001.5
    // and then 978307200001.
    const double unixMilliseconds = std::floor((seconds + double(unixSecondsAtReference)) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(qint64(unixMilliseconds), Qt::UTC);
}

} // namespace platform
