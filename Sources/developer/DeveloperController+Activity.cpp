#include "developer/DeveloperController.h"

#include "chat/ChatController.h"
#include "engine/InstallerEngine.h"
#include "goals/GoalControllerResourceLocator.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/WorkerCall.h"

#include <QtCore/QTimer>

// The live activity of a developer request: its phase, time and model, and the tool steps read
// from OpenClaw's transcript while the request runs. Everything here runs on the main thread; file
// reads, the agent lookup and the script's output run on workers and come back by queued calls.

namespace {

constexpr auto developerActivityPollInterval = std::chrono::milliseconds(700);

const QString developerActivityUnavailable = QStringLiteral("Live activity unavailable; the request is still running");

// What the script monitor's worker found before the launch.
struct DeveloperActivityLaunch
{
    std::optional<QString> agentID;
    std::optional<QString> scriptPath;
    std::optional<platform::ChildProcess::Options> options; // none: the installation lookup threw
};

} // namespace

void DeveloperController::beginDeveloperActivity(const QUuid &requestID, const QString &model, int timeoutSeconds)
{
    Q_UNUSED(requestID)
    stopDeveloperActivityMonitor();
    setDeveloperActivityStartedAt(QDateTime::currentDateTimeUtc());
    setDeveloperActivityPhase(QStringLiteral("Preparing OpenClaw"));
    setDeveloperActivityModel(model);
    setDeveloperActivityTimeoutSeconds(timeoutSeconds);
    setDeveloperActivityEvents({});
}

void DeveloperController::updateDeveloperActivityPhase(const QString &phase, const QUuid &requestID)
{
    if (m_chat.activeChatRequestID == requestID)
        setDeveloperActivityPhase(phase);
}

void DeveloperController::finishDeveloperActivity()
{
    // The tool can write a step's result just before the reply: the monitor reads once more, so
    // that the step shows as done. The script takes the stop as the cue for its last read; the
    // file loop takes one more turn. A new request's start ends either at once.
    m_developerActivitySettling = true;
    m_developerActivityScript.reset();
    setDeveloperActivityStartedAt(std::nullopt);
    setDeveloperActivityPhase(QStringLiteral("Ready"));
    setDeveloperActivityTimeoutSeconds(0);
}

void DeveloperController::stopDeveloperActivityMonitor()
{
    ++m_developerActivityGeneration;
    m_developerActivitySettling = false;
    m_developerActivityScript.reset();
}

void DeveloperController::startDeveloperActivityMonitor(const QString &sessionID, const QUuid &requestID)
{
    stopDeveloperActivityMonitor();
    if (DeveloperActivityScript::readsDatabase(m_core.openclawInstalledVersion())) {
        startSQLiteDeveloperActivityMonitor(sessionID, requestID);
        return;
    }
    // Older versions append to one file per session under the selected state folder (a profile's
    // own, when one is selected); only what is written from now on belongs to this request. Finding
    // the folder reads the service definitions and may be refused, so it runs on a worker too.
    struct Start
    {
        std::optional<QString> path; // none: no state folder could be selected
        quint64 offset = 0;
    };
    const quint64 generation = m_developerActivityGeneration;
    auto start = WorkerCall::start(*QThreadPool::globalInstance(), [sessionID] {
        Start found;
        try {
            found.path = DeveloperActivityTranscript::transcriptPath(
                OpenClawRuntimeInstallation::selectedState(platform::Paths::home(), platform::currentEnvironment()),
                sessionID);
            found.offset = DeveloperActivityTranscript::fileSize(*found.path);
        } catch (...) {
            found.path.reset();
        }
        return found;
    });
    WorkerCall::whenAnswered(this, start, [this, generation, requestID](const Start &found) {
        if (generation != m_developerActivityGeneration || m_chat.activeChatRequestID != requestID)
            return;
        if (!found.path) {
            setDeveloperActivityPhase(developerActivityUnavailable);
            return;
        }
        pollDeveloperActivityTranscript(generation, *found.path, found.offset,
                                        std::make_shared<DeveloperActivityTranscript::LineSplitter>(), requestID);
    });
}

void DeveloperController::pollDeveloperActivityTranscript(quint64 generation, const QString &path, quint64 offset,
                                                         std::shared_ptr<DeveloperActivityTranscript::LineSplitter> splitter,
                                                         const QUuid &requestID, bool last)
{
    // The worker reads, cuts and folds what was appended; only the new list comes back, so a burst
    // of output costs the main thread one comparison. Nothing else changes the steps meanwhile:
    // a new request or a stop moves the generation on and the answer is dropped.
    struct Poll
    {
        quint64 nextOffset = 0;
        QList<DeveloperActivityEvent> events;
    };
    auto poll = WorkerCall::start(*QThreadPool::globalInstance(),
                                  [path, offset, splitter, events = m_developerActivityEvents, project = m_developerProjectPath] {
                                      const DeveloperActivityTranscript::Chunk chunk =
                                          DeveloperActivityTranscript::readChunk(path, offset);
                                      Poll read{chunk.nextOffset, events};
                                      for (const QString &line : splitter->take(chunk.data))
                                          read.events = DeveloperActivityParser::applying(line, read.events, project);
                                      return read;
                                  });
    WorkerCall::whenAnswered(this, poll, [this, generation, path, splitter, requestID, last](const Poll &read) {
        if (generation != m_developerActivityGeneration)
            return;
        publishDeveloperActivityEvents(read.events, requestID);
        if (last)
            return;
        // A read begun before the finish may have missed its last lines: the one after it may not.
        if (m_developerActivitySettling) {
            pollDeveloperActivityTranscript(generation, path, read.nextOffset, splitter, requestID, true);
            return;
        }
        QTimer::singleShot(developerActivityPollInterval, this, [this, generation, path, next = read.nextOffset, splitter, requestID] {
            if (generation == m_developerActivityGeneration)
                pollDeveloperActivityTranscript(generation, path, next, splitter, requestID, m_developerActivitySettling);
        });
    });
}

