/*
 * Chains the runtime updates through callbacks, so the calling thread does not wait for a step.
 * isRunning spans a whole chain, and each end clears it before versions are read again. In
 * updateAll and updateOpenClawRuntime, resetGoalControllerThen runs both before the first step and
 * after the last, whether the steps succeed or fail. An app release comes last in updateAll,
 * because installing it ends by quitting the application.
 */
#include "updates/UpdatesController.h"

#include "core/RecoveryController.h"
#include "engine/SecretRedactor.h"
#include "platform/HostSystem.h"
#include "platform/QueuedChange.h"
#include "platform/WorkerCall.h"
#include "recovery/RecoveryPoint.h"
#include "updates/UpdateScreenRules.h"

#include <QtCore/QPointer>
#include <QtCore/QThreadPool>

#include <optional>

// The three update actions of the Updates screen. Each refuses silently while anything else long
// runs, takes a recovery point before it changes the runtime, runs its steps one at a time on
// workers and tells its end in the shared log.

std::function<void(const QString &line)> UpdatesController::progressRelay()
{
    // The returned function may be called on a worker and may outlive the controller, hence the
    // weak pointer. The line is redacted before it is queued, so the raw text does not travel
    // further.
    QPointer<UpdatesController> self(this);
    return [self](const QString &line) {
        const QString shown = SecretRedactor::redactConfigText(line);
        postQueuedChange<UpdatesController>(self, [shown](UpdatesController &updates) { updates.m_core.append(shown); });
    };
}

// A set placed in updateStepActions replaces all the actions at once, not single ones. The default
// actions share ownership of the engine, so they stay valid on a worker whatever happens to the
// controller.
std::shared_ptr<UpdatesController::UpdateStepActions> UpdatesController::currentUpdateStepActions() const
{
    if (updateStepActions)
        return updateStepActions;
    const std::shared_ptr<InstallerEngine> stepEngine = m_core.engine;
    auto actions = std::make_shared<UpdateStepActions>();
    actions->upgradeNode = [stepEngine] { return stepEngine->upgradeNodeIfInstalled(); };
    actions->updateOpenClaw = [stepEngine](const InstallerEngine::Progress &report) {
        return stepEngine->updateOpenClawIfInstalled(report);
    };
    actions->upgradeLMStudio = [stepEngine] { return stepEngine->upgradeLMStudioIfInstalled(); };
    actions->hasCommand = [stepEngine](const QString &name) { return stepEngine->hasCommand(name); };
    actions->runShell = [stepEngine](const QString &command) { return stepEngine->runShell(command); };
    return actions;
}

// Runs the step at index and calls itself with the next index from that step's answer. With Node
// and OpenClaw the indexes are 0 and 1, and 2 then reaches the size and calls finished; an empty
// list does so at once. After a failure the remaining steps do not run, and finished is not
// called.
void UpdatesController::runUpdateSteps(UpdateStepList steps, qsizetype index,
                                       std::function<void(const QString &, const StepResult &)> failed,
                                       std::function<void()> finished)
{
    if (index >= steps.size()) {
        finished();
        return;
    }
    const QString name = steps.at(index).first;
    m_dependencies.runStep(
        name, steps.at(index).second,
        [this, steps, index, name, failed = std::move(failed), finished = std::move(finished)](const StepResult &result) mutable {
            // Only Fail ends the chain. A skipped step, such as Homebrew where it is not
            // installed, lets the next one run.
            if (result.state == InstallState::Fail)
                failed(name, result);
            else
                runUpdateSteps(std::move(steps), index + 1, std::move(failed), std::move(finished));
        });
}

void UpdatesController::resetGoalControllerThen(std::function<void()> next)
{
    // Without a reset function an empty one is run instead, so next is reached by the same route,
    // through the worker, in both cases.
    std::function<void()> reset = m_core.goalProcessReset;
    if (!reset)
        reset = [] {};
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(reset)), std::move(next));
}

