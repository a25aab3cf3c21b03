#pragma once

#include "engine/InstallerEngine.h"

#include <memory>
#include <optional>

// The engine calls the chat's LM Studio repair makes, one member each, so that its stages can be
// run against fixed outcomes. Every member blocks and is called from the repair's worker.
class LMStudioRepairActions
{
public:
    virtual ~LMStudioRepairActions() = default;

    virtual StepResult repairLMStudioRuntime() = 0;
    virtual StepResult autoSetupLMStudioModel(const QString &modelId, int contextLength, bool configureOpenClaw,
                                              const InstallerEngine::Progress &onProgress) = 0;
    virtual std::optional<LoadedLMStudioModel> loadedLMStudioModelInfo() = 0;

    // The calls as the command engine makes them, on an engine of the run's own.
    static std::shared_ptr<LMStudioRepairActions> engine();
};
