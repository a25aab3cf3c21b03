#pragma once

#include "platform/FileSystem.h"

#include <QtCore/QString>

#include <chrono>

// The OpenClaw tool's own lock on a file it rewrites (`openclaw config set` and the gateway take it
// for `openclaw.json`): a sidecar file "<name>.lock" in the file's folder (links in the folder's
// path resolved), created exclusively with mode 0600 and holding its owner: the process number,
// when it was taken, and the process's start time. Whoever holds it may read, change and replace
// the file; everyone else waits. A lock whose owner has certainly gone (no such process, or a
// later process with the same number), or one without an owner that is older than 30 seconds, is
// stale and is removed, under the tool's "<lock>.reclaim" folder, only if it is still the same
// file with the same bytes. One object holds the lock at most once; destroying it releases it.
// Blocks while it waits; never call it on the main thread.
class OpenClawFileLock
{
public:
    // Long enough for the tool to finish a write it has begun, short of a frozen wait.
    static constexpr std::chrono::milliseconds defaultPatience = std::chrono::seconds(30);

    explicit OpenClawFileLock(const QString &path);
    ~OpenClawFileLock();
    OpenClawFileLock(const OpenClawFileLock &) = delete;
    OpenClawFileLock &operator=(const OpenClawFileLock &) = delete;

    // Takes the lock, waiting up to `patience` for its holder to finish. False with `error` set
    // when it stays held, or cannot be made (a folder we may not write); nothing is changed then.
    bool acquire(std::chrono::milliseconds patience = defaultPatience, QString *error = nullptr);
    // Removes the lock file, if it is still the one this object made.
    void release();
    bool isHeld() const { return m_fd >= 0; }

    const QString &lockPath() const { return m_lockPath; }
    // "<folder, links resolved>/<name>.lock", as the tool names it.
    static QString lockPathFor(const QString &path);

private:
    // Removes the lock file when its owner has gone; true when it is gone (or changed) now.
    bool reclaimIfStale();
    // The owner payload of a lock made now by this process.
    static QByteArray ownerPayload();

    QString m_lockPath;
    int m_fd = -1;
    platform::FileSystem::Identity m_identity;
};
