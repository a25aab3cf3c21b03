#include "platform/LMStudioApplication.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/FixedLocations.h"
#include "platform/NumericStringOrder.h"
#include "platform/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <memory>
#include <thread>

namespace platform {
namespace {

// Larger than any record or desktop entry LM Studio writes; a bigger file is not one of them.
constexpr qint64 smallFileLimit = 256 * 1024;

QString recordPath()
{
    return Paths::home() + QStringLiteral("/.lmstudio/.internal/app-install-location.json");
}

QStringList appImageFolders()
{
    const QString home = Paths::home();
    QStringList folders{home + QStringLiteral("/Applications"), home + QStringLiteral("/Downloads"),
                        home + QStringLiteral("/.local/bin")};
    const QString shared = FixedLocations::path(Location::SharedApplications);
    if (!shared.isEmpty())
        folders.append(shared);
    return folders;
}

QString userDesktopEntryFolder()
{
    return Paths::home() + QStringLiteral("/.local/share/applications");
}

QStringList desktopEntryFolders()
{
    QStringList folders{userDesktopEntryFolder()};
    const QString shared = FixedLocations::path(Location::SharedDesktopEntries);
    if (!shared.isEmpty())
        folders.append(shared);
    return folders;
}

// The recorded location: an object whose "path" names the executable LM Studio was started from,
// with the folder it ran in as "cwd". An AppImage records a path inside its own mount, which is gone
// once it ends: such a record names nothing and is passed over like a broken one.
std::optional<LMStudioApplication::Launcher> recordedLauncher()
{
    const std::optional<QByteArray> bytes = FileSystem::readRegularFile(recordPath(), smallFileLimit);
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject record = document.object();
    const QString program = record.value(QStringLiteral("path")).toString();
    if (program.isEmpty() || !QDir::isAbsolutePath(program) || !FileSystem::isExecutableFile(program))
        return std::nullopt;
    LMStudioApplication::Launcher launcher{program, {}, {}};
    const QString folder = record.value(QStringLiteral("cwd")).toString();
    if (QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir())
        launcher.workingDirectory = folder;
    return launcher;
}

// The names LM Studio gives its AppImages: "LM-Studio-0.3.30-1-x64.AppImage", older ones
// "LM_Studio-0.2.31.AppImage". A name that merely starts with "LM Studio" is the user's own file.
bool hasLMStudioAppImageName(const QString &fileName)
{
    static const QRegularExpression name(
        QStringLiteral("^LM[-_]Studio-[0-9]+(\\.[0-9]+)+(-[0-9]+)?(-(x64|x86_64|amd64|arm64|aarch64))?\\.AppImage$"),
        QRegularExpression::CaseInsensitiveOption);
    return name.match(fileName).hasMatch();
}

QStringList appImagesIn(const QString &folder)
{
    // Names are matched before anything is read of a file: a Downloads folder may hold many.
    QStringList found;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.[Aa][Pp][Pp][Ii][Mm][Aa][Gg][Ee]")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &fileName : names) {
        if (hasLMStudioAppImageName(fileName))
            found.append(QDir(folder).absoluteFilePath(fileName));
    }
    // The newest release first: release numbers compare by value, so 0.3.10 comes before 0.3.9.
    std::sort(found.begin(), found.end(),
              [](const QString &left, const QString &right) { return NumericStringOrder::compare(left, right) > 0; });
    return found;
}

// A desktop entry's value with the entry format's escapes undone.
QString unescapedValue(const QString &value)
{
    QString text;
    for (qsizetype at = 0; at < value.size(); ++at) {
        const QChar c = value.at(at);
        if (c != QLatin1Char('\\') || at + 1 == value.size()) {
            text.append(c);
            continue;
        }
        const QChar next = value.at(++at);
        switch (next.unicode()) {
        case 's': text.append(QLatin1Char(' ')); break;
        case 'n': text.append(QLatin1Char('\n')); break;
        case 't': text.append(QLatin1Char('\t')); break;
        case 'r': text.append(QLatin1Char('\r')); break;
        case '\\': text.append(QLatin1Char('\\')); break;
        default: text.append(c).append(next); break; // not an escape of the format: kept as written
        }
    }
    return text;
}

struct DesktopEntry
{
    QString name;
    QString exec;
    QString workingDirectory;
    bool application = true;
    bool hidden = false;
};

std::optional<DesktopEntry> readDesktopEntry(const QString &path)
{
    const std::optional<QString> text = FileSystem::readTextFile(path, smallFileLimit);
    if (!text)
        return std::nullopt;
    DesktopEntry entry;
    bool inMainGroup = false;
    for (const QString &rawLine : text->split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed(); // localized keys (Name[de]) are other keys
        const QString value = unescapedValue(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("Path"))
            entry.workingDirectory = value;
        else if (key == QLatin1String("Type"))
            entry.application = value == QLatin1String("Application");
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
    }
    return entry;
}

// The program a desktop entry runs, with its arguments; none when its command is malformed or names
// nothing executable.
std::optional<LMStudioApplication::Launcher> desktopLauncher(const DesktopEntry &entry)
{
    QStringList arguments = LMStudioApplication::desktopExecArguments(entry.exec);
    if (arguments.isEmpty())
        return std::nullopt;
    QString program = arguments.takeFirst();
    if (!QDir::isAbsolutePath(program))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !FileSystem::isExecutableFile(program))
        return std::nullopt;
    LMStudioApplication::Launcher launcher{program, arguments, {}};
    if (QDir::isAbsolutePath(entry.workingDirectory) && QFileInfo(entry.workingDirectory).isDir())
        launcher.workingDirectory = entry.workingDirectory;
    return launcher;
}

