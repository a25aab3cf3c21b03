/*
 * Checks the text's shape with a pattern and its values with Qt's date and time classes, then
 * converts to UTC; a failed check gives nullopt.
 */
#include "models/InternetDateTime.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

std::optional<QDateTime> InternetDateTime::parse(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:(Z)|([+-])([0-9]{2}):([0-9]{2}))")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto part = [&match](int index) { return match.captured(index).toInt(); };
    const QDate date(part(1), part(2), part(3));
    const QTime time(part(4), part(5), part(6));
    // The pattern checks only digits, so month 13 or second 60 gets this far and is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (!match.captured(8).isEmpty()) {
        if (part(9) > 23 || part(10) > 59)
            return std::nullopt;
        // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800 seconds, so 09:00 there becomes 14:30 UTC.
        offsetSeconds = (part(9) * 3600 + part(10) * 60) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(date, time, QTimeZone(offsetSeconds)).toUTC();
}
