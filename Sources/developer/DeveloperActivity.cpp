/*
 * Turns JSON lines of an agent session into a short list of tool activities with readable titles.
 * The caller passes in the current event list with each line and gets the next list back, so the
 * list itself is the only progress carried between lines. An assistant message adds running
 * events, and a later tool result finds its event by call id and settles it, so lines have to be
 * applied in session order. Titles come from the tool name, a shortened path or a keyword found in
 * the command.
 */
#include "developer/DeveloperActivity.h"

#include "models/InternetDateTime.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <QtCore/QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Splits at underscores and hyphens and capitalises each word, lowering the rest: "web_fetch"
// becomes "Web Fetch", "fooBar" becomes "Foobar". Empty words are kept, so a doubled separator
// leaves two spaces.
QString developerActivityDisplayName(const QString &toolName)
{
    QString spaced = toolName;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList words = spaced.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

// A row matches when the lower-cased command contains at least one needle, so needles must be
// written in lower case.
struct DeveloperCommandRow
{
    std::initializer_list<const char *> needles;
    const char *title;
    const char *detail;
};

} // namespace

QString DeveloperActivityEvent::rawValue(State state)
{
    switch (state) {
    case State::succeeded:
        return QStringLiteral("succeeded");
    case State::failed:
        return QStringLiteral("failed");
    case State::running:
        break;
    }
    return QStringLiteral("running");
}

// Compares with what rawValue writes, so both directions share one spelling. The match is exact:
// "Running" or an unknown word gives none.
std::optional<DeveloperActivityEvent::State> DeveloperActivityEvent::stateFromRawValue(const QString &text)
{
    for (const State state : {State::running, State::succeeded, State::failed}) {
        if (rawValue(state) == text)
            return state;
    }
    return std::nullopt;
}

// Works on a copy and leaves `events` as it was. Text that is not JSON, a line of another type or
// a message without a text role gives the list back unchanged.
QList<DeveloperActivityEvent> DeveloperActivityParser::applying(const QString &jsonLine,
                                                                const QList<DeveloperActivityEvent> &events,
                                                                const QString &projectPath)
{
    const QJsonDocument document = QJsonDocument::fromJson(jsonLine.toUtf8());
    const QJsonObject line = document.object();
    if (!document.isObject() || line.value(QLatin1String("type")).toString() != QLatin1String("message")
        || !line.value(QLatin1String("type")).isString() || !line.value(QLatin1String("message")).isObject())
        return events;
    const QJsonObject message = line.value(QLatin1String("message")).toObject();
    const QJsonValue role = message.value(QLatin1String("role"));
    if (!role.isString())
        return events;

    QList<DeveloperActivityEvent> result = events;
    // Searches `result` rather than `events`, so a call appended earlier from the same message is
    // found too.
    const auto indexOf = [&result](const QString &id) -> qsizetype {
        for (qsizetype index = 0; index < result.size(); ++index) {
            if (result[index].id == id)
                return index;
        }
        return -1;
    };

    if (role.toString() == QLatin1String("assistant")) {
        const QJsonArray content = message.value(QLatin1String("content")).toArray();
        // One entry that is not an object discards the whole content array, while an empty or
        // missing array passes and adds nothing.
        const bool allObjects = std::all_of(content.begin(), content.end(), [](const QJsonValue &item) { return item.isObject(); });
        if (allObjects) {
            for (const QJsonValue &value : content) {
                const QJsonObject item = value.toObject();
                const QJsonValue id = item.value(QLatin1String("id"));
                const QJsonValue name = item.value(QLatin1String("name"));
                // Skipping an id already listed keeps a repeated line from adding a second event
                // or setting a finished one back to running.
                if (item.value(QLatin1String("type")).toString() != QLatin1String("toolCall") || !id.isString()
                    || !name.isString() || indexOf(id.toString()) >= 0)
                    continue;
                const Summary summary =
                    toolSummary(name.toString(), item.value(QLatin1String("arguments")).toObject(), projectPath);
                result.append({id.toString(), summary.title, summary.detail,
                               messageDate(message).value_or(QDateTime::currentDateTimeUtc()),
                               DeveloperActivityEvent::State::running});
            }
        }
    } else if (role.toString() == QLatin1String("toolResult")) {
        // A result whose call is not in the list, for instance because its event was trimmed away,
        // changes no event.
        const QJsonValue callID = message.value(QLatin1String("toolCallId"));
        const qsizetype index = callID.isString() ? indexOf(callID.toString()) : -1;
        if (index >= 0) {
            const QJsonValue isError = message.value(QLatin1String("isError"));
            // Both true and the number 1 count as failure. A missing flag or one of another type,
            // such as the text "true", counts as success.
            const bool failed = isError.isBool() ? isError.toBool() : (isError.isDouble() && isError.toDouble() == 1);
            result[index].state = failed ? DeveloperActivityEvent::State::failed : DeveloperActivityEvent::State::succeeded;
        }
    }

    // Drops from the front, where the oldest additions are: two events over the maximum means the
    // copy starts at index 2.
    if (result.size() > maximumEvents)
        result = result.mid(result.size() - maximumEvents);
    return result;
}

