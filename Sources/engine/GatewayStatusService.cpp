/*
 * Tells readers whether the gateway runs, sharing answers so that a key has at most one full
 * status under way in this service. status() asks the cheap probe first and falls back to read(),
 * which returns a stored answer, joins a run under way or starts its own. Each key keeps the
 * stored full status and a verdict, the newest healthy-or-not from a status, a probe or
 * noteTurn(). m_mutex guards them and is released while a status runs. A Change clears these
 * records when a gateway command begins and ends, then calls the listeners.
 */
#include "engine/GatewayStatusService.h"

#include "engine/GatewayProbe.h"

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/WorkerCall.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QThreadPool>

#include <algorithm>

namespace {

const QString gatewayStatusServiceArguments = QStringLiteral("gateway status --json --require-rpc --timeout 5000 2>&1");

} // namespace

GatewayStatusService &GatewayStatusService::shared()
{
    static GatewayStatusService service;
    return service;
}

// The PATH is part of the key, so a changed PATH starts with no stored answer.
QString GatewayStatusService::currentKey()
{
    return platform::Paths::home() + QLatin1Char('\n') + platform::currentEnvironment().value(QStringLiteral("PATH"));
}

GatewayStatusService::Answer GatewayStatusService::read(const QString &key, Clock::time_point notBefore, const Run &run)
{
    // The default time point is the clock's epoch, so this reader sets no bound on when the answer
    // came.
    return read(key, notBefore, Clock::time_point(), run);
}

GatewayStatusService::Answer GatewayStatusService::readRecent(const QString &key, const Run &run)
{
    std::chrono::milliseconds window;
    {
        // Copied in its own scope: read() takes m_mutex itself and would deadlock if it were still
        // held here.
        const std::lock_guard<std::mutex> lock(m_mutex);
        window = m_sharingWindow;
    }
    // A run under way answers after this moment, so it is recent enough whenever it started.
    return read(key, Clock::time_point(), Clock::now() - window, run);
}

// Serves an answer asked no earlier than `askedSince` and, when it is a stored one, answered no
// earlier than `answeredSince`. Otherwise it waits for the run under way, or runs the status on
// the calling thread.
GatewayStatusService::Answer GatewayStatusService::read(const QString &key, Clock::time_point askedSince,
                                                        Clock::time_point answeredSince, const Run &run)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Raised on each pass, because clear() may have been called while this reader waited.
        askedSince = std::max(askedSince, m_forgottenAt);
        Gateway &gateway = m_gateways[key];
        if (gateway.stored && gateway.stored->askedAt >= askedSince && gateway.stored->answeredAt >= answeredSince)
            return *gateway.stored;
        if (gateway.running) {
            // A run asked before `askedSince` cannot answer this reader; it is waited for all the
            // same, so that two never run side by side.
            const bool joins = gateway.runningSince >= askedSince;
            // With 3 runs finished, the reader waits for the count to reach 4. A count still shows
            // that the awaited run ended when another reader has already started the next one,
            // which the `running` flag would not.
            const quint64 awaited = gateway.finishedRuns + 1;
            m_finished.wait(lock, [&] { return m_gateways[key].finishedRuns >= awaited; });
            if (joins)
                return *m_gateways[key].lastOutcome;
            // Looks again from the top: the finished run may have been stored for this reader, or
            // another reader may have started a newer run to join.
            continue;
        }
        gateway.running = true;
        gateway.runningSince = Clock::now();
        ++m_runsStarted;
        const Clock::time_point askedAt = gateway.runningSince;
        lock.unlock();

        ShellResult result;
        try {
            result = run();
        } catch (...) {
            // An exception must not leave here, or `running` would stay set and every later reader
            // of this key would wait forever. The nonzero code makes the answer unhealthy.
            result = {1, QStringLiteral("Gateway status check failed.")};
        }
        // A gateway that answers its RPC is running, whoever started it.
        Answer answer{result, askedAt, Clock::now(),
                      result.exitCode == 0 && InstallerEngine::gatewayAnswers(result.output),
                      result.exitCode == InstallerEngine::alarmExitCode};
        // What the status saw of the gateway's RPC is what lets the probe trust a port whose holder
        // the system does not show; one that says RPC failed is never overridden by the probe.
        if (answer.healthy)
            GatewayProbe::shared().noteRPCAnswered();
        else if (!answer.timedOut)
            GatewayProbe::shared().noteRPCFailed();

        lock.lock();
        Gateway &finished = m_gateways[key];
        Answer outcome = answer;
        // A timeout does not replace a healthy answer or touch the verdict. With no healthy answer
        // stored, the timeout itself is stored and its verdict is not healthy.
        if (answer.timedOut && finished.stored && finished.stored->healthy) {
            outcome = *finished.stored; // kept, still dated when it was asked: the next read runs again
        } else if (askedAt >= m_forgottenAt) {
            if (!finished.stored || answer.askedAt >= finished.stored->askedAt)
                finished.stored = answer;
            storeVerdict(finished, {answer.askedAt, answer.healthy});
        }
        finished.running = false;
        ++finished.finishedRuns;
        // Set even when clear() made the run too old to store, since readers that joined it take
        // their answer from here.
        finished.lastOutcome = outcome;
        m_finished.notify_all();
        return outcome;
    }
}

