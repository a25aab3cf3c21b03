/*
 * Sends goal actions to a Node controller process over pipes, one line for each request, and reads
 * lines back until the response with the same id arrives. Calls are queued on a single thread, and
 * the process, line reader, runtime identifier and table of pending operations are used there,
 * which is why they need no lock. Each request first makes sure that a controller for the
 * currently selected runtime is running and ready. A failed exchange ends the controller, so the
 * next request starts a fresh one. Operations without a response stay in the table, so repeating
 * the same request sends the same id again.
 */
#include "goals/OpenClawGoalBridge.h"

#include "goals/GoalControllerResourceLocator.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/SearchPath.h"
#include "platform/WorkerCall.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtCore/QUuid>

#include <cmath>
#include <csignal>
#include <utility>

namespace {

OpenClawGoalBridge::Surroundings standardGoalBridgeSurroundings()
{
    // These are functions, not values, so home folder, environment and script are looked up again
    // when needed and later changes are noticed.
    return {[] { return QDir::homePath(); }, [] { return platform::currentEnvironment(); },
            [] { return GoalControllerResourceLocator::locate(QStringLiteral("goal-controller.mjs")); }};
}

// Replies are matched to requests by exact comparison with this string, so the controller has to
// send it back unchanged, letter case included.
QString newGoalOperationID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

OpenClawGoalBridge::OpenClawGoalBridge()
    : OpenClawGoalBridge(standardGoalBridgeSurroundings())
{
}

OpenClawGoalBridge::OpenClawGoalBridge(Surroundings surroundings)
    : m_surroundings(std::move(surroundings))
{
    // One thread, kept, so operations run strictly one after the other in the order asked.
    m_thread.setMaxThreadCount(1);
    m_thread.setExpiryTimeout(-1);
}

OpenClawGoalBridge::~OpenClawGoalBridge()
{
    // Queued work captures this object, so it has to finish before the members are destroyed.
    m_thread.waitForDone();
}

OpenClawGoalBridge &OpenClawGoalBridge::shared()
{
    // Never destroyed: the controller is not stopped when the application quits.
    static auto *bridge = new OpenClawGoalBridge;
    return *bridge;
}

QFuture<OpenClawGoalBridge::Reply> OpenClawGoalBridge::request(const Request &request, Waiting waiting)
{
    // The request is copied into the task, because the caller's object may be gone by the time the
    // queue reaches it.
    return WorkerCall::start(m_thread, [this, request, waiting = std::move(waiting)] { return requestNow(request, waiting); });
}

QFuture<void> OpenClawGoalBridge::resetProcess()
{
    return WorkerCall::start(m_thread, [this] { resetProcessNow(); });
}

QHash<QString, OpenClawGoalBridge::PendingOperation> OpenClawGoalBridge::pendingOperations()
{
    // Copies the table on the bridge's own thread, so it reflects the operations queued before it;
    // the caller blocks until they are done.
    QFuture<QHash<QString, PendingOperation>> table
        = WorkerCall::start(m_thread, [this] { return m_pendingOperations; });
    return table.result();
}

QString OpenClawGoalBridge::runtimeIdentifier(const OpenClawRuntimeInstallation &runtime)
{
    // A change in any of these fields makes ensureProcess replace the controller, so an upgrade in
    // the same folder does so through its version. A runtime without label and port ends in
    // "unmanaged:default-port".
    return QStringList{runtime.package,
                       runtime.node,
                       runtime.version().value_or(QStringLiteral("unknown")),
                       runtime.state,
                       runtime.config,
                       runtime.serviceLabel.value_or(QStringLiteral("unmanaged")),
                       runtime.port ? QString::number(*runtime.port) : QStringLiteral("default-port")}
        .join(QLatin1Char(':'));
}

platform::Environment OpenClawGoalBridge::controllerEnvironment(const platform::Environment &environment,
                                                                const QString &home)
{
    return platform::SearchPath::applied(environment, home);
}

QString OpenClawGoalBridge::retryIdentity(const Request &request) const
{
    auto number = [](const std::optional<qint64> &value) { return value ? QString::number(*value) : QString(); };
    // Two requests count as the same operation only if all these fields match. The runtime is one
    // of them, so this has to be computed after ensureProcess has set it. NUL separates the
    // fields, since a colon or line break could occur in an objective or note.
    return QStringList{m_runtimeIdentifier.value_or(QStringLiteral("unmanaged-runtime")),
                       request.action,
                       request.sessionKey,
                       request.goalId.value_or(QString()),
                       number(request.expectedUpdatedAt),
                       request.objective.value_or(QString()),
                       request.note.value_or(QString()),
                       number(request.tokenBudget)}
        .join(QChar(u'\0'));
}

void OpenClawGoalBridge::reapRetired()
{
    // Drops only children that have exited; those still shutting down stay until a later call.
    std::erase_if(m_retired, [](const std::unique_ptr<platform::ChildProcess> &child) { return !child->isRunning(); });
}

void OpenClawGoalBridge::resetProcessNow()
{
    reapRetired();
    if (m_process) {
        if (m_process->isRunning()) {
            // The whole group is signalled, which reaches commands the controller started, and
            // closing its input also shows it the end of requests. Nothing waits here: the child
            // is parked in m_retired and the queue goes on.
            m_process->signalGroup(SIGTERM);
            m_process->closeInput();
            m_retired.push_back(std::move(m_process));
        }
        m_process.reset(); // closes both pipes; an exited child is reaped here
    }
    // Bytes left over from the old controller would otherwise be read as the first line of the
    // next one.
    m_outputReader.clear();
    m_runtimeIdentifier.reset();
}

void OpenClawGoalBridge::ensureProcess(const Waiting &waiting)
{
    reapRetired();
    MaintenanceLock &maintenance = OpenClawRuntimeMaintenance::lock();
    // Only a probe: the lock is released at once and is not held during the request.
    if (!maintenance.tryLock())
        throw OpenClawGoalBridgeError::processFailed(
            QStringLiteral("OpenClaw maintenance is running. Goal checkpoints are preserved; wait for it to finish."));
    maintenance.unlock();

    // Selected anew for each request, so a changed profile or environment is noticed before an old
    // controller is reused.
    const platform::Environment environment = m_surroundings.environment();
    std::optional<OpenClawRuntimeInstallation> runtime;
    try {
        runtime = OpenClawRuntimeInstallation::managed(m_surroundings.home(), environment);
    } catch (const MaintenanceError &error) {
        throw OpenClawGoalBridgeError::processFailed(
            QStringLiteral("Quillmere could not uniquely select an OpenClaw profile for Goal control. No Goal was changed. ")
            + error.message());
    }
    const std::optional<QString> identifier = runtime ? std::optional(runtimeIdentifier(*runtime)) : std::nullopt;

    // Reuse needs a live process, an open output and the same runtime. Two empty identifiers are
    // equal, so a controller started without a managed runtime is reused too.
    if (m_process && m_process->isRunning() && m_process->outputDescriptor() >= 0 && m_runtimeIdentifier == identifier)
        return;
    resetProcessNow();

    const std::optional<QString> script = m_surroundings.locateScript();
    if (!script)
        throw OpenClawGoalBridgeError::resourceMissing();

    platform::ChildProcess::Options options;
    options.environment = controllerEnvironment(environment, m_surroundings.home());
    if (runtime) {
        // A managed runtime brings its own node and settings. Without one, env finds node through
        // the search path that controllerEnvironment applied.
        options.environment = runtime->applying(*options.environment);
        options.program = runtime->node;
        options.arguments = {*script};
    } else {
        options.program = QStringLiteral("/usr/bin/env");
        options.arguments = {QStringLiteral("node"), *script};
    }
    options.input = platform::ChildProcess::Input::Pipe;
    options.errors = platform::ChildProcess::Errors::Discarded;
    // Held locally until the start succeeds, so a failed launch leaves m_process empty.
    auto process = std::make_unique<platform::ChildProcess>();
    QString launchError;
    if (!process->start(options, &launchError))
        throw OpenClawGoalBridgeError::processFailed(QStringLiteral("Could not start the Goal controller: ") + launchError);

    m_process = std::move(process);
    m_runtimeIdentifier = identifier;
    m_outputReader.clear();
    if (waiting)
        waiting(startingText);

    // Until its ready line the controller is Node starting, which a busy machine may take long
    // over: that wait has its own, longer limit, and running out of it is no time-out of a request.
    const double startLimit = m_surroundings.startTimeout();
    const double startDeadline = GoalControllerLineReader::now() + startLimit;
    std::optional<QByteArray> line;
    try {
        line = m_outputReader.readLine(m_process->outputDescriptor(), startDeadline);
    } catch (...) {
        resetProcessNow();
        // The reader throws for a time-out and for other failures alike; the clock tells them
        // apart, and anything before the deadline is passed on unchanged.
        if (GoalControllerLineReader::now() >= startDeadline)
            throw OpenClawGoalBridgeError::processFailed(
                QStringLiteral("OpenClaw Goal control did not start within %1 seconds. No Goal was changed.")
                    .arg(std::lround(startLimit)));
        throw;
    }
    // A closed output, an unreadable line and a refusal all count as not ready; only a decoded
    // envelope with a message can give its own reason.
    const std::optional<GoalControllerEnvelope> envelope
        = line ? GoalControllerEnvelope::decode(*line) : std::nullopt;
    if (envelope && envelope->type == QLatin1String("ready") && envelope->ok)
        return;
    resetProcessNow();
    throw OpenClawGoalBridgeError::processFailed(
        envelope && envelope->message ? *envelope->message : QStringLiteral("OpenClaw Goal control is unavailable."));
}

OpenClawGoalBridge::Reply OpenClawGoalBridge::requestNow(const Request &request, const Waiting &waiting)
{
    ensureProcess(waiting);
    // A status query changes nothing, so it gets a new id each time and is not remembered; every
    // other action is.
    const bool mutating = request.action != QLatin1String("status");
    const QString identity = retryIdentity(request);

    PendingOperation operation;
    // An earlier identical request had no response, so it may or may not have taken effect.
    // Repeating its id and issue time marks this one as the same operation and not a second one.
    if (mutating && m_pendingOperations.contains(identity)) {
        operation = m_pendingOperations.value(identity);
    } else {
        operation = {newGoalOperationID(), QDateTime::currentMSecsSinceEpoch()};
    }
    if (mutating) {
        // Keeps the table within its limit when a new identity comes in. QHash has no insertion
        // order, so which entry goes is not defined.
        if (m_pendingOperations.size() >= maxPendingOperations && !m_pendingOperations.contains(identity))
            m_pendingOperations.erase(m_pendingOperations.begin());
        // Stored before the line is sent, so a failed write, a time-out or a stopped controller
        // leaves the entry for a retry.
        m_pendingOperations.insert(identity, operation);
    }

    const GoalControllerRequest line{operation.id, operation.issuedAtMs, request};
    QString writeError;
    if (!m_process->writeInput(line.encodedLine(), &writeError)) {
        resetProcessNow();
        throw OpenClawGoalBridgeError::processFailed(writeError);
    }

    // The controller says it is still at the request while OpenClaw's command line, a Node process
    // of its own, starts and answers; each such line lets the silence count again from there, so
    // that only a controller that stopped answering times out.
    double deadline = GoalControllerLineReader::now() + m_surroundings.lineTimeout();
    bool toldWaiting = false;
    while (m_process) {
        std::optional<QByteArray> received;
        try {
            received = m_outputReader.readLine(m_process->outputDescriptor(), deadline);
        } catch (...) {
            resetProcessNow();
            throw;
        }
        // No line means the output ended; the code after the loop reports that, and the operation
        // stays pending.
        if (!received)
            break;
        const std::optional<GoalControllerEnvelope> envelope = GoalControllerEnvelope::decode(*received);
        if (envelope && envelope->type == QLatin1String("working") && envelope->id == operation.id) {
            deadline = GoalControllerLineReader::now() + m_surroundings.lineTimeout();
            // exchange returns the old value, so the callback runs at the first working line and
            // not at later ones.
            if (waiting && !std::exchange(toldWaiting, true))
                waiting(waitingText);
            continue;
        }
        // Unreadable lines and those for other ids are skipped without moving the deadline, so
        // such output cannot keep a request alive.
        if (!envelope || envelope->type != QLatin1String("response") || envelope->id != operation.id)
            continue;
        // A response settles the operation whether it succeeded or not, so the same request made
        // later gets a new id.
        if (mutating)
            m_pendingOperations.remove(identity);
        if (envelope->ok)
            return {envelope->goal, envelope->message.value_or(QStringLiteral("Goal updated."))};
        // A refused action also ends the controller, and the next request starts another one.
        resetProcessNow();
        throw OpenClawGoalBridgeError::processFailed(
            envelope->message.value_or(QStringLiteral("OpenClaw Goal action failed.")));
    }
    resetProcessNow();
    throw OpenClawGoalBridgeError::processFailed(QStringLiteral("OpenClaw Goal controller stopped unexpectedly."));
}
