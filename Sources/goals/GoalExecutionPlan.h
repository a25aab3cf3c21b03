#pragma once

#include "goals/GoalOutputVerifier.h"
#include "platform/ReferenceDate.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

// Where a goal's operations read "now"; tests pass a clock of their own.
using GoalClock = std::function<platform::ReferenceDate()>;

enum class GoalPlanStepStatus { pending, inProgress, complete, blocked };
enum class GoalLifecycleStatus { active, paused, blocked, complete, usageLimited, budgetLimited };
enum class GoalStepProgressStatus { working, complete, blocked };

// The raw texts the records are stored and exchanged with; none for a text outside the table.
QString goalRawValue(GoalPlanStepStatus status);
QString goalRawValue(GoalLifecycleStatus status);
QString goalRawValue(GoalStepProgressStatus status);
std::optional<GoalPlanStepStatus> goalPlanStepStatus(const QString &raw);
std::optional<GoalLifecycleStatus> goalLifecycleStatus(const QString &raw);
std::optional<GoalStepProgressStatus> goalStepProgressStatus(const QString &raw);

// What the user will receive from a goal.
struct GoalOutputContract
{
    QString type;
    QString format;
    QString location;
    QString launch;
    QStringList completionCriteria;

    // Every text and at least one criterion filled.
    bool isDefined() const;

    QJsonObject toJson() const;
    static std::optional<GoalOutputContract> fromJson(const QJsonValue &value);

    friend bool operator==(const GoalOutputContract &, const GoalOutputContract &) = default;
};

struct GoalPlanStep
{
    QString id;
    QString title;
    QString outcome;
    QStringList completionCriteria;
    GoalPlanStepStatus status = GoalPlanStepStatus::pending;
    QString summary;
    QStringList evidence;
    qint64 attempts = 0;
    qint64 noProgressTurns = 0;
    std::optional<QString> lastBlockerKey;

    bool isDefined() const;

    QJsonObject toJson() const;
    static std::optional<GoalPlanStep> fromJson(const QJsonValue &value);

    friend bool operator==(const GoalPlanStep &, const GoalPlanStep &) = default;
};

// The progress block a model ends a work turn with.
struct GoalStepProgressReport
{
    GoalStepProgressStatus status = GoalStepProgressStatus::working;
    QString summary;
    QStringList evidence;
    std::optional<QString> blockerKey;

    QJsonObject toJson() const;
    static std::optional<GoalStepProgressReport> fromJson(const QJsonValue &value);

    friend bool operator==(const GoalStepProgressReport &, const GoalStepProgressReport &) = default;
};

// A goal's plan, draft (no approvedAt) or approved, tied to one goal discussion and, once attached,
// to one OpenClaw goal. The operations never fail, send or store: a refused completion claim is
// written into the step, where the next work prompt shows it to the model.
struct GoalExecutionPlan
{
    QString sessionID;
    std::optional<QString> nativeGoalID;
    std::optional<QString> nativeAgentID;
    std::optional<QString> nativeStatePath;
    std::optional<QString> nativeWorkspacePath;
    QString objective;
    GoalOutputContract output;
    QList<GoalPlanStep> steps;
    std::optional<platform::ReferenceDate> approvedAt;
    platform::ReferenceDate createdAt;
    platform::ReferenceDate updatedAt;
    qint64 version = 1;
    std::optional<QUuid> lastCheckpointMessageID;

    // The first reason the plan cannot be approved; none when it can.
    std::optional<QString> approvalIssue() const;
    // The step to work on: the first in progress, else the first blocked, else the first pending.
    std::optional<qsizetype> currentStepIndex() const;
    qsizetype completedStepCount() const;
    // At least one step, and every step complete.
    bool allStepsComplete() const;

    void prepareForApproval(const GoalClock &clock = platform::ReferenceDate::now);
    // Applies one turn's report to the current step; a completion claim without evidence, or one
    // for the last open step whose local output is missing or empty, is refused.
    void apply(const GoalStepProgressReport &report, const GoalClock &clock = platform::ReferenceDate::now);
    void resetCurrentStepSafetyWindow(const GoalClock &clock = platform::ReferenceDate::now);
    // The check that reopened the finished plan's last step; none when nothing changed.
    std::optional<GoalOutputVerification>
    reopenFinalStepWhenOutputIsMissing(const GoalClock &clock = platform::ReferenceDate::now);

    QJsonObject toJson() const;
    // Strict: every required key with its JSON type, enumeration texts from their tables, optionals
    // missing or null; unknown keys ignored. None when anything else is found.
    static std::optional<GoalExecutionPlan> fromJson(const QJsonValue &value);

    friend bool operator==(const GoalExecutionPlan &, const GoalExecutionPlan &) = default;
};

// Filled: not empty once white space and line breaks are trimmed from both ends.
bool goalTextIsFilled(const QString &text);
bool goalTextsAreFilled(const QStringList &texts);