// An entry is LM Studio's only when its command runs LM Studio itself: the program it recorded, or
// one of its AppImages. What an entry is called says nothing: "Clear LM Studio cache" is a user's
// own script, and so is anything started through a shell.
std::optional<LMStudioApplication::Launcher> lmStudioLauncherOf(const DesktopEntry &entry)
{
    if (!entry.application || entry.hidden)
        return std::nullopt;
    std::optional<LMStudioApplication::Launcher> launcher = desktopLauncher(entry);
    if (!launcher)
        return std::nullopt;
    const QString program = QFileInfo(launcher->program).canonicalFilePath();
    if (hasLMStudioAppImageName(QFileInfo(program).fileName()))
        return launcher;
    if (const std::optional<LMStudioApplication::Launcher> recorded = recordedLauncher())
        if (QFileInfo(recorded->program).canonicalFilePath() == program)
            return launcher;
    return std::nullopt;
}

// LM Studio's entries in `folder`, by file name, each with what it starts.
QList<std::pair<QString, LMStudioApplication::Launcher>> desktopEntriesIn(const QString &folder)
{
    QList<std::pair<QString, LMStudioApplication::Launcher>> found;
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : entries) {
        const std::optional<DesktopEntry> entry = readDesktopEntry(file.absoluteFilePath());
        if (!entry)
            continue;
        if (std::optional<LMStudioApplication::Launcher> launcher = lmStudioLauncherOf(*entry))
            found.append({file.absoluteFilePath(), *launcher});
    }
    return found;
}

