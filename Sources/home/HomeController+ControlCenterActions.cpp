/*
 * Carries the control centre's actions from the press to a logged outcome. Killing a process and
 * the emergency cleanup first park their work in m_pendingControlCenterAction, until
 * answerControlCenterConfirmation runs or drops it; the doctor repair and the gateway restart
 * begin without a question. These four meet in runControlCenterStep, whose running flag also makes
 * their entry points turn down a press while work is under way. Opening the dashboard shares that
 * flag but makes its own worker call, and applying a model hands over to m_models without touching
 * the flag.
 */
#include "home/HomeController.h"

#include "modelchoice/ModelsController.h"

#include "core/ApplicationCore.h"
#include "engine/SecretRedactor.h"
#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>

#include <algorithm>
#include <utility>

// The basic control centre's actions: each runs its command on a worker, one at a time, writes its
// outcome into the output log and ends with a control centre refresh.

namespace {

QString controlCenterStepLine(const StepResult &result)
{
    return QLatin1Char('[') + rawValue(result.state) + QStringLiteral("] ") + result.message + QLatin1Char('\n');
}

} // namespace

void HomeController::appendControlCenterLine(const QString &line)
{
    // The log is shown and exported; repair output and messages may quote a key.
    m_core.appendControlCenterLog(SecretRedactor::redactConfigText(line));
}

// Callers name Result explicitly, because a lambda passed as report gives the compiler no
// std::function type to deduce it from. The running flag is set here but not tested, so callers
// must have checked it beforehand.
template <typename Result>
void HomeController::runControlCenterStep(std::function<Result()> work, std::function<void(const Result &)> report)
{
    setControlCenterActionRunning(true);
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(work)),
                             [this, report = std::move(report)](const Result &result) {
                                 // The flag drops before the report runs, and the refresh comes
                                 // last, so that it reads the state the finished command left
                                 // behind.
                                 setControlCenterActionRunning(false);
                                 if (report)
                                     report(result);
                                 refreshControlCenter();
                             });
}

void HomeController::confirmControlCenterAction(const QString &title, const QString &message,
                                                std::function<void()> action)
{
    // A request made while an action runs or another question is open is dropped, not queued;
    // otherwise it would replace the action the user is being asked about.
    if (m_controlCenterActionRunning || m_controlCenterConfirmation.isPresented())
        return;
    m_pendingControlCenterAction = std::move(action);
    setControlCenterConfirmation(ConfirmationRequest{title, message, QStringLiteral("Continue"), QStringLiteral("Cancel")});
}

void HomeController::answerControlCenterConfirmation(bool confirmed)
{
    // The pending action is moved out and the question cleared before anything runs, so a declined
    // action is forgotten and an accepted one can't be run by a second answer.
    const std::function<void()> action = std::exchange(m_pendingControlCenterAction, {});
    setControlCenterConfirmation({});
    // An action started elsewhere while the question was open keeps the window to itself.
    if (confirmed && action && !m_controlCenterActionRunning)
        action();
}

void HomeController::killHeavyProcess(qint64 pid)
{
    // The row on screen when the user asked: its process, not whatever holds the pid later.
    std::optional<ProcessUsageItem> seen;
    // If the pid is not among the rows, seen stays empty and the engine is called without a
    // process to compare with.
    for (const ProcessUsageItem &row : m_topProcesses) {
        if (row.pid == pid) {
            seen = row;
            break;
        }
    }
    confirmControlCenterAction(
        QStringLiteral("Kill process?"),
        QStringLiteral("This will send TERM to PID ") + QString::number(pid)
            + QStringLiteral(". Unsaved work in that process may be lost."),
        [this, pid, seen] {
            const std::shared_ptr<InstallerEngine> processEngine = m_core.engine;
            // A function set in controlCenterCalls takes the place of the engine and gets the pid
            // alone. It and the shared engine pointer are copied into the lambda, so the worker
            // doesn't reach through this controller and the engine lives until the call is done.
            std::function<StepResult()> work = [call = controlCenterCalls.killProcess, processEngine, pid, seen] {
                return call ? call(pid) : processEngine->killProcess(pid, seen);
            };
            runControlCenterStep<StepResult>(std::move(work), [this](const StepResult &result) {
                appendControlCenterLine(controlCenterStepLine(result));
            });
        });
}

