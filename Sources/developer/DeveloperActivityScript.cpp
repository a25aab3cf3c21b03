/*
 * Builds the launch options for the activity script, runs it and passes its output on line by
 * line. Run::read() blocks on the child's output while Run::stop() may come from another thread.
 * The two share the process id, the stop flag and the launch number under one mutex, which is
 * released while output is collected, so a stop need not wait for the script to end.
 */
#include "developer/DeveloperActivityScript.h"

#include "developer/DeveloperActivityLines.h"
#include "engine/InstallerEngine.h"
#include "platform/SearchPath.h"
#include "platform/ToolPaths.h"

#include <QtCore/QTimer>

#include <chrono>
#include <csignal>
#include <memory>

bool DeveloperActivityScript::readsDatabase(const QString &installedVersion)
{
    // Version 2026.8.1 itself compares as 0 and qualifies; no comparison at all means false.
    const std::optional<int> comparison = InstallerEngine::compareVersion(installedVersion, QStringLiteral("2026.8.1"));
    return comparison && *comparison >= 0;
}

QString DeveloperActivityScript::startArgument(const QDateTime &startedAt)
{
    return QString::number(startedAt.toMSecsSinceEpoch());
}

platform::ChildProcess::Options DeveloperActivityScript::process(const QString &scriptPath, const QString &agentID,
                                                                 const QString &sessionID, const QDateTime &startedAt,
                                                                 const std::optional<OpenClawRuntimeInstallation> &runtime,
                                                                 const QString &home,
                                                                 const platform::Environment &environment)
{
    const platform::Environment prepared = platform::SearchPath::applied(environment, home);
    const QStringList scriptArguments{scriptPath, agentID, sessionID, startArgument(startedAt)};
    platform::ChildProcess::Options options;
    if (runtime) {
        options.program = runtime->node;
        options.arguments = scriptArguments;
        options.environment = runtime->applying(prepared);
    } else {
        options.program = platform::ToolPaths::path(platform::Tool::Env);
        options.arguments = QStringList{QStringLiteral("node")} + scriptArguments;
        options.environment = prepared;
    }
    options.input = platform::ChildProcess::Input::Null;
    options.errors = platform::ChildProcess::Errors::Separate;
    return options;
}

DeveloperActivityScript::Run::Outcome DeveloperActivityScript::Run::read(const platform::ChildProcess::Options &options,
                                                                         const std::function<void(const QString &)> &line)
{
    platform::ChildProcess child;
    {
        // Launching under the lock leaves stop() two cases: it comes first and nothing starts, or
        // it comes later and finds the process id to signal.
        const std::lock_guard lock(m_mutex);
        if (m_stopped)
            return Outcome::Stopped;
        if (!child.start(options))
            return Outcome::LaunchFailed;
        m_pid = child.pid();
        ++m_launch;
    }
    DeveloperActivityLines lines;
    platform::ChildProcess::CollectOptions collect;
    // A stop does not silence this callback: complete lines the script still prints while it shuts
    // down are passed on, which lets its final read reach the step list.
    collect.onOutput = [&lines, &line](const QByteArray &chunk) {
        for (const QByteArray &bytes : lines.take(chunk))
            line(platform::ChildProcess::decode(bytes));
    };
    collect.onErrors = [](const QByteArray &) {}; // what the script says there is not for the user
    const platform::ChildProcess::Collected collected = child.collect(collect);
    bool stopped = false;
    {
        const std::lock_guard lock(m_mutex);
        // From here on stop() and its delayed kill find no id and signal nothing.
        m_pid = -1;
        stopped = m_stopped;
    }
    // An unterminated last line is used only when the run was not stopped, since a signalled
    // script may have been cut off in the middle of it.
    if (const std::optional<QByteArray> last = lines.rest(); last && !stopped)
        line(platform::ChildProcess::decode(*last));
    // A stop outranks a read failure, so ending a run on purpose is not reported as an error.
    if (stopped)
        return Outcome::Stopped;
    return collected.readFailed ? Outcome::ReadFailed : Outcome::Ended;
}

void DeveloperActivityScript::Run::stop(const std::shared_ptr<Run> &run)
{
    quint64 launch = 0;
    {
        const std::lock_guard lock(run->m_mutex);
        run->m_stopped = true;
        // Without a live process the flag alone is enough. The check also guards the negation
        // below: 0 would address the caller's own process group, and -1 would become process 1.
        if (run->m_pid <= 0)
            return;
        ::kill(-run->m_pid, SIGTERM);
        launch = run->m_launch;
    }
    // A script that ignores the polite signal goes with its whole group after a grace. The reader
    // holds the child unreaped while the id is set, so the group's number is still its own.
    QTimer::singleShot(std::chrono::seconds(2), [weak = std::weak_ptr<Run>(run), launch] {
        // The timer holds only a weak pointer, so it does not keep a finished run alive for the
        // grace period.
        const std::shared_ptr<Run> late = weak.lock();
        if (!late)
            return;
        const std::lock_guard lock(late->m_mutex);
        if (late->m_pid > 0 && late->m_launch == launch)
            ::kill(-late->m_pid, SIGKILL);
    });
}
