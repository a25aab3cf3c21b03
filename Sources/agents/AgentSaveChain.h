#pragma once

#include "engine/InstallerEngine.h"
#include "engine/StepResult.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

// The steps of saving an agent from the setup panel: create it (a new one), record its model,
// write its IDENTITY.md, set its name and emoji in OpenClaw. Each step runs only when the one
// before did not fail, and each leaves one line for the panel's status. Blocking; runs on a worker.
class AgentSaveChain
{
public:
    struct Request
    {
        QString id;
        bool isNew = false;
        QString name;  // trimmed
        QString emoji; // trimmed
        QString goal;  // trimmed
        QString model; // trimmed
        QString workspace;                     // expanded
        std::optional<QString> existingAgentDir; // the listed agent's state folder
        QString selectedStatePath;
    };
    struct Outcome
    {
        QStringList lines;
        bool succeeded = false;
    };

    // Runs a command line (under the time limit of changes to agents).
    using Runner = std::function<ShellResult(const QString &command)>;
    // Writes the model as the chat agent's model into OpenClaw's configuration.
    using ModelConfigWriter = std::function<StepResult(const QString &model)>;

    static Outcome run(const Request &request, const Runner &runner, const ModelConfigWriter &writeModelToConfig);
};
