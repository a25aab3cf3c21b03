#pragma once

#include <QtCore/QDateTime>

#include <compare>

namespace platform {

// A moment as the application's stored records hold it: seconds, with fraction, since
// 2001-01-01 00:00:00 UTC (the macOS reference date). Kept as that number, so that a date read and
// written back is the same number to the last bit, finer than QDateTime's milliseconds.
struct ReferenceDate
{
    double seconds = 0;

    static constexpr qint64 unixSecondsAtReference = 978307200;

    static ReferenceDate now();
    static ReferenceDate fromDateTime(const QDateTime &dateTime);
    QDateTime toDateTime() const; // UTC, to the millisecond

    ReferenceDate addingSeconds(double interval) const { return {seconds + interval}; }
    double secondsSince(ReferenceDate earlier) const { return seconds - earlier.seconds; }

    friend auto operator<=>(const ReferenceDate &, const ReferenceDate &) = default;
};

} // namespace platform
