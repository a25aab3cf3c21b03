#pragma once

#include "engine/InstallerEngine.h"
#include "engine/RuntimeSnapshot.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// Probes the installed OpenClaw runtime, the configured model, its authentication and LM Studio, one
// after another with the limits of the probes it calls, and condenses the answers into one
// RuntimeSnapshot. Holds an engine of its own and no other state; capture blocks its caller (the
// gateway's own readiness probe, or when it does not answer ready a gateway status of up to
// GatewayStatusService::statusLimitSeconds, a 15-second version check and a 30-second provider
// report), so it runs on a worker. The classifiers are pure.
class RuntimeSnapshotResolver
{
public:
    RuntimeSnapshotResolver() = default;
    // Virtual only so that tests of the state object can stand in a capture of their own.
    virtual ~RuntimeSnapshotResolver() = default;
    RuntimeSnapshotResolver(const RuntimeSnapshotResolver &) = delete;
    RuntimeSnapshotResolver &operator=(const RuntimeSnapshotResolver &) = delete;

    // Never reports an error: a missing tool, an unreachable gateway or an unreadable configuration
    // each become a state, a label or an issue.
    virtual RuntimeSnapshot capture(int connectedChannels) const;

    // How a model id is reached. Also used by the chat model switch and routed chat.
    static RuntimeRoute route(const QString &modelID, bool openAIUsesOAuth);
    // The provider whose credentials the model needs; none for local and unconfigured models.
    static std::optional<QString> authProvider(const QString &modelID);

    // Whether an `lmstudio/` model id names one of LM Studio's models: a name equal to the id, a
    // name ending in "/<id>", or the last part of the id. Names are lower-cased, not trimmed.
    static bool localModel(const QString &modelID, const QStringList &names);
    // Model ids that say no usable model is configured (compared trimmed and lower-cased).
    static const QStringList &sentinelModelIDs();

    const InstallerEngine &engine() const { return m_engine; }

private:
    // Whether `openai/` models run on OpenAI sign-in, from the configuration and OpenClaw's report.
    bool openAIUsesOAuth() const;

    InstallerEngine m_engine;
};
