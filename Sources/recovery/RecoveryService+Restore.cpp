/*
 * Puts the files of a recovery point back as one exchange that either completes or is rolled back.
 * The point must belong to the selected profile; its copies are then staged beside their
 * destinations, and under two locks each original is set aside and its staged copy renamed into
 * place. The list of operations carries the state between these phases: its paths and flags tell
 * clean-up and rollback what exists and what was done. Set-aside originals are deleted and
 * preferences applied only after the whole exchange succeeded.
 */
#include "recovery/RecoveryService.h"

#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawFileLock.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QUuid>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// One file being exchanged; the staged and set-aside copies sit beside the destination, so every
// move is a rename within one volume.
struct RestoreOperation
{
    QString name;
    QString destination;
    // Empty until staging reaches this operation, which tells clean-up that there is nothing to
    // remove.
    QString staging;
    QString previous;
    bool hadOriginal = false;
    // This flag and the next are set only after their move succeeded, so rollback undoes just the
    // steps that took place.
    bool originalMoved = false;
    bool replacementInstalled = false;
};

// For "/h/.openclaw/openclaw.json" and ".quillmere-restore-" this gives
// "/h/.openclaw/.quillmere-restore-<UUID>". The fresh UUID keeps it clear of files left by an
// earlier restore.
QString restoreSiblingPath(const QString &destination, const char *prefix)
{
    return QFileInfo(destination).absolutePath() + QLatin1Char('/') + QLatin1String(prefix)
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Present as anything, a dangling link included: a move or removal must still account for it.
bool restorePathExists(const QString &path)
{
    return platform::FileSystem::linkStatus(path).has_value();
}

// Must stay the name createSnapshot gives the copy, or restore would pass the preferences over.
const QString kPreferencesCopyName = QStringLiteral("Quillmere-preferences.plist");

// Puts back what the exchange changed, newest first, and throws: the move's own error when the
// rollback is complete, else the failure with every step that needs the user's eyes.
[[noreturn]] void rollBackRestore(const QList<RestoreOperation> &operations, const MaintenanceError &failure,
                                  const RecoveryService::FileOperations &files)
{
    QStringList problems;
    for (auto operation = operations.crbegin(); operation != operations.crend(); ++operation) {
        // The new file goes first, to free the name for the original. Where there was no original,
        // the destination ends up absent, as it was before.
        if (operation->replacementInstalled && restorePathExists(operation->destination)) {
            try {
                files.removeItem(operation->destination);
            } catch (const MaintenanceError &error) {
                problems.append(QStringLiteral("remove ") + operation->destination + QStringLiteral(": ") + error.message());
            }
        }
        if (operation->originalMoved && restorePathExists(operation->previous)) {
            try {
                files.moveItem(operation->previous, operation->destination);
            } catch (const MaintenanceError &error) {
                problems.append(QStringLiteral("restore ") + operation->destination + QStringLiteral(": ") + error.message());
            }
        }
        // A staged copy that was installed is no longer under this name. Failing to remove a
        // leftover one is not reported, because no file in use depends on it.
        if (!operation->staging.isEmpty() && restorePathExists(operation->staging)) {
            try {
                files.removeItem(operation->staging);
            } catch (const MaintenanceError &) {
            }
        }
    }
    if (problems.isEmpty())
        throw failure;
    throw MaintenanceError(QStringLiteral("Config snapshot restore failed and rollback needs manual review. ")
                           + QStringLiteral("Original error: ") + failure.message() + QLatin1Char('\n')
                           + problems.join(QLatin1Char('\n')));
}

// The exchange holds the configuration lock, and OpenClaw's own lock on its configuration (its
// folder exists: staging made it), so that neither we nor the tool rewrite a file half-way through.
void exchangeRestoreFiles(QList<RestoreOperation> &operations, const QString &config,
                          const RecoveryService::FileOperations &files, const std::function<void()> &removeStaged)
{
    // Both locks are locals of this function, so a rollback in the catch block below still runs
    // under them.
    QMutexLocker configurationLock(&OpenClawConfigWriter::lock());
    OpenClawFileLock toolLock(config);
    QString lockError;
    // Nothing has been moved yet, so removing the staged copies is all the undoing a failed lock
    // needs.
    if (!toolLock.acquire(OpenClawFileLock::defaultPatience, &lockError)) {
        removeStaged();
        throw MaintenanceError(lockError);
    }
    try {
        // Suppose the second file's original is set aside but its staged copy cannot be moved in.
        // It then has originalMoved true and replacementInstalled false, so rollback moves its
        // original back and drops the staged copy. After that it removes the first file's
        // replacement and returns that original too.
        for (RestoreOperation &operation : operations) {
            if (operation.hadOriginal) {
                files.moveItem(operation.destination, operation.previous);
                operation.originalMoved = true;
            }
            files.moveItem(operation.staging, operation.destination);
            operation.replacementInstalled = true;
        }
    } catch (const MaintenanceError &failure) {
        rollBackRestore(operations, failure, files);
    }
}

} // namespace

