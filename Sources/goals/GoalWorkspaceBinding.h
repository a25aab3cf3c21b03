#pragma once

#include "platform/Environment.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

// Where OpenClaw puts an agent's workspace: the rules OpenClaw itself follows over its configuration
// (the agent's own entry, the agents' default root, the default agent's environment override, the
// state directory). Holds no state.
class GoalWorkspaceBinding
{
public:
    GoalWorkspaceBinding() = delete;

    // The workspace of `agentID` (case-insensitive), absolute, standardised and with links resolved
    // in its longest existing part, so a workspace not made yet is named as it will be. `state` is
    // already resolved. Pure over its arguments apart from resolving links; never fails.
    static QString resolve(const QString &agentID, const QJsonObject &config, const QString &state,
                           const QString &home, const platform::Environment &environment,
                           const QString &workingDirectory);

    struct RuntimeBinding
    {
        QString statePath;
        QString workspacePath;

        friend bool operator==(const RuntimeBinding &, const RuntimeBinding &) = default;
    };

    // The goal's binding in the selected OpenClaw profile: its state directory and the agent's
    // workspace. A configuration that cannot be read or is not a JSON object counts as empty.
    // Blocking (reads files); throws the runtime selection's MaintenanceError.
    static RuntimeBinding runtimeBinding(const QString &agentID, const QString &home,
                                         const platform::Environment &environment);
};
