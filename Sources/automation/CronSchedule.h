#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The schedule rules the two job editors share: one-shot times, zones, kinds and presets. Pure.
namespace CronSchedule {

// A one-shot time as the form writes it or the tool prints it: an ISO 8601 date-time with a zone
// (fractional seconds allowed: the tool prints milliseconds), "yyyy-MM-ddTHH:mm" with an offset,
// or "yyyy-MM-dd HH:mm" in the system's zone. None for relative values ("15m") and for a "T"
// time without a zone.
std::optional<QDateTime> cronAtDate(const QString &text);
// "Europe/Zurich (GMT+01:00)": the identifier as given and the zone's offset at the date (the
// system's zone for an unknown identifier).
QString timeZoneDisplayLabel(const QString &identifier, const QDateTime &date);
// The system's zone, then ten common ones; only known zones, each once.
QStringList scheduleTimeZoneOptions();
// "cron", "at" or "every" for a listed job's kind and schedule label.
QString formScheduleKind(const QString &scheduleKind, const QString &scheduleLabel);

struct Preset
{
    QString label;
    QString kind;
    QString value;
    friend bool operator==(const Preset &, const Preset &) = default;
};
// The "cron" presets for "cron", the interval presets for every other kind.
QList<Preset> schedulePresets(const QString &kind);

} // namespace CronSchedule
