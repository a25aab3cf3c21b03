#pragma once

#include "engine/InstallerEngine.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// Measures an OpenClaw state folder before anything is backed up or repaired: what an offline
// backup would hold, how many bytes, and how much free space the backup and the update need.
// Holds no state; every operation blocks and reads the disk, so callers run it on a worker.
class OpenClawOfflineBackup
{
public:
    // Free space an update needs beyond its backup.
    static constexpr quint64 updateReserve = 2'147'483'648ULL;

    struct Inventory
    {
        // "." first, then "./" + the path of every item below the state folder, in text order.
        QStringList entries;
        // The same items as the file system names them ("." first, then in byte order): what the
        // archive is given, so that a name that is not valid UTF-8 is archived as it is.
        QList<QByteArray> members;
        // Total size of the regular files listed.
        quint64 bytes = 0;
        // Sockets found and left out.
        int skippedSockets = 0;

        // What the archive may take: the bytes, a twentieth more, and 4,096 per entry.
        quint64 backupBytes() const;
        // The backup plus the update reserve: the free space a repair demands.
        quint64 requiredFreeBytes() const;

        friend bool operator==(const Inventory &, const Inventory &) = default;
    };

    // Everything below the state folder, links resolved in its own path: regular files, folders and
    // links (listed as themselves, never followed); sockets are counted and left out; a named pipe,
    // a device or anything else stops the inventory. Throws MaintenanceError.
    static Inventory inventory(const QString &state);

    // Free bytes of the volume holding `path`. Throws MaintenanceError.
    static quint64 availableBytes(const QString &path);

    using Run = std::function<ShellResult(const QString &commandLine)>;
    using Report = std::function<void(const QString &line)>;
    using FreeBytes = std::function<quint64(const QString &path)>;

    // Writes a gzip-compressed tar of exactly the inventory of `state` (links kept as links, no
    // extended attributes or ACLs), read back once, then moved to `archive` with mode 0600. The
    // archive must lie outside the state folder, and nothing is overwritten. On failure no new file
    // is left (the message names a partial archive whose removal failed). Throws MaintenanceError.
    static void create(const QString &state, const QString &archive, const Run &run, const Report &report,
                       const FreeBytes &freeBytes = availableBytes);

    // "12.3 GB": bytes in decimal gigabytes with one decimal.
    static QString gigabytes(quint64 bytes);

private:
    // The folder with every link, "." and ".." resolved; throws when it is missing or not a folder.
    static QString canonicalDirectory(const QString &path);
};
