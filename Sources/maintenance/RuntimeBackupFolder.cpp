/*
 * Names, writes and removes the files in the `runtime-backups` folder under a home's data folder.
 * `path` and `newEntryPath` only build strings; `writeRecord` is what creates the folder, so code
 * that writes an entry itself must see to the folder first. Failed writes and removals throw
 * MaintenanceError.
 */
#include "maintenance/RuntimeBackupFolder.h"

#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QUuid>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString RuntimeBackupFolder::path(const QString &home)
{
    return platform::Paths::dataFolder(home) + QStringLiteral("/runtime-backups");
}

QString RuntimeBackupFolder::newEntryPath(const QString &home, const QString &prefix, const QString &suffix)
{
    return path(home) + QLatin1Char('/') + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix;
}

QString RuntimeBackupFolder::identity(const QStringList &locations)
{
    QByteArray joined;
    for (qsizetype i = 0; i < locations.size(); ++i) {
        // A path cannot contain a zero byte, so this separator keeps "/a/b", "/c" and "/a", "/b/c"
        // from giving the same digest. The order of the locations matters too.
        if (i > 0)
            joined.append('\0');
        joined.append(OpenClawRuntimeInstallation::canonicalPath(locations[i]).toUtf8());
    }
    // Keeps 16 of the 32 digest bytes, giving 32 hex characters.
    return QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Sha256).left(16).toHex());
}

void RuntimeBackupFolder::writeRecord(const QString &home, const QString &fileName, const QByteArray &contents)
{
    const QString folder = path(home);
    QString error;
    if (!platform::FileSystem::makePrivateDirectory(folder, &error))
        throw MaintenanceError(error);
    if (::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        throw MaintenanceError(platform::FileAttributes::describeError(folder, errno));
    if (!platform::FileSystem::writeFileAtomically(folder + QLatin1Char('/') + fileName, contents, 0600, &error))
        throw MaintenanceError(error);
}

void RuntimeBackupFolder::removeRecord(const QString &path)
{
    // A file that is already gone counts as removed, so the call can be repeated.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw MaintenanceError(platform::FileAttributes::describeError(path, errno));
}

bool RuntimeBackupFolder::exists(const QString &path)
{
    return platform::FileAttributes::read(path).has_value();
}
