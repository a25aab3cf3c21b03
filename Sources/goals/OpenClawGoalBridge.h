#pragma once

#include "engine/OpenClawRuntimeInstallation.h"
#include "goals/GoalControllerProtocol.h"
#include "platform/ChildProcess.h"
#include "platform/Environment.h"

#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The application's one goal controller: a Node program started lazily for the selected OpenClaw
// runtime, asked one request at a time over its pipes. Every operation runs on the bridge's own
// thread, one after the other, so requests from the goal screen and resets from maintenance never
// interleave. A mutating request that got no answer keeps its operation identity, so that sending
// the same request again (even to a restarted controller) lets the controller recognise the retry.
class OpenClawGoalBridge
{
public:
    using Request = GoalControllerAction;
    struct Reply
    {
        std::optional<OpenClawGoalSnapshot> goal;
        QString message;
    };
    struct PendingOperation
    {
        QString id;
        qint64 issuedAtMs = 0;

        friend bool operator==(const PendingOperation &, const PendingOperation &) = default;
    };

    // What the bridge reads of the world; tests give their own.
    struct Surroundings
    {
        std::function<QString()> home;
        std::function<platform::Environment()> environment;
        std::function<std::optional<QString>()> locateScript;
        // How long the controller may stay silent, in seconds, once it is up: for its answer, or
        // for the next line saying it is still at the request. Read as each wait begins, so that a
        // test can make only the wait it expects to run out short.
        std::function<double()> lineTimeout = [] { return 30.0; };
        // How long a controller may take to come up (its ready line), in seconds. Counted apart
        // from the silence above: a busy machine may take a minute to start Node, and a controller
        // that has not started has no work that could have stopped answering.
        std::function<double()> startTimeout = [] { return 300.0; };
    };
    // Told, on the bridge's thread, what a request waits for while it waits: the controller
    // coming up, or OpenClaw answering the controller.
    using Waiting = std::function<void(const QString &)>;

    static inline const QString startingText = QStringLiteral("Starting OpenClaw Goal control...");
    static inline const QString waitingText = QStringLiteral("Waiting for OpenClaw to answer...");

    static constexpr int maxPendingOperations = 64;

    OpenClawGoalBridge();
    explicit OpenClawGoalBridge(Surroundings surroundings);
    ~OpenClawGoalBridge();
    OpenClawGoalBridge(const OpenClawGoalBridge &) = delete;
    OpenClawGoalBridge &operator=(const OpenClawGoalBridge &) = delete;

    static OpenClawGoalBridge &shared();

    // Queues the request on the bridge's thread; the future holds the reply or the
    // OpenClawGoalBridgeError.
    QFuture<Reply> request(const Request &request, Waiting waiting = {});
    // Queues a stop of the controller; it takes effect after the operation under way. Callers on a
    // worker wait for the future; the main thread never does.
    QFuture<void> resetProcess();

    // The retry table, read on the bridge's thread after everything queued so far; for tests.
    QHash<QString, PendingOperation> pendingOperations();

    // "<package>:<node>:<version>:<state>:<config>:<label>:<port>" of a selected runtime.
    static QString runtimeIdentifier(const OpenClawRuntimeInstallation &runtime);
    // The environment the controller starts with: the runners' one search path, so that its Node
    // is the one the checks found.
    static platform::Environment controllerEnvironment(const platform::Environment &environment,
                                                       const QString &home);

private:
    Reply requestNow(const Request &request, const Waiting &waiting);
    void ensureProcess(const Waiting &waiting);
    void resetProcessNow();
    void reapRetired();
    QString retryIdentity(const Request &request) const;

    Surroundings m_surroundings;
    std::unique_ptr<platform::ChildProcess> m_process;
    // Controllers asked to stop; each is reaped once it has exited, never waited for.
    std::vector<std::unique_ptr<platform::ChildProcess>> m_retired;
    GoalControllerLineReader m_outputReader;
    std::optional<QString> m_runtimeIdentifier;
    QHash<QString, PendingOperation> m_pendingOperations;
    QThreadPool m_thread;
};
