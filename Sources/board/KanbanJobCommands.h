#pragma once

#include "board/KanbanCard.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <optional>

// The OpenClaw command lines that create, rewrite and run a card's scheduled job, and the readers
// of what the tool prints back. Pure text: callable from any thread. Every value the user or the
// card supplies reaches the shell as one single-quoted word.
namespace KanbanJobCommands {

// Seconds. One set for the process; tests shorten them.
struct Limits
{
    int change = 45; // add, edit, rm
    int run = 660;   // a card's run: the agent's own 600 s and a minute to answer
};
Limits &limits();

// The markers every job made by the board carries, so that a job whose id was lost can be bound
// back to its card.
inline const QString descriptionMarker = QStringLiteral("Managed by Quillmere card ");
inline const QString declarationKeyMarker = QStringLiteral("quillmere-kanban-");

// The trimmed title and trimmed detail, the empty ones left out, joined by a blank line.
QString kanbanCardMessage(const KanbanCard &card);

// `zoneID` is the zone a "cron" card without its own zone is scheduled in.
QString kanbanCronAddCommand(const KanbanCard &card, const QString &zoneID = QString::fromUtf8(QTimeZone::systemTimeZoneId()));
QString kanbanCronEditCommand(const KanbanCard &card, const QString &jobID,
                              const QString &zoneID = QString::fromUtf8(QTimeZone::systemTimeZoneId()));
QString kanbanRunCommand(const QString &agentID, const QString &message, const QString &deliveryMode,
                         const QString &deliveryChannel, const QString &deliveryAccount, const QString &deliveryTo);

QString kanbanReceiptDestination(const KanbanCard &card);

// The output of a failed `cron rm` says the job is gone already.
bool cronRemovalAlreadyComplete(const QString &output);

// The distinct pieces of mixed output that may hold one JSON object: the whole output, then each
// line that looks like an object, then the stretch from the first "{" to the last "}".
QStringList jsonObjectCandidates(const QString &output);
std::optional<QString> extractCronJobIDFromJSONObject(const QString &candidate);
std::optional<QString> extractCronJobID(const QString &output);

} // namespace KanbanJobCommands