QString tildePath(const QString &path)
{
    const QString home = Paths::home();
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

QString spokenList(const QStringList &items)
{
    if (items.size() < 2)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

} // namespace

std::optional<LMStudioApplication::Launcher> LMStudioApplication::find()
{
#if defined(Q_OS_MACOS)
    return std::nullopt;
#else
    if (auto recorded = recordedLauncher())
        return recorded;
    for (const QString &appImage : appImages()) {
        if (FileSystem::isExecutableFile(appImage))
            return Launcher{appImage, {}, {}};
    }
    for (const QString &folder : desktopEntryFolders()) {
        const auto entries = desktopEntriesIn(folder);
        if (!entries.isEmpty())
            return entries.first().second;
    }
    return std::nullopt;
#endif
}

QStringList LMStudioApplication::appImages()
{
#if defined(Q_OS_MACOS)
    return {};
#else
    QStringList found;
    for (const QString &folder : appImageFolders())
        found += appImagesIn(folder);
    return found;
#endif
}

QStringList LMStudioApplication::userDesktopEntries()
{
#if defined(Q_OS_MACOS)
    return {};
#else
    QStringList found;
    for (const auto &[path, launcher] : desktopEntriesIn(userDesktopEntryFolder()))
        found.append(path);
    return found;
#endif
}

QString LMStudioApplication::searchedPlaces()
{
    QStringList folders;
    for (const QString &folder : appImageFolders())
        folders.append(tildePath(folder));
    QStringList entries;
    for (const QString &folder : desktopEntryFolders())
        entries.append(tildePath(folder));
    return QStringLiteral("the location LM Studio records in ~/.lmstudio, an LM Studio AppImage in ") + spokenList(folders)
        + QStringLiteral(", and an LM Studio desktop entry in ") + spokenList(entries);
}

LMStudioApplication::Started LMStudioApplication::start(std::chrono::milliseconds settle)
{
    const std::optional<Launcher> launcher = find();
    if (!launcher) {
        for (const QString &appImage : appImages()) {
            if (!FileSystem::isExecutableFile(appImage))
                return {false, QStringLiteral("LM Studio was found at ") + appImage
                                   + QStringLiteral(", but that file may not be run: make it executable (chmod +x), "
                                                    "then try again.")};
        }
        return {false, QStringLiteral("LM Studio was not found on this computer. Looked for ") + searchedPlaces()
                           + QStringLiteral(".")};
    }

    const auto child = std::make_shared<ChildProcess>();
    ChildProcess::Options options;
    options.program = launcher->program;
    options.arguments = launcher->arguments;
    options.workingDirectory = launcher->workingDirectory.isEmpty() ? Paths::home() : launcher->workingDirectory;
    options.output = ChildProcess::Output::Null;
    QString error;
    if (!child->start(options, &error))
        return {false, QStringLiteral("LM Studio could not be started from ") + launcher->program + QStringLiteral(": ")
                           + error};

    const auto deadline = std::chrono::steady_clock::now() + settle;
    while (!child->hasExited() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (child->hasExited()) {
        const int status = child->waitForExit();
        if (status != 0)
            return {false, QStringLiteral("LM Studio could not be started from ") + launcher->program
                               + QStringLiteral(": it ended at once with status ") + QString::number(status)};
        // A second start hands over to the LM Studio that already runs, and ends.
        return {true, QStringLiteral("LM Studio opened from ") + launcher->program};
    }
    // It lives on apart from Quillmere (in a process group of its own); one thread waits for its end,
    // so that it leaves no zombie behind while Quillmere still runs.
    std::thread([child] { child->waitForExit(); }).detach();
    return {true, QStringLiteral("LM Studio opened from ") + launcher->program};
}

QStringList LMStudioApplication::desktopExecArguments(const QString &exec)
{
    static const QString fieldCodes = QStringLiteral("fFuUdDnNickvm");
    QStringList arguments;
    QString current;
    bool inArgument = false; // something, even an empty quoted word, was written to `current`
    bool inQuotes = false;
    const auto finish = [&] {
        if (inArgument)
            arguments.append(current);
        current.clear();
        inArgument = false;
    };
    for (qsizetype at = 0; at < exec.size(); ++at) {
        const QChar c = exec.at(at);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && at + 1 < exec.size()
                       && QStringLiteral("\"`$\\").contains(exec.at(at + 1))) {
                current.append(exec.at(++at));
            } else if (c == QLatin1Char('%') && at + 1 < exec.size()) {
                const QChar code = exec.at(++at);
                if (code == QLatin1Char('%'))
                    current.append(code);
                else if (!fieldCodes.contains(code))
                    return {};
            } else {
                current.append(c);
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            finish();
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            inArgument = true;
        } else if (c == QLatin1Char('%')) {
            if (at + 1 == exec.size())
                return {};
            const QChar code = exec.at(++at);
            if (code == QLatin1Char('%')) {
                current.append(code);
                inArgument = true;
            } else if (!fieldCodes.contains(code)) {
                return {};
            }
            // A field code stands for files, addresses or the icon: none are passed, so a word that
            // is only a field code disappears.
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (inQuotes)
        return {};
    finish();
    return arguments;
}

} // namespace platform
