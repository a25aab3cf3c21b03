/*
 * Holds the goal screen's state: the selected discussion, its plan, the native goal snapshot and
 * the fields being edited. Setters emit their signal on a change, and plan changes made here are
 * also saved through GoalPlanStore under the model's preferences. Selecting a discussion loads its
 * stored plan and then reads the native goal through refresh. The static rules build session keys
 * and decide whether a native goal still belongs to a plan. The selection generation, raised on
 * each change of discussion, lets asynchronous callbacks notice that they were overtaken.
 */
#include "goals/GoalCenterModel.h"

#include "goals/GoalOutputVerifier.h"
#include "goals/GoalPlanStore.h"
#include "platform/Environment.h"
#include "platform/ShellQuote.h"
#include "platform/UserCharacters.h"

#include <QtCore/QDir>
#include <QtCore/QTextBoundaryFinder>

const QString GoalCenterModel::welcomeMessage = QStringLiteral("Name the project and describe the result you want.");

GoalCenterModel::GoalCenterModel(QObject *parent)
    : GoalCenterModel(Services{}, parent)
{
}

// Each service function left empty gets its working default, so a caller can replace just the ones
// it needs. Preferences and the bridge are looked up at each use instead, in the two accessors
// below.
GoalCenterModel::GoalCenterModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_statusMessage(welcomeMessage)
{
    if (!m_services.resolvedChatAgentID)
        m_services.resolvedChatAgentID = [] { return InstallerEngine().resolvedChatAgentID(); };
    if (!m_services.runtimeBinding)
        m_services.runtimeBinding = [](const QString &agentID) {
            return GoalWorkspaceBinding::runtimeBinding(agentID, QDir::homePath(), platform::currentEnvironment());
        };
    if (!m_services.runShell)
        m_services.runShell = [](const QString &command) { return InstallerEngine().runShell(command, false, true); };
    if (!m_services.now)
        m_services.now = platform::ReferenceDate::now;
    // Restored directly into the member: no signal is emitted and no plan is loaded until
    // selectSession is called. It must follow m_services, which decides the preferences it is read
    // from.
    m_selectedChatSessionID = preferences().get(GoalPlanStore::selectedSessionKey);
}

platform::Preferences &GoalCenterModel::preferences() const
{
    return m_services.preferences ? *m_services.preferences : platform::Preferences::standard();
}

OpenClawGoalBridge &GoalCenterModel::bridge() const
{
    return m_services.bridge ? *m_services.bridge : OpenClawGoalBridge::shared();
}

// --- Shared rules

QString GoalCenterModel::runtimeSessionID(const QString &sessionID)
{
    // Turns a discussion ID into the name used in session keys: at most 120 visible characters,
    // with those other than letters, decimal digits and "-" replaced by "-", then "-goal". "Plan
    // é/2" becomes "Plan-é-2-goal". The result must stay the same for a given ID, or an existing
    // session would no longer be found.
    QString result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, sessionID);
    qsizetype start = 0;
    int kept = 0;
    constexpr int maxCharacters = 120;
    while (kept < maxCharacters) {
        const qsizetype end = finder.toNextBoundary();
        // The finder returns -1 past the end, so an ID shorter than the limit ends here and an
        // empty one yields just "-goal".
        if (end < 0)
            break;
        const QString character = sessionID.mid(start, end - start);
        start = end;
        ++kept;
        // A character as the user sees it counts by its first code point: "é" written as "e" and
        // a combining accent is a letter, a flag or a family emoji is not.
        const char32_t first = character.toUcs4().value(0);
        const QChar::Category category = QChar::category(first);
        // Relies on the five letter categories lying next to each other in QChar's enumeration.
        const bool letter = category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other;
        // Decimal digits only: "²" is in another number category and becomes "-".
        const bool digit = category == QChar::Number_DecimalDigit;
        result += letter || digit || character == QLatin1String("-") ? character : QStringLiteral("-");
    }
    return result + QStringLiteral("-goal");
}

QString GoalCenterModel::sessionKey(const QString &agentID, const QString &sessionID)
{
    // For agent "main" and discussion "a b" this gives "agent:main:explicit:a-b-goal". Requests
    // and compaction both build their key here, so they address the same session.
    return QStringLiteral("agent:") + agentID + QStringLiteral(":explicit:") + runtimeSessionID(sessionID);
}

