#pragma once

#include "engine/InstallerEngine.h"

#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

// One full `gateway status` for every screen that asks. A start of the real command line costs
// seconds of processor time, so at most one runs at a time for a gateway (a home and a search
// path), and every reader that asks while it runs, or soon after it answered, gets that answer.
// How recent an answer is counts from when it came (a run can take longer than the window on a
// busy machine, and its answer is news when it comes); which of two answers is newer counts by
// when each was asked, so an answer asked earlier never replaces one asked later. A run that hit
// its time limit is no verdict: it never replaces a healthy answer (the reader gets the healthy
// one, and the next read runs again), and it tells its readers that the gateway did not answer,
// never that it is down. Beside full answers it keeps the last verdict of a chat turn (a turn that
// reached the gateway, or one that failed because it was down), so that a turn soon after a
// healthy answer is sent at once.
//
// Whatever starts, stops, restarts, installs or removes the gateway forgets every answer, when it
// begins and when it ends (Change), so that a reader afterwards gets an answer asked afterwards.
//
// Thread-safe: reads block their caller while a status runs, so they are made on workers; the
// quick questions (latest answer, recent health) are fine on the main thread.
class GatewayStatusService
{
public:
    using Clock = std::chrono::steady_clock;
    using Run = std::function<ShellResult()>;

    struct Answer
    {
        ShellResult result;
        Clock::time_point askedAt;
        Clock::time_point answeredAt;
        bool healthy = false;
        bool timedOut = false; // the run was ended by its time limit: the gateway did not answer
        // The gateway's own probe said it is ready: no status ran for this answer, and `result` is
        // the last full status of this gateway, if any, for what only the status knows (its service).
        bool probed = false;
    };

    // How long, from when it came, an answer serves the screens that ask after it.
    static constexpr std::chrono::seconds sharingWindow{10};
    // How long a healthy answer lets a chat turn go without a status of its own.
    static constexpr std::chrono::seconds turnWindow{60};

    static GatewayStatusService &shared();

    // The gateway the current environment reaches: the home folder and the search path.
    static QString currentKey();

    // An answer asked at or after `notBefore`: the stored one, the one of the run under way, or a
    // run of `run` on this thread. Blocks while a status runs; never call it on the UI thread.
    Answer read(const QString &key, Clock::time_point notBefore, const Run &run);
    // A recent answer: the stored one when it came within the sharing window, else the one of the
    // run under way, else a run of `run` on this thread. Blocks like read.
    Answer readRecent(const QString &key, const Run &run);

    // Whether the gateway `engine` reaches answers, as every screen shows it: the gateway's own
    // probe (GatewayProbe) when it says ready, asked at or after `notBefore`; otherwise the full
    // status through `read`, with the command line and output every status screen has always used.
    static Answer status(const InstallerEngine &engine, Clock::time_point notBefore);
    // A recent answer (the shared probe, else readRecent), as a screen that only shows the
    // gateway's state wants it.
    static Answer status(const InstallerEngine &engine);
    static Answer freshStatus(const InstallerEngine &engine) { return status(engine, Clock::now()); }
    // The full status command, for what only it knows (the service, its versions, the audit), shared
    // like `status` but never answered by the probe.
    static Answer fullStatus(const InstallerEngine &engine, Clock::time_point notBefore);
    static Answer fullStatus(const InstallerEngine &engine);
    // What only the status knows (the service, its versions, the configuration audit), read for
    // the screens on a worker: shared like fullStatus (a run under way, or an answer that came
    // within the sharing window, serves), so the window never waits for it and a screen that asks
    // soon after runs nothing. When the probe says the gateway answers, this answer never says
    // otherwise: it only tells what the screens show of the service. With `onlyWhenUnknown`, it
    // reads nothing when a full status is already known (once per start, and again after a change
    // to the gateway forgot it).
    static QFuture<void> readServiceFacts(bool onlyWhenUnknown);
    // How long one status may run. A start of the tool on a busy machine takes a minute and more;
    // one that runs out of it says only that the gateway did not answer in time.
    static constexpr int statusLimitSeconds = 150;

    std::optional<Answer> latest(const QString &key) const;

    // A chat turn asked at `askedAt` reached a healthy gateway, or failed because it was down.
    void noteTurn(const QString &key, Clock::time_point askedAt, bool healthy);
    // Whether the newest verdict (a status or a turn) is healthy and was asked within `within`.
    bool recentlyHealthy(const QString &key, std::chrono::milliseconds within = turnWindow) const;

    // How many runs this service started (for the tests that count tool starts).
    int runsStarted() const;
    // The sharing window of this service; tests shorten it to meet a run slower than it.
    void setSharingWindow(std::chrono::milliseconds window);
    // Forgets every answer; a run under way then answers only the readers already waiting for it.
    void clear();

    // Whether a command (the tool's arguments, or a shell line that runs the tool) may start, stop,
    // restart, install or remove the gateway: a service command, or the doctor's repair, which
    // reinstalls and restarts a service it finds wanting.
    static bool changesGateway(const QString &command);

    // What an action that changes the gateway meant to do: a stop (or a removal) leaves no gateway
    // of ours running; a start, restart or install leaves one starting; anything else may do either.
    enum class Intent { Unknown, Start, Stop };
    static Intent intentOf(const QString &command);

    // An action that changed the gateway has ended: when, and what it meant to do.
    struct ChangeEnded
    {
        Clock::time_point at;
        Intent intent = Intent::Unknown;
    };
    // Told of every change that ends, on the thread that ran it; the one gateway state the screens
    // read listens here, so that whatever changed the gateway (any screen, any room) is shown at
    // once. Returns a key for removeChangeListener.
    using ChangeListener = std::function<void(const ChangeEnded &)>;
    int addChangeListener(ChangeListener listener);
    void removeChangeListener(int key);

    // Held around an action that may change the gateway: the shared answers are forgotten as it
    // begins and again as it ends, however it ends, and its end is told to the listeners. With
    // `changes` false it does nothing.
    class Change
    {
    public:
        explicit Change(bool changes = true, Intent intent = Intent::Unknown);
        ~Change();
        Change(const Change &) = delete;
        Change &operator=(const Change &) = delete;

    private:
        bool m_changes;
        Intent m_intent;
    };

private:
    struct Verdict
    {
        Clock::time_point askedAt;
        bool healthy = false;
    };
    struct Gateway
    {
        std::optional<Answer> stored;
        std::optional<Verdict> verdict;
        bool running = false;
        Clock::time_point runningSince;
        quint64 finishedRuns = 0;
        std::optional<Answer> lastOutcome; // what the readers of the last finished run get
    };

    void storeVerdict(Gateway &gateway, Verdict verdict);
    // A probe that said ready, as an answer, with the last full status for the service's facts.
    Answer probedAnswer(const QString &key, Clock::time_point askedAt);
    // What read and readRecent share: a stored answer asked at or after `askedSince` that came at
    // or after `answeredSince` serves; a run under way serves when it started at or after
    // `askedSince`.
    Answer read(const QString &key, Clock::time_point askedSince, Clock::time_point answeredSince, const Run &run);

    void announceChangeEnded(const ChangeEnded &ended);

    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    QHash<int, ChangeListener> m_changeListeners;
    int m_nextListenerKey = 0;
    QHash<QString, Gateway> m_gateways;
    int m_runsStarted = 0;
    Clock::time_point m_forgottenAt;
    std::chrono::milliseconds m_sharingWindow = sharingWindow;
};
