#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

// The one reading of configuration and `models status` shapes that changed between OpenClaw
// releases, so that every feature asking the same question gets the same answer. Pure functions of
// parsed JSON: nothing here reads a file, runs a command or keeps state, and a value of an
// unexpected type counts as absent instead of failing.
class OpenClawCompatibility
{
public:
    OpenClawCompatibility() = delete;

    // The agent that chat addresses: the configured system agent, else the one default-marked agent,
    // else `main`, else the only agent. None when the configuration does not single out exactly one
    // usable agent. A returned id always matches ^[a-z0-9][a-z0-9_-]*$ and names a known agent.
    // Also takes `agents list --json` output wrapped as {"agents": {"list": output}}.
    static std::optional<QString> chatAgentID(const QJsonObject &configuration);

    // A JSON number holding a whole value; booleans, strings and fractions are not integers.
    static std::optional<qint64> integer(const QJsonValue &value);

    // Provider ids named in the `providersWithOAuth` summary of a `models status` report's `auth`
    // object ("openai" or "openai (2)"), lower-cased.
    static QSet<QString> summarizedAuthProviders(const QJsonObject &auth);

    // Provider ids of a whole `models status` report that hold at least one OAuth profile.
    static QSet<QString> oauthProviders(const QJsonObject &modelStatus);

    // The spelling of a model id that the installed OpenClaw version understands: from 2026.8.1 on,
    // sign-in models ("openai-codex/…", "codex/…") are addressed as "openai/…".
    static QString modelID(const QString &model, const QString &version);

    // Whether `openai/` models run on the OAuth sign-in. `oauthAvailable`: OpenClaw's own report
    // shows an OpenAI OAuth credential; it decides when the configuration's profile order does not.
    static bool openAIUsesOAuth(const QJsonObject &configuration, bool oauthAvailable);
};
