#include "engine/BoundedProcessRunner.h"

#include <chrono>

using platform::ChildProcess;

BoundedProcessRunner::Result BoundedProcessRunner::collect(ChildProcess &child, std::optional<int> timeoutSeconds)
{
    ChildProcess::CollectOptions options;
    if (timeoutSeconds && *timeoutSeconds >= 1)
        options.timeout = std::chrono::seconds(*timeoutSeconds);

    const ChildProcess::Collected collected = child.collect(options);
    // Output that cannot be trusted to be whole never passes for a finished run.
    const bool stopped = collected.timedOut || collected.readFailed || collected.endedAtQuit;
    return {stopped ? 124 : collected.exitStatus, collected.output + collected.errors, stopped};
}
