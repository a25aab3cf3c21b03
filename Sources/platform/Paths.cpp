#include "platform/Paths.h"

#include "platform/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace platform {
namespace {

QString pathsMacDataFolder(const QString &home)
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
    return dataFolder(home());
}

QString Paths::dataFolder(const QString &home)
{
    return dataFolder(home, qEnvironmentVariable("XDG_DATA_HOME"));
}

QString Paths::dataFolder(const QString &home, const QString &xdgDataHome)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(xdgDataHome)
    return pathsMacDataFolder(home);
#else
    if (!xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome))
        return QDir::cleanPath(xdgDataHome) + QStringLiteral("/Quillmere");
    return home + QStringLiteral("/.local/share/Quillmere");
#endif
}

QString Paths::earlierDataFolder(const QString &home)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(home)
    return {};
#else
    return pathsMacDataFolder(home);
#endif
}

QString Paths::nodeFolder(const QString &home)
{
    const QString folder = dataFolder(home) + QStringLiteral("/Node");
    // A Node an earlier build installed that has not moved yet (that build still ran at this
    // start) runs the gateway from where it is until it does.
    const QString earlier = earlierDataFolder(home);
    if (!earlier.isEmpty() && !QFileInfo::exists(folder) && QFileInfo::exists(earlier + QStringLiteral("/Node")))
        return earlier + QStringLiteral("/Node");
    return folder;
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

bool Paths::isSharedFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    if (folder == QStringLiteral("/"))
        return true;
    const QString home = Paths::home();
    QStringList shared{home};
    for (const char *relative : {".local", ".local/share", ".local/state", ".local/bin", ".config", ".cache", "Downloads",
                                 "Library", "Library/Application Support", "Library/Caches", "Library/LaunchAgents",
                                 "Library/Logs", "Library/Preferences"})
        shared.append(home + QLatin1Char('/') + QLatin1String(relative));
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString value = qEnvironmentVariable(variable);
        if (QDir::isAbsolutePath(value))
            shared.append(value);
    }
    const QString above = folder + QLatin1Char('/');
    return std::any_of(shared.cbegin(), shared.cend(), [&](const QString &candidate) {
        const QString clean = QDir::cleanPath(candidate);
        return clean == folder || clean.startsWith(above);
    });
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