GatewayStatusService::Answer GatewayStatusService::status(const InstallerEngine &engine, Clock::time_point notBefore)
{
    GatewayProbe &probe = GatewayProbe::shared();
    GatewayProbe::Reading reading = probe.read();
    // The shared reading may be up to 1500 ms old. If it was asked 1200 ms ago and `notBefore` is
    // 500 ms ago, a fresh one is needed.
    if (reading.askedAt < notBefore)
        reading = probe.freshRead();
    if (reading.ready())
        return shared().probedAnswer(currentKey(), reading.askedAt);
    return fullStatus(engine, notBefore);
}

GatewayStatusService::Answer GatewayStatusService::status(const InstallerEngine &engine)
{
    const GatewayProbe::Reading reading = GatewayProbe::shared().read();
    if (reading.ready())
        return shared().probedAnswer(currentKey(), reading.askedAt);
    return fullStatus(engine);
}

GatewayStatusService::Answer GatewayStatusService::fullStatus(const InstallerEngine &engine, Clock::time_point notBefore)
{
    // The lambda runs on this thread before read() returns, so `engine` outlives it. A reader that
    // joins gets the answer of another caller's engine.
    return shared().read(currentKey(), notBefore, [&engine] {
        return engine.gatewayCLI(gatewayStatusServiceArguments, statusLimitSeconds);
    });
}

GatewayStatusService::Answer GatewayStatusService::fullStatus(const InstallerEngine &engine)
{
    return shared().readRecent(currentKey(), [&engine] {
        return engine.gatewayCLI(gatewayStatusServiceArguments, statusLimitSeconds);
    });
}

QFuture<void> GatewayStatusService::readServiceFacts(bool onlyWhenUnknown)
{
    if (onlyWhenUnknown && shared().latest(currentKey()))
        return QtFuture::makeReadyFuture();
    // Goes to the full status even when the probe would say ready, because a probed answer only
    // borrows its result from a stored status. The pool thread takes the blocking wait.
    return WorkerCall::start(*QThreadPool::globalInstance(), [] { fullStatus(InstallerEngine()); });
}

// Joins the probe's healthy verdict with the result of the last status that did not time out;
// without one, the result stays empty. Only the verdict is recorded, so latest() still returns
// full statuses alone.
GatewayStatusService::Answer GatewayStatusService::probedAnswer(const QString &key, Clock::time_point askedAt)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Answer answer;
    answer.askedAt = askedAt;
    answer.answeredAt = Clock::now();
    answer.healthy = true;
    answer.probed = true;
    Gateway &gateway = m_gateways[key];
    // A status that ran out of time knows nothing of the service either.
    if (gateway.stored && !gateway.stored->timedOut)
        answer.result = gateway.stored->result;
    if (askedAt >= m_forgottenAt)
        storeVerdict(gateway, {askedAt, true});
    return answer;
}

std::optional<GatewayStatusService::Answer> GatewayStatusService::latest(const QString &key) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_gateways.constFind(key);
    return found == m_gateways.cend() ? std::nullopt : found->stored;
}

