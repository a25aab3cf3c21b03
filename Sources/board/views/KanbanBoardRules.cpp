/*
 * Lets QML ask for a card's timeline by decoding the stored card map, building the rows and
 * turning each into a plain map.
 */
#include "board/views/KanbanBoardRules.h"

#include "board/KanbanTimeline.h"

#include <QtCore/QJsonObject>

QVariantList KanbanBoardRules::timelineItems(const QVariantMap &card, const QString &columnID, bool running,
                                             const QString &scheduleLabel)
{
    const std::optional<KanbanCard> decoded = KanbanCard::fromJson(QJsonObject::fromVariantMap(card));
    if (!decoded)
        return {};
    QVariantList rows;
    // No zone is passed, so times appear in the system's zone.
    for (const KanbanTimelineItem &item : kanbanTimelineItems(*decoded, columnID, running, scheduleLabel))
        rows.append(QVariantMap{{QStringLiteral("title"), item.title},
                                {QStringLiteral("value"), item.value},
                                {QStringLiteral("tint"), item.tint}});
    return rows;
}
