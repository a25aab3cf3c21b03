// Mending LM Studio's runtime from outside: another llama.cpp runtime, fresh worker processes, and
// the repair the user asks for.
#include "engine/InstallerEngine.h"

#include "engine/LMStudioSettings.h"
#include "engine/ProcessControl.h"
#include "platform/ShellQuote.h"

#include <signal.h>
#include <unistd.h>

#include <thread>

namespace {

// This llama.cpp runtime rejects every load; the rollback never selects it.
const QString knownBadRuntime = QStringLiteral("@2.10.1");

} // namespace

// Takes the first suitable entry in the order `runtime ls` prints them; versions are not compared.
// If the listing fails or nothing suitable is found, it returns before the server is touched, so a
// running server keeps running.
StepResult InstallerEngine::rollbackLMStudioRuntime() const
{
    const int seconds = LMStudioSettings::current().controlSeconds;
    const ShellResult listing = runLMS(QStringLiteral("runtime ls 2>&1"), seconds);
    if (listing.exitCode != 0)
        return StepResult::fail(listing.output);

    QString chosen;
    for (const QString &rawLine : listing.output.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (!line.startsWith(QLatin1String("llama.cpp")))
            continue;
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        if (!name.contains(knownBadRuntime)) {
            chosen = name;
            break;
        }
    }
    if (chosen.isEmpty())
        return StepResult::fail(QStringLiteral("No older llama.cpp runtime installed"));

    controlLMStudioServer(QStringLiteral("stop"));
    // The result is held back until the server is started again, because returning here on failure
    // would leave it stopped.
    const ShellResult selection = runLMS(QStringLiteral("runtime select ") + platform::shellQuote(chosen) + QStringLiteral(" 2>&1"), seconds);
    // The server comes back and nothing stays loaded even when the selection failed.
    controlLMStudioServer(QStringLiteral("start"));
    unloadAllLMStudioModels();
    if (selection.exitCode != 0)
        return StepResult::fail(selection.output);
    return StepResult::ok(QStringLiteral("Selected LM Studio runtime ") + chosen);
}

// Success rests on the final `ps` alone: the stop, unload, signal and start steps are not checked
// one by one.
StepResult InstallerEngine::hardResetLMStudioWorkers() const
{
    const LMStudioSettings settings = LMStudioSettings::current();
    controlLMStudioServer(QStringLiteral("stop"));
    unloadAllLMStudioModels();
    // Chosen in-process: a shell running a pattern would hold the pattern in its own command line.
    for (qint64 pid : ProcessControl::lmStudioWorkers(runningProcesses(), ::getuid(), ::getpid()))
        ProcessControl::systemSignal(pid, SIGTERM); // a worker that is already gone is fine
    // SIGTERM only asks a worker to exit, so this pause leaves time for that before the new server
    // starts. The second pause does the same for the server before `ps` questions it.
    std::this_thread::sleep_for(settings.settlePause);
    controlLMStudioServer(QStringLiteral("start"));
    std::this_thread::sleep_for(settings.settlePause);

    const ShellResult proof = runLMS(QStringLiteral("ps 2>&1"), settings.listingSeconds);
    if (proof.exitCode == 0)
        return StepResult::ok(QStringLiteral("LM Studio server restarted and stale worker processes cleared"));
    return StepResult::fail(proof.output.isEmpty() ? QStringLiteral("LM Studio worker reset failed") : proof.output);
}

// Only a failed runtime update makes this fail. The results of both worker resets are dropped, and
// a failed rollback merely changes the advice in the success message.
StepResult InstallerEngine::repairLMStudioRuntime() const
{
    openLMStudio();
    controlLMStudioServer(QStringLiteral("stop"));
    hardResetLMStudioWorkers();

    const ShellResult update =
        runLMS(QStringLiteral("runtime update --all -y 2>&1"), LMStudioSettings::current().runtimeUpdateSeconds);
    if (update.exitCode != 0) {
        controlLMStudioServer(QStringLiteral("start"));
        const QString cleaned = cleanLMStudioError(update.output);
        return StepResult::fail(cleaned.isEmpty() ? QStringLiteral("LM Studio runtime update failed") : cleaned);
    }

    // Comes after the update so that the choice is made from the runtimes installed by then. The
    // reset that follows replaces workers that were started before the selection.
    const StepResult rollback = rollbackLMStudioRuntime();
    hardResetLMStudioWorkers();
    if (rollback.state == InstallState::Ok)
        return StepResult::ok(QStringLiteral(
            "LM Studio runtime updated, stable fallback selected, and worker processes reset. Retry Auto Setup once."));
    return StepResult::ok(QStringLiteral("LM Studio runtime updated and worker processes reset. Retry Auto Setup once. "
                                         "If it still fails, reinstall LM Studio because its runtime schema is corrupted."));
}