bool DeveloperController::publishDeveloperActivityEvents(const QList<DeveloperActivityEvent> &events, const QUuid &requestID)
{
    if (m_developerActivitySettling) {
        if (events != m_developerActivityEvents)
            setDeveloperActivityEvents(events);
        return true;
    }
    if (m_chat.activeChatRequestID != requestID)
        return false;
    if (events == m_developerActivityEvents)
        return true;
    setDeveloperActivityEvents(events);
    const auto running = std::find_if(events.crbegin(), events.crend(), [](const DeveloperActivityEvent &event) {
        return event.state == DeveloperActivityEvent::State::running;
    });
    setDeveloperActivityPhase(running != events.crend() ? running->title : QStringLiteral("OpenClaw is reviewing the result"));
    return true;
}

void DeveloperController::startSQLiteDeveloperActivityMonitor(const QString &sessionID, const QUuid &requestID)
{
    const quint64 generation = m_developerActivityGeneration;
    const QDateTime startedAt = m_developerActivityStartedAt.value_or(QDateTime::currentDateTimeUtc());
    auto launch = WorkerCall::start(*QThreadPool::globalInstance(), [services = developerActivityServices, sessionID, startedAt] {
        DeveloperActivityLaunch found;
        found.agentID = services.resolveAgentID ? services.resolveAgentID() : InstallerEngine().resolvedChatAgentID();
        if (!found.agentID)
            return found;
        found.scriptPath = services.locateScript ? services.locateScript()
                                                 : GoalControllerResourceLocator::locate(DeveloperActivityScript::scriptName());
        if (!found.scriptPath)
            return found;
        const QString home = platform::Paths::home();
        const platform::Environment environment = platform::currentEnvironment();
        try {
            const std::optional<OpenClawRuntimeInstallation> runtime =
                services.managedRuntime ? services.managedRuntime()
                                        : OpenClawRuntimeInstallation::managed(home, environment);
            found.options = DeveloperActivityScript::process(*found.scriptPath, *found.agentID, sessionID, startedAt,
                                                             runtime, home, environment);
        } catch (...) {
            found.options.reset();
        }
        return found;
    });
    WorkerCall::whenAnswered(this, launch, [this, generation, requestID](const DeveloperActivityLaunch &found) {
        if (generation != m_developerActivityGeneration || m_chat.activeChatRequestID != requestID || !found.agentID
            || !found.scriptPath)
            return;
        if (!found.options) {
            setDeveloperActivityPhase(developerActivityUnavailable);
            return;
        }
        auto run = std::make_shared<DeveloperActivityScript::Run>();
        m_developerActivityScript.reset(run);
        // The worker folds each line into the step list, as the transcript loop does, and only a
        // changed list comes back, in order; once the request is no longer the running one the
        // script ends.
        auto changed = WorkerCall::reporter<QList<DeveloperActivityEvent>>(
            this, [this, generation, requestID, run](const QList<DeveloperActivityEvent> &events) {
                if (generation != m_developerActivityGeneration)
                    return;
                if (!publishDeveloperActivityEvents(events, requestID))
                    DeveloperActivityScript::Run::stop(run);
            });
        auto ended = WorkerCall::start(*QThreadPool::globalInstance(),
                                       [run, options = *found.options, changed, events = m_developerActivityEvents,
                                        project = m_developerProjectPath]() mutable {
                                           const auto outcome = run->read(options, [&](const QString &text) {
                                               QList<DeveloperActivityEvent> next =
                                                   DeveloperActivityParser::applying(text, events, project);
                                               if (next == events)
                                                   return;
                                               events = std::move(next);
                                               changed(events);
                                           });
                                           changed = nullptr; // the last list arrives before the outcome
                                           return outcome;
                                       });
        WorkerCall::whenAnswered(this, ended, [this, generation, requestID](DeveloperActivityScript::Run::Outcome outcome) {
            using Outcome = DeveloperActivityScript::Run::Outcome;
            if (generation != m_developerActivityGeneration || m_chat.activeChatRequestID != requestID)
                return;
            m_developerActivityScript.reset();
            if (outcome == Outcome::LaunchFailed || outcome == Outcome::ReadFailed)
                setDeveloperActivityPhase(developerActivityUnavailable);
        });
    });
}

void DeveloperController::continueDeveloperAfterTimeout(const ChatMessage &message)
{
    if (m_core.chatTurnIsRunning())
        return;
    m_chat.setDeveloperImagePath({});
    ensureDeveloperChatSession();
    // The chat's pipeline took the request when a new one runs.
    const std::optional<QUuid> before = m_chat.activeChatRequestID;
    m_chat.sendChatMessage(
        activeDeveloperChatSessionID(), true,
        QStringLiteral("Continue the previous Developer task from the current workspace state. Inspect the "
                                   "files and generated assets that already exist before changing anything. Preserve "
                                   "completed work, finish only what remains, and do not repeat successful external API "
                       "calls or recreate existing paid assets."),
        QString(), false);
    const bool taken = m_chat.activeChatRequestID && m_chat.activeChatRequestID != before;
    // The pipeline may refuse (maintenance, another long action, a mode switch): the card stays,
    // the only way on. Once it has taken the request the card goes.
    if (!taken)
        return;
    QList<ChatMessage> messages = developerChatMessages();
    messages.removeIf([&message](const ChatMessage &each) { return each.id == message.id; });
    setDeveloperChatMessages(messages);
}
