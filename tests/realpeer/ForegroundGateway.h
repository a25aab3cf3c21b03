#pragma once

#include "platform/ChildProcess.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

// The real `openclaw gateway run --port <port>` in the foreground, with a test's home and the
// isolated environment. It logs steadily, so its output is drained on a thread of its own until it
// exits. stop() (or destruction) ends it by its process id with SIGTERM, on which it shuts down
// cleanly.
class ForegroundGateway
{
public:
    ForegroundGateway(const QString &home, int port);
    ~ForegroundGateway();
    ForegroundGateway(const ForegroundGateway &) = delete;
    ForegroundGateway &operator=(const ForegroundGateway &) = delete;

    // Empty when it started; otherwise the system's reason.
    const QString &startError() const { return m_startError; }
    qint64 pid() const { return m_process.pid(); }
    bool hasEnded() const { return m_ended; }
    // Waits until a line of its log holds `text` (colour codes left out); false when it ended or the
    // limit passed first.
    bool waitForOutput(const QString &text, std::chrono::milliseconds limit) const;
    // Waits until the gateway says it is ready (its channels and sidecars started, so that it no
    // longer takes the processors a command beside it needs).
    bool waitUntilReady(std::chrono::milliseconds limit) const;

    // Ends the gateway and returns its run: exit status and everything it wrote.
    const platform::ChildProcess::Collected &stop();
    // The same, but a gateway still running after `grace` (a channel retrying an unreachable
    // service holds its shutdown for minutes) is ended with SIGKILL.
    const platform::ChildProcess::Collected &stop(std::optional<std::chrono::milliseconds> grace);
    // The last part of what it wrote (so far, while it runs), for failure messages.
    std::string outputTail() const;

private:
    platform::ChildProcess m_process;
    QString m_startError;
    platform::ChildProcess::Collected m_run;
    std::atomic<bool> m_ended = false;
    mutable QMutex m_seenMutex;
    QString m_seen;    // the log's whole lines so far (the last half megabyte of a long one)
    QString m_pending; // the start of a line still being written
    std::thread m_drain;
};
