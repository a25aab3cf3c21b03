/*
 * Answers questions about agents, sign-in and model names from parsed JSON whose layout varies.
 * The agent lookup first gathers known ids and default marks from whichever layout is present,
 * then applies its rules in a fixed order, each ending in an id or in none. Lookups chain through
 * toObject(), which turns a value of another type into an empty object, so a missing level simply
 * reads as absent further down.
 */
#include "engine/OpenClawCompatibility.h"

#include "engine/InstallerEngine.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <cmath>

namespace {

const QString implicitAgent = QStringLiteral("main");

// The pattern is anchored, so the whole id must match: "ops_1" passes, while "Ops", "-ops" and an
// empty id do not.
bool isAgentID(const QString &candidate)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9_-]*")));
    return pattern.match(candidate).hasMatch();
}

// Ids are collected from the configuration unfiltered, so their spelling is checked here, when one
// is about to be returned.
std::optional<QString> owned(const QString &candidate, const QStringList &known)
{
    if (known.contains(candidate) && isAgentID(candidate))
        return candidate;
    return std::nullopt;
}

} // namespace

std::optional<QString> OpenClawCompatibility::chatAgentID(const QJsonObject &configuration)
{
    const QJsonObject agents = configuration.value(QLatin1String("agents")).toObject();
    const bool explicitOwnership = agents.value(QLatin1String("ownership")).toString() == QLatin1String("explicit");

    QStringList known;
    QStringList defaultMarked;
    const QJsonValue entries = agents.value(QLatin1String("entries"));
    // An `entries` object wins even when it is empty: `list` is then not read and `main` is not
    // assumed, so no agent is found.
    if (entries.isObject()) {
        const QJsonObject byID = entries.toObject();
        for (auto it = byID.begin(); it != byID.end(); ++it) {
            known.append(it.key());
            if (it.value().toObject().value(QLatin1String("default")).toBool(false))
                defaultMarked.append(it.key());
        }
    } else if (const auto list = InstallerEngine::arrayOfObjects(agents.value(QLatin1String("list")))) {
        for (const QJsonValue &element : *list) {
            const QJsonObject entry = element.toObject();
            const QJsonValue id = entry.value(QLatin1String("id"));
            if (!id.isString())
                continue;
            // Repeats are kept and counted: one id listed twice with a default mark makes two
            // marks, which is ambiguous below.
            known.append(id.toString());
            // `agents list --json` marks OpenClaw's own default agent with `isDefault`, not `default`.
            if (entry.value(QLatin1String("default")).toBool(false)
                || entry.value(QLatin1String("isDefault")).toBool(false))
                defaultMarked.append(id.toString());
        }
    } else if (!explicitOwnership) {
        // With neither layout present the implicit agent counts as known. Under explicit ownership
        // the list stays empty instead, and every path below ends in none.
        known.append(implicitAgent);
    }

    // A named system agent decides alone: when it is not usable, nothing else is tried.
    const QJsonObject systemAgent =
        agents.value(QLatin1String("defaults")).toObject().value(QLatin1String("systemAgent")).toObject();
    // contains() is also true for a null `agentId`, so that yields no agent rather than moving on
    // to the default marks.
    if (systemAgent.contains(QLatin1String("agentId"))) {
        const QJsonValue id = systemAgent.value(QLatin1String("agentId"));
        if (!id.isString())
            return std::nullopt;
        return owned(id.toString().trimmed(), known);
    }

    // Explicit ownership ignores default marks. Otherwise a single mark is final: if its id is
    // malformed the answer is none, even when `main` is known.
    if (!explicitOwnership) {
        if (defaultMarked.size() == 1)
            return owned(defaultMarked.first(), known);
        if (defaultMarked.size() > 1)
            return std::nullopt;
    }
    if (known.contains(implicitAgent))
        return implicitAgent;
    // With only "ops" known the answer is "ops"; with "ops" and "dev", neither marked, it is none.
    if (known.size() == 1)
        return owned(known.first(), known);
    return std::nullopt;
}

std::optional<qint64> OpenClawCompatibility::integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    // Read from the JSON value rather than from `number`, because a double cannot hold every whole
    // number above 2^53 exactly.
    return value.toInteger();
}

