/*
 * Builds the recovery archive under a temporary name and gives it its final name only after it has
 * been read back. create() checks paths and free space before it writes anything, then writes a
 * member list for tar, runs tar through the caller's callback, verifies the result and renames it.
 * The helper files lie beside the archive; the list is removed however the function ends, and a
 * partial archive when a MaintenanceError stops the work.
 */
#include "maintenance/OpenClawOfflineBackup.h"

#include "maintenance/MaintenanceError.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What keeps file metadata out of the archive. The system tar of macOS knows its own metadata files
// and file flags; GNU tar refuses those switches, and has SELinux contexts instead.
QString offlineBackupTarMetadataFlags()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("--no-mac-metadata --no-xattrs --no-acls --no-fflags");
#else
    return QStringLiteral("--no-xattrs --no-acls --no-selinux");
#endif
}

bool offlineBackupPathExists(const QString &path)
{
    return platform::FileSystem::linkStatus(path).has_value();
}

// The NUL-terminated member list, created 0600 before a byte is written, never over anything.
bool writeOfflineBackupMemberList(const QString &path, const QList<QByteArray> &members)
{
    QByteArray bytes;
    // Each name, the last included, ends in NUL as tar's --null expects, so a newline inside a
    // file name does not split it in two.
    for (const QByteArray &member : members)
        bytes += member + '\0';
    return platform::FileSystem::createFile(path, bytes, 0600);
}

} // namespace

