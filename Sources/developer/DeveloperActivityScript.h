#pragma once

#include "engine/OpenClawRuntimeInstallation.h"
#include "platform/ChildProcess.h"
#include "platform/Environment.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The activity script that follows a request's transcript in OpenClaw's own database (OpenClaw
// 2026.8.1 and later keep transcripts there): how it is started and one run of it.
class DeveloperActivityScript
{
public:
    static QString scriptName() { return QStringLiteral("developer-activity.mjs"); }

    // Whether this OpenClaw version keeps its transcripts where only the script reads them. A
    // version text without a number (the initial "Checking...") does not.
    static bool readsDatabase(const QString &installedVersion);

    // Milliseconds since 1970 in decimal digits, a fraction cut off.
    static QString startArgument(const QDateTime &startedAt);

    // The script under the managed installation's own Node (four arguments, the installation's
    // environment), else through `env` with "node" first and the usual tool folders on PATH.
    static platform::ChildProcess::Options process(const QString &scriptPath, const QString &agentID,
                                                   const QString &sessionID, const QDateTime &startedAt,
                                                   const std::optional<OpenClawRuntimeInstallation> &runtime,
                                                   const QString &home, const platform::Environment &environment);

    // One run of the script, shared by the worker that reads it and the main thread that ends it.
    class Run
    {
    public:
        enum class Outcome { Ended, LaunchFailed, ReadFailed, Stopped };

        // On the worker: starts the process and hands each line it prints to `line` until its
        // output closes. A run stopped before the launch starts nothing.
        Outcome read(const platform::ChildProcess::Options &options, const std::function<void(const QString &)> &line);
        // On a thread with an event loop: asks the script's group to end, and ends it after a short
        // grace when it does not. A later read() starts nothing.
        static void stop(const std::shared_ptr<Run> &run);

    private:
        std::mutex m_mutex;
        pid_t m_pid = -1;
        bool m_stopped = false;
        quint64 m_launch = 0; // counts launches, so that a late kill spares a later process
    };

    // The run its owner follows: replacing or clearing it, or the owner going away (the application
    // quitting mid-request), ends the script.
    class Handle
    {
    public:
        Handle() = default;
        ~Handle() { reset(); }
        Handle(const Handle &) = delete;
        Handle &operator=(const Handle &) = delete;

        void reset(std::shared_ptr<Run> run = {})
        {
            if (m_run)
                Run::stop(m_run);
            m_run = std::move(run);
        }
        const std::shared_ptr<Run> &get() const { return m_run; }

    private:
        std::shared_ptr<Run> m_run;
    };
};
