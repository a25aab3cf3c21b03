#include "install/UninstallCatalogue.h"

#include "engine/HomebrewScripts.h"
#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "platform/FixedLocations.h"
#include "platform/HostSystem.h"
#include "platform/LMStudioApplication.h"
#include "platform/Paths.h"
#include "platform/ShellQuote.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <atomic>

using platform::FixedLocations;
using platform::Location;

namespace UninstallCatalogue {
namespace {

// The place for the command text: the table's, or the macOS place where this system has none.
QString place(Location location, const QString &macOSPlace)
{
    const QString path = FixedLocations::path(location);
    return path.isEmpty() ? macOSPlace : path;
}

// A path as a shell word in the commands' own style: bare when it needs no quoting, in double
// quotes when that is enough, else single-quoted.
QString bareWord(const QString &path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    return plain.match(path).hasMatch() ? path : platform::shellQuote(path);
}

QString doubleQuoted(const QString &path)
{
    static const QRegularExpression special(QStringLiteral("[\"$`\\\\]"));
    return special.match(path).hasMatch() ? platform::shellQuote(path) : QLatin1Char('"') + path + QLatin1Char('"');
}

// A folder below the home folder, as the commands' shell expands it.
QString inHome(QString (*folder)(const QString &home))
{
    return QStringLiteral("\"") + folder(QStringLiteral("$HOME")) + QStringLiteral("\"");
}

QString removeNodeLinks(const QString &folder)
{
    QString command = QStringLiteral("rm -f");
    for (const char *tool : {"node", "npm", "npx", "corepack"})
        command += QLatin1Char(' ') + bareWord(folder + QLatin1Char('/') + QLatin1String(tool));
    return command + QStringLiteral(" 2>/dev/null || true");
}

// Deletes every line of ~/.zshrc that contains `word`, in the file a link ends at (zsh's :A), so
// that a linked .zshrc (a dotfiles checkout) stays a link. A suffix attached to -i is read alike by
// BSD and GNU sed (GNU reads `-i ''` as an empty script and changes nothing); the copy it leaves
// is removed once the edit succeeded.
QString dropZshrcLines(const QString &word)
{
    return QStringLiteral("zshrc=\"${${:-$HOME/.zshrc}:A}\"; sed -i.quillmere-edit '/") + word
        + QStringLiteral("/d' \"$zshrc\" 2>/dev/null && rm -f \"$zshrc.quillmere-edit\" || true");
}

// Item 1's commands. macOS: the cask, the application bundle, the runtime cache. Elsewhere LM Studio
// is what its look-up found (`files`: its AppImages in the usual folders and the user's desktop
// entries that start it), LM Studio's own `lms` folder (~/.lmstudio/bin), then the same runtime
// cache. The downloaded models, the chats and the rest of ~/.lmstudio stay.
QStringList lmStudioCommands(const QStringList &files)
{
    const QString cache = QStringLiteral("rm -rf \"$HOME/.cache/lm-studio\"");
    if (platform::hostIsMacOS())
        return {QStringLiteral("brew uninstall --cask lm-studio 2>/dev/null || true"),
                QStringLiteral("rm -rf ")
                    + doubleQuoted(place(Location::LMStudioApplication, QStringLiteral("/Applications/LM Studio.app"))),
                cache};
    QStringList commands;
    for (const QString &file : files)
        commands.append(QStringLiteral("rm -f ") + doubleQuoted(file));
    commands.append(QStringLiteral("rm -rf \"$HOME/.lmstudio/bin\""));
    commands.append(cache);
    return commands;
}

} // namespace

QString gatewayStopCommand()
{
    return QStringLiteral("openclaw gateway stop 2>&1 || true");
}

QString gatewayUninstallCommand()
{
    return QStringLiteral("openclaw gateway uninstall 2>&1 || true");
}

QString openClawStateRemovalCommand()
{
    return QStringLiteral("rm -rf \"$HOME/.openclaw\" \"$HOME/.openclaw-gateway\" \"$HOME/.cache/openclaw\"");
}

namespace {

constexpr std::chrono::milliseconds defaultGatewayShutdownWait = std::chrono::seconds(20);
std::atomic<qint64> gatewayShutdownWaitMilliseconds{defaultGatewayShutdownWait.count()};

} // namespace

std::chrono::milliseconds gatewayShutdownWait()
{
    return std::chrono::milliseconds(gatewayShutdownWaitMilliseconds.load());
}

void setGatewayShutdownWait(std::optional<std::chrono::milliseconds> wait)
{
    gatewayShutdownWaitMilliseconds = wait.value_or(defaultGatewayShutdownWait).count();
}

QList<UninstallSelectionItem> items()
{
    QList<UninstallSelectionItem> found;
    for (const Entry &entry : entries({}))
        found.append(entry.item);
    return found;
}

QList<Entry> entries(const QStringList &lmStudioFiles)
{
    // Node's links in Homebrew's folders, where this system has them: elsewhere /usr/local/bin holds
    // what the user or the system put there, which is not Quillmere's to remove.
    QStringList nodeCommands = {QStringLiteral("brew uninstall node 2>/dev/null || true")};
    if (platform::hostIsMacOS()) {
        for (const Location brew : {Location::HomebrewBrew, Location::LegacyHomebrewBrew})
            nodeCommands.append(removeNodeLinks(QFileInfo(FixedLocations::path(brew)).path()));
    }
    nodeCommands.append(QStringLiteral("rm -rf \"$HOME/.npm\" \"$HOME/.nvm\" \"$HOME/.node-gyp\""));
    nodeCommands.append(QStringLiteral("rm -rf ") + inHome(&platform::Paths::nodeFolder));

    return {
        {{QStringLiteral("lm-studio"), QStringLiteral("LM Studio app"),
          QStringLiteral("LM Studio application and LM Studio runtime cache"), false},
         QStringLiteral("LM Studio"), lmStudioCommands(lmStudioFiles),
         platform::hostIsMacOS() ? QStringList()
                                 : lmStudioFiles
                                       + QStringList{platform::Paths::home() + QStringLiteral("/.lmstudio/bin"),
                                                     platform::Paths::home() + QStringLiteral("/.cache/lm-studio")}},
        {{QStringLiteral("local-models"), QStringLiteral("Local LLM models"),
          QStringLiteral("Downloaded model files in ~/.lmstudio/models and ~/.cache/lm-studio/models"), true},
         QStringLiteral("Local LLM models"),
         {QStringLiteral("rm -rf \"$HOME/.lmstudio/models\""), QStringLiteral("rm -rf \"$HOME/.cache/lm-studio/models\"")}},
        // The service goes first, so that nothing restarts a gateway on the state removed below.
        {{QStringLiteral("openclaw"), QStringLiteral("OpenClaw CLI and services"),
          QStringLiteral("OpenClaw CLI, gateway service files, agents, and OpenClaw cache"), true},
         QStringLiteral("OpenClaw CLI and services"),
         {gatewayStopCommand(), gatewayUninstallCommand(), QStringLiteral("npm uninstall -g openclaw 2>/dev/null || true"),
          QStringLiteral("npm uninstall -g --prefix ") + inHome(&platform::Paths::npmUserPrefix)
              + QStringLiteral(" openclaw 2>/dev/null || true"),
          QStringLiteral("brew uninstall openclaw 2>/dev/null || true"), openClawStateRemovalCommand()}},
        {{QStringLiteral("node"), QStringLiteral("Node.js and npm/npx"),
          QStringLiteral("Node.js binaries, npm/npx/corepack links, ~/.npm, ~/.nvm, and ~/.node-gyp"), false},
         QStringLiteral("Node.js"),
         nodeCommands},
        {{QStringLiteral("homebrew"), QStringLiteral("Homebrew"),
          QStringLiteral("Homebrew itself using the official Homebrew uninstall script"), true},
         QStringLiteral("Homebrew"),
         {HomebrewScripts::bashCommand(HomebrewScripts::uninstallScriptURL()) + QStringLiteral(" || true")}},
        {{QStringLiteral("configs"), QStringLiteral("Configs and cache"),
          QStringLiteral("~/.openclaw, ~/.openclaw-gateway, ~/.cache/openclaw, ~/.cache/lm-studio, and OpenClaw/nvm shell "
                         "entries"),
          true},
         QStringLiteral("Configs and cache"),
         {QStringLiteral("rm -rf \"$HOME/.openclaw\" \"$HOME/.openclaw-gateway\" \"$HOME/.cache/openclaw\" "
                         "\"$HOME/.cache/lm-studio\""),
          dropZshrcLines(QStringLiteral("openclaw")), dropZshrcLines(QStringLiteral("nvm"))}},
    };
}

Inventory inventory(const InstallerEngine &engine, bool lmStudioFound)
{
    const QString home = platform::Paths::home();
    const auto exists = [&home](const char *relative) { return QFileInfo::exists(home + QLatin1String(relative)); };
    Inventory found{};
    found[LMStudio] = lmStudioFound || engine.isLMStudioPresent();
    found[LocalModels] = exists("/.lmstudio/models") || exists("/.cache/lm-studio/models");
    const bool openClawFolder = openClawFolderInUse(home);
    found[OpenClaw] = engine.hasCommand(QStringLiteral("openclaw")) || openClawFolder;
    found[Node] = engine.hasCommand(QStringLiteral("node")) || QFileInfo::exists(platform::Paths::nodeFolder(home));
    found[Homebrew] = engine.hasCommand(QStringLiteral("brew"));
    found[Configs] = openClawFolder || exists("/.openclaw-gateway") || exists("/.cache/openclaw")
        || exists("/.cache/lm-studio");
    return found;
}

bool openClawFolderInUse(const QString &home)
{
    // Down the chain .openclaw → workspace → projects, a folder holding only the next one is
    // ours, and so is an empty workspace or projects folder below it; anything else in the chain,
    // a file, a project or the tool's own state, is in use. An empty ~/.openclaw is there as before.
    QString folder = home + QStringLiteral("/.openclaw");
    if (!QFileInfo::exists(folder))
        return false;
    for (const char *next : std::initializer_list<const char *>{"workspace", "projects", nullptr}) {
        const QFileInfo info(folder);
        if (!info.isDir() || info.isSymLink())
            return true;
        const QStringList inside = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (inside.isEmpty())
            return folder == home + QStringLiteral("/.openclaw");
        if (!next || inside != QStringList{QLatin1String(next)})
            return true;
        folder += QLatin1Char('/') + QLatin1String(next);
    }
    return true;
}

Survey survey(const InstallerEngine &engine)
{
    Survey found;
    if (!platform::hostIsMacOS())
        found.lmStudioFiles = platform::LMStudioApplication::appImages() + platform::LMStudioApplication::userDesktopEntries();
    found.installed = inventory(engine, !found.lmStudioFiles.isEmpty());
    return found;
}

std::optional<QString> stateLeftBehind(const QString &home, const platform::Environment &environment)
{
    QString state;
    try {
        state = OpenClawRuntimeInstallation::selectedState(home, environment);
    } catch (const std::exception &) {
        return std::nullopt; // no single runtime is selected: the refusals already said so
    }
    if (!QFileInfo::exists(state))
        return std::nullopt;
    const QString canonical = OpenClawRuntimeInstallation::canonicalPath(state);
    for (const char *removed : {"/.openclaw", "/.openclaw-gateway", "/.cache/openclaw"}) {
        const QString folder = OpenClawRuntimeInstallation::canonicalPath(home + QLatin1String(removed));
        if (canonical == folder || canonical.startsWith(folder + QLatin1Char('/')))
            return std::nullopt;
    }
    return state;
}

QString finishedLine(int warnings)
{
    if (warnings == 0)
        return QStringLiteral("✅ Uninstall finished");
    return QStringLiteral("Uninstall finished with %1 warning(s)").arg(warnings);
}

QString uninstallButtonTitle(qsizetype count)
{
    return QStringLiteral("Uninstall %1 selected item%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString confirmationText(const QList<UninstallSelectionItem> &items)
{
    QList<Entry> listed;
    for (const UninstallSelectionItem &item : items)
        listed.append({item, {}, {}, {}});
    return confirmationText(listed);
}

QString confirmationText(const QList<Entry> &entries)
{
    QStringList lines;
    for (const Entry &entry : entries) {
        lines.append(QStringLiteral("- ") + entry.item.title + QStringLiteral(": ") + entry.item.detail);
        for (const QString &path : entry.paths)
            lines.append(QStringLiteral("    ") + path);
    }
    return QStringLiteral("Quillmere will remove exactly these selected items:\n\n") + lines.join(QLatin1Char('\n'))
        + QStringLiteral("\n\nType UNINSTALL to enable the final button.");
}

} // namespace UninstallCatalogue
