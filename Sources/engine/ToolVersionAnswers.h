#pragma once

#include "engine/InstallerEngine.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// One `--version` answer for every reader of the same tool. At start several screens ask the same
// question within moments (the install statuses, the version refresh, the runtime snapshot), and
// each ask starts the tool, OpenClaw's costing seconds of processor time. An answer is keyed by
// what the shell would run: the tool's name, the search path the runners build, and the identity
// of the file found on it (its path, size and modification time), so that an install, update or
// removal asks afresh at once. A reader that asks while a run is under way waits for it; an
// answer serves the readers after it for a minute from when it came (a start's screens ask over
// its first minute, and on a busy machine the tool alone can take half of it; the key already
// tells a changed tool), and an older run never replaces a newer answer.
//
// Thread-safe; reads block their caller while the tool runs, so they are made on workers.
class ToolVersionAnswers
{
public:
    using Clock = std::chrono::steady_clock;
    using Run = std::function<ShellResult()>;

    // How long an answer serves the readers that ask after it came.
    static constexpr std::chrono::seconds sharingWindow{60};

    explicit ToolVersionAnswers(std::chrono::milliseconds window = sharingWindow)
        : m_window(window)
    {
    }

    static ToolVersionAnswers &shared();

    // The key of `tool` as the login shell of the current environment would find it.
    static QString currentKey(const QString &tool);

    // A fresh answer under `key`: the stored one, the one of the run under way, or a run of `run`
    // on this thread.
    ShellResult read(const QString &key, const Run &run);

    // How many runs this service started (for the tests that count tool starts).
    int runsStarted() const;
    // Forgets every answer; a run under way answers only the readers already waiting for it.
    void clear();

private:
    struct Tool
    {
        ShellResult result;
        Clock::time_point askedAt;
        Clock::time_point answeredAt;
        bool stored = false;
        bool running = false;
        quint64 finishedRuns = 0;
        ShellResult lastOutcome;
    };

    const std::chrono::milliseconds m_window;
    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    QHash<QString, Tool> m_tools;
    int m_runsStarted = 0;
    quint64 m_clears = 0;
};
