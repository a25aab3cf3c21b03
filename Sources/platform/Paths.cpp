/*
 * Works out the user's folders from the home folder and the XDG variables, and finds or makes the
 * private folder for temporary files. The path functions only compose names, apart from the look
 * at the disk that picks between two Node folders. The temporary folder is tried in a fixed order:
 * the runtime folder, the folder noted in the data folder, then a new one that is noted there. A
 * folder found on disk is checked for owner and mode before it is handed out.
 */
#include "platform/Paths.h"

#include "platform/FileSystem.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString pathsMacDataFolder(const QString &home)
{
    return home + QStringLiteral("/Library/Application Support/Quillmere");
}

// A folder of this user's, itself and not a link to one, that nobody else may open.
bool pathsIsPrivateFolder(const QString &path)
{
    const std::optional<FileSystem::LinkStatus> status = FileSystem::linkStatus(path);
    // 077 covers the bits of group and others: 0700 leaves nothing and passes, 0750 leaves 050 and
    // fails.
    return status && status->isDirectory && !status->isSymbolicLink && status->owner == ::getuid()
        && (status->mode & 077) == 0;
}

// The data folder's own folder in the user's runtime folder, when that folder may hold it.
std::optional<QString> pathsRuntimeFolder(const QString &dataFolder, const QString &runtimeDirectory)
{
    // The runtime folder must itself be private, not just the folder made in it. Otherwise there
    // is no runtime candidate, and the callers go on to the noted folder.
    if (runtimeDirectory.isEmpty() || !QDir::isAbsolutePath(runtimeDirectory) || !pathsIsPrivateFolder(runtimeDirectory))
        return std::nullopt;
    return QDir::cleanPath(runtimeDirectory) + QStringLiteral("/quillmere-files-") + Paths::dataFolderTag(dataFolder);
}

QString pathsTemporaryRecord(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/temporary-folder");
}

// The folder an earlier call made and noted, while it is still there and private.
std::optional<QString> pathsKeptFolder(const QString &record)
{
    const std::optional<QByteArray> noted = FileSystem::readRegularFile(record, 4096);
    if (!noted)
        return std::nullopt;
    const QString folder = QFile::decodeName(noted->trimmed());
    // The note may have outlived its folder, or the path may have been taken by something else
    // since, so the folder is checked afresh at every call.
    if (!QDir::isAbsolutePath(folder) || !pathsIsPrivateFolder(folder))
        return std::nullopt;
    return folder;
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
    // A relative path counts from the current folder, and cleaning drops trailing slashes and
    // "..", so that the comparisons below can go by text. Links are not resolved.
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    // The root is answered here because the prefix built below would be "//", which no cleaned
    // path starts with.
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
        // An unset variable is empty and so not absolute; it is skipped along with relative
        // values.
        if (QDir::isAbsolutePath(value))
            shared.append(value);
    }
    // The slash makes the prefix end at a folder's name: "/home/ann/" is no beginning of
    // "/home/anna/Downloads", while "/home/" is, so "/home" counts as lying above a shared folder.
    const QString above = folder + QLatin1Char('/');
    return std::any_of(shared.cbegin(), shared.cend(), [&](const QString &candidate) {
        const QString clean = QDir::cleanPath(candidate);
        return clean == folder || clean.startsWith(above);
    });
}

QString Paths::dataFolderTag(const QString &dataFolder)
{
    // The path is made absolute first, so a relative and an absolute spelling of one folder give
    // the same tag. The 24 hex digits kept are the first 12 bytes of the digest. Changing any of
    // this would give existing data folders another runtime folder.
    const QByteArray digest = QCryptographicHash::hash(QDir(dataFolder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(24));
}

QString Paths::privateTemporaryDirectory(QString *error)
{
    return privateTemporaryDirectory(applicationSupport(), qEnvironmentVariable("XDG_RUNTIME_DIR"), error);
}

// `error` is written only on failure. A runtime folder that cannot be used is no failure; the
// search just goes on to the noted folder.
QString Paths::privateTemporaryDirectory(const QString &dataFolder, const QString &runtimeDirectory, QString *error)
{
    // One caller at a time: two threads must not each make a folder and keep only one.
    static std::mutex making;
    const std::lock_guard<std::mutex> lock(making);

    if (const std::optional<QString> runtime = pathsRuntimeFolder(dataFolder, runtimeDirectory)) {
        // mkdir never follows a link and leaves an existing folder as it is, whoever made it.
        if (::mkdir(QFile::encodeName(*runtime).constData(), 0700) == 0 || errno == EEXIST) {
            // Checked after mkdir, since on EEXIST the entry may be a link, a file or another
            // user's folder.
            if (pathsIsPrivateFolder(*runtime))
                return *runtime;
        }
    }

    const QString record = pathsTemporaryRecord(dataFolder);
    if (const std::optional<QString> kept = pathsKeptFolder(record))
        return *kept;
    // mkdtemp overwrites the six X in this buffer with the name it chose and creates the folder
    // with mode 0700, so the buffer must be writable and holds the real path afterwards.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/quillmere-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        if (error)
            *error = QStringLiteral("No private temporary folder could be made in %1: %2")
                         .arg(QDir::tempPath(), QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    const QString made = QFile::decodeName(pattern);
    QString written;
    // A folder that is not noted would be lost to later calls, each of which would make another.
    // So the new one, still empty, is removed again and the call fails.
    if (!FileSystem::writeFileAtomically(record, QFile::encodeName(made), 0600, &written)) {
        ::rmdir(pattern.constData());
        if (error)
            *error = QStringLiteral("The private temporary folder could not be noted in %1: %2").arg(record, written);
        return {};
    }
    return made;
}

QStringList Paths::existingPrivateTemporaryDirectories()
{
    return existingPrivateTemporaryDirectories(applicationSupport(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

QStringList Paths::existingPrivateTemporaryDirectories(const QString &dataFolder, const QString &runtimeDirectory)
{
    QStringList folders;
    // Both folders can exist at once, for instance when one run had no XDG_RUNTIME_DIR and a later
    // one did; the runtime folder comes first.
    if (const std::optional<QString> runtime = pathsRuntimeFolder(dataFolder, runtimeDirectory);
        runtime && pathsIsPrivateFolder(*runtime))
        folders.append(*runtime);
    if (const std::optional<QString> kept = pathsKeptFolder(pathsTemporaryRecord(dataFolder)))
        folders.append(*kept);
    return folders;
}

} // namespace platform
