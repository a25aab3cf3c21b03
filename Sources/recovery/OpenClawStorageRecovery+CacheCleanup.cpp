// Clearing npm's download cache: only after confirmation, only while nothing holds it open, and
// only ever deleting the folder that was checked, moved aside first.
#include "recovery/OpenClawStorageRecovery.h"

#include "engine/OpenClawStateInspection.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileAttributes.h"

#include <QtCore/QFile>
#include <QtCore/QUuid>

#include <cerrno>
#include <cstdio>

namespace {

// How long lsof may look at the cache before the check counts as failed. It walks every file of
// a cache that can hold hundreds of thousands, but must never hold the maintenance lock for ever.
constexpr int cacheIdleCheckSeconds = 120;
constexpr int cacheHoldersShown = 5;

bool renameCacheFolder(const QString &from, const QString &to, int *errorCode = nullptr)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errorCode)
        *errorCode = errno;
    return false;
}

} // namespace

void OpenClawStorageRecovery::clearCache(bool confirmed, const Run &run) const
{
    if (!confirmed)
        throw MaintenanceError(QStringLiteral("Cache cleanup requires your confirmation."));
    const std::optional<QString> first = validatedCache();
    if (!first)
        return;

    const ShellResult check = run(OpenClawStateInspection::command(*first, cacheIdleCheckSeconds));
    const OpenClawStateInspection inspection = OpenClawStateInspection::parse(check.exitCode, check.output);
    if (inspection.isBusy()) {
        QStringList lines{QStringLiteral("The npm cache is in use. Let the download finish before cleaning it.")};
        for (const OpenClawStateInspection::Owner &owner : inspection.owners().mid(0, cacheHoldersShown))
            lines.append(QStringLiteral("%1 (PID %2), FD %3: %4")
                             .arg(owner.command)
                             .arg(owner.pid)
                             .arg(owner.descriptor, owner.path));
        throw MaintenanceError(lines.join(QLatin1Char('\n')));
    }
    if (inspection.isFailed())
        throw MaintenanceError(QStringLiteral("Could not verify that the npm cache is idle. Nothing was deleted.\n")
                               + inspection.message());

    if (validatedCache() != first)
        throw MaintenanceError(QStringLiteral("The cache location changed. Nothing was deleted."));

    const QString setAside = m_home + QStringLiteral("/.npm/_cacache.quillmere-cleanup-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    int errorCode = 0;
    if (!renameCacheFolder(*first, setAside, &errorCode))
        throw MaintenanceError(platform::FileAttributes::describeError(*first, errorCode));

    const std::error_code removal = removeTree(setAside);
    if (!removal)
        return;
    if (!platform::FileAttributes::read(*first))
        renameCacheFolder(setAside, *first); // best effort: the cache goes back where npm looks for it
    const QString remaining = platform::FileAttributes::read(setAside) ? setAside : *first;
    throw MaintenanceError(QStringLiteral("Cache cleanup could not finish: ")
                           + QString::fromStdString(removal.message()) + QStringLiteral(". Remaining cache location: ")
                           + remaining + QStringLiteral(". Models and backups were not touched."));
}
