#pragma once

#include "engine/InstallerEngine.h"

#include <memory>
#include <optional>

// The engine calls a chat turn and the chat's recoveries make, one member each, so that a turn
// can be run against scripted outcomes. Every member blocks and is called from a worker.
class ChatTurnActions
{
public:
    virtual ~ChatTurnActions() = default;

    virtual StepResult prepareChatGateway(bool allowRuntimeUpdate, const InstallerEngine::Progress &report) = 0;
    virtual StepResult ensureModelAllowedInConfig(const QString &modelIdentifier) = 0;
    virtual StepResult disableBrokenGlobalPlugin(const QString &pluginID) = 0;
    virtual QString gatewayConnectionDiagnostic() = 0;
    virtual StepResult recoverOpenClawRuntime(const QString &errorText, bool allowPackageReinstall,
                                              bool forcePackageReinstall) = 0;
    virtual std::optional<QString> resolvedChatAgentID() = 0;

    // The calls as the command engine makes them, on `engine` (a new one when none is given).
    static std::shared_ptr<ChatTurnActions> engine(std::shared_ptr<InstallerEngine> engine = nullptr);
};
