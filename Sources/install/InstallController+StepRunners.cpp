/*
 * Turns the outcome of each install step into what the user sees: a status word, log lines and a
 * record of failures. The general runner and the model runner share one shape: start the work on
 * the global pool, publish the result, then call the caller's continuation. Failure messages are
 * cut down to a few redacted lines and kept in a list, whose last entry is mirrored in the two
 * failed-step fields. The Node consent goes through the general runner, while the Homebrew consent
 * publishes its own log lines and status and leaves the failure list alone.
 */
#include "install/InstallController.h"

#include "core/ApplicationCore.h"
#include "engine/SecretRedactor.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/QueuedChange.h"
#include "platform/WorkerCall.h"
#include "updates/UpdatesController.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QThreadPool>

#include <mutex>

// The step runners: one install step's blocking work on a worker, then its state published into
// the step's status field and its lines written to the shared log, on the main thread.

namespace {

// The status field a step's name selects; none for names outside the table.
using StatusSetter = void (InstallController::*)(const QString &);
StatusSetter statusSetterForStep(const QString &name)
{
    // Built once, on first use; the member pointers let one lookup serve all six fields.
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

// The title the timeline shows for a step's name.
QString timelineTitle(const QString &name)
{
    return name == QLatin1String("OpenClaw Check") ? QStringLiteral("Final check") : name;
}

} // namespace

// Redacts the whole message before splitting it, so every line picked is already redacted. For
// "fetching\nError: disk full\nexit 1" the reason is "Error: disk full"; without the middle line
// it would be "exit 1".
QString InstallController::failureReason(const QString &message)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]+"));
    // The word boundaries accept "Error:" and "ERROR" but not "errors" or "stderror".
    static const QRegularExpression errorWord(QStringLiteral("\\berror\\b"), QRegularExpression::CaseInsensitiveOption);
    QStringList lines;
    for (const QString &line : SecretRedactor::redactConfigText(message).split(lineBreak)) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    const QStringList errors = lines.filter(errorWord);
    // The first three error lines win over later ones. An empty or blank message leaves both lists
    // empty and gives an empty reason.
    return (errors.isEmpty() ? lines.mid(lines.size() - 1) : errors.mid(0, 3)).join(QLatin1Char('\n'));
}

void InstallController::noteFailedStep(const QString &title, const QString &message)
{
    const QString reason = failureReason(message);
    if (title.isEmpty())
        m_failedSteps.clear();
    else {
        // Removing the old entry first keeps one entry per title and moves a step that fails again
        // to the end, where it is the latest failure.
        m_failedSteps.removeIf([&title](const auto &step) { return step.first == title; });
        m_failedSteps.append({title, reason});
    }
    setFailedStep(title);
    setFailedStepReason(title.isEmpty() ? QString() : reason);
}

void InstallController::clearFailedStep(const QString &title)
{
    // A count of zero means this step had no recorded failure, so the failure on display belongs
    // to another step and stays.
    if (!m_failedSteps.removeIf([&title](const auto &step) { return step.first == title; }))
        return;
    // Falls back to the latest failure that remains. If Node and then Model failed, clearing Model
    // shows Node again; clearing Node as well leaves an empty pair, which empties both fields.
    const std::pair<QString, QString> last = m_failedSteps.isEmpty() ? std::pair<QString, QString>() : m_failedSteps.constLast();
    setFailedStep(last.first);
    setFailedStepReason(last.second);
}

void InstallController::publishStepResult(const QString &name, const StepResult &result)
{
    const QString word = ::rawValue(result.state);
    // A name outside the table has no status field, yet it is still logged and still counts in the
    // failure list.
    if (const StatusSetter setter = statusSetterForStep(name))
        (this->*setter)(word);
    m_core.append(QStringLiteral("[") + word + QStringLiteral("] ") + name);
    if (!result.message.isEmpty())
        m_core.append(QStringLiteral("  ↳ ") + SecretRedactor::redactConfigText(result.message));
    // Noting and clearing must use the same title: "OpenClaw Check" is recorded as "Final check",
    // and a later pass finds it only under that title.
    const QString title = timelineTitle(name);
    // Any state other than Fail clears the step's earlier failure, a skip included.
    if (result.state == InstallState::Fail)
        noteFailedStep(title, result.message);
    else
        clearFailedStep(title);
}

