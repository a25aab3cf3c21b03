#include "engine/InstallerEngine.h"

#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/ChildProcess.h"
#include "platform/Paths.h"

#include <algorithm>
#include <chrono>

using platform::ChildProcess;

ShellResult InstallerEngine::runOpenClawWithInput(const QList<QString> &arguments, const QString &input,
                                                  int timeoutSeconds, int startSeconds) const
{
    const QString home = platform::Paths::home();
    // The process gets the runners' one search path from configureCLIProcess, so that the tool is
    // found without a login shell.
    const platform::Environment environment = platform::currentEnvironment();

    ChildProcess::Options options;
    try {
        OpenClawRuntimeInstallation::configureCLIProcess(options, arguments, environment, home);
    } catch (const MaintenanceError &error) {
        return {78, QStringLiteral("Could not select the Gateway credential store. No key was written. ")
                        + error.message()};
    }
    // The secret travels only through this pipe: never on a command line, in a process listing or
    // in a shell history.
    options.input = ChildProcess::Input::Pipe;
    options.errors = ChildProcess::Errors::Merged;

    ChildProcess child;
    QString failure;
    if (!child.start(options, &failure))
        return {1, failure};

    // One line, then end of input, so the child never waits for more. It is fed while the output
    // is read and under the same limit: a child that prints much before it reads cannot hang us.
    // A busy machine may take a minute to start Node: the work's limit counts only once the tool
    // has taken the line, and a start that never gets there is said as such.
    const int limit = std::max(timeoutSeconds, 1);
    const int startLimit = std::max(startSeconds, 1);
    ChildProcess::CollectOptions collect;
    collect.timeout = std::chrono::seconds(limit);
    collect.startTimeout = std::chrono::seconds(startLimit);
    collect.input = input.toUtf8() + '\n';
    const ChildProcess::Collected collected = child.collect(collect);
    if (!collected.inputError.isEmpty())
        return {1, collected.inputError};
    const QString output = ChildProcess::decode(collected.output);

    if (collected.neverStarted) {
        const QString sentence = QStringLiteral("OpenClaw credential input did not start within ")
            + QString::number(startLimit)
            + QStringLiteral(" seconds. The process was stopped; no key was written.");
        return {124, output.isEmpty() ? sentence : output + QLatin1Char('\n') + sentence};
    }
    if (collected.timedOut) {
        const QString sentence = QStringLiteral("OpenClaw credential input timed out after ")
            + QString::number(limit)
            + QStringLiteral(" seconds. The process was stopped; no success was assumed.");
        return {124, output.isEmpty() ? sentence : output + QLatin1Char('\n') + sentence};
    }
    return {collected.exitStatus, output};
}
