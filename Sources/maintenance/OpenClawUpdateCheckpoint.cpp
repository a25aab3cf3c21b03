/*
 * Keeps a record on disk that ties an update's target release to the recovery archive made for it,
 * and gives it back only while runtime, release and archive all still agree. Saving hashes the
 * archive and writes a JSON record under a name derived from the runtime. Loading reads that
 * record, or, when there is none, converts the older single record shared by all runtimes, which
 * carries no hash. Saving and removing also clear the older record, but only when it describes the
 * same runtime.
 */
#include "maintenance/OpenClawUpdateCheckpoint.h"

#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/RuntimeBackupFolder.h"
#include "platform/FileAttributes.h"
#include "platform/FileDigest.h"
#include "platform/FileSystem.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

namespace {

// A record is a few hundred bytes; anything much larger is not one.
constexpr qint64 checkpointRecordLimit = 1 << 20;

std::optional<QString> checkpointString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<quint64> checkpointSize(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    // A fraction or a number outside the 64-bit range falls back to -1, so 12.5 and -3 both count
    // as missing. Zero passes here and is refused later by validatedArchiveDigest.
    const qint64 integer = value.toInteger(-1);
    return integer >= 0 ? std::optional(quint64(integer)) : std::nullopt;
}

std::optional<double> checkpointNumber(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<QJsonObject> checkpointObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QByteArray> readCheckpointRecord(const QString &path)
{
    return platform::FileSystem::readRegularFile(path, checkpointRecordLimit);
}

QString linkFreePath(const QString &path)
{
    return OpenClawRuntimeInstallation::canonicalPath(path);
}

QStringList checkpointIdentityLocations(const OpenClawRuntimeInstallation &runtime)
{
    // These four paths choose the record's file name, and matchesIdentity compares the same four
    // inside the record. Changing the list or its order can make existing records impossible to
    // find.
    return {runtime.package, runtime.node, runtime.state, runtime.config};
}

} // namespace

QString OpenClawUpdateCheckpoint::location(const QString &home, const OpenClawRuntimeInstallation &runtime)
{
    return RuntimeBackupFolder::path(home) + QStringLiteral("/pending-update-")
        + RuntimeBackupFolder::identity(checkpointIdentityLocations(runtime)) + QStringLiteral(".json");
}

QString OpenClawUpdateCheckpoint::legacyLocation(const QString &home)
{
    return RuntimeBackupFolder::path(home) + QStringLiteral("/pending-update.json");
}

QJsonObject OpenClawUpdateCheckpoint::toJson() const
{
    // The keys must stay the ones legacyFromJson and fromJson look up, or saved records no longer
    // load. The modification time is later compared for exact equality, so it is stored as the
    // unrounded number.
    return {{QStringLiteral("package"), package},
            {QStringLiteral("node"), node},
            {QStringLiteral("state"), state},
            {QStringLiteral("config"), config},
            {QStringLiteral("target"), target},
            {QStringLiteral("archive"), archive},
            {QStringLiteral("archiveSize"), qint64(archiveSize)},
            {QStringLiteral("archiveModified"), archiveModified},
            {QStringLiteral("archiveSHA256"), archiveSHA256}};
}

std::optional<OpenClawUpdateCheckpoint::LegacyCheckpointV1>
OpenClawUpdateCheckpoint::legacyFromJson(const QByteArray &bytes)
{
    // Every field is required and one of the wrong type counts as missing. Unknown keys are
    // ignored, so a current record also parses here, which fromJson relies on for the fields both
    // forms share.
    const std::optional<QJsonObject> object = checkpointObject(bytes);
    if (!object)
        return std::nullopt;
    const auto package = checkpointString(*object, "package");
    const auto node = checkpointString(*object, "node");
    const auto state = checkpointString(*object, "state");
    const auto config = checkpointString(*object, "config");
    const auto target = checkpointString(*object, "target");
    const auto archive = checkpointString(*object, "archive");
    const auto size = checkpointSize(*object, "archiveSize");
    const auto modified = checkpointNumber(*object, "archiveModified");
    if (!package || !node || !state || !config || !target || !archive || !size || !modified)
        return std::nullopt;
    return LegacyCheckpointV1{*package, *node, *state, *config, *target, *archive, *size, *modified};
}

std::optional<OpenClawUpdateCheckpoint> OpenClawUpdateCheckpoint::fromJson(const QByteArray &bytes)
{
    const std::optional<LegacyCheckpointV1> common = legacyFromJson(bytes);
    // The second parse can be dereferenced unchecked, because a value in common proves that the
    // same bytes hold a JSON object.
    const std::optional<QString> digest
        = common ? checkpointString(*checkpointObject(bytes), "archiveSHA256") : std::nullopt;
    if (!digest)
        return std::nullopt;
    return OpenClawUpdateCheckpoint{common->package, common->node,    common->state,       common->config,
                                    common->target,  common->archive, common->archiveSize, common->archiveModified,
                                    *digest};
}

// Serves both record forms, as they name these four fields alike. Links are resolved on both
// sides, so a runtime reached through a link still matches a record holding the real path.
template <typename Record>
bool OpenClawUpdateCheckpoint::matchesIdentity(const Record &record, const OpenClawRuntimeInstallation &runtime)
{
    return linkFreePath(record.package) == linkFreePath(runtime.package)
        && linkFreePath(record.node) == linkFreePath(runtime.node)
        && linkFreePath(record.state) == linkFreePath(runtime.state)
        && linkFreePath(record.config) == linkFreePath(runtime.config);
}

bool OpenClawUpdateCheckpoint::legacyData(const QByteArray &bytes, const OpenClawRuntimeInstallation &runtime)
{
    // The shared file may hold either form, so the stricter one is tried first. A false answer,
    // also given for unreadable content, makes save and remove leave the file alone, since it may
    // belong to another runtime.
    if (const auto current = fromJson(bytes))
        return matchesIdentity(*current, runtime);
    if (const auto legacy = legacyFromJson(bytes))
        return matchesIdentity(*legacy, runtime);
    return false;
}

std::optional<QString> OpenClawUpdateCheckpoint::validatedArchiveDigest(const QString &home, const QString &archive,
                                                                        quint64 size, double modified)
{
    if (size == 0)
        return std::nullopt;
    // An archive anywhere but the runtime-backups folder is never trusted.
    if (linkFreePath(QFileInfo(archive).path()) != linkFreePath(RuntimeBackupFolder::path(home)))
        return std::nullopt;
    // The cheap comparisons come before the hash, which has to read the whole archive. With a
    // recorded size of 1000, a file of 1001 bytes ends here, and so does one of equal size whose
    // modification time differs at all.
    const std::optional<platform::FileAttributes> attributes = platform::FileAttributes::read(archive);
    if (!attributes || !attributes->isRegularFile() || quint64(attributes->size) != size
        || attributes->modifiedSinceReferenceDate() != modified)
        return std::nullopt;
    // This is the digest of the archive as it is now. Comparing it with a recorded one is left to
    // the caller, since a legacy record has none.
    return platform::FileDigest::sha256Hex(archive);
}

std::optional<OpenClawUpdateCheckpoint>
OpenClawUpdateCheckpoint::loadCurrent(const QString &path, const QString &home,
                                      const OpenClawRuntimeInstallation &runtime)
{
    static const QRegularExpression digestPattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    const std::optional<platform::FileAttributes> attributes = platform::FileAttributes::read(path);
    // Only the nine permission bits are compared, and they must be exactly owner read and write: a
    // record with mode 0640 is ignored, and so is a link in its place.
    if (!attributes || !attributes->isRegularFile() || (attributes->permissions & 0777) != 0600)
        return std::nullopt;
    const std::optional<QByteArray> bytes = readCheckpointRecord(path);
    const std::optional<OpenClawUpdateCheckpoint> checkpoint = bytes ? fromJson(*bytes) : std::nullopt;
    // The record counts only once the runtime reports the target release itself. With target
    // 2026.8.2 and 2026.8.1 still installed, there is no checkpoint. The digest must be 64
    // lower-case hex digits.
    if (!checkpoint || !matchesIdentity(*checkpoint, runtime) || runtime.version() != checkpoint->target
        || !OpenClawRuntimeMaintenance::isSupportedUpdateTarget(checkpoint->target)
        || !digestPattern.match(checkpoint->archiveSHA256).hasMatch())
        return std::nullopt;
    const std::optional<QString> digest
        = validatedArchiveDigest(home, checkpoint->archive, checkpoint->archiveSize, checkpoint->archiveModified);
    // An archive that failed its checks or could not be hashed gives an empty optional, which
    // never equals a string, so that case is refused here too.
    if (digest != checkpoint->archiveSHA256)
        return std::nullopt;
    return checkpoint;
}

std::optional<OpenClawUpdateCheckpoint> OpenClawUpdateCheckpoint::load(const QString &home,
                                                                       const OpenClawRuntimeInstallation &runtime)
{
    const QString path = location(home, runtime);
    // An existing record decides alone: when it turns out invalid, the answer is none and the
    // legacy record is not consulted.
    if (RuntimeBackupFolder::exists(path))
        return loadCurrent(path, home, runtime);
    return migrateLegacy(home, runtime);
}

std::optional<OpenClawUpdateCheckpoint>
OpenClawUpdateCheckpoint::migrateLegacy(const QString &home, const OpenClawRuntimeInstallation &runtime)
{
    const std::optional<QByteArray> bytes = readCheckpointRecord(legacyLocation(home));
    const std::optional<LegacyCheckpointV1> legacy = bytes ? legacyFromJson(*bytes) : std::nullopt;
    if (!legacy || !matchesIdentity(*legacy, runtime) || runtime.version() != legacy->target
        || !OpenClawRuntimeMaintenance::isSupportedUpdateTarget(legacy->target))
        return std::nullopt;
    // Nothing recorded can confirm this hash, so only size and modification time vouch for the
    // archive up to now. From here on the digest becomes the reference that loadCurrent checks.
    const std::optional<QString> digest
        = validatedArchiveDigest(home, legacy->archive, legacy->archiveSize, legacy->archiveModified);
    if (!digest)
        return std::nullopt;

    const OpenClawUpdateCheckpoint checkpoint{
        legacy->package, legacy->node,        legacy->state,           legacy->config, legacy->target,
        legacy->archive, legacy->archiveSize, legacy->archiveModified, *digest};
    // All or nothing: either the new file holds the checkpoint and the legacy file is gone, or the
    // legacy file stays the only record.
    const QString path = location(home, runtime);
    // The new file must go when the conversion fails, because load would find it first and not try
    // the legacy record again. A failed removal changes nothing in the answer, which is none
    // either way.
    const auto abandon = [&path]() -> std::optional<OpenClawUpdateCheckpoint> {
        try {
            RuntimeBackupFolder::removeRecord(path);
        } catch (const MaintenanceError &) { }
        return std::nullopt;
    };
    try {
        RuntimeBackupFolder::writeRecord(home, QFileInfo(path).fileName(),
                                         QJsonDocument(checkpoint.toJson()).toJson(QJsonDocument::Compact));
        // Reading the file back applies every check of a normal load, a second hash included,
        // before the only other record is deleted. If that deletion throws, the new file is
        // withdrawn as well.
        const std::optional<OpenClawUpdateCheckpoint> written = loadCurrent(path, home, runtime);
        if (!written)
            return abandon();
        RuntimeBackupFolder::removeRecord(legacyLocation(home));
        return written;
    } catch (const MaintenanceError &) {
        return abandon();
    }
}

void OpenClawUpdateCheckpoint::save(const QString &home, const OpenClawRuntimeInstallation &runtime,
                                    const QString &target, const QString &archive)
{
    int errorCode = 0;
    // Unlike loading, which answers none, saving throws when the archive is missing, empty or
    // unreadable, so the caller learns that no checkpoint was written.
    const std::optional<platform::FileAttributes> attributes = platform::FileAttributes::read(archive, &errorCode);
    if (!attributes)
        throw MaintenanceError(platform::FileAttributes::describeError(archive, errorCode));
    if (attributes->size <= 0)
        throw MaintenanceError(QStringLiteral("The verified recovery backup is no longer available."));
    QString error;
    const std::optional<QString> digest = platform::FileDigest::sha256Hex(archive, &error);
    if (!digest)
        throw MaintenanceError(archive + QStringLiteral(": ") + error);

    const OpenClawUpdateCheckpoint checkpoint{linkFreePath(runtime.package),
                                              linkFreePath(runtime.node),
                                              linkFreePath(runtime.state),
                                              linkFreePath(runtime.config),
                                              target,
                                              linkFreePath(archive),
                                              quint64(attributes->size),
                                              attributes->modifiedSinceReferenceDate(),
                                              *digest};
    // Written before the legacy record is touched: if this throws, the older record is still in
    // place.
    RuntimeBackupFolder::writeRecord(home, QFileInfo(location(home, runtime)).fileName(),
                                     QJsonDocument(checkpoint.toJson()).toJson(QJsonDocument::Compact));

    // A legacy checkpoint of this runtime is superseded; clearing it is best effort.
    const std::optional<QByteArray> legacy = readCheckpointRecord(legacyLocation(home));
    if (legacy && legacyData(*legacy, runtime)) {
        try {
            RuntimeBackupFolder::removeRecord(legacyLocation(home));
        } catch (const MaintenanceError &) { }
    }
}

void OpenClawUpdateCheckpoint::remove(const QString &home, const OpenClawRuntimeInstallation &runtime)
{
    // Both records have to go, since a legacy one left behind could be converted by the next load
    // and bring the checkpoint back. A failed removal reaches the caller here, whereas save
    // ignores it for the legacy file.
    RuntimeBackupFolder::removeRecord(location(home, runtime));
    const std::optional<QByteArray> legacy = readCheckpointRecord(legacyLocation(home));
    if (legacy && legacyData(*legacy, runtime))
        RuntimeBackupFolder::removeRecord(legacyLocation(home));
}