QSet<QString> OpenClawCompatibility::summarizedAuthProviders(const QJsonObject &auth)
{
    static const QRegularExpression summary(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9_-]+(?: \\([0-9]+\\))?")));
    QSet<QString> providers;
    const auto lines = InstallerEngine::arrayOfStrings(auth.value(QLatin1String("providersWithOAuth")));
    if (!lines)
        return providers;
    for (const QString &line : *lines) {
        // Cleaning comes before matching: " OpenAI (2) " becomes "openai (2)", matches, and is cut
        // at the first space to "openai". A line of any other shape is skipped.
        const QString cleaned = line.toLower().trimmed();
        if (!summary.match(cleaned).hasMatch())
            continue;
        providers.insert(cleaned.section(QLatin1Char(' '), 0, 0));
    }
    return providers;
}

QSet<QString> OpenClawCompatibility::oauthProviders(const QJsonObject &modelStatus)
{
    QSet<QString> providers;
    const QJsonValue auth = modelStatus.value(QLatin1String("auth"));
    if (!auth.isObject())
        return providers;
    const auto elements = InstallerEngine::arrayOfObjects(auth.toObject().value(QLatin1String("providers")));
    if (!elements)
        return providers;
    for (const QJsonValue &element : *elements) {
        const QJsonObject provider = element.toObject();
        const QJsonObject profiles = provider.value(QLatin1String("profiles")).toObject();
        const auto oauth = integer(profiles.value(QLatin1String("oauth")));
        const QJsonValue id = provider.value(QLatin1String("provider"));
        // A count that is missing, fractional or written as a string gives no integer, so that
        // provider is left out.
        if (oauth && *oauth > 0 && id.isString())
            providers.insert(id.toString().toLower());
    }
    return providers;
}

QString OpenClawCompatibility::modelID(const QString &model, const QString &version)
{
    const QString trimmed = model.trimmed();
    const auto order = InstallerEngine::compareVersion(version, QStringLiteral("2026.8.1"));
    // A version that cannot be compared is treated like an earlier one: the model keeps its prefix
    // and only loses surrounding spaces.
    if (!order || *order < 0)
        return trimmed;
    // The prefix matches in any letter case, but the rest keeps its own: "Codex/Abc" becomes
    // "openai/Abc".
    for (const QLatin1String prefix : {QLatin1String("openai-codex/"), QLatin1String("codex/")}) {
        if (trimmed.startsWith(prefix, Qt::CaseInsensitive))
            return QStringLiteral("openai/") + trimmed.mid(prefix.size());
    }
    return trimmed;
}

bool OpenClawCompatibility::openAIUsesOAuth(const QJsonObject &configuration, bool oauthAvailable)
{
    const QJsonValue openAIAuth = configuration.value(QLatin1String("models"))
                                      .toObject()
                                      .value(QLatin1String("providers"))
                                      .toObject()
                                      .value(QLatin1String("openai"))
                                      .toObject()
                                      .value(QLatin1String("auth"));
    // This setting outranks both the profile order and a reported OAuth credential.
    if (openAIAuth.isString() && openAIAuth.toString() == QLatin1String("api-key"))
        return false;

    const QJsonObject auth = configuration.value(QLatin1String("auth")).toObject();
    const QJsonObject profiles = auth.value(QLatin1String("profiles")).toObject();
    const QStringList order =
        InstallerEngine::arrayOfStrings(auth.value(QLatin1String("order")).toObject().value(QLatin1String("openai"))).value_or(QStringList());

    // The first listed profile that exists and has a text kind decides. For the order a, b with a
    // absent and b in another mode than "oauth", the result is false even if `oauthAvailable` is
    // true.
    for (const QString &profileID : order) {
        const QJsonValue profile = profiles.value(profileID);
        if (!profile.isObject())
            continue;
        const QJsonObject fields = profile.toObject();
        // The mode decides whenever it is there, even when it is not a text; the type is only a
        // stand-in for profiles written before modes existed.
        const QJsonValue kind = fields.contains(QLatin1String("mode")) ? fields.value(QLatin1String("mode"))
                                                                       : fields.value(QLatin1String("type"));
        if (kind.isString())
            return kind.toString() == QLatin1String("oauth");
    }
    return oauthAvailable;
}
