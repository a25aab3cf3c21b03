#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace platform {

// File operations with the guarantees the application's data needs: secrets and configuration are
// never visible with a wider mode than intended, and a file is either its old or its new content.
class FileSystem
{
public:
    // Which file a path named when it was read: a file replaced since then has another identity.
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };

    // Replaces `path` with `contents` atomically: a temporary file beside it is created with `mode`
    // before a byte is written (and never inherited by a child process), filled, flushed to disk and
    // renamed over the target. Missing parent folders are created 0700. `beforeReplace`, when given,
    // runs just before the rename; when it says no, the temporary file is removed and the target
    // is left as it is. On failure the target is untouched and `error` says why.
    static bool writeFileAtomically(const QString &path, const QByteArray &contents, mode_t mode = 0600,
                                    QString *error = nullptr, const std::function<bool()> &beforeReplace = {});

    // Creates a new file (never over anything, a link included) with `mode` before a byte is
    // written, fills it and flushes it to disk. A partial file is removed; `error` says why.
    static bool createFile(const QString &path, const QByteArray &contents, mode_t mode = 0600, QString *error = nullptr);

    // Creates the folder with `mode` and any missing parents on the way: a parent that is one of
    // the user's shared folders or above one (Paths::isSharedFolder: ~/.local, ~/.config, ~/.cache…)
    // 0755, any other with `mode` too. The umask may narrow a mode, never widen it: under umask 000
    // no folder is made writable by others. Existing folders keep their mode. The program makes
    // its folders here, never with QDir::mkpath, which takes the umask's modes.
    static bool makeDirectory(const QString &path, mode_t mode, QString *error = nullptr);
    // The same with mode 0700: a folder of the program's own.
    static bool makePrivateDirectory(const QString &path, QString *error = nullptr);
    // The same, and an existing folder is made private (0700) too.
    static bool makeOwnerOnlyDirectory(const QString &path, QString *error = nullptr);

    // The canonical path with every symbolic link resolved; none when the path does not exist.
    static std::optional<QString> realPath(const QString &path);
    // Which file or folder the path names, links followed: two names of one folder (through a
    // link to it, or to a folder above it) have one identity. None when nothing is there.
    static std::optional<Identity> identity(const QString &path);

    struct LinkStatus
    {
        bool isSymbolicLink = false;
        bool isDirectory = false;
        bool isRegularFile = false;
        mode_t mode = 0; // permission bits
        qint64 size = 0;
        uid_t owner = 0;
    };
    // What lstat says of the path itself (a symbolic link is not followed); none when nothing is there.
    static std::optional<LinkStatus> linkStatus(const QString &path);

    // The contents of a regular file (links followed) of at most `limit` bytes. A FIFO or a device in
    // its place would block or never end, so anything else is refused, as is a larger file; `error`
    // then says why (the system's words for a missing or unreadable file).
    // The file is opened without waiting and judged by what was opened, so a FIFO put in its place
    // at any moment cannot block the reader. `identity` receives the file's identity.
    static std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit, QString *error = nullptr,
                                                     Identity *identity = nullptr);

    // The text of a regular file of at most `limit` bytes, read as readRegularFile reads it; none
    // when it cannot be read or is not valid UTF-8.
    static std::optional<QString> readTextFile(const QString &path, qint64 limit);

    // Renames `from` (a file, a folder or a link itself) to `to` in one step, never over anything
    // already at `to`: then it fails with `alreadyExists` set, and nothing moved. Never copies, so a
    // move across volumes fails too. `error` says why.
    static bool moveWithoutReplacing(const QString &from, const QString &to, QString *error = nullptr,
                                     bool *alreadyExists = nullptr);

    // Exchanges the two entries (files, folders or links themselves) in one atomic rename: each path
    // then names what the other named. Nothing is copied; a file system that cannot exchange, or two
    // volumes, refuse. Returns 0, or the error number (nothing changed).
    static int exchange(const QString &first, const QString &second);

    // A regular file (after following links) that this user may execute.
    static bool isExecutableFile(const QString &path);
};

} // namespace platform
