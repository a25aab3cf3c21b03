/*
 * Forwards the three repair calls unchanged to an InstallerEngine and hands the result out behind
 * the abstract interface, so callers never name the concrete class.
 */
#include "modelchoice/LMStudioRepairActions.h"

namespace {

class EngineLMStudioRepairActions final : public LMStudioRepairActions
{
public:
    StepResult repairLMStudioRuntime() override { return m_engine.repairLMStudioRuntime(); }
    StepResult autoSetupLMStudioModel(const QString &modelId, int contextLength, bool configureOpenClaw,
                                      const InstallerEngine::Progress &onProgress) override
    {
        return m_engine.autoSetupLMStudioModel(modelId, contextLength, configureOpenClaw, onProgress);
    }
    std::optional<LoadedLMStudioModel> loadedLMStudioModelInfo() override { return m_engine.loadedLMStudioModelInfo(); }

private:
    // Held by value, so one engine serves a whole run and ends with the last shared pointer.
    InstallerEngine m_engine;
};

} // namespace

std::shared_ptr<LMStudioRepairActions> LMStudioRepairActions::engine()
{
    return std::make_shared<EngineLMStudioRepairActions>();
}
