/*
 * Finds the migration script a repair needs and proves that it can be read before its path is
 * handed out. A packaged application has one fixed place for it, while a development run takes the
 * first existing candidate. Both ways then meet the same checks of type, access, size and content,
 * and a failure at any of them ends in the same exception.
 */
#include "maintenance/OpenClawRecoveryResources.h"

#include "goals/GoalControllerResourceLocator.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <unistd.h>

namespace {

// 1,048,576 bytes. It bounds both the size check and the read that follows, so a file that grows
// between the two is still held to it.
constexpr qint64 migrationScriptLimit = 1 << 20;

[[noreturn]] void refuseRecoveryResource()
{
    throw MaintenanceError(QStringLiteral(
        "Quillmere repair resource is missing or unreadable. Update or reinstall Quillmere before retrying Repair "
        "Gateway. No recovery backup or OpenClaw update was started."));
}

// The path with its links resolved; a path that does not exist stays as it is (and fails the
// checks that follow).
QString resolvedOrUnchanged(const QString &path)
{
    return platform::FileSystem::realPath(path).value_or(QDir::cleanPath(path));
}

} // namespace

QString OpenClawRecoveryResources::migrationScriptName()
{
    return QStringLiteral("exec-approvals-migration.mjs");
}

QString OpenClawRecoveryResources::migrationHelper(const platform::AppBundle::Location &bundle)
{
    QString location;
    if (QFileInfo(bundle.bundle).suffix().toLower() == QLatin1String("app")) {
        location = QDir::cleanPath(bundle.bundle) + QStringLiteral("/Contents/Resources/")
            + GoalControllerResourceLocator::resourceBundleName() + QLatin1Char('/') + migrationScriptName();
        // Both sides are resolved, so a bundle that is itself reached through a link still
        // matches. The closing slash keeps a sibling such as Contents/ResourcesOld from passing as
        // Contents/Resources.
        const QString resources = resolvedOrUnchanged(bundle.bundle) + QStringLiteral("/Contents/Resources/");
        if (!resolvedOrUnchanged(location).startsWith(resources))
            refuseRecoveryResource();
    } else {
        // A development run: the program is one executable, so the code's own bundle is the one given.
        const QStringList candidates = GoalControllerResourceLocator::candidateURLs(
            bundle.bundle, bundle.resources, bundle.executable, migrationScriptName());
        for (const QString &candidate : candidates) {
            if (QFileInfo::exists(candidate)) {
                location = candidate; // final, even when it fails the checks below
                break;
            }
        }
        if (location.isEmpty())
            refuseRecoveryResource();
    }

    const std::optional<platform::FileAttributes> item = platform::FileAttributes::read(location);
    if (!item || !item->isRegularFile() || ::access(QFile::encodeName(location).constData(), R_OK) != 0
        || item->size < 1 || item->size > migrationScriptLimit)
        refuseRecoveryResource();
    // The text is read only to prove that it can be and is then dropped. A file holding a single
    // newline passes the size check above and is refused here.
    const std::optional<QString> text = platform::FileSystem::readTextFile(location, migrationScriptLimit);
    if (!text || text->trimmed().isEmpty())
        refuseRecoveryResource();
    return location;
}
