/*
 * Takes a snapshot of one file system item with a single lstat call, so the values do not follow
 * later changes to the file. The QString form encodes the path and hands it to the byte form,
 * which does the work. Free space is a separate statvfs query on the volume.
 */
#include "platform/FileAttributes.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace platform {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, both UTC.
constexpr qint64 referenceDateOffsetSeconds = 978'307'200;

// The tests compare the whole type field of the mode, so at most one matches and their order does
// not matter. Device nodes end as Other.
FileAttributes::Type typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileAttributes::Type::Regular;
    if (S_ISDIR(mode))
        return FileAttributes::Type::Directory;
    if (S_ISLNK(mode))
        return FileAttributes::Type::SymbolicLink;
    if (S_ISSOCK(mode))
        return FileAttributes::Type::Socket;
    if (S_ISFIFO(mode))
        return FileAttributes::Type::Fifo;
    return FileAttributes::Type::Other;
}

} // namespace

double FileAttributes::modifiedSinceReferenceDate() const
{
    // The offset is subtracted as integers, before rounding to double can cost precision. For
    // example, 978307201 s and 500000000 ns give 1.0 + 0.5 = 1.5; times before 2001 come out
    // negative.
    return double(modifiedSeconds - referenceDateOffsetSeconds) + double(modifiedNanoseconds) / 1e9;
}

std::optional<FileAttributes> FileAttributes::read(const QString &path, int *errorCode)
{
    return readNative(QFile::encodeName(path), errorCode);
}

std::optional<FileAttributes> FileAttributes::readNative(const QByteArray &path, int *errorCode)
{
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0) {
        if (errorCode)
            *errorCode = errno;
        return std::nullopt;
    }
    FileAttributes attributes;
    attributes.type = typeOf(info.st_mode);
    attributes.size = qint64(info.st_size);
    // Can be less than the size for a sparse file.
    attributes.allocatedBytes = quint64(info.st_blocks) * 512;
    attributes.owner = info.st_uid;
    attributes.permissions = info.st_mode & 07777;
#if defined(__APPLE__)
    attributes.modifiedSeconds = qint64(info.st_mtimespec.tv_sec);
    attributes.modifiedNanoseconds = long(info.st_mtimespec.tv_nsec);
#else
    attributes.modifiedSeconds = qint64(info.st_mtim.tv_sec);
    attributes.modifiedNanoseconds = long(info.st_mtim.tv_nsec);
#endif
    return attributes;
}

std::optional<quint64> FileAttributes::volumeFreeBytes(const QString &path, QString *error)
{
    struct statvfs volume = {};
    if (::statvfs(QFile::encodeName(path).constData(), &volume) != 0) {
        if (error)
            *error = describeError(path, errno);
        return std::nullopt;
    }
    // f_bavail leaves out blocks reserved for the superuser and counts in units of f_frsize. Both
    // are widened first so the product is computed in 64 bits.
    return quint64(volume.f_bavail) * quint64(volume.f_frsize);
}

QString FileAttributes::describeError(const QString &path, int errorCode)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errorCode));
}

} // namespace platform