void HomeController::emergencyCleanupAction()
{
    confirmControlCenterAction(
        QStringLiteral("Run emergency cleanup?"),
        QStringLiteral("This will stop Quillmere, LM Studio, and OpenClaw helper processes to recover memory. "
                       "Active local model sessions may close."),
        [this] {
            // The engine picks this user's LM Studio and gateway processes, never the application
            // itself and never whatever else happens to match a name.
            const std::shared_ptr<InstallerEngine> processEngine = m_core.engine;
            std::function<StepResult()> work = [call = controlCenterCalls.cleanUp, processEngine] {
                return call ? call() : processEngine->runPerformanceAutopilot();
            };
            runControlCenterStep<StepResult>(std::move(work), [this](const StepResult &result) {
                // Any state other than Ok is logged as a failure together with the engine's
                // message; success gets a fixed line and the message is left out.
                appendControlCenterLine(result.state == InstallState::Ok
                                            ? QStringLiteral("[OK] Killed heavy Quillmere/LM Studio processes\n")
                                            : QStringLiteral("[FAIL] ") + result.message + QLatin1Char('\n'));
            });
        });
}

void HomeController::runDoctor()
{
    if (m_controlCenterActionRunning)
        return;
    // Set before the recovery point is requested, not just when the repair starts, so a second
    // press in between is refused. runControlCenterStep sets it again and clears it once the
    // repair has answered.
    setControlCenterActionRunning(true);
    // The repair goes on whether or not the recovery point could be made; its status says which.
    m_core.recovery()->createRecoveryPoint(QStringLiteral("Before doctor repair"), [this](const std::optional<RecoveryPoint> &) {
        m_core.setControlCenterLogs(QStringLiteral("Running doctor repair...\n"));
        std::function<StepResult()> work = [call = controlCenterCalls.doctorRepair] {
            return call ? call() : InstallerEngine().runDoctorRepair();
        };
        runControlCenterStep<StepResult>(std::move(work), [this](const StepResult &result) {
            appendControlCenterLine(controlCenterStepLine(result));
            if (result.state == InstallState::Fail)
                m_core.recovery()->presentMaintenanceFailure(result.message);
        });
    });
}

void HomeController::restartGatewayAction()
{
    if (m_controlCenterActionRunning)
        return;
    m_core.setControlCenterLogs(QStringLiteral("Restarting gateway...\n"));
    std::function<ShellResult()> work = [call = controlCenterCalls.restartGateway] {
        // Standard error is merged into the output because that output is the text of the failure
        // line below.
        return call ? call() : InstallerEngine().gatewayCLI(QStringLiteral("gateway restart 2>&1"), 90);
    };
    runControlCenterStep<ShellResult>(std::move(work), [this](const ShellResult &result) {
        appendControlCenterLine(result.exitCode == 0 ? QStringLiteral("[OK] Gateway restarted\n")
                                                     : QStringLiteral("[FAIL] ") + result.output + QLatin1Char('\n'));
    });
}

void HomeController::openControlCenterDashboard()
{
    if (m_controlCenterActionRunning)
        return;
    // This doesn't go through runControlCenterStep, so no control centre refresh follows an opened
    // page.
    setControlCenterActionRunning(true);
    // A page that opened needs no word; one that did not is said in the output.
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), [call = controlCenterCalls.openDashboard] {
                                 return call ? call() : InstallerEngine().openDashboard();
                             }),
                             [this](const StepResult &result) {
                                 // Just Fail is logged; any other state ends without a line.
                                 if (result.state == InstallState::Fail)
                                     appendControlCenterLine(controlCenterStepLine(result));
                                 setControlCenterActionRunning(false);
                             });
}

bool HomeController::canApplyControlModel() const
{
    // With an empty live list this is false, even when a model is selected, so a choice that the
    // list doesn't contain can't be applied.
    const QList<OpenRouterModel> openRouterModels = m_models.openRouterModelsLive();
    return std::any_of(openRouterModels.cbegin(), openRouterModels.cend(),
                       [this](const OpenRouterModel &model) { return model.id == m_selectedControlModel; });
}

void HomeController::applyControlModel()
{
    // Checked again at the moment of use, since the live list may have changed after a view last
    // asked; a selection no longer listed makes this do nothing.
    if (canApplyControlModel())
        m_models.applyModelChange();
}
