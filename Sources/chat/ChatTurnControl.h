#pragma once

#include "chat/ChatController.h"

#include <atomic>
#include <mutex>

// What Stop reaches of a running turn: a flag its worker reads before every run, retry,
// diagnostic and repair, and the process running now. A process that starts after Stop is ended
// at once.
struct ChatController::ChatTurnControl
{
    std::atomic<bool> stopped = false;
    // Set when the chat controller goes away.
    std::shared_ptr<const std::atomic<bool>> chatEnded;

    void stop()
    {
        stopped = true;
        std::lock_guard lock(mutex);
        if (process)
            process->terminate();
    }
    void attach(const std::shared_ptr<ChatProcessHandle> &handle)
    {
        std::lock_guard lock(mutex);
        process = handle;
        if (stopped)
            handle->terminate();
    }

private:
    std::mutex mutex;
    std::shared_ptr<ChatProcessHandle> process;
};
