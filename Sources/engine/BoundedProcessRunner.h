#pragma once

#include "platform/ChildProcess.h"

#include <QtCore/QByteArray>

#include <optional>

// Collects what a started child writes, up to a deadline, and stops the child (its whole process
// group) when the deadline passes. Scheduled jobs, the task board and the developer workspace run
// their command lines through it. Blocks the calling thread; never call it on the main thread.
class BoundedProcessRunner
{
public:
    BoundedProcessRunner() = delete;

    struct Result
    {
        int exitCode = 0;     // the child's own status; 124 when the deadline passed
        QByteArray output;    // everything read, in order, also when the deadline passed
        bool timedOut = false; // the deadline passed (or reading failed) and the child was stopped

        friend bool operator==(const Result &, const Result &) = default;
    };

    // `child` is already started, with standard error merged into its output (a child started
    // with separate streams has its standard error appended after its output, so nothing is lost).
    // A limit below 1 second, or none, waits as long as the child runs. When the deadline passes,
    // or reading fails, the child is asked to terminate and killed 2 seconds later; the result is
    // then 124 with what it had written so far. A child that closes its output but keeps running
    // is stopped at the deadline too. A child that ends in time gives its own status, even 124.
    static Result collect(platform::ChildProcess &child, std::optional<int> timeoutSeconds);
};
