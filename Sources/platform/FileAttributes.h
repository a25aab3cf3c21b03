#pragma once

#include <QtCore/QString>

#include <optional>

#include <sys/types.h>

namespace platform {

// What the file system says of one item itself (lstat: a final symbolic link is not followed), and
// of the volume that holds a path. Same calls on macOS and Linux.
class FileAttributes
{
public:
    enum class Type { Regular, Directory, SymbolicLink, Socket, Fifo, Other };

    Type type = Type::Other;
    qint64 size = 0;            // logical length in bytes
    quint64 allocatedBytes = 0; // blocks allocated on disk (st_blocks × 512)
    uid_t owner = 0;            // owner's account id
    mode_t permissions = 0;     // mode & 07777
    qint64 modifiedSeconds = 0; // modification time, whole seconds since 1970
    long modifiedNanoseconds = 0;

    bool isRegularFile() const { return type == Type::Regular; }
    bool isDirectory() const { return type == Type::Directory; }
    bool isSymbolicLink() const { return type == Type::SymbolicLink; }

    // The modification time in seconds since 1 January 2001 00:00:00 UTC with fraction, the form
    // stored records keep. The one conversion of the nanosecond file time: a value written from it
    // compares equal with a later reading of an untouched file.
    double modifiedSinceReferenceDate() const;

    // The item at `path` itself; none when it cannot be read, with errno in `errorCode`.
    static std::optional<FileAttributes> read(const QString &path, int *errorCode = nullptr);
    // The same for a path as the file system's own bytes (a name need not be valid UTF-8).
    static std::optional<FileAttributes> readNative(const QByteArray &path, int *errorCode = nullptr);

    // Free bytes of the volume holding `path` that this user may use (statvfs); none, with the
    // system's reason in `error`, when the volume cannot be asked.
    static std::optional<quint64> volumeFreeBytes(const QString &path, QString *error = nullptr);

    // "<path>: <the system's words for errno>".
    static QString describeError(const QString &path, int errorCode);
};

} // namespace platform
