/*
 * Measures what OpenClaw's storage takes up and how much free space a repair needs, and recognises
 * failures caused by a full disk. A snapshot gathers the figures and tolerates parts that cannot
 * be measured, while the helpers beneath it throw MaintenanceError. The check of the npm cache
 * folder serves both the snapshot and the cleanup, which also deletes through the removal function
 * set up in the constructor.
 */
#include "recovery/OpenClawStorageRecovery.h"

#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawOfflineBackup.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/RuntimeBackupFolder.h"
#include "platform/ByteCountFormatter.h"
#include "platform/DirectoryWalker.h"
#include "platform/FileAttributes.h"

#include <QtCore/QFileInfo>

#include <cerrno>
#include <filesystem>

#include <unistd.h>

namespace {

const QString reserveDetail = QStringLiteral(
    "Includes update reserve. Offline backup space is checked separately before the Gateway is stopped.");

} // namespace

// removeTree is a replaceable function, and clearCache acts on the error code it returns. The
// default uses the remove_all overload that reports file system errors through that code; it
// deletes a symbolic link itself and not what the link points to.
OpenClawStorageRecovery::OpenClawStorageRecovery(QString home, platform::Environment environment)
    : removeTree([](const QString &path) {
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(path.toStdString()), error);
        return error;
    })
    , m_home(std::move(home))
    , m_environment(std::move(environment))
{ }

OpenClawStorageRecovery::Snapshot OpenClawStorageRecovery::snapshot() const
{
    // Starts with the bare update reserve, which stands when there is no state folder to take an
    // inventory of.
    Snapshot snapshot;
    snapshot.available = OpenClawOfflineBackup::availableBytes(m_home);
    snapshot.required = OpenClawOfflineBackup::updateReserve;
    snapshot.detail = reserveDetail;
    try {
        const std::optional<OpenClawRuntimeInstallation> runtime
            = OpenClawRuntimeInstallation::managed(m_home, m_environment);
        // Without a managed runtime the default folder under the home is measured instead, so
        // state left by an earlier installation still counts.
        const QString state = runtime ? runtime->state : m_home + QStringLiteral("/.openclaw");
        if (QFileInfo::exists(state)) {
            snapshot.required = OpenClawOfflineBackup::inventory(state).requiredFreeBytes();
            snapshot.detail = QStringLiteral("Conservative offline backup estimate plus update reserve. Actual free "
                                             "space is checked again before repair.");
        }
    } catch (const MaintenanceError &error) {
        // Goes back to the reserve and adds the reason to the detail, so a failed estimate shows
        // up as text and does not fail the whole snapshot.
        snapshot.required = OpenClawOfflineBackup::updateReserve;
        snapshot.detail = reserveDetail + QStringLiteral(" Backup estimate unavailable: ") + error.message();
    }

    // Cache and backups have a try block each, so one that cannot be measured leaves its own
    // figure unset and does not hide the other.
    try {
        if (const std::optional<QString> cache = validatedCache())
            snapshot.cacheBytes = size(*cache);
    } catch (const MaintenanceError &) { }
    try {
        snapshot.backupBytes = size(RuntimeBackupFolder::path(m_home));
    } catch (const MaintenanceError &) { }
    return snapshot;
}

// Adds up the regular files below a folder. A missing folder counts as 0, but an entry that cannot
// be read makes the whole call throw, so a total that is too small is never returned.
quint64 OpenClawStorageRecovery::size(const QString &folder)
{
    if (!QFileInfo::exists(folder))
        return 0;
    int errorCode = 0;
    const std::optional<platform::FileAttributes> attributes = platform::FileAttributes::read(folder, &errorCode);
    if (!attributes)
        throw MaintenanceError(platform::FileAttributes::describeError(folder, errorCode));
    if (!attributes->isDirectory())
        throw MaintenanceError(QStringLiteral("Storage location is not a directory."));

    quint64 total = 0;
    std::optional<QString> failure;
    bool unreadable = false;
    const std::optional<QString> walkError = platform::DirectoryWalker::walk(folder, [&](const auto &entry) {
        if (!entry.attributes) {
            failure = platform::FileAttributes::describeError(entry.path, entry.errorCode);
            return false;
        }
        // Counts the space allocated on disk and not the file's length, since that is closer to
        // what deleting it would free.
        if (entry.attributes->isRegularFile())
            total += entry.attributes->allocatedBytes;
        return true;
    }, &unreadable);
    // Reading *walkError relies on the walker giving an error text whenever it sets `unreadable`.
    if (unreadable)
        throw MaintenanceError(QStringLiteral("Could not measure storage.\n") + *walkError);
    if (failure || walkError)
        throw MaintenanceError(failure ? *failure : *walkError);
    return total;
}

// None means there is no cache; a folder that exists but is unfit throws. The path depends on the
// home alone, so when clearCache asks a second time, a differing answer means that the cache has
// gone.
std::optional<QString> OpenClawStorageRecovery::validatedCache() const
{
    const QString npm = m_home + QStringLiteral("/.npm");
    const QString cache = npm + QStringLiteral("/_cacache");
    // The parent goes first and gets the same checks, because whoever controls .npm could swap the
    // _cacache inside it.
    for (const QString &folder : {npm, cache}) {
        int errorCode = 0;
        const std::optional<platform::FileAttributes> attributes = platform::FileAttributes::read(folder, &errorCode);
        if (!attributes && errorCode == ENOENT)
            return std::nullopt;
        if (!attributes)
            throw MaintenanceError(platform::FileAttributes::describeError(folder, errorCode));
        if (!attributes->isDirectory() || attributes->owner != ::getuid())
            throw MaintenanceError(QStringLiteral("The default npm cache is linked, custom or not owned by this user. "
                                                  "Automatic cleanup is unavailable; no files were deleted."));
    }
    return cache;
}

quint64 OpenClawStorageRecovery::requireSpace(const QString &at, quint64 required,
                                              const std::function<quint64(const QString &)> &freeBytes)
{
    const quint64 free = freeBytes(at);
    // Exactly enough is enough: with 100 bytes required, 100 free returns 100 and 99 throws.
    if (free >= required)
        return free;
    throw MaintenanceError(
        QStringLiteral("Not enough free disk space at ") + at + QStringLiteral(". Available: ")
        + platform::ByteCountFormatter::fileStyle(free) + QStringLiteral("; required: ")
        + platform::ByteCountFormatter::fileStyle(required)
        + QStringLiteral(". Disk space is blocking OpenClaw repair. Open Storage Recovery to review space and clear "
                         "the npm download cache with your approval. Models, projects, chats and existing backups "
                         "are not deleted. Free enough space, then retry repair; your message will not be resent."));
}

// The third phrase repeats, in lower case, the opening of requireSpace's message, so that message
// and this list have to change together.
const QStringList &OpenClawStorageRecovery::storageFailurePhrases()
{
    static const QStringList phrases{QStringLiteral("enospc"), QStringLiteral("no space left on device"),
                                     QStringLiteral("not enough free disk space"),
                                     QStringLiteral("disk quota exceeded"), QStringLiteral("edquot")};
    return phrases;
}

bool OpenClawStorageRecovery::isStorageFailure(const QString &text)
{
    return OpenClawRuntimeMaintenance::primarySectionMentions(text, storageFailurePhrases());
}
