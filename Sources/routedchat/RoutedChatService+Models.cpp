// The routed model list and the GPT-6 options of the chat agent's allowlist.
#include "routedchat/RoutedChatService.h"

#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/RuntimeSnapshotResolver.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "routedchat/RoutedChatError.h"
#include "routedchat/RoutedChatServiceSupport.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The "models" list of a model-list output when every entry is an object.
std::optional<QJsonArray> modelsListEntries(const QString &output)
{
    const std::optional<QJsonObject> object = InstallerEngine::firstJSONObject(output);
    return object ? InstallerEngine::arrayOfObjects(object->value(u"models"_s)) : std::nullopt;
}

QString modelsCompactJSON(const QStringList &ids)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
}

} // namespace

// The one list behind the catalogue check, the allowlist change and the final check. Its order is
// also the order in which missing ids are appended.
const QStringList &RoutedChatService::gpt6ModelIDs()
{
    static const QStringList ids = {u"openai/gpt-6-luna"_s, u"openai/gpt-6-astra"_s, u"openai/gpt-6-sol"_s};
    return ids;
}

// Turns the tool's output into sorted choices for the pickers. Output without a proper list
// throws, while a list with nothing usable gives an empty result.
QList<RoutedModelOption> RoutedChatService::modelOptions(const QString &output)
{
    const std::optional<QJsonArray> entries = modelsListEntries(output);
    if (!entries)
        throw RoutedChatError::commandFailed(u"OpenClaw did not return its available model list."_s);
    QList<RoutedModelOption> options;
    QSet<QString> kept;
    for (const QJsonValue &value : *entries) {
        const QJsonObject entry = value.toObject();
        const QJsonValue keyValue = entry.value(u"key"_s);
        if (!keyValue.isString())
            continue;
        const QString key = keyValue.toString();
        const RuntimeRoute route = RuntimeSnapshotResolver::route(key, false);
        // Only a literal false in "available" excludes a model; an entry without that field stays.
        // Of entries with the same key the first one wins, and keys that differ in case are
        // different models.
        if (!key.contains(QLatin1Char('/')) || (route != RuntimeRoute::Cloud && route != RuntimeRoute::OAuth)
            || key == QLatin1String("openrouter/auto") || entry.value(u"available"_s) == QJsonValue(false)
            || kept.contains(key))
            continue;
        kept.insert(key);
        const QJsonValue name = entry.value(u"name"_s);
        options.append({key, name.isString() ? name.toString() : key,
                        key.startsWith(QLatin1String("openrouter/")) ? u"OpenRouter"_s : u"Cloud / OAuth"_s});
    }
    // Names that compare equal keep OpenClaw's order.
    std::stable_sort(options.begin(), options.end(), [](const RoutedModelOption &a, const RoutedModelOption &b) {
        // Folding the case first makes "Alpha" and "alpha" equal, so the stable sort leaves them
        // in listed order.
        return QString::localeAwareCompare(a.name.toCaseFolded(), b.name.toCaseFolded()) < 0;
    });
    return options;
}

QList<RoutedModelOption> RoutedChatService::availableChatModels() const
{
    const QString agent = routedChatAgent();
    return modelOptions(command({u"models"_s, u"list"_s, u"--agent"_s, agent, u"--json"_s}, 45).output);
}

