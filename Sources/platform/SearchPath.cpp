#include "platform/SearchPath.h"

#include "platform/Paths.h"

#include <QtCore/QFileInfo>

namespace platform {
namespace {

const QString pathVariable = QStringLiteral("PATH");

// What a child gets when the application itself was started without a search path.
const QString systemDefault = QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin");

QStringList homebrewFolders()
{
    return {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/opt/homebrew/sbin"), QStringLiteral("/usr/local/bin"),
            QStringLiteral("/usr/local/sbin")};
}

} // namespace

QStringList SearchPath::leadingFolders(const QString &home)
{
    const QString nodeFolder = Paths::nodeBin(home);
    const QString npmFolder = Paths::npmUserPrefix(home) + QStringLiteral("/bin");
    const QString localFolder = home + QStringLiteral("/.local/bin");
#if defined(Q_OS_MACOS)
    return QStringList{nodeFolder} + homebrewFolders() + QStringList{npmFolder, localFolder};
#else
    return QStringList{nodeFolder, npmFolder, localFolder} + homebrewFolders();
#endif
}

QString SearchPath::value(const QString &home, const std::optional<QString> &inherited)
{
    QStringList folders = leadingFolders(home);
    const QStringList leading = folders;
    for (const QString &folder : inherited.value_or(systemDefault).split(QLatin1Char(':'))) {
        // An empty or relative entry names a folder under the working folder, which no runner
        // should search: a command would resolve to whatever file lies where it was started.
        if (folder.startsWith(QLatin1Char('/')) && !leading.contains(folder))
            folders.append(folder);
    }
    return folders.join(QLatin1Char(':'));
}

Environment SearchPath::applied(const Environment &environment, const QString &home)
{
    Environment result = environment;
    const auto inherited = environment.contains(pathVariable) ? std::optional(environment.value(pathVariable))
                                                              : std::nullopt;
    result.insert(pathVariable, value(home, inherited));
    return result;
}

std::optional<QString> SearchPath::find(const QString &name, const QString &searchPath)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return std::nullopt;
    for (const QString &folder : searchPath.split(QLatin1Char(':'))) {
        if (!folder.startsWith(QLatin1Char('/')))
            continue;
        const QFileInfo candidate(folder + QLatin1Char('/') + name);
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    return std::nullopt;
}

} // namespace platform
