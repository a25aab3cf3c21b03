/*
 * Walks a state folder once and turns it into an Inventory: two lists of the same items, a byte
 * total and a count of skipped sockets. The folder is resolved before the walk, so the prefix cut
 * from each item is the real path. The space estimates are worked out from the finished Inventory,
 * and problems reach the caller as MaintenanceError.
 */
#include "maintenance/OpenClawOfflineBackup.h"

#include "maintenance/MaintenanceError.h"
#include "platform/DirectoryWalker.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

quint64 OpenClawOfflineBackup::Inventory::backupBytes() const
{
    // With 10,000,000,000 bytes in 1,000 entries this is 10,000,000,000 + 500,000,000 + 4,096,000
    // = 10,504,096,000. An empty state still counts ".", which gives 4,096.
    return bytes + bytes / 20 + 4096ULL * quint64(entries.size());
}

quint64 OpenClawOfflineBackup::Inventory::requiredFreeBytes() const
{
    return backupBytes() + updateReserve;
}

QString OpenClawOfflineBackup::canonicalDirectory(const QString &path)
{
    const std::optional<QString> resolved = platform::FileSystem::realPath(path);
    // The message is built from errno, so no call that could change it may come between realPath()
    // and this line.
    if (!resolved)
        throw MaintenanceError(platform::FileAttributes::describeError(path, errno));
    const QString canonical = *resolved;
    int errorCode = 0;
    const std::optional<platform::FileAttributes> attributes = platform::FileAttributes::read(canonical, &errorCode);
    if (!attributes)
        throw MaintenanceError(platform::FileAttributes::describeError(canonical, errorCode));
    if (!attributes->isDirectory())
        throw MaintenanceError(QStringLiteral("Recovery backup requires a directory: ") + canonical);
    return canonical;
}

OpenClawOfflineBackup::Inventory OpenClawOfflineBackup::inventory(const QString &state)
{
    const QString root = canonicalDirectory(state);
    // "/" itself is a folder whose children begin with "/" alone.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');

    // The byte names need a prefix length of their own: "/é/" is 3 characters as text but 4 bytes
    // in UTF-8.
    const QByteArray nativePrefix = QFile::encodeName(prefix);
    Inventory result;
    result.entries.append(QStringLiteral("."));
    std::optional<MaintenanceError> failure;
    bool unreadable = false;
    const std::optional<QString> walkError = platform::DirectoryWalker::walk(root, [&](const auto &entry) {
        // Records the failure and returns false to end the walk; the exception is thrown only once
        // the walker has returned.
        auto stop = [&](const QString &message) {
            failure.emplace(message);
            return false;
        };
        if (!entry.path.startsWith(prefix))
            return stop(QStringLiteral("Unexpected path in the recovery backup inventory: ") + entry.path
                        + QStringLiteral(" (state: ") + root + QStringLiteral(")."));
        // Without its attributes an item has no known type: nothing says what the backup would hold.
        if (!entry.attributes)
            return stop(QStringLiteral("Could not read file type: ") + entry.path + QLatin1Char('\n')
                        + QString::fromLocal8Bit(std::strerror(entry.errorCode)));
        switch (entry.attributes->type) {
        case platform::FileAttributes::Type::Socket:
            // Returns before the appends below, so a socket enters neither list and adds no bytes.
            ++result.skippedSockets;
            return true;
        case platform::FileAttributes::Type::Regular:
            // A file with two hard links is met under both names and its size added twice, so the
            // total may be too high but not too low for it.
            result.bytes += quint64(entry.attributes->size);
            break;
        case platform::FileAttributes::Type::Directory:
        case platform::FileAttributes::Type::SymbolicLink:
            break;
        case platform::FileAttributes::Type::Fifo:
        case platform::FileAttributes::Type::Other:
            return stop(QStringLiteral("Unsupported file type in recovery backup: ") + entry.path);
        }
        // With the prefix "/a/state/", the item "/a/state/x/y" becomes "./x/y" in both lists.
        result.entries.append(QStringLiteral("./") + entry.path.mid(prefix.size()));
        result.members.append("./" + entry.nativePath.mid(nativePrefix.size()));
        return true;
    }, &unreadable);
    // Checked first, because it names the exact item that stopped the walk.
    if (failure)
        throw *failure;
    // Relies on the walker returning a message whenever it sets `unreadable`.
    if (unreadable)
        throw MaintenanceError(QStringLiteral("Could not inspect the OpenClaw state for backup.\n") + *walkError);
    if (walkError)
        throw MaintenanceError(QStringLiteral("Could not read the complete OpenClaw state.\n") + *walkError);
    // Sorting makes the result independent of the walk's order. The lists are sorted by different
    // rules, so the same index need not mean the same item in both.
    std::sort(result.entries.begin(), result.entries.end());
    std::sort(result.members.begin(), result.members.end());
    result.members.prepend(".");
    return result;
}

quint64 OpenClawOfflineBackup::availableBytes(const QString &path)
{
    QString error;
    const std::optional<quint64> free = platform::FileAttributes::volumeFreeBytes(path, &error);
    // Unknown free space is an error, not 0, which would read as a full disk.
    if (!free)
        throw MaintenanceError(QStringLiteral("Could not check free disk space for the recovery backup.\n") + error);
    return *free;
}