// True only for an approved plan with complete attachment data and a snapshot carrying the same
// goal ID. Without an `agentID` the agent is not compared. The recorded paths need only be filled
// here; sendResolved compares them with the current binding.
bool GoalCenterModel::nativeGoalMatches(const GoalExecutionPlan &plan, const std::optional<OpenClawGoalSnapshot> &snapshot,
                                        const std::optional<QString> &agentID)
{
    if (!plan.approvedAt)
        return false;
    if (!plan.nativeGoalID || !plan.nativeAgentID || !plan.nativeStatePath || !plan.nativeWorkspacePath
        || plan.nativeAgentID->isEmpty() || plan.nativeStatePath->isEmpty() || plan.nativeWorkspacePath->isEmpty())
        return false;
    if (!snapshot || snapshot->id != *plan.nativeGoalID)
        return false;
    return !agentID || *agentID == *plan.nativeAgentID;
}

// Tells whether the native status fits the plan's progress. A finished plan allows active or
// complete, a blocked current step allows active or blocked, and otherwise only active fits. A
// native goal that is complete while a step is still in progress is therefore incompatible.
bool GoalCenterModel::nativeGoalStatusIsCompatible(const GoalExecutionPlan &plan,
                                                   const std::optional<OpenClawGoalSnapshot> &snapshot)
{
    if (!snapshot)
        return false;
    const GoalLifecycleStatus status = snapshot->status;
    if (plan.allStepsComplete())
        return status == GoalLifecycleStatus::active || status == GoalLifecycleStatus::complete;
    const std::optional<qsizetype> current = plan.currentStepIndex();
    if (current && plan.steps.at(*current).status == GoalPlanStepStatus::blocked)
        return status == GoalLifecycleStatus::active || status == GoalLifecycleStatus::blocked;
    return status == GoalLifecycleStatus::active;
}

QString GoalCenterModel::compactionCommand(const QString &agentID, const QString &sessionID, int maxLines)
{
    // The key is quoted because it contains the agent ID, which is not reduced to plain characters
    // as the discussion ID is. A line limit below 1, such as 0 or -5, is raised to 1.
    return QStringLiteral("openclaw --no-color sessions compact ")
        + platform::shellQuote(sessionKey(agentID, sessionID), platform::QuoteStyle::DoubleQuoted)
        + QStringLiteral(" --max-lines ") + QString::number(std::max(maxLines, 1))
        + QStringLiteral(" --timeout 30000 --json 2>&1");
}

// --- Published fields

#define GOAL_CENTER_SETTER(Name, member, signal)                                                                       \
    void GoalCenterModel::Name(const QString &value)                                                                   \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        emit signal();                                                                                                 \
    }
// Assigning an equal value emits nothing, which keeps a two-way binding between field and model
// from looping.
GOAL_CENTER_SETTER(setProjectName, m_projectName, projectNameChanged)
GOAL_CENTER_SETTER(setObjective, m_objective, objectiveChanged)
GOAL_CENTER_SETTER(setOutputHint, m_outputHint, outputHintChanged)
GOAL_CENTER_SETTER(setNote, m_note, noteChanged)
GOAL_CENTER_SETTER(setStatusMessage, m_statusMessage, statusMessageChanged)
#undef GOAL_CENTER_SETTER

void GoalCenterModel::setSelectedChatSessionID(const QString &value)
{
    // Every assignment is stored, the empty selection included.
    preferences().set(GoalPlanStore::selectedSessionKey, value);
    // Selecting the same discussion again keeps its snapshot and generation, so a request under
    // way still counts as current.
    if (m_selectedChatSessionID == value)
        return;
    m_selectedChatSessionID = value;
    // Switching away and back raises this twice, say from 4 to 6, so a reply asked for at 4 stays
    // outdated although the discussion is the same again.
    ++m_selectionGeneration;
    // The native goal shown belongs to the discussion it was read for.
    setSnapshot(std::nullopt, std::nullopt);
    // Emitted last, so listeners already see the new ID without the previous discussion's
    // snapshot.
    emit selectedChatSessionIDChanged();
}

