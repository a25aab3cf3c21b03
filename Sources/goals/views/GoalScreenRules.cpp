/*
 * Holds the Goals screen's decisions as free functions: which stage is shown, which controls are
 * enabled, and what labels, symbols and colours stand for a state. Results depend on the
 * arguments, with no state kept between calls; even the file system is passed in for revealing an
 * output. The approval test and the early completion test feed the run row, and the text helpers
 * convert criteria between lists and editable text.
 */
#include "goals/views/GoalScreenRules.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace GoalScreenRules {

bool planIsApproved(const std::optional<GoalExecutionPlan> &plan)
{
    return plan && plan->approvedAt.has_value();
}

Stage stage(const std::optional<GoalExecutionPlan> &plan, bool hasSnapshot)
{
    // A plan awaiting approval takes precedence over a running goal. Once approved, or with no
    // plan at all, the snapshot alone decides.
    if (plan && !plan->approvedAt)
        return Stage::planReview;
    return hasSnapshot ? Stage::activeGoal : Stage::newGoal;
}

std::optional<ChatSession> selectedSession(const QList<ChatSession> &sessions, const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    for (const ChatSession &session : sessions) {
        if (session.id == id)
            return session;
    }
    return std::nullopt;
}

std::optional<ChatMessage> latestResult(const std::optional<ChatSession> &session)
{
    if (!session)
        return std::nullopt;
    // Walks back from the end to find the latest answer. Messages with other roles are skipped,
    // and an error counts as an answer.
    for (auto message = session->messages.crbegin(); message != session->messages.crend(); ++message) {
        if (message->role == QLatin1String("assistant") || message->role == QLatin1String("error"))
            return *message;
    }
    return std::nullopt;
}

// The result follows the order of planSessionIDs, not that of the sessions. An id without a
// session is dropped.
QList<ChatSession> existingGoalSessions(const QList<ChatSession> &sessions, const QStringList &planSessionIDs)
{
    QHash<QString, qsizetype> index;
    // Going backwards matters because insert replaces an earlier entry, leaving the lowest
    // position in place for a repeated id.
    for (qsizetype i = sessions.size() - 1; i >= 0; --i)
        index.insert(sessions.at(i).id, i); // the first of two sessions sharing an id wins
    QList<ChatSession> result;
    for (const QString &id : planSessionIDs) {
        const auto found = index.constFind(id);
        if (found != index.constEnd())
            result.append(sessions.at(*found));
    }
    return result;
}

// Only an active goal depends on the continuous run flag; the other states read the same either
// way.
QString goalStatusLabel(GoalLifecycleStatus status, bool continuousRunEnabled)
{
    switch (status) {
    case GoalLifecycleStatus::active:
        return continuousRunEnabled ? QStringLiteral("Continuing automatically") : QStringLiteral("Waiting");
    case GoalLifecycleStatus::paused:
        return QStringLiteral("Paused");
    case GoalLifecycleStatus::blocked:
        return QStringLiteral("Blocked");
    case GoalLifecycleStatus::complete:
        return QStringLiteral("Complete");
    case GoalLifecycleStatus::usageLimited:
        return QStringLiteral("Usage limited");
    case GoalLifecycleStatus::budgetLimited:
        return QStringLiteral("Budget limited");
    }
    return {};
}

QString statusColor(GoalLifecycleStatus status)
{
    switch (status) {
    case GoalLifecycleStatus::active:
        return QStringLiteral("green");
    case GoalLifecycleStatus::paused:
        return QStringLiteral("orange");
    case GoalLifecycleStatus::complete:
        return QStringLiteral("blue");
    case GoalLifecycleStatus::blocked:
    case GoalLifecycleStatus::usageLimited:
    case GoalLifecycleStatus::budgetLimited:
        return QStringLiteral("red");
    }
    // Reached only for a value outside the enumerators; it is then coloured like a stopped goal.
    return QStringLiteral("red");
}

