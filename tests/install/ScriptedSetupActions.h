#pragma once

#include "install/GuidedSetupActions.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QStringList>

// The guided setup's engine calls answered from a table: each step returns the outcome the test
// set for it (OK "<call>" by default) and every call is recorded by name, in order.
class ScriptedSetupActions final : public GuidedSetupActions
{
public:
    bool homebrewSystem = true; // false: a system without Homebrew (Linux)
    bool supportedNode = true;
    bool brewPresent = false;
    bool openClawPresent = false;
    bool lmStudioInstalled = true;
    std::optional<LoadedLMStudioModel> loadedModel;
    QStringList downloadLines;
    QStringList readinessLines;
    // Outcomes by call name; finalizeOpenClawRuntime answers its first and second call from
    // "finalize" and "verify".
    QMap<QString, StepResult> outcomes;
    // Runs on the worker before the Node step, to hold a run in flight.
    std::function<void()> beforeNode;

    QStringList calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    // The arguments the writers were given, by call name.
    QString argument(const QString &call) const
    {
        QMutexLocker locker(&m_mutex);
        return m_arguments.value(call);
    }

    bool homebrewAvailable() override { return homebrewSystem; }
    bool nodeSupported() override { return supportedNode; }
    bool hasCommand(const QString &name) override
    {
        record(QStringLiteral("hasCommand ") + name);
        return name == QLatin1String("brew") ? brewPresent : name == QLatin1String("openclaw") && openClawPresent;
    }
    bool lmStudioPresent() override { return lmStudioInstalled; }
    StepResult ensureXcodeCLITools() override { return step(QStringLiteral("xcode")); }
    StepResult installHomebrewFromScript() override { return step(QStringLiteral("homebrew")); }
    StepResult runBrewDoctorCheck() override { return step(QStringLiteral("doctor")); }
    StepResult installLMStudioIfNeeded() override { return step(QStringLiteral("lmstudio")); }
    StepResult installModelStreaming(const QString &query, const InstallerEngine::Progress &onLine) override
    {
        for (const QString &line : downloadLines)
            onLine(line);
        return step(QStringLiteral("download"), query);
    }
    StepResult autoSetupLMStudioModel(const QString &modelId, int contextLength,
                                      const InstallerEngine::Progress &onProgress) override
    {
        for (const QString &line : readinessLines)
            onProgress(line);
        return step(QStringLiteral("readiness"), modelId + QLatin1Char(' ') + QString::number(contextLength));
    }
    std::optional<LoadedLMStudioModel> loadedLMStudioModelInfo() override
    {
        record(QStringLiteral("loaded"));
        return loadedModel;
    }
    StepResult installNodeIfNeeded() override
    {
        if (beforeNode)
            beforeNode();
        return step(QStringLiteral("node"));
    }
    StepResult installOpenClawIfNeeded() override { return step(QStringLiteral("cli")); }
    // The backup of an existing gateway ("backup") when OpenClaw was present and it has not run
    // yet, else the final check ("verify").
    StepResult finalizeOpenClawRuntime() override
    {
        const bool backup = openClawPresent && !calls().contains(QStringLiteral("backup"));
        return step(backup ? QStringLiteral("backup") : QStringLiteral("verify"));
    }
    StepResult writeOpenClawConfig(const QString &gatewayToken) override { return step(QStringLiteral("gateway"), gatewayToken); }
    StepResult writeModelToConfig(const QString &modelIdentifier) override
    {
        return step(QStringLiteral("model"), modelIdentifier);
    }
    StepResult createDefaultAgent() override { return step(QStringLiteral("agent")); }
    StepResult writeApiKeyToConfig(const QString &provider, const QString &apiKey) override
    {
        if (apiKey.isEmpty()) { // as the engine's writer answers an empty key
            record(QStringLiteral("key"), provider);
            return StepResult::skip(QStringLiteral("No API key provided"));
        }
        return step(QStringLiteral("key"), provider + QLatin1Char(' ') + apiKey);
    }

private:
    void record(const QString &call, const QString &argument = {})
    {
        QMutexLocker locker(&m_mutex);
        m_calls.append(call);
        m_arguments.insert(call, argument);
    }
    StepResult step(const QString &call, const QString &argument = {})
    {
        record(call, argument);
        QMutexLocker locker(&m_mutex);
        return outcomes.value(call, StepResult::ok(call));
    }

    mutable QMutex m_mutex;
    QStringList m_calls;
    QMap<QString, QString> m_arguments;
};
