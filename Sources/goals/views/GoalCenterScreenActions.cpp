/*
 * Carries out what the user does on the Goals screen. An action first checks its input and the
 * objects it needs, then hands the work to the goal model or the goals controller, with a run host
 * where the goal engine must call back. Plan edits go through one path that copies the draft,
 * changes the copy and gives it back, while the matching reads look values up by field name and
 * step id. Revealing the deliverable is the exception: it asks the file system on a worker and
 * reports through the goal model's status line.
 */
#include "goals/views/GoalCenterScreenModel.h"

#include "core/ApplicationCore.h"
#include "core/Navigation.h"
#include "platform/ChildProcess.h"
#include "platform/ToolPaths.h"
#include "platform/WorkerCall.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>

using namespace GoalScreenRules;

namespace {


// The output contract's text fields by the names the views use.
QString *goalScreenOutputField(GoalOutputContract &output, const QString &field)
{
    // Returning a pointer lets one lookup serve both reads and writes. Names match
    // case-sensitively, and an unknown name gives null, which readers turn into an empty string
    // and writers ignore.
    if (field == QLatin1String("type"))
        return &output.type;
    if (field == QLatin1String("format"))
        return &output.format;
    if (field == QLatin1String("location"))
        return &output.location;
    if (field == QLatin1String("launch"))
        return &output.launch;
    return nullptr;
}

QString *goalScreenStepField(GoalPlanStep &step, const QString &field)
{
    if (field == QLatin1String("title"))
        return &step.title;
    if (field == QLatin1String("outcome"))
        return &step.outcome;
    return nullptr;
}

GoalPlanStep *goalScreenStep(GoalExecutionPlan &plan, const QString &id)
{
    // Looping over a non-const list detaches it from copies that share its data, so writing
    // through the returned pointer changes this plan alone. The pointer holds only as long as the
    // plan lives and its list is not altered.
    for (GoalPlanStep &step : plan.steps) {
        if (step.id == id)
            return &step;
    }
    return nullptr;
}

} // namespace

// --- Header

void GoalCenterScreenModel::openExistingGoal(int index)
{
    if (!m_goal || index < 0 || index >= m_existingGoalSessions.size())
        return;
    // The index counts in the list the view was given, whose entries updateSessions() builds with
    // the same "id" and "title" keys.
    const QVariantMap session = m_existingGoalSessions.at(index).toMap();
    m_goal->selectSession(session.value(QStringLiteral("id")).toString(), session.value(QStringLiteral("title")).toString());
}

void GoalCenterScreenModel::newGoal()
{
    if (m_goal)
        m_goal->beginNewGoal();
}

void GoalCenterScreenModel::refresh()
{
    if (m_goal)
        m_goal->refresh();
}

// --- Workspace and runtime

void GoalCenterScreenModel::chooseRuntime(int index)
{
    // The cast needs a checked range: Local is taken as the highest case, so a case added after it
    // would be refused here until this bound moves.
    if (m_state && index >= 0 && index <= int(GoalsController::InferenceMode::Local))
        m_state->selectGoalInferenceMode(GoalsController::InferenceMode(index));
}

void GoalCenterScreenModel::chooseModel(int row)
{
    if (!m_state || row < 0 || row >= m_modelChoices.rowCount())
        return;
    // The selection is stored first because the default apply action takes no model and works on
    // whatever the controller holds as selected.
    m_state->setSelectedChatModel(m_modelChoices.idAt(row));
    if (const auto apply = actions().applyChatModel)
        apply();
}

void GoalCenterScreenModel::useRecommendation()
{
    if (m_state && recommendationEnabled())
        m_state->prepareRecommendedGoalLocalModel();
}

void GoalCenterScreenModel::generatePlan()
{
    if (m_goal)
        m_goal->generatePlan(host());
}

// --- Plan review

void GoalCenterScreenModel::editDraft(const std::function<void(GoalExecutionPlan &)> &edit)
{
    // An approved plan is never edited from here; the approval time is what separates it from a
    // draft.
    if (!m_goal || !m_goal->plan() || m_goal->plan()->approvedAt)
        return;
    // The edit works on a copy, so the goal model learns of the change only through
    // updateDraftPlan(). That call is made even when the edit matched no field or step, with the
    // plan unchanged.
    GoalExecutionPlan plan = *m_goal->plan();
    edit(plan);
    m_goal->updateDraftPlan(plan);
}

QString GoalCenterScreenModel::planOutputBinding(const QString &field) const
{
    if (!m_goal || !m_goal->plan())
        return {};
    // The lookup needs a mutable contract, so a local copy is searched; the text is copied out
    // before that copy goes away.
    GoalOutputContract output = m_goal->plan()->output;
    const QString *value = goalScreenOutputField(output, field);
    return value ? *value : QString();
}

void GoalCenterScreenModel::writePlanOutputBinding(const QString &field, const QString &text)
{
    editDraft([&](GoalExecutionPlan &plan) {
        if (QString *value = goalScreenOutputField(plan.output, field))
            *value = text;
    });
}

QString GoalCenterScreenModel::outputCriteriaBinding() const
{
    return m_goal && m_goal->plan() ? outputCriteriaText(m_goal->plan()->output.completionCriteria) : QString();
}

void GoalCenterScreenModel::writeOutputCriteriaBinding(const QString &text)
{
    editDraft([&](GoalExecutionPlan &plan) { plan.output.completionCriteria = outputCriteriaFromText(text); });
}

