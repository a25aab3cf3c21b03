/*
 * Finds an agent's workspace directory by falling through a chain of sources until one yields a
 * usable path. runtimeBinding picks the state directory, reads the configuration and passes both
 * to resolve. There the agents are first indexed by lower-cased id and the default agent is
 * settled, because that choice decides whether a shared root is used bare and whether the
 * environment variable counts. The winning path is made canonical last, whichever source it came
 * from.
 */
#include "goals/GoalWorkspaceBinding.h"

#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "platform/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>

#include <algorithm>
#include <optional>

namespace {

// A configured folder as OpenClaw reads it: text only, trimmed, "~" for the home folder, relative
// paths against the working directory; none for anything else or a blank.
std::optional<QString> workspacePathValue(const QJsonValue &value, const QString &home, const QString &workingDirectory)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text == QLatin1String("~"))
        return home;
    // With home "/home/u", "~/work" gives "/home/u/work". A form such as "~bob/x" matches neither
    // tilde case and ends up as a path relative to the working directory.
    if (text.startsWith(QLatin1String("~/")))
        return QDir(home).filePath(text.mid(2));
    if (text.startsWith(u'/'))
        return text;
    return QDir(workingDirectory).filePath(text);
}

// A missing key or a member of another type gives an empty object, so lookups can be chained
// without checks.
QJsonObject objectMember(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isObject() ? value.toObject() : QJsonObject();
}

// Entries by lower-cased agent id: "entries" members first, then "list" elements over them.
QMap<QString, QJsonObject> agentEntries(const QJsonObject &agents)
{
    QMap<QString, QJsonObject> entries;
    const QJsonValue entriesValue = agents.value(QLatin1String("entries"));
    if (entriesValue.isObject()) {
        const QJsonObject members = entriesValue.toObject();
        // Ids that differ only in case share one key, and the later insert replaces the earlier.
        for (auto member = members.constBegin(); member != members.constEnd(); ++member)
            if (member.value().isObject())
                entries.insert(member.key().toLower(), member.value().toObject());
    }
    // A list holding anything but objects is not used at all.
    const QJsonArray list = agents.value(QLatin1String("list")).toArray();
    if (!std::all_of(list.begin(), list.end(), [](const QJsonValue &element) { return element.isObject(); }))
        return entries;
    // An insert replaces the whole object and merges nothing, so a list element without a
    // workspace hides the one its "entries" namesake had.
    for (const QJsonValue &element : list) {
        const QJsonValue id = element.toObject().value(QLatin1String("id"));
        if (id.isString())
            entries.insert(id.toString().toLower(), element.toObject());
    }
    return entries;
}

std::optional<QString> defaultAgentID(const QJsonObject &agents, const QMap<QString, QJsonObject> &entries)
{
    // Exactly one agent marked as default wins. With two marks, or with "explicit" ownership, the
    // marks decide nothing and only a sole entry can be the default.
    if (agents.value(QLatin1String("ownership")) != QJsonValue(QStringLiteral("explicit"))) {
        QStringList marked;
        for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry)
            if (entry.value().value(QLatin1String("default")) == QJsonValue(true))
                marked.append(entry.key());
        if (marked.size() == 1)
            return marked.first();
    }
    if (entries.size() == 1)
        return entries.firstKey();
    // "main" is assumed only when neither key exists; even an empty list leaves no default.
    if (agents.contains(QLatin1String("entries")) || agents.contains(QLatin1String("list")))
        return std::nullopt;
    return QStringLiteral("main");
}

} // namespace

QString GoalWorkspaceBinding::resolve(const QString &agentID, const QJsonObject &config, const QString &state,
                                      const QString &home, const platform::Environment &environment,
                                      const QString &workingDirectory)
{
    const QJsonObject agents = objectMember(config, QLatin1String("agents"));
    const QJsonObject defaults = objectMember(agents, QLatin1String("defaults"));
    const QMap<QString, QJsonObject> entries = agentEntries(agents);
    const QString wanted = agentID.toLower();
    // An empty optional never equals a string, so without a default agent this is false for every
    // id.
    const bool isDefault = defaultAgentID(agents, entries) == wanted;

    const auto path = [&](const QJsonValue &value) { return workspacePathValue(value, home, workingDirectory); };
    std::optional<QString> workspace;
    if (const auto entry = entries.constFind(wanted); entry != entries.constEnd())
        workspace = path(entry.value().value(QLatin1String("workspace")));
    // With the root "/w", the default agent gets "/w" itself and agent "Bob" gets "/w/bob".
    if (!workspace) {
        if (const std::optional<QString> root = path(defaults.value(QLatin1String("workspace"))))
            workspace = isDefault ? *root : QDir(*root).filePath(wanted);
    }
    if (!workspace && isDefault)
        workspace = path(QJsonValue(environment.value(QStringLiteral("OPENCLAW_WORKSPACE_DIR"))));
    // With the state directory "/s" this gives "/s/workspace" for the default agent and
    // "/s/workspace-bob" for "Bob".
    if (!workspace)
        workspace = QDir(state).filePath(isDefault ? QStringLiteral("workspace") : QStringLiteral("workspace-") + wanted);
    return OpenClawRuntimeInstallation::canonicalPath(*workspace);
}

GoalWorkspaceBinding::RuntimeBinding GoalWorkspaceBinding::runtimeBinding(const QString &agentID, const QString &home,
                                                                          const platform::Environment &environment)
{
    const QString state =
        OpenClawRuntimeInstallation::canonicalPath(OpenClawRuntimeInstallation::selectedState(home, environment));
    const QString configPath = OpenClawRuntimeInstallation::selectedConfig(home, environment);
    QJsonObject config;
    // With an empty object "main" is the default agent, so it takes the environment variable or
    // "workspace", and other ids get "workspace-" plus their id.
    if (const auto bytes = platform::FileSystem::readRegularFile(configPath, OpenClawConfigWriter::largestFile))
        config = OpenClawConfigWriter::parseObject(*bytes).value_or(QJsonObject());
    const QString workspace = resolve(agentID, config, state, home, environment, QDir::currentPath());
    return {state, OpenClawRuntimeInstallation::canonicalPath(workspace)};
}
