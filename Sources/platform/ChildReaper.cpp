#include "platform/ChildReaper.h"

#include "platform/FileSystem.h"
#include "platform/ProcessIdentity.h"

#include <QtCore/QDir>
#include <QtCore/QSet>

#include <cerrno>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

namespace platform {
namespace {

using namespace std::chrono_literals;

struct ReaperState
{
    std::mutex starting;  // held across a runner's spawn and its note
    std::mutex mutex;     // guards the sets
    QSet<pid_t> owned;    // a runner reaps these
    QSet<pid_t> kept;     // meant to outlive the window
    // Adopted orphans of OpenClaw seen alive. Only these (and the kept) are ever reaped here: any
    // other child (a helper a library started and waits for itself) is left to whoever started it.
    QSet<pid_t> adopted;
    QString procRoot = QStringLiteral("/proc");
    bool adopting = false;
};

ReaperState &reaperState()
{
    static ReaperState *const state = new ReaperState; // used by threads until the very end
    return *state;
}

struct ChildOfOurs
{
    pid_t pid = -1;
    pid_t group = -1;
    bool ended = false; // a zombie
};

// Our direct children as /proc tells them.
std::vector<ChildOfOurs> reaperChildren(const QString &procRoot)
{
    std::vector<ChildOfOurs> children;
    const pid_t self = ::getpid();
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLongLong(&number));
        if (!number || pid <= 1)
            continue;
        const auto stat = FileSystem::readRegularFile(procRoot + QLatin1Char('/') + entry + QStringLiteral("/stat"), 4096);
        if (!stat)
            continue;
        // "state ppid pgrp …" after the command name.
        const QList<QByteArray> fields = ProcessIdentity::statFieldsAfterCommand(*stat);
        if (fields.size() < 3 || fields.at(1).toLongLong() != self)
            continue;
        children.push_back({pid, pid_t(fields.at(2).toLongLong()), fields.at(0) == "Z" || fields.at(0) == "X"});
    }
    return children;
}

bool reaperBelongsToOpenClaw(const QString &procRoot, pid_t pid)
{
    const auto commandLine = FileSystem::readRegularFile(
        procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/cmdline"), 64 * 1024);
    return commandLine && commandLine->toLower().contains("openclaw");
}

// One walk over our children, with the locks held: notes the adopted orphans of OpenClaw that run,
// reaps those of them (and of the kept) that ended, and returns those that still run.
std::vector<ChildOfOurs> reaperWalk(ReaperState &state)
{
    std::vector<ChildOfOurs> orphans;
    for (const ChildOfOurs &child : reaperChildren(state.procRoot)) {
        if (state.owned.contains(child.pid))
            continue;
        if (child.ended) {
            if (state.adopted.contains(child.pid) || state.kept.contains(child.pid)) {
                ProcessIdentity::collectIfEnded(child.pid);
                state.adopted.remove(child.pid);
                state.kept.remove(child.pid);
            }
        } else if (!state.kept.contains(child.pid)
                   && (state.adopted.contains(child.pid) || reaperBelongsToOpenClaw(state.procRoot, child.pid))) {
            state.adopted.insert(child.pid);
            orphans.push_back(child);
        }
    }
    return orphans;
}

std::vector<ChildOfOurs> reaperOpenClawOrphans()
{
    ReaperState &state = reaperState();
    const std::lock_guard<std::mutex> starting(state.starting);
    const std::lock_guard<std::mutex> lock(state.mutex);
    return reaperWalk(state);
}

void reaperSignal(const ChildOfOurs &orphan, int signal)
{
    // One that leads a group of its own takes what it started there with it.
    if (orphan.group == orphan.pid)
        ::kill(-orphan.pid, signal);
    else
        ::kill(orphan.pid, signal);
}

} // namespace

bool ChildReaper::adoptOrphans()
{
#if defined(Q_OS_LINUX)
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0)
        return false;
    const std::lock_guard<std::mutex> lock(reaperState().mutex);
    reaperState().adopting = true;
    return true;
#else
    return false;
#endif
}

std::unique_lock<std::mutex> ChildReaper::startingChild()
{
    return std::unique_lock<std::mutex>(reaperState().starting);
}

void ChildReaper::own(pid_t pid)
{
    const std::lock_guard<std::mutex> lock(reaperState().mutex);
    reaperState().owned.insert(pid);
}

void ChildReaper::released(pid_t pid)
{
    const std::lock_guard<std::mutex> lock(reaperState().mutex);
    reaperState().owned.remove(pid);
}

void ChildReaper::keep(pid_t pid)
{
    const std::lock_guard<std::mutex> lock(reaperState().mutex);
    reaperState().owned.remove(pid);
    reaperState().kept.insert(pid);
}

void ChildReaper::reapEnded()
{
    ReaperState &state = reaperState();
    const std::lock_guard<std::mutex> starting(state.starting);
    const std::lock_guard<std::mutex> lock(state.mutex);
    for (auto it = state.kept.begin(); it != state.kept.end();) {
        int status = 0;
        pid_t result = -1;
        while ((result = ::waitpid(*it, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        // Collected now, or by someone else before (ECHILD): no longer ours to keep.
        it = result == 0 ? std::next(it) : state.kept.erase(it);
    }
    // Orphans are ours only where we adopt them; only then is /proc walked.
    if (state.adopting)
        reaperWalk(state);
}

void ChildReaper::endOrphansAtQuit(std::chrono::milliseconds within)
{
    {
        const std::lock_guard<std::mutex> lock(reaperState().mutex);
        if (!reaperState().adopting)
            return;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto killFrom = started + within / 2;
    const auto until = started + within;
    QSet<pid_t> asked;
    for (;;) {
        const std::vector<ChildOfOurs> orphans = reaperOpenClawOrphans();
        const auto now = std::chrono::steady_clock::now();
        if (orphans.empty() || now >= until)
            return;
        for (const ChildOfOurs &orphan : orphans) {
            if (now >= killFrom) {
                reaperSignal(orphan, SIGKILL);
            } else if (!asked.contains(orphan.pid)) {
                reaperSignal(orphan, SIGTERM);
                asked.insert(orphan.pid);
            }
        }
        std::this_thread::sleep_for(20ms);
    }
}

bool ChildReaper::isAdoptedOpenClawOrphan(pid_t pid)
{
    for (const ChildOfOurs &orphan : reaperOpenClawOrphans()) {
        if (orphan.pid == pid)
            return true;
    }
    return false;
}

void ChildReaper::setProcRootForTesting(const QString &root)
{
    const std::lock_guard<std::mutex> lock(reaperState().mutex);
    reaperState().procRoot = root;
}

} // namespace platform