// Resets what an earlier download left, so that the new one starts from zero with its own query
// shown as the current file.
void InstallController::beginModelStep(const QString &query)
{
    setStatusModel(QStringLiteral("PENDING"));
    m_core.setCurrentDownloadFile(query);
    m_core.setDownloadProgress(0);
    setModelDownload(QStringLiteral("running"));
}

void InstallController::finishModelStep(const StepResult &result)
{
    const QString word = ::rawValue(result.state);
    setStatusModel(word);
    const bool failed = result.state == InstallState::Fail;
    // A skipped model also fills the bar, while a failed download leaves it where it stopped.
    if (!failed)
        m_core.setDownloadProgress(1.0);
    setModelDownload(failed ? QStringLiteral("stopped") : QStringLiteral("finished"));
    // The reason of a failed download is in the lines it streamed; the message is not logged, but
    // its words that say why stand under the steps.
    m_core.append(QStringLiteral("[") + word + QStringLiteral("] Model"));
    if (failed)
        noteFailedStep(QStringLiteral("Model"), result.message);
    else
        clearFailedStep(QStringLiteral("Model"));
}

void InstallController::runStep(const QString &name, std::function<StepResult()> action,
                                 std::function<void(const StepResult &)> done)
{
    // The call returns before the work ends, so the name and the continuation are captured by
    // value.
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(action)),
                             [this, name, done = std::move(done)](const StepResult &result) {
                                 publishStepResult(name, result);
                                 // Publishing comes first, so the continuation sees the new status
                                 // and failure list. It is optional, and calling an empty
                                 // std::function would throw.
                                 if (done)
                                     done(result);
                             });
}

void InstallController::runModelStep(std::shared_ptr<InstallerEngine> stepEngine, const QString &query,
                                      std::function<void(const StepResult &)> done)
{
    // Runs before the worker starts, so the reset cannot wipe out progress from this download.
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
        // Checked on the worker just before installing; a brew found there ends the step as a
        // skip, without running the script.
        if (installEngine->hasCommand(QStringLiteral("brew")))
            return StepResult::skip(QStringLiteral("Homebrew already installed"));
        return installEngine->installHomebrewFromScript();
    };
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(install)),
                             [this](const StepResult &result) {
                                 m_core.append(QStringLiteral("[") + ::rawValue(result.state) + QStringLiteral("] Homebrew"));
                                 m_core.append(QStringLiteral("  ") + SecretRedactor::redactConfigText(result.message));
                                 // Ok becomes "OK", Skip becomes "SKIP" and every other state
                                 // counts as "FAIL".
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
    // Set before the work is queued, so a second press meets the check above and returns.
    setNodeInstallRunning(true);
    setNodeInstallMessage(QStringLiteral("Installing Node for this user with npm. This can take a few minutes..."));
    m_core.append(nodeInstallMessage());
    const std::shared_ptr<InstallerEngine> installEngine = engine;
    runStep(QStringLiteral("Node"),
            [installEngine] {
                // Held to the end: a repair or an update beside it would run npm on a Node being replaced.
                std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock(), std::try_to_lock);
                // The lock is tried, not waited for: when it is taken, the step fails at once and
                // this message reaches the log, the status and the install message like any other
                // failure.
                if (!held.owns_lock())
                    return StepResult::fail(QStringLiteral("Another OpenClaw maintenance operation is running."));
                return installEngine->installNodeIfNeeded();
            },
            [this](const StepResult &result) {
                // Runs after runStep has published the result. The final message is set before the
                // running flag drops, so whoever reacts to the flag reads the outcome and not the
                // "Installing" text.
                setNodeInstallMessage(SecretRedactor::redactConfigText(result.message));
                setNodeInstallRunning(false);
                refreshVersions();
            });
}
