/*
 * Creates and lists recovery points and moves preferences in and out of them. Creating one makes a
 * new folder in the store, copies the files that exist, adds the declared preferences and writes
 * the metadata last; an exception removes the folder again. Listing reads the metadata of the
 * current and the older store and merges both, newest first. The file operations defined here are
 * the defaults that restore works with, and the two preference readers and writers at the end
 * serve its last phase.
 */
#include "recovery/RecoveryService.h"

#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kRecoveryMetadataName = QStringLiteral("metadata.json");

// Takes the error number by value, so that building the message cannot disturb it.
[[noreturn]] void throwRecoveryFileError(const QString &path, int error)
{
    throw MaintenanceError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

// Creates `to` exclusively with mode 0600 and fills it, so that a copy of a secret is never
// readable by anyone else, not even for a moment. A partial copy is removed.
void copyRecoveryFile(const QString &from, const QString &to)
{
    QString error;
    const auto bytes = platform::FileSystem::readRegularFile(from, OpenClawConfigWriter::largestFile, &error);
    if (!bytes)
        throw MaintenanceError(error);
    if (!platform::FileSystem::createFile(to, *bytes, 0600, &error))
        throw MaintenanceError(error);
}

void setRecoveryMode(const QString &path, mode_t mode)
{
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        throwRecoveryFileError(path, errno);
}

// Mode 0700 on the folder and 0600 on every entry directly inside it.
void setPrivatePermissions(const QString &folder)
{
    // The entries get 0600 without a search bit, which suits plain files only; a subfolder in a
    // point would become unusable.
    setRecoveryMode(folder, 0700);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        setRecoveryMode(folder + QLatin1Char('/') + entry, 0600);
}

QList<RecoveryPoint> readRecoveryStore(const QString &store, bool legacy)
{
    QList<RecoveryPoint> points;
    // A store that does not exist gives no entries and so an empty list, not an error.
    const QStringList entries = QDir(store).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QString folder = store + QLatin1Char('/') + entry;
        // Read up to 1 MiB (1,048,576 bytes). Metadata that is unreadable, too large or invalid
        // skips this folder alone, so one damaged point does not hide the others.
        const auto bytes = platform::FileSystem::readRegularFile(folder + QLatin1Char('/') + kRecoveryMetadataName,
                                                                 1024 * 1024);
        if (!bytes)
            continue;
        auto point = RecoveryPoint::fromJson(*bytes);
        if (!point)
            continue;
        point->folder = folder;
        point->legacy = legacy;
        points.append(*point);
    }
    return points;
}

} // namespace

// Failures are reported by throwing MaintenanceError. Restore catches exactly that type to clean
// up and roll back, so a substitute operation has to throw it too.
RecoveryService::FileOperations RecoveryService::FileOperations::fileSystem()
{
    FileOperations operations;
    operations.copyItem = copyRecoveryFile;
    operations.moveItem = [](const QString &from, const QString &to) {
        // A rename replaces an existing target in one step but cannot cross volumes, which is why
        // restore keeps its temporary names beside the destination.
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            throwRecoveryFileError(from, errno);
    };
    operations.removeItem = [](const QString &path) {
        // Removes a link itself, not what it points to, and fails on a folder.
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            throwRecoveryFileError(path, errno);
    };
    return operations;
}

RecoveryService::RecoveryService(QString homeDirectory, QStringList preferenceKeys, platform::Preferences *preferences,
                                 FileOperations operations)
    : m_home(std::move(homeDirectory))
    , m_preferenceKeys(std::move(preferenceKeys))
    , m_preferences(preferences)
    , m_operations(std::move(operations))
{
}

QString RecoveryService::storePath() const
{
    return storeFolder(m_home);
}

QString RecoveryService::storeFolder(const QString &home)
{
    return platform::Paths::dataFolder(home) + QStringLiteral("/config-snapshots");
}

// The pointer is used on every call, so preferences handed to the constructor must outlive the
// service. Null selects the standard ones.
platform::Preferences &RecoveryService::preferences() const
{
    return m_preferences ? *m_preferences : platform::Preferences::standard();
}

// Both paths are resolved before the other overload creates a folder, so a failing profile
// selection leaves nothing behind.
RecoveryPoint RecoveryService::createSnapshot(const QString &reason, const platform::Environment &environment)
{
    const QString state = OpenClawRuntimeInstallation::selectedState(m_home, environment);
    const QString config = OpenClawRuntimeInstallation::selectedConfig(m_home, environment);
    return createSnapshot(reason, state, config);
}

