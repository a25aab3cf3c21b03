/*
 * Carries out a chat turn's actions by passing each call straight to an InstallerEngine and
 * returning its answer unchanged. The factory at the end is the way to get such an object, as the
 * class itself is local to this source.
 */
#include "chat/ChatTurnActions.h"

namespace {

class EngineTurnActions : public ChatTurnActions
{
public:
    // The engine must not be null, since the members use it unchecked; the factory below sees to
    // that.
    explicit EngineTurnActions(std::shared_ptr<InstallerEngine> engine) : m_engine(std::move(engine)) {}

    StepResult prepareChatGateway(bool allowRuntimeUpdate, const InstallerEngine::Progress &report) override
    {
        return m_engine->prepareChatGateway(allowRuntimeUpdate, report);
    }
    StepResult ensureModelAllowedInConfig(const QString &modelIdentifier) override
    {
        return m_engine->ensureModelAllowedInConfig(modelIdentifier);
    }
    StepResult disableBrokenGlobalPlugin(const QString &pluginID) override
    {
        return m_engine->disableBrokenGlobalPlugin(pluginID);
    }
    QString gatewayConnectionDiagnostic() override { return m_engine->gatewayConnectionDiagnostic(); }
    StepResult recoverOpenClawRuntime(const QString &errorText, bool allowPackageReinstall,
                                      bool forcePackageReinstall) override
    {
        return m_engine->recoverOpenClawRuntime(errorText, allowPackageReinstall, forcePackageReinstall);
    }
    std::optional<QString> resolvedChatAgentID() override { return m_engine->resolvedChatAgentID(); }

private:
    std::shared_ptr<InstallerEngine> m_engine;
};

} // namespace

// An engine passed in is shared with its other holders and lives at least as long as the returned
// object. Given null, the object gets an engine of its own.
std::shared_ptr<ChatTurnActions> ChatTurnActions::engine(std::shared_ptr<InstallerEngine> engine)
{
    return std::make_shared<EngineTurnActions>(engine ? std::move(engine) : std::make_shared<InstallerEngine>());
}
