#pragma once

#include <QtCore/QString>

#include <chrono>
#include <mutex>

#include <sys/types.h>

namespace platform {

// What our commands leave behind. A tool may start a process in a session of its own (OpenClaw's
// `models status` does) and end before it: on Linux this process then becomes that orphan's parent
// (the children's subreaper), so that it is reaped when it ends and ended when the application quits,
// instead of living on under init. Where the system has no such thing (macOS) every call does nothing.
//
// Our own children are of three kinds: a runner's (ChildProcess, which reaps it itself), one kept to
// outlive the window (the supervised gateway, a hand-over), and adopted orphans. Only adopted
// orphans that belong to OpenClaw are ever signalled; nothing that is not our descendant (a gateway
// started by hand) ever is.
class ChildReaper
{
public:
    // Makes this process the subreaper of its descendants. False where the system cannot.
    static bool adoptOrphans();

    // Held while a runner starts a child and until it has noted it (owned or kept), so that a scan
    // never takes a child that is being started for an orphan.
    static std::unique_lock<std::mutex> startingChild();
    // A runner's child: the runner reaps it; `released` once it has (or let it go).
    static void own(pid_t pid);
    static void released(pid_t pid);
    // A child meant to outlive the window: reaped when it ends, never signalled at quit.
    static void keep(pid_t pid);

    // Reaps the kept children and the adopted orphans of OpenClaw (seen alive before) that ended,
    // and notes the orphans of OpenClaw that run; any other child is left to whoever started it.
    // Cheap (one walk of /proc where orphans are adopted); safe on any thread.
    static void reapEnded();

    // At quit: asks the adopted orphans that belong to OpenClaw (and what they started in their own
    // group) to end, kills what is left half-way through `within`, and reaps them. Orphans adopted
    // meanwhile (a command's child whose parent was ended at quit) are taken too.
    static void endOrphansAtQuit(std::chrono::milliseconds within);

    // For the tests: whether `pid` is an adopted orphan of this process that belongs to OpenClaw.
    static bool isAdoptedOpenClawOrphan(pid_t pid);
    // The procfs root the scans read (tests may point it elsewhere); "/proc" by default.
    static void setProcRootForTesting(const QString &root);
};

} // namespace platform