QString GoalCenterScreenModel::planStepTextBinding(const QString &id, const QString &field) const
{
    if (!m_goal || !m_goal->plan())
        return {};
    // The whole plan is copied for the same reason as in planOutputBinding(): a const read must
    // not hand out pointers into the model's own plan.
    GoalExecutionPlan plan = *m_goal->plan();
    GoalPlanStep *step = goalScreenStep(plan, id);
    const QString *value = step ? goalScreenStepField(*step, field) : nullptr;
    return value ? *value : QString();
}

void GoalCenterScreenModel::writePlanStepTextBinding(const QString &id, const QString &field, const QString &text)
{
    editDraft([&](GoalExecutionPlan &plan) {
        GoalPlanStep *step = goalScreenStep(plan, id);
        // A step that is gone, for example removed while its text field still had focus, gives
        // null and the text is dropped.
        if (QString *value = step ? goalScreenStepField(*step, field) : nullptr)
            *value = text;
    });
}

QString GoalCenterScreenModel::planStepCriteriaBinding(const QString &id) const
{
    if (!m_goal || !m_goal->plan())
        return {};
    GoalExecutionPlan plan = *m_goal->plan();
    const GoalPlanStep *step = goalScreenStep(plan, id);
    return step ? stepCriteriaText(step->completionCriteria) : QString();
}

void GoalCenterScreenModel::writePlanStepCriteriaBinding(const QString &id, const QString &text)
{
    editDraft([&](GoalExecutionPlan &plan) {
        if (GoalPlanStep *step = goalScreenStep(plan, id))
            step->completionCriteria = stepCriteriaFromText(text);
    });
}

void GoalCenterScreenModel::addStep()
{
    // The limit is checked again here, since QML can invoke the method whatever state its button
    // is in.
    if (m_goal && addStepEnabled())
        m_goal->addDraftStep();
}

void GoalCenterScreenModel::moveStep(const QString &id, int offset)
{
    if (m_goal)
        m_goal->moveDraftStep(id, offset);
}

void GoalCenterScreenModel::removeStep(const QString &id)
{
    if (m_goal)
        m_goal->removeDraftStep(id);
}

void GoalCenterScreenModel::discardDraft()
{
    if (m_goal)
        m_goal->discardDraft();
}

void GoalCenterScreenModel::approveAndStart()
{
    if (m_goal && approveEnabled())
        m_goal->approveAndStart(host());
}

// --- Active goal

void GoalCenterScreenModel::runContinuously()
{
    if (m_goal && runEnabled())
        m_goal->startContinuousRun(host(), false);
}

void GoalCenterScreenModel::resumeContinuously()
{
    if (!m_goal || !runEnabled())
        return;
    // The answer can arrive after this object or the goal model is gone. The guard is tested
    // first, before any member is read, and the host is fetched anew rather than kept from the
    // time of the click.
    m_goal->resumeForExecution(host(), [this, guard = QPointer<GoalCenterScreenModel>(this)](bool ready) {
        if (guard && ready && m_goal)
            m_goal->startContinuousRun(host(), false);
    });
}

void GoalCenterScreenModel::pause()
{
    if (m_goal && !m_goal->isBusy())
        m_goal->pause();
}

void GoalCenterScreenModel::complete()
{
    if (m_goal && !m_goal->isBusy())
        m_goal->complete();
}

void GoalCenterScreenModel::requestClear()
{
    // Nothing is cleared yet: this only raises the confirmation, and confirmClear() does the
    // clearing.
    if (m_goal && !m_goal->isBusy())
        m_goal->setShowClearConfirmation(true);
}

void GoalCenterScreenModel::confirmClear()
{
    if (!m_goal)
        return;
    m_goal->setShowClearConfirmation(false);
    m_goal->clear();
}

// --- Execution plan and latest progress

void GoalCenterScreenModel::revealOutput()
{
    if (!m_goal || !m_goal->plan())
        return;
    // Everything the worker needs is copied into locals first, so that it never touches the goal
    // model or this object.
    const QString location = m_goal->plan()->output.location;
    if (location.trimmed().isEmpty())
        return;
    const QString opener = platform::ToolPaths::path(platform::Tool::Open);
#if defined(Q_OS_MACOS)
    constexpr RevealPlatform revealPlatform = RevealPlatform::finder;
#else
    constexpr RevealPlatform revealPlatform = RevealPlatform::xdgOpen;
#endif
    // An injected opener changes who runs the command: without one the worker starts the process
    // itself, with one the worker only works out the command and the answer handler below passes
    // it on.
    const auto open = actions().open;
    // The location may be on a network volume; the opener is waited for on the same worker.
    auto work = [location, opener, open] {
        const RevealFileSystem files{[](const QString &path) { return QFileInfo::exists(path); },
                                     [](const QString &path) { return QFileInfo(path).isDir(); }};
        const RevealPlan plan = revealGoalOutput(location, opener, revealPlatform, files);
        if (!plan.command.isEmpty() && !open) {
            platform::ChildProcess child;
            // The first entry is the program and the rest its arguments: {p, a, b} starts p with a
            // and b. collect() is reached only when the start succeeded.
            if (child.start({plan.command.first(), plan.command.mid(1)}))
                child.collect();
        }
        return plan;
    };
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(work)),
                             [this, open](const RevealPlan &plan) {
                                 if (!plan.command.isEmpty() && open)
                                     open(plan.command);
                                 // The goal model is checked again because it may have gone while
                                 // the worker ran; an empty status leaves the present message
                                 // standing.
                                 if (m_goal && !plan.status.isEmpty())
                                     m_goal->setStatusMessage(plan.status);
                             });
}

void GoalCenterScreenModel::openDiscussion()
{
    if (m_state)
        m_state->core()->setScreen(Navigation::Screen::Chat);
}
