#pragma once

#include "platform/ChildProcess.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/types.h>

// The stop handle of one running chat process, shared between the worker that runs it and the
// main thread's Stop. Terminating signals the child's whole process group, and only while the
// child is still unreaped (a waitable child of ours), so it never reaches a process that took a
// reaped child's number. A handle stopped before its child started ends that child at once.
class ChatProcessHandle
{
public:
    // Asks the group to terminate (the polite signal); nothing when the child has ended.
    void terminate();
    bool terminateRequested() const;

private:
    friend class ChatAgentRunner;
    void attach(pid_t pid);
    void detach();

    mutable std::mutex m_mutex;
    pid_t m_pid = -1;
    bool m_terminateRequested = false;
};

// Starts `openclaw agent` for a chat turn and the prompt file and session id it needs. Free of any
// state: every call takes what it needs and may run on any worker thread; runners block until the
// child has exited.
class ChatAgentRunner
{
public:
    ChatAgentRunner() = delete;

    struct Result
    {
        int status = 0; // the child's status; 124 when the budget ended it; 1 when nothing started
        QString output; // standard output and error as they arrived, trimmed

        friend bool operator==(const Result &, const Result &) = default;
    };

    using OnStart = std::function<void(const std::shared_ptr<ChatProcessHandle> &)>;

    // One child with the widened search path, its output merged, input from /dev/null, in a group
    // of its own. "/usr/bin/env openclaw …" runs the selected OpenClaw runtime. A budget of at
    // least 1 second ends the whole group (terminate, kill 2 s later) with status 124.
    static Result processCancellable(const QString &executable, const QStringList &arguments,
                                     const std::optional<QString> &currentDirectory,
                                     std::optional<int> timeoutSeconds, const OnStart &onStart);

    // The owning agent when none is given: the engine's chat agent. Looked up only when needed.
    using AgentResolver = std::function<std::optional<QString>()>;

    // `openclaw agent` with the prompt file; an OpenClaw that lacks --message-file is refused (the
    // prompt never goes on a command line).
    static Result openClawAgentCancellable(const QString &sessionID, const QString &messageFilePath,
                                           const QString &model, const QString &thinking, int agentTimeout,
                                           const std::optional<QString> &currentDirectory,
                                           std::optional<int> timeoutSeconds,
                                           const std::optional<QString> &agentIDOverride, const OnStart &onStart,
                                           const AgentResolver &resolveAgent = {});

    // The parts joined by an empty line, in a new private file (0600) that must not exist yet.
    // Returns false with a description when it cannot be written; a partial file is removed.
    static bool writePromptParts(const QStringList &parts, const QString &path, QString *error = nullptr);
    // A new prompt path in the private temporary folder; empty with `error` set when there is none.
    static QString newPromptPath(QString *error = nullptr);

    static QString runtimeSessionID(const QString &base, const QString &modelID, bool useDeveloperSession,
                                    const std::optional<QString> &freshTurnID, int keyVersion);
};