// Extends the allowlist that applies to the chat agent by the GPT-6 ids it lacks. The checks come
// first, then the backup, then the single write, so a failure before the config command leaves the
// configuration as it was.
void RoutedChatService::enableGPT6Options() const
{
    const QString agent = routedChatAgent();
    // Asks for the whole catalogue, because the allowlist about to be extended may keep these
    // models out of the ordinary list.
    const QString catalogue =
        command({u"models"_s, u"list"_s, u"--all"_s, u"--agent"_s, agent, u"--provider"_s, u"openai"_s, u"--json"_s},
                45)
            .output;
    const std::optional<QJsonArray> entries = modelsListEntries(catalogue);
    // All three must be there, or nothing is changed. As in modelOptions, an entry without
    // "available" counts as available.
    const bool allListed = entries && std::all_of(gpt6ModelIDs().begin(), gpt6ModelIDs().end(), [&](const QString &id) {
        return std::any_of(entries->begin(), entries->end(), [&](const QJsonValue &value) {
            const QJsonObject entry = value.toObject();
            return entry.value(u"key"_s) == QJsonValue(id) && entry.value(u"available"_s) != QJsonValue(false);
        });
    });
    if (!allListed)
        throw RoutedChatError::commandFailed(u"OpenClaw does not list all three GPT-6 models for the connected OpenAI "
                                             u"route. No model policy was changed."_s);

    const QString configPath = OpenClawRuntimeInstallation::selectedConfig(routedHome(), platform::currentEnvironment());
    const std::optional<QJsonObject> configuration = InstallerEngine().readOpenClawConfig();
    const QJsonValue agents = configuration ? configuration->value(u"agents"_s) : QJsonValue();
    // An unreadable configuration also lands here, as an undefined value, and stops the change
    // before a path is chosen.
    if (!agents.isObject() || agents.toObject().isEmpty() || !agents.toObject().value(u"defaults"_s).isObject())
        throw RoutedChatError::commandFailed(u"OpenClaw's model policy could not be read. No setting was changed."_s);

    const QJsonValue agentPolicy =
        agents.toObject().value(u"entries"_s).toObject().value(agent).toObject().value(u"modelPolicy"_s);
    const QJsonValue defaultPolicy = agents.toObject().value(u"defaults"_s).toObject().value(u"modelPolicy"_s);
    // Starts from the defaults; a non-empty list of the agent's own replaces both path and list
    // below and is not merged with them. With defaults [a] and own list [b], only [b] is extended,
    // at the agent's path; an own list that is empty leaves the defaults in use.
    QString path = u"agents.defaults.modelPolicy.allow"_s;
    QStringList current = InstallerEngine::arrayOfStrings(defaultPolicy.toObject().value(u"allow"_s)).value_or(QStringList());
    const std::optional<QStringList> own = InstallerEngine::arrayOfStrings(agentPolicy.toObject().value(u"allow"_s));
    if (agentPolicy.isObject() && own && !own->isEmpty()) {
        path = u"agents.entries."_s + agent + u".modelPolicy.allow"_s;
        current = *own;
    }
    // An empty list is not filled, since writing three ids would turn a missing restriction into
    // one that allows only those three.
    if (current.isEmpty())
        throw RoutedChatError::commandFailed(
            u"This agent has no explicit model allowlist to extend. Refresh the model list instead."_s);

    QStringList missing;
    for (const QString &id : gpt6ModelIDs()) {
        if (!current.contains(id))
            missing.append(id);
    }
    // Leaves before the backup, so repeating the action on a complete list writes no file and runs
    // no config command.
    if (missing.isEmpty())
        return;

    // A byte-for-byte copy, private from its first byte; kept whatever happens next.
    const QString backups = platform::Paths::applicationSupport() + u"/runtime-backups"_s;
    QString error;
    if (!platform::FileSystem::makePrivateDirectory(backups, &error))
        throw RoutedPlatformError(error);
    QFile source(configPath);
    if (!source.open(QIODevice::ReadOnly))
        throw RoutedPlatformError(source.errorString());
    // The new UUID in the name keeps each backup apart from earlier ones.
    const QString backup = backups + u"/openclaw-config-before-routed-gpt6-"_s
                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".json"_s;
    if (!platform::FileSystem::writeFileAtomically(backup, source.readAll(), 0600, &error))
        throw RoutedPlatformError(error);

    // The command sets the whole list, so the existing entries go along, first and in their order:
    // [x, openai/gpt-6-sol] becomes [x, openai/gpt-6-sol, openai/gpt-6-luna, openai/gpt-6-astra].
    // The list this was worked out from is passed beside it as the expected current value.
    command({u"config"_s, u"set"_s, path, modelsCompactJSON(current + missing), u"--strict-json"_s,
             u"--expect-current-json"_s, modelsCompactJSON(current)},
            120);
    // Nothing is rolled back here: the new policy stays saved, and the backup path in the message
    // is the user's way back.
    if (!configurationValid())
        throw RoutedChatError::commandFailed(u"The GPT-6 model policy was saved but could not be validated. Restore "
                                             u"the small configuration backup before using it: "_s
                                             + backup);

    // Pauses before the second to fifth attempts, 11 seconds in all on top of the time the calls
    // take. The first attempt starts at once.
    const QList<int> pauses = {1, 2, 3, 5};
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0)
            wait(std::chrono::seconds(pauses[attempt - 1]));
        try {
            QSet<QString> listed;
            for (const RoutedModelOption &option : availableChatModels())
                listed.insert(option.id);
            // Checked through the same list the pickers use, so success means the three models can
            // really be chosen.
            if (std::all_of(gpt6ModelIDs().begin(), gpt6ModelIDs().end(),
                            [&](const QString &id) { return listed.contains(id); }))
                return;
        } catch (const std::exception &) {
            // The catalogue may still be reloading; the next attempt asks again.
        }
    }
    // Unlike the errors before the write, this one leaves the policy changed; only the
    // confirmation is outstanding.
    throw RoutedChatError::commandFailed(u"GPT-6 was added to OpenClaw's model policy. Its catalog is still "
                                         u"refreshing; click Refresh in Routed Chat shortly."_s);
}
