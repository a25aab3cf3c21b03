/*
 * Runs one goal turn in which a local model produces the approved output file, without an agent
 * turn. Generation, writing and checking happen on a worker, which returns a LocalArtifactOutcome;
 * the finished handler then updates the plan, the discussion and the status. The turn applies to a
 * two-step plan standing at its first step, and other plans are handed back as useAgentTurn. The
 * result comes through done, which in that case is called before executeDirectLocalArtifactTurn
 * returns.
 */
#include "goals/GoalContinuousRun.h"

#include "goals/GoalOutputVerifier.h"
#include "goals/GoalPlanStore.h"
#include "goals/LocalGoalArtifactGenerator.h"
#include "platform/WorkerCall.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QLocale>

namespace {

// What the worker brings back: the file written and verified, or why not.
struct LocalArtifactOutcome
{
    qint64 outputTokens = 0;
    QString failure;                 // empty: written and verified
    std::optional<QString> previous; // where the file it replaced was kept
};

// Runs on the worker, so its inputs come by argument and not from the model object. Exceptions
// derived from std::exception become the failure text, by which the handler tells success from
// failure.
LocalArtifactOutcome localArtifactProduce(const QString &modelID, const GoalExecutionPlan &plan,
                                          const QString &destination, qint64 contextTokens, const QString &home,
                                          const platform::Environment &environment)
{
    LocalArtifactOutcome outcome;
    try {
        const LocalGoalArtifactGeneration generation =
            LocalGoalArtifactGenerator::generate(modelID, plan, std::nullopt, contextTokens, home, environment);
        const QString content =
            LocalGoalArtifactSupport::artifactContent(generation.content, QFileInfo(destination).suffix());
        outcome.previous = LocalGoalArtifactSupport::write(content, destination);
        // The write has to come first, since the check is made against the output named in the
        // plan. A missing or empty verdict is thrown to the handler below and becomes the failure
        // text; other verdicts pass.
        const GoalOutputVerification verification = GoalOutputVerifier::verify(plan.output);
        if (verification.kind == GoalOutputVerification::Kind::missing
            || verification.kind == GoalOutputVerification::Kind::empty)
            throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::invalidArtifact, verification.detail());
        outcome.outputTokens = generation.outputTokens;
    } catch (const LocalGoalArtifactError &error) {
        outcome.failure = error.message();
    } catch (const std::exception &error) {
        outcome.failure = QStringLiteral("LM Studio did not finish the direct file generation: ")
            + QString::fromUtf8(error.what());
    }
    return outcome;
}

} // namespace

void GoalCenterModel::executeDirectLocalArtifactTurn(const std::shared_ptr<ContinuousRun> &run,
                                                     std::function<void(LocalGoalDirectTurnResult)> done)
{
    const GoalExecutionPlan plan = *m_plan;
    const QString home = QDir::homePath();
    const std::optional<QString> destination = LocalGoalArtifactSupport::destination(plan, home);
    // Declining comes before the status or the plan is changed. Once the first step is complete
    // the index is 1, so the final step goes to the agent.
    if (!destination || plan.steps.size() != 2 || plan.currentStepIndex() != 0)
        return done(LocalGoalDirectTurnResult::useAgentTurn);

    setStatusMessage(QStringLiteral("Generating the approved file directly with the local model..."));
    GoalRunHost &host = *run->host;
    // What the worker needs from the host is read here and captured by value, so the worker does
    // not reach into the host.
    const QString modelID = host.selectedGoalModelID();
    const qint64 context = host.activeLocalLMStudioContext().value_or(32768);
    const platform::Environment environment = platform::currentEnvironment();
    const QString path = *destination;
    const QFuture<LocalArtifactOutcome> work = WorkerCall::start(
        LocalGoalArtifactGenerator::pool(),
        [=] { return localArtifactProduce(modelID, plan, path, context, home, environment); });
    auto *watcher = new QFutureWatcher<LocalArtifactOutcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, modelID, path, done] {
        // The watcher is still delivering its own signal, so its deletion waits for the event
        // loop.
        watcher->deleteLater();
        const LocalArtifactOutcome outcome = watcher->result();
        // Up to six minutes passed: what was asked for another discussion is applied nowhere.
        if (!continuousRunOwnsSelection(*run) || !run->host->isAvailable())
            return done(LocalGoalDirectTurnResult::discussionChanged);
        GoalRunHost &host = *run->host;
        if (!outcome.failure.isEmpty()) {
            host.appendGoalReply(run->sessionID, QStringLiteral("Local file generation stopped safely: ") + outcome.failure,
                                 QStringLiteral("local artifact \u00B7 stopped"), modelID);
            return pauseForSafety(QStringLiteral("Local Goal paused because LM Studio could not produce a complete "
                                                 "approved file. ")
                                      + outcome.failure,
                                  [done] { done(LocalGoalDirectTurnResult::paused); });
        }
        // Read again from m_plan, because the copy taken before the wait may be out of date;
        // applying the report to that copy would undo changes made since.
        GoalExecutionPlan plan = *m_plan;
        const QString tokens = outcome.outputTokens >= 1
            ? QStringLiteral(" \u00B7 ") + QLocale::system().toString(outcome.outputTokens) + QStringLiteral(" output tokens")
            : QString();
        // The evidence entry is required, as apply refuses a completion without one. With the
        // second step still pending, the first becomes complete and the second in progress.
        plan.apply(GoalStepProgressReport{
                       .status = GoalStepProgressStatus::complete,
                       .summary = QStringLiteral(
                           "The local model generated the complete artifact and Quillmere saved it atomically."),
                       .evidence = {path + QStringLiteral(" exists and is not empty") + tokens},
                   },
                   m_services.now);
        setPlan(plan);
        GoalPlanStore::save(plan, preferences());
        setAutomaticTurns(m_automaticTurns + 1);
        host.appendGoalReply(run->sessionID,
                             QStringLiteral("Generated and saved the approved output at `") + path
                                 + (outcome.previous ? QStringLiteral("`. The file that was there is kept as `")
                                                           + *outcome.previous
                                                     : QString())
                                 + QStringLiteral("`. The separate verification step will still run through OpenClaw "
                                                  "before the Goal can complete."),
                             QStringLiteral("local artifact \u00B7 verified"), modelID);
        // True when the second step was complete already; otherwise that step is what the next
        // turn works on.
        if (plan.allStepsComplete()) {
            setStatusMessage(QStringLiteral("Every approved step is complete. Finalizing the Goal..."));
            return complete([done] { done(LocalGoalDirectTurnResult::goalCompleted); });
        }
        setStatusMessage(QStringLiteral("Checkpoint complete. Continuing with a fresh bounded step..."));
        done(LocalGoalDirectTurnResult::stepCompleted);
    });
    // Set after connecting, so a worker that finishes at once cannot signal before the handler is
    // attached.
    watcher->setFuture(work);
}
