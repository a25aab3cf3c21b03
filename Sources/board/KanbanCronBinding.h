#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

// Card id to job id, for each card that exactly one listed job claims through its markers (the
// description and declaration key the board writes into every job it makes). Reads the output of
// `openclaw cron list --all --json`; malformed output or jobs with foreign or contradicting
// markers only shrink the map. Pure: the job-list refresh calls it on its worker thread.
QMap<QString, QString> kanbanCronInventoryBindings(const QString &output);
