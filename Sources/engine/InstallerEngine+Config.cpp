// Reading the selected OpenClaw configuration: which agent chat talks to, which model it uses and
// where it keeps its files.
#include "engine/InstallerEngine.h"

#include "engine/OpenClawCompatibility.h"
#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

namespace {

// These three texts come back from getCurrentModel in the place of a model name, as ordinary
// strings, so a caller can tell them from a real model only by comparing the text.
const QString profileSelectionRequired = QStringLiteral("Profile selection required");
const QString agentSelectionRequired = QStringLiteral("Agent selection required");
const QString notConfigured = QStringLiteral("Not configured");

// Both readers of the configuration go through here, so they share one size limit, the
// configuration writer's own.
std::optional<QByteArray> readWholeFile(const QString &path)
{
    return platform::FileSystem::readRegularFile(path, OpenClawConfigWriter::largestFile);
}

// The agent's model selector: its whole content, UTF-8, trimmed; none when missing, not UTF-8 or blank.
std::optional<QString> selectorModel(const QString &state, const QString &agentID)
{
    const QString model = platform::FileSystem::readTextFile(state + QStringLiteral("/agents/") + agentID + QStringLiteral("/.model"),
                                                             OpenClawConfigWriter::largestFile)
                              .value_or(QString())
                              .trimmed();
    if (model.isEmpty())
        return std::nullopt;
    return model;
}

} // namespace

// An unselectable profile, an unreadable file and content that does not parse all come back as the
// same nullopt. A caller that must tell a missing file from a broken one has to check for itself,
// as getCurrentModel does.
std::optional<QJsonObject> InstallerEngine::readOpenClawConfig() const
{
    QString path;
    try {
        path = OpenClawRuntimeInstallation::selectedConfig(platform::Paths::home(), platform::currentEnvironment());
    } catch (const MaintenanceError &) {
        return std::nullopt;
    }
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    return OpenClawConfigWriter::parseObject(*bytes);
}

std::optional<QString> InstallerEngine::resolvedChatAgentID() const
{
    // A configuration that parses has the last word: when it yields no chat agent, that nullopt is
    // returned and the command line is not asked.
    if (const auto configuration = readOpenClawConfig())
        return OpenClawCompatibility::chatAgentID(*configuration);

    // Error output is dropped so that warnings cannot mix with the JSON parsed below.
    const ShellResult listed = runShell(QStringLiteral("openclaw --no-color agents list --json 2>/dev/null"));
    if (listed.exitCode != 0)
        return std::nullopt;
    const std::optional<QJsonArray> agents = firstJSONArrayOfObjects(listed.output);
    if (!agents)
        return std::nullopt;
    // The listed agents are put in the shape of a configuration, `agents.list`, so that
    // chatAgentID chooses by the same rule for both sources.
    QJsonObject wrapped;
    wrapped.insert(QStringLiteral("agents"), QJsonObject{{QStringLiteral("list"), *agents}});
    return OpenClawCompatibility::chatAgentID(wrapped);
}

// An empty object stands for an agent that is not found, so looking up a setting in it gives an
// undefined value and callers fall back to their defaults.
QJsonObject InstallerEngine::chatAgentConfiguration(const QJsonObject &configuration, const QString &agentID)
{
    const QJsonObject agents = configuration.value(QLatin1String("agents")).toObject();
    const QJsonValue entries = agents.value(QLatin1String("entries"));
    // An `entries` object wins over `list` outright: an agent missing from it gives an empty
    // object, even when `list` names that agent.
    if (entries.isObject())
        return entries.toObject().value(agentID).toObject();

    const QJsonValue list = agents.value(QLatin1String("list"));
    if (!list.isArray())
        return {};
    const QJsonArray elements = list.toArray();
    // One element that is not an object voids the whole list, so this check runs before the
    // search. With [{"id":"main"}, 5], even "main" gives an empty object.
    for (const QJsonValue &element : elements) {
        if (!element.isObject())
            return {};
    }
    // The first match wins when an ID appears twice; an ID that is not a string never matches.
    for (const QJsonValue &element : elements) {
        const QJsonValue id = element.toObject().value(QLatin1String("id"));
        if (id.isString() && id.toString() == agentID)
            return element.toObject();
    }
    return {};
}

