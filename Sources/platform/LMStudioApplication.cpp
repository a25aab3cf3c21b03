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

QStringList appImagesIn(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^LM[-_ ]?Studio.*\\.AppImage$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (name.match(entry.fileName()).hasMatch())
            found.append(entry.absoluteFilePath());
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

bool namesLMStudio(const DesktopEntry &entry)
{
    return entry.application && !entry.hidden && entry.name.contains(QLatin1String("LM Studio"), Qt::CaseInsensitive);
}

QStringList desktopEntriesIn(const QString &folder)
{
    QStringList found;
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : entries) {
        const std::optional<DesktopEntry> entry = readDesktopEntry(file.absoluteFilePath());
        if (entry && namesLMStudio(*entry))
            found.append(file.absoluteFilePath());
    }
    return found;
}

std::optional<LMStudioApplication::Launcher> desktopLauncher(const QString &path)
{
    const std::optional<DesktopEntry> entry = readDesktopEntry(path);
    if (!entry)
        return std::nullopt;
    QStringList arguments = LMStudioApplication::desktopExecArguments(entry->exec);
    if (arguments.isEmpty())
        return std::nullopt;
    QString program = arguments.takeFirst();
    if (!QDir::isAbsolutePath(program))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !FileSystem::isExecutableFile(program))
        return std::nullopt;
    LMStudioApplication::Launcher launcher{program, arguments, {}};
    if (QDir::isAbsolutePath(entry->workingDirectory) && QFileInfo(entry->workingDirectory).isDir())
        launcher.workingDirectory = entry->workingDirectory;
    return launcher;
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
        for (const QString &entry : desktopEntriesIn(folder)) {
            if (auto launcher = desktopLauncher(entry))
                return launcher;
        }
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
    return desktopEntriesIn(userDesktopEntryFolder());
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