void GoalCenterModel::showStateForViewChecks(const ShownState &state)
{
    // The selection must come first, because changing it clears the snapshot set on the next line.
    // It is also written to the preferences, while the plan is only shown and not saved.
    setSelectedChatSessionID(state.selectedChatSessionID);
    setSnapshot(state.snapshot, std::nullopt);
    setPlan(state.plan);
    setStatusMessage(state.statusMessage);
    setBusy(state.isBusy);
    setGeneratingPlan(state.isGeneratingPlan);
    setContinuousRunEnabled(state.continuousRunEnabled);
}

void GoalCenterModel::setSnapshot(const std::optional<OpenClawGoalSnapshot> &snapshot,
                                  const std::optional<QString> &agentID)
{
    // Updated even if the snapshot is equal, because the same goal may now have been read under
    // another agent. No signal tells of that change.
    m_snapshotAgentID = agentID;
    if (m_snapshot == snapshot)
        return;
    m_snapshot = snapshot;
    emit snapshotChanged();
}

QVariantMap GoalCenterModel::snapshotMap() const
{
    return m_snapshot ? m_snapshot->toJson().toVariantMap() : QVariantMap();
}

void GoalCenterModel::setPlan(const std::optional<GoalExecutionPlan> &plan)
{
    if (m_plan == plan)
        return;
    m_plan = plan;
    emit planChanged();
}

QVariantMap GoalCenterModel::planMap() const
{
    return m_plan ? m_plan->toJson().toVariantMap() : QVariantMap();
}

void GoalCenterModel::setBusy(bool value)
{
    if (m_isBusy == value)
        return;
    m_isBusy = value;
    emit isBusyChanged();
}

void GoalCenterModel::setShowClearConfirmation(bool value)
{
    if (m_showClearConfirmation == value)
        return;
    m_showClearConfirmation = value;
    emit showClearConfirmationChanged();
}

void GoalCenterModel::setLastRefresh(const QDateTime &value)
{
    // Emits on every call, even for an equal time.
    m_lastRefresh = value;
    emit lastRefreshChanged();
}

void GoalCenterModel::setContinuousRunEnabled(bool value)
{
    if (m_continuousRunEnabled == value)
        return;
    m_continuousRunEnabled = value;
    emit continuousRunEnabledChanged();
}

bool GoalCenterModel::recordCheckpoint(const GoalDiscussionMessage &reply,
                                       const std::optional<GoalStepProgressReport> &report,
                                       const QString &summaryWithoutReport)
{
    // Each reply counts once: a second call with the same message ID changes nothing and returns
    // false, so attempts are not counted twice.
    if (!m_plan || m_plan->lastCheckpointMessageID == reply.id)
        return false;
    // Changes go into a copy, because setPlan compares with m_plan and would emit nothing if that
    // had been edited in place.
    GoalExecutionPlan plan = *m_plan;
    if (report) {
        plan.apply(*report, m_services.now);
    } else if (const std::optional<qsizetype> current = plan.currentStepIndex()) {
        GoalPlanStep &step = plan.steps[*current];
        // A reply without a report counts as an attempt without progress: 2 attempts and 1 idle
        // turn become 3 and 2. If no step is current, only the checkpoint ID below is recorded.
        ++step.attempts;
        ++step.noProgressTurns;
        step.summary = summaryWithoutReport;
        plan.updatedAt = m_services.now();
    }
    plan.lastCheckpointMessageID = reply.id;
    setPlan(plan);
    GoalPlanStore::save(plan, preferences());
    return true;
}

void GoalCenterModel::setAutomaticTurns(int value)
{
    if (m_automaticTurns == value)
        return;
    m_automaticTurns = value;
    emit automaticTurnsChanged();
}

// --- Selection

