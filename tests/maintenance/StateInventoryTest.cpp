/*
 * Checks the listing of an OpenClaw state folder that comes before an offline recovery backup, and
 * the disk space worked out from it. Each test builds a real tree under a temporary home, runs
 * `inventory` or `availableBytes` on it and compares the result or the text of the
 * `MaintenanceError`. The error text is part of what is tested, so the helper that catches it
 * returns a plain string for exact comparison.
 */
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawOfflineBackup.h"
#include "support/NoFreeDescriptors.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gmock/gmock.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

// A listening-style socket file at `path`, as a running gateway leaves one in its state.
int bindSocket(const QString &path)
{
    // `bind` creates the socket file, and closing the descriptor does not remove it. The caller
    // owns the returned descriptor and has to close it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // The copy stops one byte short of the field and the zeroed struct supplies the terminator, so
    // the path has to fit within that length.
    std::memcpy(address.sun_path, encoded.constData(), std::min<size_t>(encoded.size(), sizeof(address.sun_path) - 1));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0) << path.toStdString();
    return fd;
}

// Turns a refusal into its message. When nothing is thrown the marker comes back instead, which
// matches no expected text, so a missing refusal fails the comparison and shows why.
QString failure(const QString &state)
{
    try {
        OpenClawOfflineBackup::inventory(state);
    } catch (const MaintenanceError &error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace

TEST(StateInventory, ListsFilesFoldersAndLinksCountsSocketsAndAddsOnlyFileBytes)
{
    TemporaryHome home;
    home.write(QStringLiteral(".openclaw/openclaw.json"), QByteArray(1000, 'x'));
    home.write(QStringLiteral(".openclaw/.env"), "KEY=value\n");
    home.write(QStringLiteral(".openclaw/agents/main/agent/.model"), "lmstudio/qwen3-8b");
    home.write(QStringLiteral("outside.txt"), QByteArray(5000, 'y'));
    QFile::link(home.filePath(QStringLiteral("outside.txt")), home.filePath(QStringLiteral(".openclaw/outside-link")));
    const int socket = bindSocket(home.filePath(QStringLiteral(".openclaw/gateway.sock")));

    // Reached through a link: entries are relative to the folder itself.
    QFile::link(home.filePath(QStringLiteral(".openclaw")), home.filePath(QStringLiteral("state-link")));
    const OpenClawOfflineBackup::Inventory inventory =
        OpenClawOfflineBackup::inventory(home.filePath(QStringLiteral("state-link")));
    ::close(socket);

    // The order is part of the check: the folder itself first, then sorted paths with each folder
    // ahead of its contents. The link is listed but not followed, and the socket appears only in
    // its own count.
    EXPECT_EQ(inventory.entries,
              (QStringList{QStringLiteral("."), QStringLiteral("./.env"), QStringLiteral("./agents"),
                           QStringLiteral("./agents/main"), QStringLiteral("./agents/main/agent"),
                           QStringLiteral("./agents/main/agent/.model"), QStringLiteral("./openclaw.json"),
                           QStringLiteral("./outside-link")}));
    EXPECT_EQ(inventory.bytes, 1000u + 10u + 17u) << "the link's target adds nothing";
    EXPECT_EQ(inventory.skippedSockets, 1);
    // A twentieth is added in whole-number division, then 4096 bytes for each of the eight
    // entries: 1027 + 51 + 32768 = 33846. The free space needed is 2 GiB more.
    EXPECT_EQ(inventory.backupBytes(), inventory.bytes + inventory.bytes / 20 + 4096u * 8u);
    EXPECT_EQ(inventory.requiredFreeBytes(), inventory.backupBytes() + 2'147'483'648ULL);
}

TEST(StateInventory, OneFileOfAThousandBytesNeedsTheDocumentedSpace)
{
    TemporaryHome home;
    home.write(QStringLiteral("state/file"), QByteArray(1000, 'x'));
    const auto inventory = OpenClawOfflineBackup::inventory(home.filePath(QStringLiteral("state")));
    EXPECT_EQ(inventory.entries, (QStringList{QStringLiteral("."), QStringLiteral("./file")}));
    // Two entries, the folder and its file, account for 8192 bytes, giving 9242 in total.
    EXPECT_EQ(inventory.backupBytes(), 1000u + 50u + 8192u);
    EXPECT_EQ(inventory.requiredFreeBytes(), 1000u + 50u + 8192u + 2'147'483'648ULL);
}

TEST(StateInventory, RefusesWhatABackupCannotHold)
{
    TemporaryHome home;
    home.write(QStringLiteral("state/file"), "x");
    // A pipe stops the inventory, unlike a socket, which is skipped and counted.
    const QString fifo = home.filePath(QStringLiteral("state/pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The messages name the resolved path, so the expected text has to be built from it too.
    const QString realState = QDir(home.filePath(QStringLiteral("state"))).canonicalPath();
    EXPECT_EQ(failure(home.filePath(QStringLiteral("state"))),
              QStringLiteral("Unsupported file type in recovery backup: ") + realState + QStringLiteral("/pipe"));

    const QString realFile = realState + QStringLiteral("/file");
    EXPECT_EQ(failure(home.filePath(QStringLiteral("state/file"))),
              QStringLiteral("Recovery backup requires a directory: ") + realFile);
    EXPECT_THAT(failure(home.filePath(QStringLiteral("missing"))).toStdString(), HasSubstr("No such file or directory"));
}

TEST(StateInventory, FreeSpaceComesFromTheVolume)
{
    TemporaryHome home;
    // The amount depends on the machine, so only a non-zero value can be expected.
    EXPECT_GT(OpenClawOfflineBackup::availableBytes(home.path()), 0u);
    EXPECT_THROW(OpenClawOfflineBackup::availableBytes(home.filePath(QStringLiteral("missing/folder"))),
                 MaintenanceError);
}

// What cannot be read is named in the backup's own words, the system's reason after them.
TEST(StateInventory, WhatCannotBeReadIsNamedInItsOwnWords)
{
    TemporaryHome home;
    QString freeSpace;
    try {
        OpenClawOfflineBackup::availableBytes(home.filePath(QStringLiteral("missing/folder")));
    } catch (const MaintenanceError &error) {
        freeSpace = error.message();
    }
    EXPECT_THAT(freeSpace.toStdString(), StartsWith("Could not check free disk space for the recovery backup.\n"));
    EXPECT_THAT(freeSpace.toStdString(), HasSubstr("No such file or directory"));

    home.write(QStringLiteral("state/file"), "x");
    QString unopened;
    {
        // The inner scope limits the shortage of descriptors to this one call; it is over before
        // the message is checked.
        NoFreeDescriptors none;
        unopened = failure(home.filePath(QStringLiteral("state")));
    }
    EXPECT_THAT(unopened.toStdString(), StartsWith("Could not inspect the OpenClaw state for backup.\n"));
    EXPECT_THAT(unopened.toStdString(), HasSubstr("Too many open files"));

    // A file whose whole path is longer than the system takes, in a folder whose path is not: its
    // attributes cannot be read, so neither can its type.
    QString folder = QDir(home.filePath(QStringLiteral("state"))).canonicalPath();
    // Each step adds 201 characters, so the folder ends between 3849 and 4049 long, within Linux's
    // 4096-byte limit. A slash and the 255-character name then bring the file to at least 4105,
    // beyond it.
    while (folder.size() + 201 < 4050)
        folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray name(255, 'f');
    // The full path is too long for any call, so the file is created, and later removed, by its
    // bare name relative to this descriptor.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderFd, 0);
    const int fileFd = ::openat(folderFd, name.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fileFd, 0);
    ::close(fileFd);
    EXPECT_EQ(failure(home.filePath(QStringLiteral("state"))),
              QStringLiteral("Could not read file type: ") + folder + QLatin1Char('/') + QString::fromLatin1(name)
                  + QStringLiteral("\nFile name too long"));
    ::unlinkat(folderFd, name.constData(), 0);
    ::close(folderFd);
}