RecoveryService::Restored RecoveryService::restore(const RecoveryPoint &point, const platform::Environment &environment)
{
    using Installation = OpenClawRuntimeInstallation;
    // Links are resolved on both sides of the comparison below, so a profile reached through a
    // link still matches its own points.
    const QString state = Installation::canonicalPath(Installation::selectedState(m_home, environment));
    const QString config = Installation::canonicalPath(Installation::selectedConfig(m_home, environment));

    // A point without stored paths is taken to be of the default profile: with home "/h" that is
    // "/h/.openclaw" and the "openclaw.json" inside it.
    const QString pointState = Installation::canonicalPath(point.statePath.value_or(m_home + QStringLiteral("/.openclaw")));
    const QString pointConfig =
        Installation::canonicalPath(point.configPath.value_or(pointState + QStringLiteral("/openclaw.json")));
    if (pointState != state || pointConfig != config)
        throw MaintenanceError(QStringLiteral("This config snapshot belongs to a different OpenClaw profile. Select "
                                              "that profile before restoring it; no file was changed."));
    // Points from createSnapshot or listSnapshots carry a folder; one that comes straight from
    // fromJson does not.
    if (point.folder.isEmpty())
        throw MaintenanceError(QStringLiteral("This config snapshot was not found in a recovery point folder; no file "
                                              "was changed."));

    // The preferences copy is read before any file changes, so that an unreadable one changes nothing.
    bool hasPreferences = false;
    QList<RestoreOperation> operations;
    // Names are compared with a fixed set, and the destination comes from the selected profile,
    // not from the record. An unknown name such as "../x" gets no destination and is skipped. The
    // preferences copy has none either, since it goes into the preference store and not into a
    // file.
    for (const QString &name : point.files) {
        QString destination;
        if (name == QLatin1String("openclaw.json"))
            destination = config;
        else if (name == QLatin1String("auth-profiles.json"))
            destination = state + QStringLiteral("/agents/main/agent/auth-profiles.json");
        else if (name == kPreferencesCopyName)
            hasPreferences = QFileInfo::exists(point.folder + QLatin1Char('/') + name);
        if (destination.isEmpty())
            continue;
        const QString source = point.folder + QLatin1Char('/') + name;
        // A listed copy that is gone from the folder is left out of the exchange and of the
        // returned list; the other files are still restored.
        if (!QFileInfo::exists(source))
            continue;
        operations.append({name, destination, {}, {}});
    }

    QVariantMap preferencesToApply;
    if (hasPreferences)
        preferencesToApply = readPreferences(point.folder + QLatin1Char('/') + kPreferencesCopyName);

    // Staging: nothing in place changes; a failure removes every staged copy.
    auto removeStaged = [this, &operations] {
        for (const RestoreOperation &operation : operations)
            if (!operation.staging.isEmpty() && restorePathExists(operation.staging)) {
                try {
                    m_operations.removeItem(operation.staging);
                } catch (const MaintenanceError &) {
                }
            }
    };
    try {
        for (RestoreOperation &operation : operations) {
            QString error;
            if (!platform::FileSystem::makePrivateDirectory(QFileInfo(operation.destination).absolutePath(), &error))
                throw MaintenanceError(error);
            // The name is recorded before the copy starts, so that removeStaged also finds a copy
            // whose later steps failed.
            operation.staging = restoreSiblingPath(operation.destination, ".quillmere-restore-");
            operation.previous = restoreSiblingPath(operation.destination, ".quillmere-previous-");
            m_operations.copyItem(point.folder + QLatin1Char('/') + operation.name, operation.staging);
            // Applied here as well because copyItem can be replaced and need not set a mode. The
            // rename into place keeps it.
            if (::chmod(QFile::encodeName(operation.staging).constData(), 0600) != 0)
                throw MaintenanceError(operation.staging + QStringLiteral(": ")
                                       + QString::fromLocal8Bit(std::strerror(errno)));
            operation.hadOriginal = restorePathExists(operation.destination);
        }
    } catch (const MaintenanceError &) {
        removeStaged();
        throw;
    }

    // A point with nothing but preferences takes neither lock; without staging, the folder of the
    // configuration might not exist for the tool's lock.
    if (!operations.isEmpty())
        exchangeRestoreFiles(operations, config, m_operations, removeStaged);
    Restored restored;
    for (const RestoreOperation &operation : operations) {
        // The new files stand from here on, and a failure no longer rolls back. A file that had no
        // original has nothing under this name.
        if (restorePathExists(operation.previous)) {
            try {
                m_operations.removeItem(operation.previous);
            } catch (const MaintenanceError &) {
                // The old file stays beside the new one under its ".quillmere-previous-" name.
            }
        }
        restored.files.append(operation.name);
    }
    // Comes last so that a failed exchange leaves the preferences alone. The map is empty when the
    // point has no preferences copy, and then nothing is set.
    restored.preferenceKeys = applyPreferences(preferencesToApply);
    return restored;
}
