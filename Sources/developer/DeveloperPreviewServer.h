#pragma once

#include "platform/ChildProcess.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The preview's development server: the login shell that runs the project's own dev script, in a
// process group of its own. One object is shared by the worker that reads its output and the main
// thread's run, stop and running test; the process itself is touched by the worker alone, the
// others reach it through its group number, and only while its leader is still ours.
class DeveloperPreviewServer
{
public:
    // Started through start() only.
    DeveloperPreviewServer(const DeveloperPreviewServer &) = delete;
    DeveloperPreviewServer &operator=(const DeveloperPreviewServer &) = delete;
    ~DeveloperPreviewServer();

    // What the shell runs after the engine's export prefix.
    static QString script();

    // The zsh login shell running `prefix` and the script in `folder`, errors into the same pipe,
    // the application's own environment. None when it cannot start; `error` says why.
    static std::shared_ptr<DeveloperPreviewServer> start(const QString &folder, const QString &prefix, QString &error);
    // Any command as the server, its errors merged into its output (tests start plain shells).
    static std::shared_ptr<DeveloperPreviewServer> launch(platform::ChildProcess::Options options, QString &error);

    // Reads the output until the shell has exited and its pipe is done, with no time limit,
    // handing each piece as text: UTF-8 with replacement characters, a character cut at a chunk's
    // end carried into the next. Call it once, on a worker.
    void collect(const std::function<void(const QString &text)> &onText);

    // The shell's process, which leads the server's group.
    pid_t pid() const { return m_pid; }
    // The shell has not exited yet. Never blocks.
    bool isRunning() const;

    // Ends the whole group: the polite signal, up to `grace` for the shell, then a kill of what is
    // left. Blocks for up to `grace`; safe from any thread, any number of times.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(2));

    // The address a chunk names: "http://localhost:" when it holds one, else "http://127.0.0.1:",
    // up to the first white space, quote or ")". Empty when it names none.
    static QString findAddress(const QString &text);
    // The status a chunk gives: its last two lines that are not blank, joined with one space.
    static QString statusOfChunk(const QString &text);
    // How many bytes at the end of `bytes` open a UTF-8 character that the next chunk completes.
    static qsizetype incompleteUtf8Tail(const QByteArray &bytes);

private:
    DeveloperPreviewServer() = default;
    // The leader has exited or been reaped; the caller holds the mutex.
    bool leaderEndedLocked() const;

    platform::ChildProcess m_process; // the worker's alone once started
    pid_t m_pid = -1;
    mutable std::mutex m_mutex;
    std::condition_variable m_collected;
    bool m_collectDone = false; // the leader is reaped: its number is no longer ours
    bool m_stopRequested = false;
};

// The state object's hold on the server it started last. Its end, with the application's, ends the
// server's group, so no dev server outlives the application holding its port.
struct DeveloperPreviewServerHold
{
    std::shared_ptr<DeveloperPreviewServer> server;

    DeveloperPreviewServerHold() = default;
    DeveloperPreviewServerHold(const DeveloperPreviewServerHold &) = delete;
    DeveloperPreviewServerHold &operator=(const DeveloperPreviewServerHold &) = delete;
    ~DeveloperPreviewServerHold()
    {
        if (server)
            server->stop();
    }
    explicit operator bool() const { return bool(server); }
};
