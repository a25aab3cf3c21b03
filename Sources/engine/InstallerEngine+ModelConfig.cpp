// The model entries of the selected configuration: the chat agent's model, the models agents may
// use with the runtime that runs each, and the tools a local model may call.
#include "engine/InstallerEngine.h"

#include "engine/OpenClawCompatibility.h"
#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/Paths.h"

#include <QtCore/QJsonArray>

namespace {

// Letter case is ignored, so "LMStudio/foo" is local too, while the slash in the prefix keeps
// "lmstudio-x/foo" out. The runtime choice in ensureAgentModelAllowlist and the tool policy both
// ask this one function, so a model cannot be local for one and remote for the other.
bool isLMStudioModel(const QString &modelIdentifier)
{
    return modelIdentifier.toLower().startsWith(QLatin1String("lmstudio/"));
}

// The object under `key`, or a new one when it is missing or of another type.
QJsonObject memberObject(const QJsonObject &object, const QString &key)
{
    // The caller gets a copy, never a view into `object`: a changed member takes effect only once
    // it is inserted into its parent again. A value of another type is lost at that moment, since
    // the new object replaces it.
    const QJsonValue value = object.value(key);
    return value.isObject() ? value.toObject() : QJsonObject();
}

// A model selection with `primary` set; a selection written as a plain string becomes an object.
QJsonObject selectionWithPrimary(const QJsonValue &selection, const QString &modelIdentifier)
{
    // Other keys of a selection object survive, because only `primary` is replaced. From the plain
    // string "a/b" nothing is kept: the result is an object with the new `primary` alone.
    QJsonObject model = selection.isObject() ? selection.toObject() : QJsonObject();
    model.insert(QStringLiteral("primary"), modelIdentifier);
    return model;
}

// The configuration with `agents.defaults` allowing the model and, for a local model, its tools.
using AllowModel = QJsonObject (*)(const QJsonObject &defaults, const QString &modelIdentifier);
// Works on its own copy of the configuration, which lets ensureModelAllowedInConfig compare the
// result with what it passed in. A missing `agents` or `defaults` is created on the way.
QJsonObject withModelAllowed(QJsonObject configuration, const QString &modelIdentifier, AllowModel allow)
{
    QJsonObject agents = memberObject(configuration, QStringLiteral("agents"));
    agents.insert(QStringLiteral("defaults"), allow(memberObject(agents, QStringLiteral("defaults")), modelIdentifier));
    configuration.insert(QStringLiteral("agents"), agents);
    return InstallerEngine::configByEnsuringLocalModelToolPolicy(configuration, modelIdentifier);
}

// The selected configuration file; none after reporting why it cannot be chosen.
std::optional<QString> selectedConfigPath(const QString &failurePrefix, StepResult *failure)
{
    // Turns the exception into a StepResult that the callers can return as it is. `failure` is
    // written only on this path, so it means something only when no path comes back.
    try {
        return OpenClawRuntimeInstallation::selectedConfig(platform::Paths::home(), platform::currentEnvironment());
    } catch (const MaintenanceError &error) {
        *failure = StepResult::fail(failurePrefix + error.message());
        return std::nullopt;
    }
}

} // namespace

const QStringList &InstallerEngine::localModelTools()
{
    // This list becomes the whole `allow` array of a local model's policy. A change here, even of
    // the order alone, makes a stored policy compare as different, so ensureModelAllowedInConfig
    // then rewrites the file for that model.
    static const QStringList tools = {
        QStringLiteral("read"),        QStringLiteral("write"),      QStringLiteral("edit"),
        QStringLiteral("apply_patch"), QStringLiteral("exec"),       QStringLiteral("process"),
        QStringLiteral("create_goal"), QStringLiteral("get_goal"),   QStringLiteral("update_goal"),
        QStringLiteral("session_status"),
    };
    return tools;
}