void GoalCenterModel::selectSession(const QString &sessionID, const std::optional<QString> &projectName,
                                    std::function<void()> done)
{
    // Compared before the selection is overwritten below. Choosing the same discussion again does
    // not stop its continuous run.
    if (sessionID != m_selectedChatSessionID)
        stopContinuousRun(QStringLiteral("Waiting for the next step."));
    if (sessionID.isEmpty()) {
        setSelectedChatSessionID(QString());
        // Needed even after the setter above, which returns early when the selection was already
        // empty and then leaves the snapshot in place.
        setSnapshot(std::nullopt, std::nullopt);
        setPlan(std::nullopt);
        if (done)
            done();
        return;
    }
    setSelectedChatSessionID(sessionID);
    if (projectName && goalTextIsFilled(*projectName))
        setProjectName(*projectName);

    std::optional<GoalExecutionPlan> plan = GoalPlanStore::load(sessionID, preferences());
    std::optional<GoalOutputVerification> reopened;
    if (plan) {
        // A plan recorded as finished may have lost its output since. Its last step is then
        // reopened, and saved at once so that the stored plan agrees with the one shown.
        reopened = plan->reopenFinalStepWhenOutputIsMissing(m_services.now);
        if (reopened)
            GoalPlanStore::save(*plan, preferences());
    }
    // Also called without a stored plan, which removes the previous discussion's plan from the
    // screen.
    setPlan(plan);
    if (plan)
        setObjective(plan->objective);

    // Taken after the selection was set, so it includes that change and differs only if another
    // one follows.
    const quint64 selection = m_selectionGeneration;
    refresh([this, selection, reopened, done = std::move(done)] {
        // Another discussion chosen meanwhile reports for itself.
        if (selection == m_selectionGeneration) {
            // These messages are set after the refresh, whose own status text would otherwise
            // replace them. The missing output takes precedence over the interrupted step.
            if (reopened) {
                setStatusMessage(QStringLiteral("Completion was reopened: ") + reopened->detail()
                                 + QStringLiteral(" Repair the missing output to finish this Goal."));
            } else if (m_plan && m_plan->approvedAt && m_snapshot && m_snapshot->status == GoalLifecycleStatus::active
                       && nativeGoalMatches(*m_plan, m_snapshot, m_snapshotAgentID)) {
                // Only the plan's own goal was interrupted: a replaced goal keeps its warning.
                const std::optional<qsizetype> current = m_plan->currentStepIndex();
                if (current && m_plan->steps.at(*current).status == GoalPlanStepStatus::inProgress)
                    setStatusMessage(QStringLiteral("Goal interrupted during ") + m_plan->steps.at(*current).title
                                     + QStringLiteral(". Resume when ready."));
            }
        }
        if (done)
            done();
    });
}

void GoalCenterModel::beginNewGoal()
{
    // Resets only the screen and the remembered selection. The previous discussion's stored plan
    // and native goal are not touched and can be selected again.
    stopContinuousRun(welcomeMessage);
    setSelectedChatSessionID(QString());
    setProjectName(QString());
    setObjective(QString());
    setOutputHint(QString());
    setNote(QString());
    setSnapshot(std::nullopt, std::nullopt);
    setPlan(std::nullopt);
    setStatusMessage(welcomeMessage);
}

void GoalCenterModel::clear(std::function<void()> done)
{
    stopContinuousRun(QStringLiteral("Clearing Goal..."));
    // The goal cleared is the one selected now; a switch during the wait must not cost another
    // discussion its plan.
    const QString sessionID = m_selectedChatSessionID;
    perform(QStringLiteral("clear"), std::nullopt, std::nullopt, std::nullopt,
            [this, sessionID, done = std::move(done)](bool cleared) {
                // The stored plan goes only after the native clear succeeded, so a failure leaves
                // it for another try.
                if (cleared) {
                    if (!sessionID.isEmpty())
                        GoalPlanStore::remove(sessionID, preferences());
                    // If the user switched from A to B during the wait, A's stored plan is still
                    // removed, but the fields now showing B are left alone.
                    if (m_selectedChatSessionID == sessionID) {
                        setSelectedChatSessionID(QString());
                        setProjectName(QString());
                        setPlan(std::nullopt);
                        setObjective(QString());
                        setOutputHint(QString());
                    }
                } else if (m_selectedChatSessionID == sessionID) {
                    // Replaces the bridge's error text, again only if the same discussion is still
                    // selected.
                    setStatusMessage(QStringLiteral("The native Goal could not be cleared. The Quillmere plan was "
                                                    "preserved so you can retry safely."));
                }
                if (done)
                    done();
            });
}