QString OpenClawOfflineBackup::gigabytes(quint64 bytes)
{
    // Rounded for display only: 2,252,341,248 bytes give "2.3 GB", and anything below about 50 MB
    // shows as "0.0 GB".
    return QString::asprintf("%.1f GB", double(bytes) / 1'000'000'000.0);
}

void OpenClawOfflineBackup::create(const QString &state, const QString &archive, const Run &run, const Report &report,
                                   const FreeBytes &freeBytes)
{
    // Both folders are resolved before they are compared, so a link or ".." cannot hide that one
    // lies inside the other. Both must already exist, as canonicalDirectory() throws otherwise.
    const QString source = canonicalDirectory(state);
    const QString destination = canonicalDirectory(QFileInfo(archive).absolutePath());
    // The added slash keeps a sibling apart: "/a/state-old" does not start with "/a/state/", while
    // "/a/state/old" does.
    if (destination == source || destination.startsWith(source + QLatin1Char('/')))
        throw MaintenanceError(QStringLiteral("The recovery archive must be outside the OpenClaw state directory."));

    const QString partial = archive + QStringLiteral(".partial");
    const QString memberList = archive + QStringLiteral(".files");
    // A helper file left by an earlier attempt also stops this one. The check stands outside the
    // try block below, so the clean-up there cannot delete a partial archive that this attempt did
    // not make.
    for (const QString &path : {archive, partial, memberList})
        if (offlineBackupPathExists(path))
            throw MaintenanceError(QStringLiteral("The recovery backup destination already exists. Nothing was overwritten."));

    report(QStringLiteral("Measuring recovery backup size and checking free disk space..."));
    const Inventory items = inventory(source);
    // Asked of the archive's folder, since that is the volume the archive will fill, which need
    // not be the one holding the state.
    const quint64 available = freeBytes(destination);
    if (available < items.requiredFreeBytes())
        throw MaintenanceError(QStringLiteral("Not enough free disk space for a safe recovery backup. Available: ")
                               + gigabytes(available) + QStringLiteral("; required: ") + gigabytes(items.requiredFreeBytes())
                               + QStringLiteral(", including update reserve. Free disk space and retry. No new archive "
                                                "was created; existing backups were kept."));
    // The count includes "." itself, so an empty state folder is reported as 1 entry.
    report(QStringLiteral("Backing up ") + QString::number(items.entries.size()) + QStringLiteral(" entries (")
           + gigabytes(items.bytes) + QStringLiteral("). Skipping ") + QString::number(items.skippedSockets)
           + QStringLiteral(" temporary sockets; source files are unchanged."));

    if (!writeOfflineBackupMemberList(memberList, items.members))
        throw MaintenanceError(QStringLiteral("Could not create the private recovery backup inventory."));
    // Declared after the list was written and before the try block, so it removes only this
    // attempt's list, and does so on success as well as when the handler throws again.
    struct RemoveMemberList
    {
        QString path;
        ~RemoveMemberList() { QFile::remove(path); }
    } removeMemberList{memberList};

    const QString tar = platform::shellQuote(platform::ToolPaths::path(platform::Tool::Tar));
    try {
        // The umask keeps the archive private while it is being written. Without --no-recursion
        // tar would descend into each listed folder, storing items twice and picking up the
        // sockets that were left out. Names are relative to the folder given to -C and begin with
        // "./", so a file called "-C" reaches tar as "./-C" and is not taken for a switch.
        const ShellResult written = run(QStringLiteral("umask 077; COPYFILE_DISABLE=1 ") + tar + QStringLiteral(" -czf ")
                                        + platform::shellQuote(partial) + QLatin1Char(' ') + offlineBackupTarMetadataFlags()
                                        + QStringLiteral(" --no-recursion --null -C ") + platform::shellQuote(source)
                                        + QStringLiteral(" -T ") + platform::shellQuote(memberList));
        // GNU tar also exits with 1 when a file changed while it was being read, so such a backup
        // is refused too.
        if (written.exitCode != 0)
            throw MaintenanceError(QStringLiteral("Back up migrated state failed (") + QString::number(written.exitCode)
                                   + QStringLiteral(").\n") + written.output);
        const auto status = platform::FileSystem::linkStatus(partial);
        if (!status || !status->isRegularFile || status->size == 0)
            throw MaintenanceError(QStringLiteral("The recovery archive is missing or empty."));

        report(QStringLiteral("Verifying the recovery archive before updating OpenClaw..."));
        // Listing has to decompress the archive to its end, so cut-off or damaged data gives a
        // nonzero exit. Only the listing is discarded.
        const ShellResult verified = run(QStringLiteral("COPYFILE_DISABLE=1 ") + tar + QStringLiteral(" -tzf ")
                                         + platform::shellQuote(partial) + QStringLiteral(" >/dev/null"));
        if (verified.exitCode != 0)
            throw MaintenanceError(QStringLiteral("Verify offline recovery archive failed (")
                                   + QString::number(verified.exitCode) + QStringLiteral(").\n") + verified.output);
        // Sets the exact mode whatever tar chose, while the file still has its temporary name.
        if (::chmod(QFile::encodeName(partial).constData(), 0600) != 0)
            throw MaintenanceError(platform::FileAttributes::describeError(partial, errno));
        // Never over an archive that appeared meanwhile.
        if (offlineBackupPathExists(archive))
            throw MaintenanceError(QStringLiteral("The recovery backup destination already exists. Nothing was overwritten."));
        // Both names are in one folder, so the rename copies no data and a half-written archive
        // never appears under the final name. It is the last step that can fail; the handler below
        // therefore never meets a finished archive.
        if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(archive).constData()) != 0)
            throw MaintenanceError(platform::FileAttributes::describeError(partial, errno));
    } catch (const MaintenanceError &failure) {
        // The partial file may not exist if tar failed early; then there is nothing to unlink. The
        // first failure stays at the head of the message, so a failed removal does not hide the
        // cause.
        if (offlineBackupPathExists(partial) && ::unlink(QFile::encodeName(partial).constData()) != 0)
            throw MaintenanceError(failure.message() + QStringLiteral("\nCould not remove this attempt's incomplete backup: ")
                                   + partial + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(errno)));
        throw MaintenanceError(failure.message()
                               + QStringLiteral("\nThis attempt's incomplete backup was removed. Existing backups and "
                                                "source data were kept."));
    }
}
