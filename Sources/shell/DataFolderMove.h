#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>

// Builds before the XDG data folder kept the application's data on Linux in the macOS folder
// (~/Library/Application Support/Quillmere). The first start of this build moves it into the data
// folder, once, while it holds that folder's single-instance lock (a second start of this build
// waits on that lock) and the earlier folder's lock (an earlier build that still runs holds that
// one: the move then waits for a later start).
//
// Each entry moves by a rename where both folders are on one file system, else it is copied beside
// its destination under a hidden name, renamed into place once whole, and only then is the
// original removed, so a start killed at any point loses nothing and the next one finishes: a name
// found in both folders with the same contents is a finished copy whose original is removed; a
// name found in both with different contents is never overwritten, and the earlier build's entry
// is kept aside as "<name>.earlier-build". Modes and modification times are kept.
//
// A large folder across file systems may take minutes, and a start may end half-way: each file of
// a copy is written under a scratch name, compared with its original and only then given its name,
// so the next start keeps what is there under its name (while its size, mode and modification
// time are its original's) and copies only the rest.
//
// The gateway service definitions that name the earlier folder (the supervised gateway's own and
// a systemd user unit run by our Node) are rewritten to name the moved folder.
class DataFolderMove
{
public:
    struct Outcome
    {
        QStringList log;          // what was done and what was left; empty when there was nothing to do
        bool earlierHeld = false; // another process holds the earlier folder's lock: nothing moved
        bool stopped = false;     // `stop` was set: the move ended between two files, to go on at the next start
    };
    // Whether there is an earlier folder to move: `from` is there, and is not `to` itself under
    // another name (a link from either to the other, or to a folder above one of them). One folder
    // under two names has nothing to move and one lock, which this start already holds.
    static bool isPending(const QString &from, const QString &to);
    // Moves `from` into `to`. Where one of them is inside the other, nothing moves. Once `stop` is
    // set the move ends as soon as it can, leaving what a start killed there would leave.
    static Outcome run(const QString &from, const QString &to, const QString &home,
                       const std::atomic<bool> *stop = nullptr);

    // What run() names a kept-aside entry.
    static QString asideName(const QString &name, int attempt);
};