// Works on values only and writes no file; writeModelToConfig does the writing. The result is
// empty when no chat agent can be determined, and the caller must then leave the file alone.
std::optional<QJsonObject> InstallerEngine::configBySelectingChatModel(const QString &modelIdentifier,
                                                                       const QJsonObject &configuration)
{
    const auto agentID = OpenClawCompatibility::chatAgentID(configuration);
    if (!agentID)
        return std::nullopt;

    QJsonObject result = configuration;
    QJsonObject agents = memberObject(configuration, QStringLiteral("agents"));
    QJsonObject entry = chatAgentConfiguration(configuration, *agentID);
    // The model goes where the choice already lives: an agent with a primary model of its own has
    // that one replaced, otherwise the shared `agents.defaults.model` is set and the agent's entry
    // stays as it was.
    if (primaryModel(entry.value(QLatin1String("model")))) {
        entry.insert(QStringLiteral("model"), selectionWithPrimary(entry.value(QLatin1String("model")), modelIdentifier));
        const QJsonValue entries = agents.value(QLatin1String("entries"));
        const QJsonValue list = agents.value(QLatin1String("list"));
        // Agents are stored either as an object keyed by id or as an array of objects with an
        // `id`. When both are present, `entries` is the one changed and `list` stays untouched.
        if (entries.isObject()) {
            QJsonObject changed = entries.toObject();
            changed.insert(*agentID, entry);
            agents.insert(QStringLiteral("entries"), changed);
        } else if (list.isArray()) {
            QJsonArray elements = list.toArray();
            for (qsizetype i = 0; i < elements.size(); ++i) {
                // An element that is not an object yields an empty one here, so its `id` is
                // undefined and it is passed over. The first match is replaced in place and ends
                // the loop, which keeps the order of the agents.
                const QJsonValue id = elements[i].toObject().value(QLatin1String("id"));
                if (id.isString() && id.toString() == *agentID) {
                    elements.replace(i, entry);
                    break;
                }
            }
            agents.insert(QStringLiteral("list"), elements);
        }
    } else {
        QJsonObject defaults = memberObject(agents, QStringLiteral("defaults"));
        defaults.insert(QStringLiteral("model"), selectionWithPrimary(defaults.value(QLatin1String("model")), modelIdentifier));
        agents.insert(QStringLiteral("defaults"), defaults);
    }
    result.insert(QStringLiteral("agents"), agents);
    return result;
}

// Takes the `agents.defaults` object and returns it with `models[id].agentRuntime.id` filled in:
// "lmstudio/x" gets "openclaw", "openai-codex/x" gets "codex" and "other/x" gets "auto", the last
// two only when no `id` is there. A second run on the result changes nothing, which is what lets
// ensureModelAllowedInConfig recognise a file that needs no write.
QJsonObject InstallerEngine::ensureAgentModelAllowlist(const QJsonObject &defaults, const QString &modelIdentifier)
{
    QJsonObject result = defaults;
    QJsonObject models = memberObject(defaults, QStringLiteral("models"));
    QJsonObject entry = memberObject(models, modelIdentifier);
    QJsonObject runtime = memberObject(entry, QStringLiteral("agentRuntime"));
    // Local models run on OpenClaw's own agent runtime whatever was chosen before; for the others
    // a runtime the user picked stays.
    if (isLMStudioModel(modelIdentifier))
        runtime.insert(QStringLiteral("id"), QStringLiteral("openclaw"));
    else if (!runtime.contains(QLatin1String("id")))
        runtime.insert(QStringLiteral("id"), modelIdentifier.startsWith(QLatin1String("openai-codex/"))
                                                 ? QStringLiteral("codex")
                                                 : QStringLiteral("auto"));
    // The nested objects are copies, so they go back from the inside out: runtime into entry,
    // entry into models, models into the result. Inserting an outer one first would store it
    // without the change.
    entry.insert(QStringLiteral("agentRuntime"), runtime);
    models.insert(modelIdentifier, entry);
    result.insert(QStringLiteral("models"), models);
    return result;
}

// The policy is stored under the full model id in `tools.byProvider`, not under the provider's
// name, so it covers this one model. Policies of other models stay, and for a model that is not
// local the configuration comes back as it was.
QJsonObject InstallerEngine::configByEnsuringLocalModelToolPolicy(const QJsonObject &configuration,
                                                                  const QString &modelIdentifier)
{
    if (!isLMStudioModel(modelIdentifier))
        return configuration;
    QJsonObject result = configuration;
    QJsonObject tools = memberObject(configuration, QStringLiteral("tools"));
    QJsonObject byProvider = memberObject(tools, QStringLiteral("byProvider"));
    QJsonObject policy = memberObject(byProvider, modelIdentifier);
    // Replaces the list instead of merging, so tools added by hand to this model's `allow` are
    // gone afterwards. Keys of the policy other than `allow`, `profile` and `alsoAllow` are kept.
    policy.insert(QStringLiteral("allow"), QJsonArray::fromStringList(localModelTools()));
    // A profile or extra allowances would widen the list again.
    policy.remove(QStringLiteral("profile"));
    policy.remove(QStringLiteral("alsoAllow"));
    byProvider.insert(modelIdentifier, policy);
    tools.insert(QStringLiteral("byProvider"), byProvider);
    result.insert(QStringLiteral("tools"), tools);
    return result;
}

