#pragma once

#include "chat/ChatSession.h"
#include "goals/GoalControllerProtocol.h"
#include "goals/GoalExecutionPlan.h"
#include "goals/GoalOutputVerifier.h"
#include "goals/GoalRuntimeReadiness.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

// What the Goals screen shows of the goal model and the state object, and what its controls may
// do. Colours are palette roles ("green", "orange", "red", "blue", "accent", "muted") that the
// views map to their palette. Pure, so that each is a table.
namespace GoalScreenRules {

// The section under the workspace panel. A draft plan wins over a native goal: while a plan waits
// for approval, nothing of the running goal may be driven.
enum class Stage { newGoal, planReview, activeGoal };
Stage stage(const std::optional<GoalExecutionPlan> &plan, bool hasSnapshot);
bool planIsApproved(const std::optional<GoalExecutionPlan> &plan);

// The first session with that id; none for an empty id or one no session carries.
std::optional<ChatSession> selectedSession(const QList<ChatSession> &sessions, const QString &id);
// The newest "assistant" or "error" message of the session.
std::optional<ChatMessage> latestResult(const std::optional<ChatSession> &session);
// The sessions of the stored plans, in the plans' order (newest update first); ids without a
// session are skipped, sessions without a plan never appear.
QList<ChatSession> existingGoalSessions(const QList<ChatSession> &sessions, const QStringList &planSessionIDs);

QString goalStatusLabel(GoalLifecycleStatus status, bool continuousRunEnabled);
QString statusColor(GoalLifecycleStatus status);
QString statusSymbol(GoalLifecycleStatus status);
// "1,234 tokens" or "1,234 / 80,000 tokens", in the locale's grouping.
QString tokenFigure(qint64 used, std::optional<qint64> budget, const QLocale &locale = QLocale());

QString readinessSymbol(GoalReadinessLevel level);
QString readinessColor(GoalReadinessLevel level);
// The recommendation button: only in local mode with a recommendation.
bool offersRecommendation(bool localMode, const GoalRuntimeReadiness &readiness);

// What the enabled states depend on.
struct Flags
{
    bool chatIsSending = false;
    bool isBusy = false;
    bool isGeneratingPlan = false;
    bool continuousRunEnabled = false;
    bool canStart = false;
    bool hasSelection = false;
};
bool sessionChoiceEnabled(const Flags &flags); // the session picker and "New Goal"
bool refreshEnabled(const Flags &flags);
bool generateEnabled(const Flags &flags, const QString &projectName, const QString &objective);
bool generatePlanRequiredEnabled(const Flags &flags);
bool approveEnabled(const Flags &flags, const std::optional<QString> &approvalIssue);
bool runEnabled(const Flags &flags); // "Run continuously", "Resume continuously", "Repair missing output"

// Row 2 of the active goal panel.
struct RunRow
{
    enum class Group { none, runningPill, runAndPause, resume };
    Group group = Group::none;
    QString pillText;   // runningPill: "Model working" or "Continuing automatically"
    QString pillSymbol; // "sparkles" or "repeat"
    QString pauseText;  // "Stop & Pause" or "Pause", with the pill or "Run continuously"
    QString resumeText; // "Repair missing output" or "Resume continuously"
    bool showsComplete = false;
};
RunRow runRow(GoalLifecycleStatus status, const std::optional<GoalExecutionPlan> &plan, bool continuousRunEnabled,
              bool chatIsSending);
// A native goal reported complete while the plan has no steps or one still open.
bool completedEarly(GoalLifecycleStatus status, const std::optional<GoalExecutionPlan> &plan);

// The status line is red when it speaks of a failure or an error, in any form.
bool statusLineIsError(const QString &text);
// The latest answer: at most eight lines.
QString latestResultText(const QString &text);

// The execution plan's header and rows.
struct ExecutionHeader
{
    QString kicker;
    QString title;
    QString detail; // empty without a current step
    QString count;
    int progressValue = 0;
    int progressTotal = 1;
};
ExecutionHeader executionHeader(const GoalExecutionPlan &plan);
QString stepStatusSymbol(GoalPlanStepStatus status);
QString stepStatusColor(GoalPlanStepStatus status);
QString executionStepTitle(int index, const QString &title);
QString executionEvidence(const QStringList &evidence);
QString executionTurns(qint64 attempts);
// The badge beside the destination; empty text for a location that is not local.
struct OutputBadge
{
    QString text;
    QString symbol;
    QString color;
};
OutputBadge outputBadge(GoalOutputVerification::Kind kind);

// The plan review's text forms of the criteria, and back.
QString outputCriteriaText(const QStringList &criteria);
QStringList outputCriteriaFromText(const QString &text);
QString stepCriteriaText(const QStringList &criteria);
QStringList stepCriteriaFromText(const QString &text);

// What revealing the deliverable does: which program to start with which arguments (none:
// nothing is opened) and the status line it leaves. The item found is never opened itself on the
// Mac, where opening a folder named "*.app" launches it: Finder shows it selected.
struct RevealPlan
{
    QStringList command; // the opener and its arguments
    QString status;      // empty: nothing to say (a blank location)
};
enum class RevealPlatform { finder, xdgOpen }; // the Mac's `open -R`, or `xdg-open` of a folder
struct RevealFileSystem
{
    std::function<bool(const QString &)> exists;
    std::function<bool(const QString &)> isFolder;
};
RevealPlan revealGoalOutput(const QString &location, const QString &opener, RevealPlatform platform,
                            const RevealFileSystem &files);

} // namespace GoalScreenRules
