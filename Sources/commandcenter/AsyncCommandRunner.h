#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

class QThreadPool;

// Runs one command line in a fresh login shell behind the engine's shell prefix and hands its
// output (standard error merged, in the order written) to the caller one line at a time while it
// runs, then its exit code. run() returns as soon as the command has started.
//
// Where no service manager exists, the gateway's service commands (`openclaw gateway start`, `stop`,
// `restart`, `install`) go to the gateway Quillmere supervises instead, which answers in the real
// tool's shapes; their lines and exit code reach the same callbacks.
//
// No time limit and no cancellation: a command runs until it ends, also when the runner is gone.
class AsyncCommandRunner
{
public:
    using OutputHandler = std::function<void(const QString &line)>;
    using CompletionHandler = std::function<void(int exitCode)>;

    // `onOutput` gets every non-empty line, in order, each whole; `onComplete` follows exactly once,
    // after the last line. Both run on a worker thread. A command that cannot be started gives one
    // "Error: <reason>" line and -1, both on the calling thread before run() returns.
    void run(const QString &command, OutputHandler onOutput, CompletionHandler onComplete) const;

    // The threads the runs read their commands on; a run holds one for as long as its command runs.
    static QThreadPool &pool();

    // The gateway command arguments a command line stands for, when it is one of the service
    // commands the supervised gateway takes over ("gateway stop --force" for
    // "openclaw gateway stop --force"); none for anything else.
    static std::optional<QString> serviceCommandArguments(const QString &command);
};