// Selects and allows the model in a single update of the file, so both reach it together.
// changeModel goes on to the selector file only when this returns Ok; a skip or a failure ends its
// transaction there.
StepResult InstallerEngine::writeModelToConfig(const QString &modelIdentifier) const
{
    if (modelIdentifier.isEmpty())
        return StepResult::skip(QStringLiteral("No model to configure"));
    StepResult failure;
    const auto path = selectedConfigPath(
        QStringLiteral("Could not select the Gateway configuration. No model setting was changed. "), &failure);
    if (!path)
        return failure;

    // Keep does not count as a failure of the update. Without this flag, a configuration with no
    // chat agent would fall through to the success message below.
    bool noChatAgent = false;
    const auto result = OpenClawConfigWriter::updateJson(
        *path, OpenClawConfigWriter::WhenMissing::Refuse, [&](QJsonObject &configuration) {
            const auto selected = configBySelectingChatModel(modelIdentifier, configuration);
            if (!selected) {
                noChatAgent = true;
                return OpenClawConfigWriter::Change::Keep;
            }
            // Must build on `*selected`, not on `configuration`: the selection may just have been
            // written into `agents.defaults`, the same object the allowlist extends, and would
            // otherwise be lost.
            configuration = withModelAllowed(*selected, modelIdentifier, &ensureAgentModelAllowlist);
            // Written even when unchanged, so that the file ends up with its safe mode.
            return OpenClawConfigWriter::Change::Write;
        });
    const QString invalid = QStringLiteral(
        "The existing OpenClaw configuration is missing or invalid JSON. It was left unchanged; repair the Gateway "
        "before changing models.");
    if (auto refused = result.failure({.missing = invalid, .invalid = invalid,
                                       .writeFailurePrefix = QStringLiteral("Failed to write model config: ")}))
        return *refused;
    if (noChatAgent)
        return StepResult::fail(QStringLiteral("Select an OpenClaw agent before changing its model. No settings were changed."));
    return StepResult::ok(QStringLiteral("Model configured: ") + modelIdentifier);
}

// Leaves the selected model as it is and only adds the allowlist entry and, for a local model, the
// tool policy. No chat agent is needed for that, so none is looked up.
StepResult InstallerEngine::ensureModelAllowedInConfig(const QString &modelIdentifier) const
{
    if (modelIdentifier.isEmpty())
        return StepResult::skip(QStringLiteral("No model override to allow"));
    StepResult failure;
    const auto path = selectedConfigPath(
        QStringLiteral("Could not identify the Gateway configuration. No settings were changed. "), &failure);
    if (!path)
        return failure;

    const auto result = OpenClawConfigWriter::updateJson(
        *path, OpenClawConfigWriter::WhenMissing::Refuse, [&](QJsonObject &configuration) {
            const QJsonObject allowed = withModelAllowed(configuration, modelIdentifier, &ensureAgentModelAllowlist);
            // Compared as JSON values: a file that already allows the model is not touched at all.
            if (allowed == configuration)
                return OpenClawConfigWriter::Change::Keep;
            configuration = allowed;
            return OpenClawConfigWriter::Change::Write;
        });
    const QString invalid = QStringLiteral(
        "The Gateway configuration could not be read as JSON. It was left unchanged; open Help to inspect it before "
        "sending a request.");
    if (auto refused = result.failure({.missing = invalid, .invalid = invalid,
                                       .writeFailurePrefix = QStringLiteral("Failed to update model allowlist: ")}))
        return *refused;
    // The lambda keeps the file only when the model was already allowed, so this outcome is a
    // skip. Failures have been returned above.
    if (result.outcome == OpenClawConfigWriter::Outcome::Kept)
        return StepResult::skip(QStringLiteral("Model already allowed: ") + modelIdentifier);
    return StepResult::ok(QStringLiteral("Model allowed: ") + modelIdentifier);
}
