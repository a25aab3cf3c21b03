#pragma once

#include "goals/LocalGoalArtifactSupport.h"
#include "platform/Environment.h"

#include <QtCore/QThreadPool>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

#include <optional>

struct GoalExecutionPlan;

// Asks LM Studio's local server, in one chat request, for the whole content of a goal's output
// file. One request at a time, each on a network thread of its own with a fresh access manager;
// no state is kept between requests.
class LocalGoalArtifactGenerator
{
public:
    LocalGoalArtifactGenerator() = delete;

    struct Settings
    {
        QUrl endpoint;
        std::optional<QString> apiKey;
    };
    // The chat endpoint of the LM Studio server the selected OpenClaw configuration names (the
    // default local server when it names none) and its key.
    static Settings lmStudioSettings(const QString &home, const platform::Environment &environment);

    // The prompt and the request body; throws LocalGoalArtifactError (an unsupported destination,
    // a prompt too large for the context).
    static QString prompt(const GoalExecutionPlan &plan, const QString &destination,
                          const std::optional<QString> &existingContent);
    static QJsonObject requestBody(const QString &modelID, const QString &prompt, qint64 contextTokens);

    // Blocks until LM Studio answers (at most 390 s); throws LocalGoalArtifactError.
    static LocalGoalArtifactGeneration generate(const QString &modelID, const GoalExecutionPlan &plan,
                                                const std::optional<QString> &existingContent, qint64 contextTokens,
                                                const QString &home, const platform::Environment &environment);
    // The generator's worker: one request at a time, so a second goal's file waits for the first.
    static QThreadPool &pool();
};
