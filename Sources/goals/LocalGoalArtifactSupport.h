#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

struct GoalExecutionPlan;

// Why a local model could not write a goal's output file; its message is shown to the user as is.
class LocalGoalArtifactError
{
public:
    enum class Kind { invalidResponse, invalidArtifact, contextBudget, server, unsupportedDestination, fileSystem };

    LocalGoalArtifactError(Kind kind, QString message = {});

    Kind kind() const { return m_kind; }
    QString message() const;

private:
    Kind m_kind;
    QString m_message;
};

// What LM Studio's chat answer held: the text as the model wrote it and the tokens it reported
// (0 when not reported).
struct LocalGoalArtifactGeneration
{
    QString content;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
};

// The rules a local model's direct file output follows: where the file may go, how much it may
// write, how LM Studio's answer is read, how the file is cut out of the text and how it is written.
// Everything but `write` is pure; failures are thrown as LocalGoalArtifactError.
class LocalGoalArtifactSupport
{
public:
    LocalGoalArtifactSupport() = delete;

    static bool isSupportedExtension(const QString &extension);

    // The output file when it is one supported file strictly inside the goal's workspace (the
    // plan's, else ~/.openclaw/workspace), links of the existing part of either path resolved, and
    // not one of the workspace's own files (AGENTS.md, USER.md, MEMORY.md and the like at its root,
    // its memory folder, hidden folders): those go to the agent's turn, which reads them first.
    static std::optional<QString> destination(const GoalExecutionPlan &plan, const QString &homeDirectory);

    static qint64 outputTokenBudget(const QString &prompt, qint64 contextTokens);

    static LocalGoalArtifactGeneration parseResponse(const QByteArray &body);

    static QString artifactContent(const QString &generated, const QString &pathExtension);

    // Creates the parent folders and writes the file atomically. An existing file is first copied
    // beside it (<name>.previous, else <name>.previous-2, …) with its mode, which the new file
    // keeps; gives that copy's path, none when there was no file. Blocks: callers run it on a worker.
    static std::optional<QString> write(const QString &content, const QString &destination);
};