DeveloperActivityParser::Summary DeveloperActivityParser::toolSummary(const QString &name, const QJsonObject &arguments,
                                                                      const QString &projectPath)
{
    QString path;
    // The first key holding text wins, even when that text is empty; a value of another type is
    // passed over.
    for (const char *key : {"path", "file_path", "filePath"}) {
        const QJsonValue value = arguments.value(QLatin1String(key));
        if (value.isString()) {
            path = value.toString();
            break;
        }
    }
    QString shown = safeDisplayPath(path, projectPath);
    if (shown.isEmpty())
        shown = QStringLiteral("project files");

    const QString lower = name.toLower();
    // Compares whole names, not parts: "Read" matches "read", but "read_file" falls through to the
    // generic title at the end.
    const auto is = [&lower](std::initializer_list<const char *> names) {
        return std::any_of(names.begin(), names.end(), [&lower](const char *n) { return lower == QLatin1String(n); });
    };
    if (is({"read"}))
        return {QStringLiteral("Reading ") + shown, QStringLiteral("Inspecting existing code")};
    if (is({"edit", "apply_patch", "write"}))
        return {QStringLiteral("Editing ") + shown, QStringLiteral("Applying code changes")};
    if (is({"exec", "shell"}))
        return commandSummary(arguments.value(QLatin1String("command")).toString());
    if (is({"process"}))
        return {QStringLiteral("Waiting for a project command"), QStringLiteral("Build or test still running")};
    if (is({"image"}))
        return {QStringLiteral("Inspecting generated visuals"), QStringLiteral("Checking the visual result")};
    if (is({"browser", "browser_automation"}))
        return {QStringLiteral("Testing the preview"), QStringLiteral("Interacting with the app")};
    if (is({"memory_search", "memory_get"}))
        return {QStringLiteral("Checking project context"), QStringLiteral("Looking up relevant workspace notes")};
    if (is({"sessions_list", "sessions_history", "sessions_send", "sessions_spawn"}))
        return {QStringLiteral("Checking agent sessions"), QStringLiteral("Coordinating the coding task")};
    return {QStringLiteral("Using ") + developerActivityDisplayName(name), QStringLiteral("OpenClaw tool activity")};
}

DeveloperActivityParser::Summary DeveloperActivityParser::commandSummary(const QString &command)
{
    // Rows are tried from the top and the first hit wins, so "npm install && npm test" is shown as
    // installing. The space ending "npm i " keeps "npm init" from matching. The titles are fixed
    // texts, so the command itself is not displayed.
    static const std::array<DeveloperCommandRow, 5> rows{{
        {{"npm install", "npm i "}, "Installing project dependencies", "Running the package manager"},
        {{"npm run build", "swift build", "xcodebuild"}, "Building the project", "Verifying that the code compiles"},
        {{"npm test", "npm run test", "swift test", "pytest", "vitest"}, "Running project tests",
         "Checking behavior after changes"},
        {{"playwright", "screenshot", "curl http://localhost", "curl http://127.0.0.1"}, "Testing the preview",
         "Checking the running app"},
        {{"git status", "git diff", "git log"}, "Checking source control", "Reviewing changed files"},
    }};
    const QString lower = command.toLower();
    for (const DeveloperCommandRow &row : rows) {
        for (const char *needle : row.needles) {
            if (lower.contains(QLatin1String(needle)))
                return {QLatin1String(row.title), QLatin1String(row.detail)};
        }
    }
    return {QStringLiteral("Running a project command"), QStringLiteral("Shell command in the workspace")};
}

std::optional<QDateTime> DeveloperActivityParser::messageDate(const QJsonObject &message)
{
    const QJsonValue timestamp = message.value(QLatin1String("timestamp"));
    if (timestamp.isDouble()) {
        double seconds = timestamp.toDouble();
        // Tells milliseconds from seconds by size: 1700000000000 is divided down to 1700000000,
        // while 1700000000 stays as it is. As seconds, the threshold lies in the year 2286.
        if (seconds > 1e10)
            seconds /= 1000;
        return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::UTC);
    }
    if (timestamp.isString())
        return InternetDateTime::parse(timestamp.toString());
    return std::nullopt;
}

// Gives the path relative to the project for a file inside it, otherwise just the last component.
// With project "/work/app", "/work/app/src/a.cpp" becomes "src/a.cpp" and "/etc/hosts" becomes
// "hosts".
QString DeveloperActivityParser::safeDisplayPath(const QString &path, const QString &projectPath)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Cleaning resolves ".." before the comparison, so "/work/app/../other/b.txt" does not pass as
    // a file of "/work/app".
    const QString file = QDir::cleanPath(QDir::current().absoluteFilePath(trimmed));
    const QString project = QDir::cleanPath(QDir::current().absoluteFilePath(projectPath));
    // The closing slash stops "/work/app2/x" from matching "/work/app". A project at the root
    // already ends in one.
    const QString prefix = project.endsWith(QLatin1Char('/')) ? project : project + QLatin1Char('/');
    if (file.startsWith(prefix) && file.size() > prefix.size())
        return file.mid(prefix.size());
    // Empty sections are skipped so that a trailing slash still leaves a name: "/tmp/out/" gives
    // "out".
    return trimmed.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
}
