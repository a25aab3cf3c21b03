/*
 * Lists a card's history as display rows in a fixed order: creation, automation, state of work,
 * last update. It depends only on its arguments, so the same card, flags and zone give the same
 * rows.
 */
#include "board/KanbanTimeline.h"

#include <QtCore/QLocale>

QString kanbanShortDate(platform::ReferenceDate date, const QTimeZone &zone)
{
    // The locale is fixed so that the AM/PM form does not change with the user's system language.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(date.toDateTime().toTimeZone(zone).time(), QStringLiteral("h:mm AP"));
}

QList<KanbanTimelineItem> kanbanTimelineItems(const KanbanCard &card, const QString &columnID, bool running,
                                              const QString &scheduleLabel, const QTimeZone &zone)
{
    QList<KanbanTimelineItem> items{{QStringLiteral("Created"), kanbanShortDate(card.createdAt, zone), QStringLiteral("muted")}};
    if (card.cronEnabled) {
        // An enabled automation without a job id is only planned; the id is what makes it linked.
        const bool linked = !card.cronJobID.isEmpty();
        items.append({QStringLiteral("Cron"),
                      scheduleLabel + QStringLiteral(" \u00B7 ") + (linked ? QStringLiteral("linked") : QStringLiteral("planned")),
                      linked ? QStringLiteral("green") : QStringLiteral("orange")});
    }
    // A run in progress hides the column's own state: a card in "review" that is running shows
    // "Run", not "Result". Any other column adds no row here.
    if (running)
        items.append({QStringLiteral("Run"), QStringLiteral("running now"), QStringLiteral("blue")});
    else if (columnID == QLatin1String("doing"))
        items.append({QStringLiteral("Work"), QStringLiteral("in progress"), QStringLiteral("accent")});
    else if (columnID == QLatin1String("review"))
        items.append({QStringLiteral("Result"), QStringLiteral("waiting approval"), QStringLiteral("purple")});
    else if (columnID == QLatin1String("done"))
        items.append({QStringLiteral("Result"), QStringLiteral("approved"), QStringLiteral("green")});
    items.append({QStringLiteral("Updated"), kanbanShortDate(card.updatedAt, zone), QStringLiteral("muted")});
    return items;
}
