#pragma once

#include <chrono>

class QThreadPool;

namespace platform {

// A thread pool of one part of the application, made on first use and kept for the process's life.
// When the application object goes, its queued work is dropped and its running work finishes while
// Qt still stands: work left running into the teardown of the process's statics would use objects
// already destroyed and crash the exit. Work that may never end (a command that follows a log) does
// not belong in such a pool.
QThreadPool &newOwnThreadPool(int maxThreadCount);

// Waits until every such pool has finished the work given to it so far, queued work included.
void waitForOwnThreadPools();
// The same, for at most `within`: false when some pool is still busy then.
bool waitForOwnThreadPools(std::chrono::milliseconds within);

} // namespace platform