void UpdatesController::updateAll()
{
    // Also refuses during a check, because the decisions below read statuses that a check is still
    // filling in.
    if (modelSwitchIsBlocked() || isCheckingUpdates())
        return;
    // Taken when the button is pressed and carried by value through the whole chain, so the
    // release offered then is the one installed at the end.
    std::optional<InstallerUpdateManifest> release;
    if (m_installerUpdateStatus == QLatin1String("Update available"))
        release = pendingInstallerRelease();
    // The same Node rule as in UpdateScreenRules::hasAvailableUpdates: an unfinished check is not
    // an outdated Node.
    const bool nodeDue = m_nodeVersion != QLatin1String("Checking...") && !m_nodeUpToDate;
    const bool openclawDue = m_openclawUpdateStatus == QLatin1String("Needs update");

    // Captures by value because it may run long after updateAll has returned, once the recovery
    // point exists. With only an app release due, the step list stays empty and the chain goes
    // straight to finished.
    auto start = [this, release, nodeDue, openclawDue] {
        m_core.setIsRunning(true);
        m_core.append(UpdateScreenRules::updateAllIntro(platform::hostIsMacOS()));
        const std::shared_ptr<UpdateStepActions> actions = currentUpdateStepActions();
        UpdateStepList steps;
        if (nodeDue)
            steps.append({QStringLiteral("Node"), actions->upgradeNode});
        // Follows Node on purpose: OpenClaw needs a compatible Node runtime, so Node has to be
        // brought up first.
        if (openclawDue)
            steps.append({QStringLiteral("OpenClaw"), [actions, relay = progressRelay()] { return actions->updateOpenClaw(relay); }});
        auto failed = [this](const QString &name, const StepResult &result) {
            resetGoalControllerThen([this, name, result] {
                m_core.setIsRunning(false);
                // Announced after a failure too, since an earlier step may have succeeded: Node
                // can be new already when OpenClaw fails.
                m_core.announceRuntimeChanged();
                refreshVersions();
                m_core.append(QStringLiteral("Update stopped because ") + name + QStringLiteral(" could not be updated. ")
                              + SecretRedactor::redactConfigText(result.message));
                m_core.recovery()->presentMaintenanceFailure(result.message);
            });
        };
        auto finished = [this, release] {
            resetGoalControllerThen([this, release] {
                // Has to come before startInstallerUpdate, which starts by asking
                // modelSwitchIsBlocked and would return without a word if the gate were still
                // closed by this run.
                m_core.setIsRunning(false);
                m_core.announceRuntimeChanged();
                std::optional<InstallerUpdateManifest> offered = release;
                // A check that finished during the runtime steps may have found a release since.
                if (!offered && m_installerUpdateStatus == QLatin1String("Update available"))
                    offered = pendingInstallerRelease();
                if (offered) {
                    m_core.append(QStringLiteral("Runtime updates finished. Installing the Quillmere app update..."));
                    startInstallerUpdate(*offered);
                    return;
                }
                // Read before refreshVersions, which may change the status, so the closing line
                // reflects what was known when the steps ended.
                const bool appCurrent = m_installerUpdateStatus == QLatin1String("Up to date");
                refreshVersions();
                m_core.append(appCurrent ? QStringLiteral("Update finished")
                                         : QStringLiteral("Runtime updates finished. The app release check is not complete; use "
                                                          "CHECK to retry."));
            });
        };
        resetGoalControllerThen([this, steps, failed, finished] { runUpdateSteps(steps, 0, failed, finished); });
    };

    // With no runtime step due, no recovery point is taken: either there is an app release alone,
    // which starts directly, or there is nothing to do and isRunning is never set.
    if (!nodeDue && !openclawDue) {
        if (!release) {
            m_core.append(QStringLiteral("No verified update is pending. Click CHECK to refresh available versions."));
            return;
        }
        start();
        return;
    }
    // Busy from here: the recovery point is written on a worker, and a second press (or another
    // card's Update) meanwhile must find the gate closed.
    m_core.setIsRunning(true);
    RecoveryController &recovery = *m_core.recovery();
    recovery.createRecoveryPoint(QStringLiteral("Before runtime update"), [this, start](const std::optional<RecoveryPoint> &point) {
        // No point, no update: at this stage no step has run, so opening the gate again is all
        // there is to undo.
        if (!point) {
            m_core.setIsRunning(false);
            m_core.append(QStringLiteral("Update stopped: a configuration recovery point could not be created. ")
                          + m_core.recovery()->recoveryStatus());
            return;
        }
        start();
    });
}