RecoveryPoint RecoveryService::createSnapshot(const QString &reason, const QString &state, const QString &config)
{
    // Colons become hyphens for the folder name: "2026-03-04T05:06:07Z" gives
    // "snapshot-2026-03-04T05-06-07Z-" and then the first 8 hex digits of a UUID, which separate
    // points made within the same second.
    const QString stamp = RecoveryPoint::formatDate(QDateTime::currentDateTimeUtc()).replace(QLatin1Char(':'), QLatin1Char('-'));
    const QString id = QStringLiteral("snapshot-") + stamp + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8);

    QString error;
    if (!platform::FileSystem::makePrivateDirectory(storePath(), &error))
        throw MaintenanceError(error);
    const QString folder = storePath() + QLatin1Char('/') + id;
    // Fails when the folder already exists, so an older point is never filled a second time. It
    // stands before the try block so that the clean-up there can only delete a folder made by this
    // call.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        throwRecoveryFileError(folder, errno);

    // A half-made point is worse than none: it would look restorable to whoever opens the folder.
    try {
        RecoveryPoint point;
        point.id = id;
        point.reason = reason;
        point.directoryPath = folder;
        point.folder = folder;
        const QString credentials = state + QStringLiteral("/agents/main/agent/auth-profiles.json");
        // A missing source is skipped and not listed, so a profile without credentials still gets
        // a point. The names recorded here are the ones restore compares with.
        for (auto [name, source] : {std::pair{QStringLiteral("openclaw.json"), config},
                                    std::pair{QStringLiteral("auth-profiles.json"), credentials}}) {
            if (!QFileInfo::exists(source))
                continue;
            copyRecoveryFile(source, folder + QLatin1Char('/') + name);
            point.files.append(name);
        }
        // No copy is made when none of the declared preferences has a value.
        if (const auto copy = preferencesCopy()) {
            const QString path = folder + QStringLiteral("/Quillmere-preferences.plist");
            if (!platform::FileSystem::writeFileAtomically(path, *copy, 0600, &error))
                throw MaintenanceError(error);
            point.files.append(QStringLiteral("Quillmere-preferences.plist"));
        }
        // Cut to whole seconds because the JSON form keeps no fractions; the point returned here
        // then has the same time as the one read back later.
        point.createdAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        // Stored with links resolved, the form in which restore compares them with the selected
        // profile.
        point.statePath = OpenClawRuntimeInstallation::canonicalPath(state);
        point.configPath = OpenClawRuntimeInstallation::canonicalPath(config);
        // Written after all copies: listing skips a folder without metadata, so a run cut off
        // before this line leaves no point that is offered for restore.
        if (!platform::FileSystem::writeFileAtomically(folder + QLatin1Char('/') + kRecoveryMetadataName,
                                                       point.toJson(), 0600, &error))
            throw MaintenanceError(error);
        setPrivatePermissions(folder);
        return point;
    } catch (...) {
        // The result of the removal is ignored, so the caller gets the original error.
        QDir(folder).removeRecursively();
        throw;
    }
}

QList<RecoveryPoint> RecoveryService::listSnapshots(const QDateTime &now) const
{
    QList<RecoveryPoint> points = readRecoveryStore(storePath(), false);
    points += readRecoveryStore(m_home + QLatin1Char('/') + QLatin1String(legacyStoreFolder), true);
    // A point from the future would stay "the newest" for ever and shadow every real one.
    points.removeIf([&now](const RecoveryPoint &point) { return point.createdAt > now; });
    // Times can tie, as they are stored in whole seconds. The stable sort then keeps the reading
    // order: the current store before the older one, and by folder name within each.
    std::stable_sort(points.begin(), points.end(),
                     [](const RecoveryPoint &a, const RecoveryPoint &b) { return a.createdAt > b.createdAt; });
    return points;
}

std::optional<QByteArray> RecoveryService::preferencesCopy() const
{
    QVariantMap values;
    // A key without a value is left out instead of being stored as empty, so a later restore does
    // not touch it.
    for (const QString &key : m_preferenceKeys)
        if (const QVariant value = preferences().value(key); value.isValid())
            values.insert(key, value);
    if (values.isEmpty())
        return std::nullopt;
    return platform::PropertyList::toXml(values);
}

// Throws instead of returning an empty map. Restore calls this before staging, which is what makes
// the message's "no file was changed" true.
QVariantMap RecoveryService::readPreferences(const QString &copyPath) const
{
    QString error;
    const auto copy = platform::PropertyList::readFile(copyPath, &error);
    if (!copy)
        throw MaintenanceError(error);
    if (copy->typeId() != QMetaType::QVariantMap)
        throw MaintenanceError(copyPath + QStringLiteral(": not a dictionary of preferences; no file was changed."));
    return copy->toMap();
}

QStringList RecoveryService::applyPreferences(const QVariantMap &values) const
{
    // Only declared preferences: a copy of the whole domain (as older points hold) also carries the
    // stored records, which must keep what the user made since.
    QStringList applied;
    // Goes through the declared keys and not the copy, so the returned list follows their order. A
    // declared key that the copy lacks keeps its present value; it is not cleared.
    for (const QString &key : m_preferenceKeys) {
        const auto found = values.constFind(key);
        if (found == values.constEnd())
            continue;
        preferences().setValue(key, *found);
        applied.append(key);
    }
    return applied;
}