QString statusSymbol(GoalLifecycleStatus status)
{
    switch (status) {
    case GoalLifecycleStatus::active:
        return QStringLiteral("target");
    case GoalLifecycleStatus::paused:
        return QStringLiteral("pause.circle.fill");
    case GoalLifecycleStatus::complete:
        return QStringLiteral("checkmark.seal.fill");
    case GoalLifecycleStatus::blocked:
    case GoalLifecycleStatus::usageLimited:
    case GoalLifecycleStatus::budgetLimited:
        return QStringLiteral("exclamationmark.octagon.fill");
    }
    return {};
}

QString tokenFigure(qint64 used, std::optional<qint64> budget, const QLocale &locale)
{
    // No budget means no limit to show, so only the used count appears. A budget of zero is still
    // a budget and is shown.
    if (!budget)
        return QStringLiteral("%1 tokens").arg(locale.toString(used));
    return QStringLiteral("%1 / %2 tokens").arg(locale.toString(used), locale.toString(*budget));
}

QString readinessSymbol(GoalReadinessLevel level)
{
    switch (level) {
    case GoalReadinessLevel::ready:
        return QStringLiteral("checkmark.seal.fill");
    case GoalReadinessLevel::caution:
        return QStringLiteral("exclamationmark.triangle.fill");
    case GoalReadinessLevel::blocked:
        return QStringLiteral("xmark.octagon.fill");
    }
    return {};
}

QString readinessColor(GoalReadinessLevel level)
{
    switch (level) {
    case GoalReadinessLevel::ready:
        return QStringLiteral("green");
    case GoalReadinessLevel::caution:
        return QStringLiteral("orange");
    case GoalReadinessLevel::blocked:
        return QStringLiteral("red");
    }
    return QStringLiteral("red");
}

// A recommendation is offered only in local mode, even if the readiness result carries one.
bool offersRecommendation(bool localMode, const GoalRuntimeReadiness &readiness)
{
    return localMode && readiness.recommendation.has_value();
}

// Changing session is held back while a message is sent, a plan is generated or a continuous run
// is on.
bool sessionChoiceEnabled(const Flags &flags)
{
    return !flags.chatIsSending && !flags.isGeneratingPlan && !flags.continuousRunEnabled;
}

bool refreshEnabled(const Flags &flags)
{
    return !flags.isBusy && flags.hasSelection;
}

// Besides the flags, both the project name and the objective must be filled in.
bool generateEnabled(const Flags &flags, const QString &projectName, const QString &objective)
{
    return flags.canStart && !flags.isBusy && !flags.isGeneratingPlan && !flags.chatIsSending
        && goalTextIsFilled(projectName) && goalTextIsFilled(objective);
}

// Unlike generateEnabled, this ignores isBusy and the text fields.
bool generatePlanRequiredEnabled(const Flags &flags)
{
    return flags.canStart && !flags.isGeneratingPlan && !flags.chatIsSending;
}

// The approval issue holds the reason a plan cannot be approved, so its mere presence disables the
// button.
bool approveEnabled(const Flags &flags, const std::optional<QString> &approvalIssue)
{
    return !approvalIssue && !flags.isBusy && !flags.chatIsSending;
}

bool runEnabled(const Flags &flags)
{
    return !flags.isBusy && !flags.chatIsSending && flags.canStart;
}

// The goal is marked complete although its plan still has unfinished steps. Without a plan there
// is nothing to contradict the status, so the answer is false.
bool completedEarly(GoalLifecycleStatus status, const std::optional<GoalExecutionPlan> &plan)
{
    return status == GoalLifecycleStatus::complete && plan && !plan->allStepsComplete();
}