void GatewayStatusService::noteTurn(const QString &key, Clock::time_point askedAt, bool healthy)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (askedAt >= m_forgottenAt)
        storeVerdict(m_gateways[key], {askedAt, healthy});
}

bool GatewayStatusService::recentlyHealthy(const QString &key, std::chrono::milliseconds within) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_gateways.constFind(key);
    if (found == m_gateways.cend() || !found->verdict)
        return false;
    // Age counts from the question: an answer asked 6 s ago that came 1 s ago fails a 5 s limit.
    return found->verdict->healthy && Clock::now() - found->verdict->askedAt < within;
}

// The caller holds m_mutex. If a status asked at second 10 fails at second 15, a probe asked at
// second 12 keeps its healthy verdict.
void GatewayStatusService::storeVerdict(Gateway &gateway, Verdict verdict)
{
    // The newest question decides, whenever its answer came.
    if (!gateway.verdict || verdict.askedAt >= gateway.verdict->askedAt)
        gateway.verdict = verdict;
}

int GatewayStatusService::runsStarted() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_runsStarted;
}

void GatewayStatusService::setSharingWindow(std::chrono::milliseconds window)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_sharingWindow = window;
}

void GatewayStatusService::clear()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A run under way finishes for its own readers, but answers nobody who asks from now on.
    m_forgottenAt = Clock::now();
    // Entries are reset, not removed: waiting readers still need their `finishedRuns` and
    // `lastOutcome`.
    for (Gateway &gateway : m_gateways) {
        gateway.stored.reset();
        gateway.verdict.reset();
    }
    // The gateway's own answer from before a change says nothing of it after.
    GatewayProbe::shared().clear();
}

bool GatewayStatusService::changesGateway(const QString &command)
{
    // The closing lookahead wants a whole word: "gateway stop" matches, "gateway status" does not.
    // Other arguments may stand between "doctor" and "--fix".
    static const QRegularExpression change(QStringLiteral(
        "(?:^|[\\s'\"])(?:gateway\\s+(?:start|stop|restart|install|uninstall)|doctor(?:\\s+\\S+)*?\\s+--fix)(?=\\s|$)"));
    return change.match(command).hasMatch();
}

GatewayStatusService::Intent GatewayStatusService::intentOf(const QString &command)
{
    static const QRegularExpression stop(QStringLiteral("(?:^|[\\s'\"])gateway\\s+(?:stop|uninstall)(?=\\s|$)"));
    static const QRegularExpression start(QStringLiteral("(?:^|[\\s'\"])gateway\\s+(?:start|restart|install)(?=\\s|$)"));
    // Stop is tested first, so a command with both a stop and a start gives Stop. "doctor --fix"
    // changes the gateway but gives Unknown.
    if (stop.match(command).hasMatch())
        return Intent::Stop;
    if (start.match(command).hasMatch())
        return Intent::Start;
    return Intent::Unknown;
}

int GatewayStatusService::addChangeListener(ChangeListener listener)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const int key = ++m_nextListenerKey;
    m_changeListeners.insert(key, std::move(listener));
    return key;
}

void GatewayStatusService::removeChangeListener(int key)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_changeListeners.remove(key);
}

void GatewayStatusService::announceChangeEnded(const ChangeEnded &ended)
{
    QList<ChangeListener> listeners;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Works from a copy, so a listener removed after this point may still be called once.
        listeners = m_changeListeners.values();
    }
    // Outside the lock: a listener may read the service.
    for (const ChangeListener &listener : listeners)
        listener(ended);
}

GatewayStatusService::Change::Change(bool changes, Intent intent)
    : m_changes(changes)
    , m_intent(intent)
{
    // Answers from before the command must not serve readers while it runs.
    if (m_changes)
        shared().clear();
}

GatewayStatusService::Change::~Change()
{
    if (!m_changes)
        return;
    // Dated before the clear: every answer asked after the clear is newer than the change.
    const Clock::time_point ended = Clock::now();
    // Clears again to drop answers asked during the change, and does so before the announcement,
    // so a listener that reads the service gets none of them.
    shared().clear();
    shared().announceChangeEnded({ended, m_intent});
}
