/*
 * Holds the parsing and labelling behind the schedule fields, as free functions that keep no state
 * between calls apart from one compiled pattern. cronAtDate reads a one-shot time strictly and
 * gives none for whatever does not fit. The zone functions build the list of choices and the label
 * with an offset, falling back to the system's zone for an unknown name. formScheduleKind reduces
 * a listed job to one of three kinds, and schedulePresets picks its list by such a kind.
 */
#include "automation/CronSchedule.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

namespace CronSchedule {

std::optional<QDateTime> cronAtDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Relative values such as "15m" have neither character and leave before the pattern is tried.
    if (!trimmed.contains(QLatin1Char('-')) && !trimmed.contains(QLatin1Char('T')))
        return std::nullopt;
    // One pattern for the three accepted forms; which parts may appear depends on the separator.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})([T ])(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?(Z|([+-])(\d{2}):(\d{2}))?$)"));
    const QRegularExpressionMatch match = form.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    // The separator decides the rest of the form: "2025-03-01T09:00Z" and "2025-03-01 09:00" pass,
    // while "2025-03-01T09:00" and "2025-03-01 09:00:30" do not.
    const bool withT = match.captured(4) == QLatin1String("T");
    const bool hasSeconds = match.hasCaptured(7);
    const bool hasZone = match.hasCaptured(9);
    // A "T" time needs its zone; a blank-separated one is minutes in the system's zone, nothing more.
    if (withT != hasZone || (!withT && hasSeconds))
        return std::nullopt;
    if (match.hasCaptured(8) && !hasSeconds)
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    int milliseconds = 0;
    // Padding and cutting to three digits reads the fraction as milliseconds: "5" becomes "500",
    // and "123456789" becomes "123", cut rather than rounded.
    if (match.hasCaptured(8))
        milliseconds = (match.captured(8) + QStringLiteral("00")).left(3).toInt();
    const QTime time(match.captured(5).toInt(), match.captured(6).toInt(), hasSeconds ? match.captured(7).toInt() : 0,
                     milliseconds);
    // The pattern checks only the number of digits, so a date such as 2025-02-30 or an hour such
    // as 24 is turned away here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (!withT)
        return QDateTime(date, time, QTimeZone::systemTimeZone());
    int offset = 0;
    if (match.captured(9) != QLatin1String("Z")) {
        const int hours = match.captured(11).toInt();
        const int minutes = match.captured(12).toInt();
        if (hours > 18 || minutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: "-03:30" is (3 * 3600 + 30 * 60) * -1 =
        // -12600 seconds. "Z" keeps the offset at 0.
        offset = (hours * 3600 + minutes * 60) * (match.captured(10) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime parsed(date, time, QTimeZone(offset));
    // An offset can pass the limits above and still be one QTimeZone does not support; the
    // date-time is then invalid and the result is none.
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

QString timeZoneDisplayLabel(const QString &identifier, const QDateTime &date)
{
    QTimeZone zone(identifier.toUtf8());
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    const int offset = zone.offsetFromUtc(date);
    // Splitting the magnitude keeps the minus sign out of both parts: -12600 gives 3 and 30, shown
    // as "-03:30". An offset of 0 is shown as "+00:00".
    const int magnitude = std::abs(offset);
    // The identifier is joined on outside the arg calls, so a percent sign in it is not taken for
    // a place marker.
    return identifier + QStringLiteral(" (GMT") + (offset >= 0 ? QLatin1Char('+') : QLatin1Char('-'))
           + QStringLiteral("%1:%2)").arg(magnitude / 3600, 2, 10, QLatin1Char('0')).arg(magnitude % 3600 / 60, 2, 10, QLatin1Char('0'));
}

QStringList scheduleTimeZoneOptions()
{
    // The machine's own zone is always a choice, the one a new schedule starts in: the list of known
    // zone names below is the system's table of places, which leaves out names such as Etc/UTC.
    QStringList options;
    const QString own = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (!own.isEmpty() && QTimeZone(own.toUtf8()).isValid())
        options << own;
    const QStringList candidates{QStringLiteral("Europe/Zurich"),
                                 QStringLiteral("Europe/Paris"),
                                 QStringLiteral("Europe/London"),
                                 QStringLiteral("UTC"),
                                 QStringLiteral("America/New_York"),
                                 QStringLiteral("America/Los_Angeles"),
                                 QStringLiteral("Asia/Dubai"),
                                 QStringLiteral("Asia/Singapore"),
                                 QStringLiteral("Asia/Shanghai"),
                                 QStringLiteral("Asia/Tokyo")};
    for (const QString &candidate : candidates) {
        // Names are compared as text. A machine in Europe/Paris keeps that zone first and does not
        // get it again, but Etc/UTC and UTC can both be listed.
        if (!options.contains(candidate) && QTimeZone::isTimeZoneIdAvailable(candidate.toUtf8()))
            options << candidate;
    }
    return options;
}

QString formScheduleKind(const QString &scheduleKind, const QString &scheduleLabel)
{
    const QString kind = scheduleKind.toLower();
    // The cron test comes first and matches within the kind, whereas "at" must be the whole kind,
    // as a word like "heartbeat" contains it. The label prefixes are case-sensitive, and whatever
    // matches neither test is an interval.
    if (kind.contains(QLatin1String("cron")) || scheduleLabel.startsWith(QLatin1String("Cron:")))
        return QStringLiteral("cron");
    if (kind == QLatin1String("at") || scheduleLabel.startsWith(QLatin1String("At ")))
        return QStringLiteral("at");
    return QStringLiteral("every");
}

QList<Preset> schedulePresets(const QString &kind)
{
    if (kind == QLatin1String("cron"))
        return {{QStringLiteral("Every morning"), QStringLiteral("cron"), QStringLiteral("0 9 * * *")},
                {QStringLiteral("Every weekday"), QStringLiteral("cron"), QStringLiteral("0 9 * * 1-5")},
                {QStringLiteral("Every Monday"), QStringLiteral("cron"), QStringLiteral("0 9 * * 1")},
                {QStringLiteral("Every evening"), QStringLiteral("cron"), QStringLiteral("0 18 * * *")}};
    return {{QStringLiteral("Every 30 min"), QStringLiteral("every"), QStringLiteral("30m")},
            {QStringLiteral("Every hour"), QStringLiteral("every"), QStringLiteral("1h")},
            {QStringLiteral("Every 6 hours"), QStringLiteral("every"), QStringLiteral("6h")},
            {QStringLiteral("Every day"), QStringLiteral("every"), QStringLiteral("1d")}};
}

} // namespace CronSchedule