// Chooses one group of run controls from status and approval. Without an approved plan no group is
// set. An active goal shows the running pill or the run and pause pair; a paused, blocked or
// limited one shows resume. A complete goal shows resume only if it was completed early.
RunRow runRow(GoalLifecycleStatus status, const std::optional<GoalExecutionPlan> &plan, bool continuousRunEnabled,
              bool chatIsSending)
{
    RunRow row;
    const bool approved = planIsApproved(plan);
    const bool early = completedEarly(status, plan);
    if (status == GoalLifecycleStatus::active && approved) {
        if (continuousRunEnabled) {
            row.group = RunRow::Group::runningPill;
            row.pillText = chatIsSending ? QStringLiteral("Model working") : QStringLiteral("Continuing automatically");
            row.pillSymbol = chatIsSending ? QStringLiteral("sparkles") : QStringLiteral("repeat");
            row.pauseText = QStringLiteral("Stop & Pause");
        } else {
            row.group = RunRow::Group::runAndPause;
            row.pauseText = QStringLiteral("Pause");
        }
    } else if (approved && (status != GoalLifecycleStatus::complete || early)) {
        row.group = RunRow::Group::resume;
        // With two of three steps done, a goal marked complete offers the repair text; a paused
        // goal with the same plan offers the ordinary resume.
        row.resumeText = early ? QStringLiteral("Repair missing output") : QStringLiteral("Resume continuously");
    }
    // Decided apart from the group, so it can appear beside any of them. Approval is tested first
    // because it guarantees that the plan exists before it is read.
    row.showsComplete = status != GoalLifecycleStatus::complete && approved && plan->allStepsComplete();
    return row;
}

bool statusLineIsError(const QString &text)
{
    // The status is judged by its wording alone, ignoring case and matching inside words: "Failed"
    // and "failure" both count. Rewording a status message can therefore change how it is shown.
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("fail")) || lower.contains(QLatin1String("error"));
}

// Keeps at most the first eight lines. The search starts at position 0, since at begins at -1, and
// each pass finds one more line break. Seven breaks make eight lines and return the text whole;
// with an eighth, the text is cut just before it.
QString latestResultText(const QString &text)
{
    constexpr int maximumLines = 8;
    qsizetype at = -1;
    for (int line = 0; line < maximumLines; ++line) {
        at = text.indexOf(QLatin1Char('\n'), at + 1);
        if (at < 0)
            return text;
    }
    return text.left(at);
}

ExecutionHeader executionHeader(const GoalExecutionPlan &plan)
{
    ExecutionHeader header;
    const auto current = plan.currentStepIndex();
    const qsizetype count = plan.steps.size();
    // No current step is taken to mean that the plan is finished, and the detail is then left
    // unset.
    if (current) {
        const GoalPlanStep &step = plan.steps.at(*current);
        // The index counts from zero, so index 1 in a plan of four reads "Step 2 of 4".
        header.kicker = QStringLiteral("Step %1 of %2").arg(*current + 1).arg(count);
        header.title = step.title;
        header.detail = step.outcome;
    } else {
        header.kicker = QStringLiteral("Plan complete");
        header.title = QStringLiteral("All approved steps are complete");
    }
    header.count = QStringLiteral("%1 / %2 complete").arg(plan.completedStepCount()).arg(count);
    header.progressValue = int(plan.completedStepCount());
    // An empty plan still gets a total of one, which keeps the progress range from being zero.
    header.progressTotal = int(std::max<qsizetype>(count, 1));
    return header;
}

QString stepStatusSymbol(GoalPlanStepStatus status)
{
    switch (status) {
    case GoalPlanStepStatus::pending:
        return QStringLiteral("circle");
    case GoalPlanStepStatus::inProgress:
        return QStringLiteral("arrow.right.circle.fill");
    case GoalPlanStepStatus::complete:
        return QStringLiteral("checkmark.circle.fill");
    case GoalPlanStepStatus::blocked:
        return QStringLiteral("exclamationmark.octagon.fill");
    }
    return {};
}

QString stepStatusColor(GoalPlanStepStatus status)
{
    switch (status) {
    case GoalPlanStepStatus::pending:
        return QStringLiteral("muted");
    case GoalPlanStepStatus::inProgress:
        return QStringLiteral("accent");
    case GoalPlanStepStatus::complete:
        return QStringLiteral("green");
    case GoalPlanStepStatus::blocked:
        return QStringLiteral("red");
    }
    return QStringLiteral("muted");
}

