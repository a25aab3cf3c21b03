/*
 * Turns one JSON entry of the agents listing into an AgentInfo and derives the texts, colour role
 * and order it is shown with. fromListingEntry fills the fields and tolerates wrong ones; the
 * other methods compute from those fields on each call and store nothing. sortForListing relies on
 * displayName and runtimeTint on runtimeLabel, so a changed rule in one shows in the other.
 */
#include "agents/AgentInfo.h"

#include "platform/LocalizedOrder.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

std::optional<QString> optionalString(const QJsonObject &entry, QLatin1String key)
{
    // A missing key gives an undefined value, which is no string either, so absent, null and
    // wrongly typed values all end as nullopt. An empty string is kept as a present value.
    const QJsonValue value = entry.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

bool startsWithAny(const QString &text, std::initializer_list<const char *> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&text](const char *prefix) { return text.startsWith(QLatin1String(prefix)); });
}

} // namespace

std::optional<AgentInfo> AgentInfo::fromListingEntry(const QJsonObject &entry)
{
    const QJsonValue id = entry.value(QLatin1String("id"));
    if (!id.isString())
        return std::nullopt;
    AgentInfo agent;
    agent.id = id.toString();
    // The id stands in only when the key gives no string; a blank name is stored as it came and
    // left to displayName.
    agent.identityName = optionalString(entry, QLatin1String("identityName")).value_or(agent.id);
    agent.identityEmoji = optionalString(entry, QLatin1String("identityEmoji"));
    agent.workspace = optionalString(entry, QLatin1String("workspace"));
    agent.agentDir = optionalString(entry, QLatin1String("agentDir"));
    agent.model = optionalString(entry, QLatin1String("model"));
    // Only a whole JSON number counts; "2" written as text is no count.
    const QJsonValue bindings = entry.value(QLatin1String("bindings"));
    // toInt() gives 0 for a number with a fraction or beyond int's range, so the comparison fails
    // and bindings stays 0: 2.5 is compared with 0. A 2.0 equals 2 and is taken.
    if (bindings.isDouble() && bindings.toDouble() == static_cast<double>(bindings.toInt()))
        agent.bindings = bindings.toInt();
    const QJsonValue isDefault = entry.value(QLatin1String("isDefault"));
    agent.isDefault = isDefault.isBool() && isDefault.toBool();
    return agent;
}

QString AgentInfo::displayName() const
{
    return identityName.trimmed().isEmpty() ? id : identityName;
}

QString AgentInfo::runtimeLabel() const
{
    if (!model || model->isEmpty())
        return QStringLiteral("Runtime unknown");
    if (model->startsWith(QLatin1String("lmstudio/")))
        return QStringLiteral("Local LLM");
    // The slash is part of each prefix, so "openai-codex/x" does not match "openai/" below, and
    // these two tests could stand in either order.
    if (startsWithAny(*model, {"openai-codex/", "google-gemini-cli/"}))
        return QStringLiteral("OAuth LLM");
    if (startsWithAny(*model, {"openrouter/", "openai/", "anthropic/", "google/", "x-ai/"}))
        return QStringLiteral("Cloud LLM");
    return QStringLiteral("Custom runtime");
}

QString AgentInfo::runtimeTint() const
{
    const QString label = runtimeLabel();
    // Compares the label's text, so a label reworded in runtimeLabel must be reworded here too, or
    // its models fall through to "muted".
    if (label == QLatin1String("Local LLM"))
        return QStringLiteral("green");
    if (label == QLatin1String("OAuth LLM"))
        return QStringLiteral("purple");
    if (label == QLatin1String("Cloud LLM"))
        return QStringLiteral("accent");
    return QStringLiteral("muted");
}

QString AgentInfo::detailSummary() const
{
    QStringList parts;
    const auto add = [&parts](const char *label, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            parts << QLatin1String(label) + *value;
    };
    add("Goal: ", goal);
    add("Model: ", model);
    parts << QStringLiteral("Bindings: ") + QString::number(bindings);
    add("Workspace: ", workspace);
    add("State: ", agentDir);
    return parts.join(QStringLiteral(" \u00B7 "));
}

void AgentInfo::sortForListing(QList<AgentInfo> &agents)
{
    std::stable_sort(agents.begin(), agents.end(), [](const AgentInfo &left, const AgentInfo &right) {
        // Each key decides only when the ones before it are equal, which gives the strict ordering
        // that std::stable_sort requires. A default agent with 0 bindings comes before one with 3,
        // and that one before one with 1.
        if (left.isDefault != right.isDefault)
            return left.isDefault;
        if (left.bindings != right.bindings)
            return left.bindings > right.bindings;
        return platform::caseInsensitiveCompare(left.displayName(), right.displayName()) < 0;
    });
}

QString AgentInfo::inventoryStatus(const QList<AgentInfo> &agents)
{
    const auto active = std::count_if(agents.begin(), agents.end(), [](const AgentInfo &agent) { return agent.isActive(); });
    return QStringLiteral("%1 active \u00B7 %2 agents").arg(active).arg(agents.size());
}
