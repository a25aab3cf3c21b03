#include "automation/CronController.h"

#include <QtCore/QDateTime>

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

// The one-shot schedule of the two job editors (this form and the task board's card editor, which
// writes its time with the same function): while an editor's kind is "at", its value follows the
// date and the zone the editor shows.

QString CronController::cronAtDateString(const QDateTime &date, const QString &timeZoneID)
{
    QTimeZone zone(timeZoneID.toUtf8());
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    const QDateTime local = date.toTimeZone(zone);
    QString text = QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    const int offset = zone.offsetFromUtc(date);
    if (offset == 0)
        return text + QLatin1Char('Z');
    const int magnitude = std::abs(offset);
    text += QLatin1Char(offset < 0 ? '-' : '+');
    text += QStringLiteral("%1:%2").arg(magnitude / 3600, 2, 10, QLatin1Char('0')).arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
    // The pattern writes seconds of an offset only when there are any (historic local mean times).
    if (magnitude % 60 != 0)
        text += QStringLiteral(":%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return text;
}

void CronController::applyCronAtDate()
{
    if (m_cronCreateScheduleKind == QLatin1String("at"))
        setCronCreateScheduleValue(cronAtDateString(m_cronCreateAtDate, m_cronCreateTimeZoneID));
}