void UpdatesController::updateOpenClawRuntime()
{
    if (modelSwitchIsBlocked())
        return;
    // Busy while the recovery point is written, as in updateAll.
    m_core.setIsRunning(true);
    RecoveryController &recovery = *m_core.recovery();
    recovery.createRecoveryPoint(QStringLiteral("Before OpenClaw update"), [this](const std::optional<RecoveryPoint> &point) {
        if (!point) {
            m_core.setIsRunning(false);
            m_core.append(QStringLiteral("OpenClaw update stopped: a configuration recovery point could not be created. ")
                          + m_core.recovery()->recoveryStatus());
            return;
        }
        m_core.append(QStringLiteral("Updating OpenClaw runtime"));
        const std::shared_ptr<UpdateStepActions> actions = currentUpdateStepActions();
        std::function<StepResult()> step = [actions, relay = progressRelay()] { return actions->updateOpenClaw(relay); };
        // The nesting sets the order: reset, update step, reset again, and only then the result is
        // looked at, so the second reset happens after a failure as well.
        resetGoalControllerThen([this, step] {
            m_dependencies.runStep(QStringLiteral("OpenClaw"), step, [this](const StepResult &result) {
                resetGoalControllerThen([this, result] {
                    m_core.setIsRunning(false);
                    // A failure announces no runtime change here, unlike in updateAll: there is a
                    // single step, so no earlier one can have succeeded.
                    if (result.state == InstallState::Fail) {
                        refreshVersions();
                        m_core.append(QStringLiteral("OpenClaw runtime update failed."));
                        m_core.recovery()->presentMaintenanceFailure(result.message);
                        return;
                    }
                    m_core.announceRuntimeChanged();
                    refreshVersions();
                    m_core.append(QStringLiteral("OpenClaw runtime update finished; Gateway version and health verified"));
                });
            });
        });
    });
}

void UpdatesController::updateDependenciesOnly()
{
    if (modelSwitchIsBlocked())
        return;
    m_core.setIsRunning(true);
    m_core.append(QStringLiteral("Updating dependencies"));
    const std::shared_ptr<UpdateStepActions> actions = currentUpdateStepActions();
    // Homebrew is looked for when the step runs, on the worker, not when the button is pressed. If
    // it is missing the step is skipped rather than failed, so Node and LM Studio still get their
    // turn.
    const std::function<StepResult()> homebrew = [actions] {
        if (!actions->hasCommand(QStringLiteral("brew")))
            return StepResult::skip(QStringLiteral("Homebrew is not installed; existing runtimes can still be updated"));
        const ShellResult update = actions->runShell(QStringLiteral("brew update"));
        return update.exitCode == 0 ? StepResult::ok(QStringLiteral("Homebrew updated")) : StepResult::fail(update.output);
    };
    // On macOS Homebrew is put in front of these two, because "brew update" refreshes its package
    // definitions and should precede the upgrades.
    UpdateStepList steps{{QStringLiteral("Node"), actions->upgradeNode}, {QStringLiteral("LM Studio"), actions->upgradeLMStudio}};
    // Where the system has no Homebrew there is no step of it to run or to show.
    if (platform::hostIsMacOS())
        steps.prepend({QStringLiteral("Homebrew"), homebrew});
    runUpdateSteps(
        steps, 0,
        [this](const QString &name, const StepResult &result) {
            m_core.setIsRunning(false);
            refreshVersions();
            // The message can be the raw output of "brew update", so it is redacted before it
            // enters the shared log.
            m_core.append(QStringLiteral("Dependencies update stopped because ") + name + QStringLiteral(" failed. ")
                          + SecretRedactor::redactConfigText(result.message));
        },
        [this] {
            m_core.setIsRunning(false);
            refreshVersions();
            m_core.append(QStringLiteral("Dependencies update finished"));
        });
}
