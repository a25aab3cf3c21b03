#include "install/InstallController.h"

#include "core/ApplicationCore.h"
#include "engine/SecretRedactor.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/QueuedChange.h"
#include "platform/WorkerCall.h"
#include "updates/UpdatesController.h"

#include <QtCore/QThreadPool>

#include <mutex>

// The step runners: one install step's blocking work on a worker, then its state published into
// the step's status field and its lines written to the shared log, on the main thread.

namespace {

// The status field a step's name selects; none for names outside the table.
using StatusSetter = void (InstallController::*)(const QString &);
StatusSetter statusSetterForStep(const QString &name)
{
    static const QList<std::pair<QString, StatusSetter>> fields = {
        {QStringLiteral("Homebrew"), &InstallController::setStatusHomebrew},
        {QStringLiteral("LM Studio"), &InstallController::setStatusLMStudio},
        {QStringLiteral("Model"), &InstallController::setStatusModel},
        {QStringLiteral("Node"), &InstallController::setStatusNode},
        {QStringLiteral("OpenClaw"), &InstallController::setStatusOpenClaw},
        {QStringLiteral("OpenClaw Check"), &InstallController::setStatusOpenClawCheck},
    };
    for (const auto &[step, setter] : fields) {
        if (step == name)
            return setter;
    }
    return nullptr;
}

} // namespace

void InstallController::publishStepResult(const QString &name, const StepResult &result)
{
    const QString word = ::rawValue(result.state);
    if (const StatusSetter setter = statusSetterForStep(name))
        (this->*setter)(word);
    m_core.append(QStringLiteral("[") + word + QStringLiteral("] ") + name);
    if (!result.message.isEmpty())
        m_core.append(QStringLiteral("  ↳ ") + SecretRedactor::redactConfigText(result.message));
}

void InstallController::beginModelStep(const QString &query)
{
    setStatusModel(QStringLiteral("PENDING"));
    m_core.setCurrentDownloadFile(query);
    m_core.setDownloadProgress(0);
}

void InstallController::finishModelStep(const StepResult &result)
{
    const QString word = ::rawValue(result.state);
    setStatusModel(word);
    if (result.state == InstallState::Ok || result.state == InstallState::Skip)
        m_core.setDownloadProgress(1.0);
    // The reason of a failed download is in the lines it streamed; the message is not logged.
    m_core.append(QStringLiteral("[") + word + QStringLiteral("] Model"));
}

void InstallController::runStep(const QString &name, std::function<StepResult()> action,
                                 std::function<void(const StepResult &)> done)
{
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(action)),
                             [this, name, done = std::move(done)](const StepResult &result) {
                                 publishStepResult(name, result);
                                 if (done)
                                     done(result);
                             });
}

void InstallController::runModelStep(std::shared_ptr<InstallerEngine> stepEngine, const QString &query,
                                      std::function<void(const StepResult &)> done)
{
    beginModelStep(query);
    // Each output line reaches the log as its own queued call, in order, before the step's state.
    auto download = [stepEngine = std::move(stepEngine), query, relay = m_updates.progressRelay()] {
        return stepEngine->installModelStreaming(query, relay);
    };
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(download)),
                             [this, done = std::move(done)](const StepResult &result) {
                                 finishModelStep(result);
                                 if (done)
                                     done(result);
                             });
}

void InstallController::installHomebrewWithUserConsent()
{
    m_core.setShowHomebrewPrompt(false);
    m_core.append(QStringLiteral("Installing Homebrew with administrator privileges..."));
    const std::shared_ptr<InstallerEngine> installEngine = engine;
    auto install = [installEngine] {
        if (installEngine->hasCommand(QStringLiteral("brew")))
            return StepResult::skip(QStringLiteral("Homebrew already installed"));
        return installEngine->installHomebrewFromScript();
    };
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(install)),
                             [this](const StepResult &result) {
                                 m_core.append(QStringLiteral("[") + ::rawValue(result.state) + QStringLiteral("] Homebrew"));
                                 m_core.append(QStringLiteral("  ") + SecretRedactor::redactConfigText(result.message));
                                 const bool installed = result.state == InstallState::Ok;
                                 const bool present = result.state == InstallState::Skip;
                                 setStatusHomebrew(installed ? QStringLiteral("OK")
                                                             : present ? QStringLiteral("SKIP") : QStringLiteral("FAIL"));
                             });
}

void InstallController::installNodeWithUserConsent()
{
    if (nodeInstallRunning())
        return;
    setNodeInstallRunning(true);
    setNodeInstallMessage(QStringLiteral("Installing Node for this user with npm. This can take a few minutes..."));
    m_core.append(nodeInstallMessage());
    const std::shared_ptr<InstallerEngine> installEngine = engine;
    runStep(QStringLiteral("Node"),
            [installEngine] {
                // Held to the end: a repair or an update beside it would run npm on a Node being replaced.
                std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock(), std::try_to_lock);
                if (!held.owns_lock())
                    return StepResult::fail(QStringLiteral("Another OpenClaw maintenance operation is running."));
                return installEngine->installNodeIfNeeded();
            },
            [this](const StepResult &result) {
                setNodeInstallMessage(SecretRedactor::redactConfigText(result.message));
                setNodeInstallRunning(false);
                refreshVersions();
            });
}
