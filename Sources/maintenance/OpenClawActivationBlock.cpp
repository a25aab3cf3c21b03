/*
 * Keeps one small JSON record per runtime and reads it back to decide whether automatic work may
 * go on. The other operations all take the file from location(), so a block is looked up by the
 * same package, state and configuration it was saved under. Doubt counts against automatic repair:
 * a record that cannot be read, parsed or matched to the installed version calls for manual
 * recovery.
 */
#include "maintenance/OpenClawActivationBlock.h"

#include "maintenance/RuntimeBackupFolder.h"
#include "platform/FileSystem.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

QString OpenClawActivationBlock::location(const QString &home, const OpenClawRuntimeInstallation &runtime)
{
    return RuntimeBackupFolder::path(home) + QStringLiteral("/activation-blocked-")
        + RuntimeBackupFolder::identity({runtime.package, runtime.state, runtime.config}) + QStringLiteral(".json");
}

bool OpenClawActivationBlock::isPresent(const QString &home, const OpenClawRuntimeInstallation &runtime)
{
    return RuntimeBackupFolder::exists(location(home, runtime));
}

bool OpenClawActivationBlock::requiresManualRecovery(const QString &home, const OpenClawRuntimeInstallation &runtime)
{
    if (!isPresent(home, runtime))
        return false;
    constexpr qint64 blockRecordLimit = 1 << 20;
    const std::optional<QByteArray> bytes
        = platform::FileSystem::readRegularFile(location(home, runtime), blockRecordLimit);
    // Something stands at the location, so a failed read means a block whose reason is unknown,
    // not a missing block.
    if (!bytes)
        return true;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    // A document that did not parse gives an empty object, so both values are undefined here and
    // the check below refuses them.
    const QJsonValue reason = document.object().value(QLatin1String("reason"));
    const QJsonValue version = document.object().value(QLatin1String("version"));
    if (!document.isObject() || !reason.isString() || !version.isString())
        return true;
    const std::optional<QString> installed = runtime.version();
    // A runtime without a known version is refused before the comparison, so a block saved as
    // "unknown" does not match merely because the version is still unknown.
    if (!installed || *installed != version.toString())
        return true;
    return reason.toString() != QLatin1String("plugin-repair-pending");
}

void OpenClawActivationBlock::save(const QString &home, const OpenClawRuntimeInstallation &runtime,
                                   const QString &reason)
{
    const QJsonObject record{{QStringLiteral("reason"), reason},
                             {QStringLiteral("version"), runtime.version().value_or(QStringLiteral("unknown"))}};
    RuntimeBackupFolder::writeRecord(home, QFileInfo(location(home, runtime)).fileName(),
                                     QJsonDocument(record).toJson(QJsonDocument::Compact));
}

void OpenClawActivationBlock::remove(const QString &home, const OpenClawRuntimeInstallation &runtime)
{
    if (isPresent(home, runtime))
        RuntimeBackupFolder::removeRecord(location(home, runtime));
}