// A model is written either as a plain string or as an object with a `primary` string: " a/b " and
// {"primary": "a/b"} both give "a/b". Anything else, including an undefined value, gives nullopt.
std::optional<QString> InstallerEngine::primaryModel(const QJsonValue &value)
{
    QJsonValue model = value;
    if (model.isObject())
        model = model.toObject().value(QLatin1String("primary"));
    if (!model.isString())
        return std::nullopt;
    const QString trimmed = model.toString().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> InstallerEngine::configuredChatModel(const QJsonObject &configuration)
{
    const auto agentID = OpenClawCompatibility::chatAgentID(configuration);
    if (!agentID)
        return std::nullopt;
    // A blank or malformed model of the agent's own counts as none, so the shared default below
    // still applies.
    if (const auto own = primaryModel(chatAgentConfiguration(configuration, *agentID).value(QLatin1String("model"))))
        return own;
    return primaryModel(configuration.value(QLatin1String("agents"))
                            .toObject()
                            .value(QLatin1String("defaults"))
                            .toObject()
                            .value(QLatin1String("model")));
}

// storeKeyInFiles puts the agent's credential store in this directory, so nullopt (no chat agent,
// or a path that cannot be resolved) makes it stop before writing.
std::optional<QString> InstallerEngine::chatAgentDirectory(const QJsonObject &configuration, const QString &state,
                                                           const QString &home)
{
    const auto agentID = OpenClawCompatibility::chatAgentID(configuration);
    if (!agentID)
        return std::nullopt;
    const QJsonValue named = chatAgentConfiguration(configuration, *agentID).value(QLatin1String("agentDir"));
    // An `agentDir` that is not a string is treated like a missing one and gets the default: state
    // "/s" and agent "main" give "/s/agents/main/agent".
    const QString directory = named.isString() ? named.toString().trimmed() : QString();
    if (directory.isEmpty())
        return QDir::cleanPath(state + QStringLiteral("/agents/") + *agentID + QStringLiteral("/agent"));
    if (directory == QLatin1String("~"))
        return QDir::cleanPath(home);
    // mid(2) drops the "~/": with home "/h", "~/x/../y" becomes "/h/x/../y" and is cleaned to
    // "/h/y". A form such as "~name" matches no branch and ends as nullopt.
    if (directory.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(home + QLatin1Char('/') + directory.mid(2));
    if (directory.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(directory);
    // A relative directory would depend on whichever folder OpenClaw was started in: not guessed.
    return std::nullopt;
}

// `refusal` may be null and is written only on failure.
std::optional<InstallerEngine::ProfileLocations> InstallerEngine::selectedProfileLocations(QString *refusal)
{
    // Home and environment are taken once, so that the state folder and the configuration path are
    // resolved from the same values.
    ProfileLocations locations{platform::Paths::home(), platform::currentEnvironment(), {}, {}};
    try {
        locations.state = OpenClawRuntimeInstallation::selectedState(locations.home, locations.environment);
        locations.config = OpenClawRuntimeInstallation::selectedConfig(locations.home, locations.environment);
    } catch (const MaintenanceError &error) {
        if (refusal)
            *refusal = error.message();
        return std::nullopt;
    }
    return locations;
}

QString InstallerEngine::getCurrentModel() const
{
    const auto profile = selectedProfileLocations();
    if (!profile)
        return profileSelectionRequired;
    const QString &configPath = profile->config;
    const QString &state = profile->state;

    // "main" is used only when there is no configuration file; otherwise the configured chat agent
    // replaces it below.
    QString agentID = QStringLiteral("main");
    // Existence is checked first so that a file that is present but unreadable or invalid reports
    // "Not configured", rather than passing for a missing one and showing the selector's model.
    if (QFile::exists(configPath)) {
        const auto bytes = readWholeFile(configPath);
        const auto configuration = bytes ? OpenClawConfigWriter::parseObject(*bytes) : std::nullopt;
        if (!configuration)
            return notConfigured;
        const auto chatAgent = OpenClawCompatibility::chatAgentID(*configuration);
        if (!chatAgent)
            return agentSelectionRequired;
        if (const auto model = configuredChatModel(*configuration))
            return *model;
        agentID = *chatAgent;
    }
    // The agent's selector file is consulted last, when the configuration is missing or names no
    // model for the agent or in its defaults.
    return selectorModel(state, agentID).value_or(notConfigured);
}
