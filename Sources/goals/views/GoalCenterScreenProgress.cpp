// What the Goals screen shows of a goal under way: the native goal's panel and run row, the
// execution plan, the status line and the latest answer.
#include "goals/views/GoalCenterScreenModel.h"

#include "engine/SecretRedactor.h"

#include <QtCore/QDateTime>

using namespace GoalScreenRules;

// Turns the state of the goal model and the chat into the values shown for a goal under way,
// without changing either. Most wording, symbols and colours come from GoalScreenRules; the
// methods here supply its inputs and fall back to an empty, default or "muted" value when the goal
// model, its snapshot or its plan is absent. Nothing is cached here, so a value is only as fresh
// as its last read. A goal counts as working only when the chat is sending and continuous running
// is on; an ordinary chat message does not qualify.
bool GoalCenterScreenModel::working() const
{
    return m_chat && m_goal && m_chat->chatIsSending() && m_goal->continuousRunEnabled();
}

QString GoalCenterScreenModel::statusBadgeText() const
{
    if (!m_goal || !m_goal->snapshot())
        return {};
    // The working text takes precedence over the lifecycle label, so "Continuing automatically"
    // gives way to "Working now" while a message is being sent.
    return working() ? QStringLiteral("Working now")
                     : goalStatusLabel(m_goal->snapshot()->status, m_goal->continuousRunEnabled());
}

QString GoalCenterScreenModel::statusBadgeSymbol() const
{
    return m_goal && m_goal->snapshot() ? statusSymbol(m_goal->snapshot()->status) : QString();
}

QString GoalCenterScreenModel::statusColor() const
{
    // The qualifier is needed: inside this class the plain name finds the member without
    // parameters, which hides the rule of the same name.
    return m_goal && m_goal->snapshot() ? GoalScreenRules::statusColor(m_goal->snapshot()->status) : QStringLiteral("muted");
}

QString GoalCenterScreenModel::tokenFigure() const
{
    if (!m_goal || !m_goal->snapshot())
        return {};
    return GoalScreenRules::tokenFigure(m_goal->snapshot()->tokensUsed, m_goal->snapshot()->tokenBudget);
}

QString GoalCenterScreenModel::goalObjective() const
{
    // The objective is free text and may contain keys, so it goes through the redactor before it
    // reaches the screen.
    return m_goal && m_goal->snapshot() ? SecretRedactor::redactConfigText(m_goal->snapshot()->objective) : QString();
}

// Each unit is cut by whole division, never rounded up: 7,100 seconds is "1 hr ago", and 90
// seconds is "1 min ago".
QString GoalCenterScreenModel::ageText() const
{
    if (!m_goal || !m_goal->snapshot())
        return {};
    // createdAt is in milliseconds since the epoch. A creation time ahead of this machine's clock
    // would give a negative age, so it is raised to zero and reads "just now".
    const qint64 seconds =
        std::max<qint64>(0, (QDateTime::currentMSecsSinceEpoch() - m_goal->snapshot()->createdAt) / 1000);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return QStringLiteral("%1 min ago").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1 hr ago").arg(seconds / 3600);
    const qint64 days = seconds / 86400;
    return days == 1 ? QStringLiteral("1 day ago") : QStringLiteral("%1 days ago").arg(days);
}

GoalScreenRules::RunRow GoalCenterScreenModel::runRow() const
{
    if (!m_goal || !m_goal->snapshot())
        return {};
    // A missing chat counts as one that is not sending, so the row can still be built from the
    // goal alone.
    return GoalScreenRules::runRow(m_goal->snapshot()->status, m_goal->plan(), m_goal->continuousRunEnabled(),
                                   m_chat && m_chat->chatIsSending());
}

QString GoalCenterScreenModel::runGroup() const
{
    // The enum becomes a plain string for the view; these strings must stay in step with whatever
    // compares them.
    switch (runRow().group) {
    case RunRow::Group::runningPill:
        return QStringLiteral("runningPill");
    case RunRow::Group::runAndPause:
        return QStringLiteral("runAndPause");
    case RunRow::Group::resume:
        return QStringLiteral("resume");
    case RunRow::Group::none:
        break;
    }
    return QStringLiteral("none");
}

GoalScreenRules::ExecutionHeader GoalCenterScreenModel::executionHeader() const
{
    // Because one branch is nullopt, the conditional yields a temporary optional. Binding it to a
    // const reference keeps it alive to the end of the method.
    const auto &plan = m_goal ? m_goal->plan() : std::nullopt;
    return plan ? GoalScreenRules::executionHeader(*plan) : ExecutionHeader{};
}

// Builds one map per step, in plan order. The keys are looked up by name, so renaming one here
// also means renaming it where the rows are read.
QVariantList GoalCenterScreenModel::executionSteps() const
{
    QVariantList rows;
    const auto &plan = m_goal ? m_goal->plan() : std::nullopt;
    if (!plan)
        return rows;
    for (int index = 0; index < plan->steps.size(); ++index) {
        const GoalPlanStep &step = plan->steps.at(index);
        rows.append(QVariantMap{
            {QStringLiteral("stepID"), step.id},
            {QStringLiteral("title"), executionStepTitle(index, step.title)},
            {QStringLiteral("pending"), step.status == GoalPlanStepStatus::pending},
            {QStringLiteral("summary"), step.summary},
            {QStringLiteral("evidence"), executionEvidence(step.evidence)},
            {QStringLiteral("turns"), executionTurns(step.attempts)},
            {QStringLiteral("symbol"), stepStatusSymbol(step.status)},
            {QStringLiteral("color"), stepStatusColor(step.status)},
        });
    }
    return rows;
}

GoalOutputContract GoalCenterScreenModel::output() const
{
    const auto &plan = m_goal ? m_goal->plan() : std::nullopt;
    return plan ? plan->output : GoalOutputContract{};
}

GoalScreenRules::OutputBadge GoalCenterScreenModel::outputBadge() const
{
    // Until an output check has been stored there is nothing to judge, and a default badge is
    // returned.
    return m_outputCheck ? GoalScreenRules::outputBadge(*m_outputCheck) : OutputBadge{};
}

bool GoalCenterScreenModel::statusIsError() const
{
    return m_goal && statusLineIsError(m_goal->statusMessage());
}

QString GoalCenterScreenModel::latestResultText() const
{
    const auto message = latestResult();
    return message ? GoalScreenRules::latestResultText(message->text) : QString();
}

bool GoalCenterScreenModel::latestResultIsError() const
{
    const auto message = latestResult();
    return message && message->role == QLatin1String("error");
}
