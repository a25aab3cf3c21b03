#pragma once

#include "engine/InstallerEngine.h"
#include "platform/WorkerCall.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <utility>

// The one way the state object's OpenClaw administration actions (agents, skills, channels) run.
// On the main thread an action tests its busy marker, sets it and its status, and calls start();
// the work runs on a worker with an engine of its own, its command lines one after the other
// through run(); the result comes back to the main thread, where the action clears its marker and
// applies it.
namespace OpenClawAction {

// Time limits, in seconds, of the commands: listings and searches, changes to agents (add,
// set-identity, delete), installs. One set for the process; tests shorten them. Every start of the
// tool loads its plugins first: some 15 s of a loaded two-core machine, and several times that
// when other starts share it, so even a listing is given two minutes.
struct Limits
{
    int listing = 120;
    int agentChange = 120;
    int install = 300;
};
Limits &limits();

// Runs `work(engine)` on a worker of the global pool with a fresh InstallerEngine; `apply` gets
// its result on `receiver`'s thread, never after the receiver is gone.
template <typename Work, typename Apply>
void start(QObject *receiver, Work &&work, Apply &&apply)
{
    auto future = WorkerCall::start(*QThreadPool::globalInstance(), [work = std::forward<Work>(work)]() mutable {
        InstallerEngine engine;
        return work(engine);
    });
    WorkerCall::whenAnswered(receiver, future, std::forward<Apply>(apply));
}

// Runs one command line in the login shell behind the profile guard, standard errors joined,
// under `limitSeconds`. A limit that passes ends the whole process group and gives the runner's
// failure (124 with its text). The output is trimmed and not yet redacted. Blocks.
ShellResult run(const QString &command, int limitSeconds);

// A text for a status or a log: secrets masked.
QString shown(const QString &text);

// The activity log with one more line: the first line bare, every later one after "\n".
QString appendedLine(const QString &log, const QString &line);

} // namespace OpenClawAction