QString executionStepTitle(int index, const QString &title)
{
    // The title is filled in last, so a "%1" typed in it is left as it stands.
    return QStringLiteral("%1. %2").arg(index + 1).arg(title);
}

QString executionEvidence(const QStringList &evidence)
{
    // Shows the first two pieces of evidence at most; a shorter list is used whole.
    return evidence.mid(0, 2).join(QStringLiteral(" · "));
}

QString executionTurns(qint64 attempts)
{
    // A step not yet attempted shows no turn count rather than "0 turns".
    if (attempts < 1)
        return {};
    return attempts == 1 ? QStringLiteral("1 turn") : QStringLiteral("%1 turns").arg(attempts);
}

OutputBadge outputBadge(GoalOutputVerification::Kind kind)
{
    switch (kind) {
    case GoalOutputVerification::Kind::notLocal:
        return {};
    case GoalOutputVerification::Kind::present:
        return {QStringLiteral("On disk"), QStringLiteral("checkmark.circle.fill"), QStringLiteral("green")};
    case GoalOutputVerification::Kind::missing:
    // An output that exists but is empty gets the same badge as one that is absent. An output that
    // is not local gets a blank badge.
    case GoalOutputVerification::Kind::empty:
        return {QStringLiteral("Missing"), QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("orange")};
    }
    return {};
}

namespace {

// Trims each piece and drops those left blank, keeping the order, so empty lines and doubled
// separators never become criteria.
QStringList goalScreenCleanPieces(const QStringList &pieces)
{
    QStringList result;
    for (const QString &piece : pieces) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

} // namespace

QString outputCriteriaText(const QStringList &criteria)
{
    return criteria.join(QLatin1Char('\n'));
}

QStringList outputCriteriaFromText(const QString &text)
{
    // Every line break the platform may type: LF, CR, CR LF, and the Unicode separators.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}\\x{0B}\\x{0C}\\x{85}]"));
    return goalScreenCleanPieces(text.split(lineBreak));
}

QString stepCriteriaText(const QStringList &criteria)
{
    return criteria.join(QStringLiteral(" | "));
}

// Reverses stepCriteriaText: "a | b" gives "a" and "b", the spaces being trimmed away. A bar typed
// inside a criterion splits it in two.
QStringList stepCriteriaFromText(const QString &text)
{
    return goalScreenCleanPieces(text.split(QLatin1Char('|')));
}

// Works out the command to run and the message to show, but starts nothing itself. An empty
// command means there is nothing to open.
RevealPlan revealGoalOutput(const QString &location, const QString &opener, RevealPlatform platform,
                            const RevealFileSystem &files)
{
    const QString trimmed = location.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The location as the output check reads it, so that what reads "On disk" is also found here.
    // A relative path or a description names no place on this Mac (not the program's own folder).
    const std::optional<QString> resolved = GoalOutputVerifier::resolvedLocalPath(trimmed);
    if (!resolved)
        return {{}, QStringLiteral("Output location not found yet: ") + trimmed};
    const QString path = *resolved;
    // Builds the command with the program first and its arguments after it, as separate items, so
    // a path with spaces needs no quoting.
    const auto show = [&](const QString &item) {
        // Finder selects the item; Linux file managers cannot, so a file's folder is opened.
        if (platform == RevealPlatform::finder)
            return QStringList{opener, QStringLiteral("-R"), item};
        return QStringList{opener, files.isFolder(item) ? item : QFileInfo(item).path()};
    };
    if (files.exists(path))
        return {show(path), platform == RevealPlatform::finder ? QStringLiteral("Opened the Goal output in Finder.")
                                                               : QStringLiteral("Opened the Goal output in the file manager.")};
    // Falls back one level only: if /out/report.pdf is absent but /out is a folder, /out is shown.
    const QString parent = QFileInfo(path).path();
    // At the root the parent equals the path itself, which leaves no other folder to try.
    if (parent != path && files.isFolder(parent))
        return {show(parent), QStringLiteral("The final output is not present yet. Opened its destination folder.")};
    return {{}, QStringLiteral("Output location not found yet: ") + path};
}

} // namespace GoalScreenRules
