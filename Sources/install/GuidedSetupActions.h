#pragma once

#include "engine/InstallerEngine.h"
#include "platform/HostSystem.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

// The engine calls the guided setup makes, one member each, so that its order and stop rules can
// be run over a table of step outcomes without starting a process. Every member blocks and is
// called from the run's worker; progress and output lines reach the callbacks on that worker.
class GuidedSetupActions
{
public:
    virtual ~GuidedSetupActions() = default;

    // Whether this system installs with Homebrew and Apple's developer tools. Where it does not,
    // the run has no preflight: Node comes from npm for this user in the Node step.
    virtual bool homebrewAvailable() = 0;
    virtual bool nodeSupported() = 0;
    virtual bool hasCommand(const QString &name) = 0;
    virtual bool lmStudioPresent() = 0;
    virtual StepResult ensureXcodeCLITools() = 0;
    virtual StepResult installHomebrewFromScript() = 0;
    virtual StepResult runBrewDoctorCheck() = 0;
    virtual StepResult installLMStudioIfNeeded() = 0;
    virtual StepResult installModelStreaming(const QString &query, const InstallerEngine::Progress &onLine) = 0;
    virtual StepResult autoSetupLMStudioModel(const QString &modelId, int contextLength,
                                              const InstallerEngine::Progress &onProgress) = 0;
    virtual std::optional<LoadedLMStudioModel> loadedLMStudioModelInfo() = 0;
    virtual StepResult installNodeIfNeeded() = 0;
    virtual StepResult installOpenClawIfNeeded() = 0;
    virtual StepResult finalizeOpenClawRuntime() = 0;
    virtual StepResult writeOpenClawConfig(const QString &gatewayToken) = 0;
    virtual StepResult writeModelToConfig(const QString &modelIdentifier) = 0;
    virtual StepResult createDefaultAgent() = 0;
    virtual StepResult writeApiKeyToConfig(const QString &provider, const QString &apiKey) = 0;
};

// The calls as the command engine makes them.
class EngineGuidedSetupActions final : public GuidedSetupActions
{
public:
    explicit EngineGuidedSetupActions(std::shared_ptr<InstallerEngine> engine) : m_engine(std::move(engine)) {}

    bool homebrewAvailable() override { return platform::hostIsMacOS(); }
    bool nodeSupported() override
    {
        return InstallerEngine::isNodeVersionSupported(m_engine->installedVersion(QStringLiteral("node")));
    }
    bool hasCommand(const QString &name) override { return m_engine->hasCommand(name); }
    bool lmStudioPresent() override { return m_engine->isLMStudioPresent(); }
    StepResult ensureXcodeCLITools() override { return m_engine->ensureXcodeCLITools(); }
    StepResult installHomebrewFromScript() override { return m_engine->installHomebrewFromScript(); }
    StepResult runBrewDoctorCheck() override { return m_engine->runBrewDoctorCheck(); }
    StepResult installLMStudioIfNeeded() override { return m_engine->installLMStudioIfNeeded(); }
    StepResult installModelStreaming(const QString &query, const InstallerEngine::Progress &onLine) override
    {
        return m_engine->installModelStreaming(query, onLine);
    }
    StepResult autoSetupLMStudioModel(const QString &modelId, int contextLength,
                                      const InstallerEngine::Progress &onProgress) override
    {
        return m_engine->autoSetupLMStudioModel(modelId, contextLength, false, onProgress);
    }
    std::optional<LoadedLMStudioModel> loadedLMStudioModelInfo() override { return m_engine->loadedLMStudioModelInfo(); }
    StepResult installNodeIfNeeded() override { return m_engine->installNodeIfNeeded(); }
    StepResult installOpenClawIfNeeded() override { return m_engine->installOpenClawIfNeeded(); }
    StepResult finalizeOpenClawRuntime() override { return m_engine->finalizeOpenClawRuntime(); }
    StepResult writeOpenClawConfig(const QString &gatewayToken) override { return m_engine->writeOpenClawConfig(gatewayToken); }
    StepResult writeModelToConfig(const QString &modelIdentifier) override
    {
        return m_engine->writeModelToConfig(modelIdentifier);
    }
    StepResult createDefaultAgent() override { return m_engine->createDefaultAgent(); }
    StepResult writeApiKeyToConfig(const QString &provider, const QString &apiKey) override
    {
        return m_engine->writeApiKeyToConfig(provider, apiKey);
    }

private:
    std::shared_ptr<InstallerEngine> m_engine;
};
