#include "platform/Paths.h"

#include "platform/FileSystem.h"

#include <QtCore/QDir>

#include <unistd.h>

namespace platform {
namespace {

QString applicationSupportIn(const QString &home)
{
    return home + QStringLiteral("/Library/Application Support/Quillmere");
}

} // namespace

QString Paths::home()
{
    return QDir::homePath();
}

QString Paths::applicationSupport()
{
    return applicationSupportIn(home());
}

QString Paths::nodeFolder(const QString &home)
{
    return applicationSupportIn(home) + QStringLiteral("/Node");
}

QString Paths::nodeBin(const QString &home)
{
    return nodeFolder(home) + QStringLiteral("/bin");
}

QString Paths::npmUserPrefix(const QString &home)
{
    return home + QStringLiteral("/.npm-global");
}

QString Paths::launchAgents()
{
    return home() + QStringLiteral("/Library/LaunchAgents");
}

QString Paths::downloads()
{
    return home() + QStringLiteral("/Downloads");
}

QString Paths::privateTemporaryDirectory(QString *error)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/quillmere-") + QString::number(::getuid());
    if (!FileSystem::makePrivateDirectory(folder, error))
        return {};
    const auto status = FileSystem::linkStatus(folder);
    QFileInfo info(folder);
    if (!status || status->isSymbolicLink || !status->isDirectory || status->mode != 0700
        || info.ownerId() != ::getuid()) {
        if (error)
            *error = QStringLiteral("%1 is not a private folder of this user.").arg(folder);
        return {};
    }
    return folder;
}

} // namespace platform
