#pragma once

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

// Card id to job id, for each card that exactly one listed job claims through its markers (the
// description and declaration key the board writes into every job it makes). Reads the output of
// `openclaw cron list --all --json`; malformed output or jobs with foreign or contradicting
// markers only shrink the map. Pure: the job-list refresh calls it on its worker thread.
QMap<QString, QString> kanbanCronInventoryBindings(const QString &output);

// Card id to the ids of every listed job that claims it (duplicates included), each job claiming at
// most one card. None when the output holds no usable inventory.
std::optional<QMap<QString, QSet<QString>>> kanbanCronInventoryClaims(const QString &output);
