/*
 * Runs the creation of an offline backup archive against a real folder tree and checks what ends
 * up in the archive and in the folder around it. The fixture builds the tree, and its create()
 * turns the outcome into a string, so success and each refusal are compared the same way. By
 * default the commands go to the real shell and the free space is made up; single tests replace
 * one or the other. After a refusal or a failure the tests look at the backups folder, because
 * leftovers there would block the next attempt.
 */
#include "engine/InstallerEngine.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawOfflineBackup.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using testing::HasSubstr;

namespace {

// A small OpenClaw state (a file, a folder, a link out of it, a live socket) and a backups folder
// beside it, archived with the system's real tar through the login shell.
class OfflineBackupCreate : public testing::Test
{
protected:
    OfflineBackupCreate()
    {
        home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
        home.write(QStringLiteral(".openclaw/state/openclaw.sqlite"), QByteArray(5000, 'd'));
        home.write(QStringLiteral("outside/secret.txt"), "not for the archive");
        QFile::link(home.filePath(QStringLiteral("outside/secret.txt")), home.filePath(QStringLiteral(".openclaw/link-out")));
        QDir().mkpath(home.filePath(QStringLiteral("backups")));

        // Binding creates the socket file in the state folder. The descriptor stays open until the
        // destructor, so the socket is live while the backup runs.
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(home.filePath(QStringLiteral(".openclaw/gw.sock")));
        // The address was zeroed above, so copying at most one byte less than the field holds
        // leaves a terminating null.
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        ::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    }
    ~OfflineBackupCreate() override { ::close(socketFd); }

    QString state() const { return home.filePath(QStringLiteral(".openclaw")); }
    QString archive() const { return home.filePath(QStringLiteral("backups/state.tgz")); }

    // Runs create; "<done>" or the failure's message.
    QString create(const OpenClawOfflineBackup::FreeBytes &freeBytes = [](const QString &) { return quint64(1) << 50; },
                   OpenClawOfflineBackup::Run run = {})
    {
        // An empty runner stands for the real shell; the default argument cannot name the engine
        // itself because it has no access to this object.
        if (!run)
            run = [this](const QString &command) { return engine.runShell(command); };
        try {
            OpenClawOfflineBackup::create(state(), archive(), run, [this](const QString &line) { reports.append(line); },
                                          freeBytes);
        } catch (const MaintenanceError &error) {
            // Only the maintenance error becomes text; another exception would reach the test
            // framework and fail the test.
            return error.message();
        }
        return QStringLiteral("<done>");
    }

    QStringList backupsFolder() const
    {
        // Hidden entries are listed as well, so a leftover whose name starts with a dot would also
        // be noticed.
        return QDir(home.filePath(QStringLiteral("backups"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Declared before the engine and so destroyed after it; the socket is closed earlier still, in
    // the destructor's body.
    TemporaryHome home;
    InstallerEngine engine;
    QStringList reports;
    int socketFd = -1;
};

TEST_F(OfflineBackupCreate, ArchivesExactlyTheInventoryPrivately)
{
    ASSERT_EQ(create(), QStringLiteral("<done>"));

    // The finished archive is alone in the folder: no file list and no partial archive stay
    // behind.
    EXPECT_EQ(backupsFolder(), QStringList{QStringLiteral("state.tgz")});
    struct stat status {};
    ::stat(QFile::encodeName(archive()).constData(), &status);
    // The mask keeps the permission bits, which must give the owner read and write and nobody else
    // anything.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_THAT(reports.join(QLatin1Char('\n')).toStdString(), HasSubstr("Skipping 1 temporary sockets; source files are unchanged."));

    // Two listings are needed: the long one shows where a link points, the short one gives bare
    // names that can be compared.
    const ShellResult listing = engine.runShell(QStringLiteral("tar -tvzf '") + archive() + QStringLiteral("'"));
    ASSERT_EQ(listing.exitCode, 0) << listing.output.toStdString();
    const ShellResult names = engine.runShell(QStringLiteral("tar -tzf '") + archive() + QStringLiteral("'"));
    QStringList members = names.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // tar ends folder names with a slash and the inventory does not, so the slash is cut off. The
    // root "./" keeps its own, and the inventory's first entry, the root, is rewritten to match.
    // The lists are then compared in order, so a missing, extra or moved member fails.
    for (QString &member : members)
        if (member.endsWith(QLatin1Char('/')) && member != QLatin1String("./"))
            member.chop(1);
    QStringList expected = OpenClawOfflineBackup::inventory(state()).entries;
    expected.replace(0, QStringLiteral("./"));
    EXPECT_EQ(members, expected);
    // The link is kept as a link; its target outside the state is not read.
    EXPECT_THAT(listing.output.toStdString(), HasSubstr("link-out -> " + home.filePath(QStringLiteral("outside/secret.txt")).toStdString()));
}

TEST_F(OfflineBackupCreate, NamesThatAreNotUTF8AreArchivedAsTheyAre)
{
    // Latin-1 names, as an old archive or another system leaves them: a folder and a file in it.
    const QByteArray folder = QFile::encodeName(state()) + "/caf\xe9";
    // The name goes to the system call as bytes. A lone 0xe9 is not valid UTF-8, and a trip
    // through QString would replace it and lose the original name.
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const int fd = ::open((folder + "/r\xe9sum\xe9.txt").constData(), O_CREAT | O_WRONLY | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "notes\n", 6), 6);
    ::close(fd);

    ASSERT_EQ(create(), QStringLiteral("<done>"));
    // The archive holds the very bytes: unpacked, the file is there under its own name.
    const QString unpacked = home.filePath(QStringLiteral("unpacked"));
    ASSERT_TRUE(QDir().mkpath(unpacked));
    const ShellResult extracted = engine.runShell(QStringLiteral("tar -xzf '") + archive() + QStringLiteral("' -C '")
                                                  + unpacked + QStringLiteral("'"));
    ASSERT_EQ(extracted.exitCode, 0) << extracted.output.toStdString();
    struct stat status {};
    EXPECT_EQ(::stat((QFile::encodeName(unpacked) + "/caf\xe9/r\xe9sum\xe9.txt").constData(), &status), 0);
    EXPECT_EQ(status.st_size, 6);
}

TEST_F(OfflineBackupCreate, RefusesWhatItMustNotTouch)
{
    const QString exists = QStringLiteral("The recovery backup destination already exists. Nothing was overwritten.");
    // The side file with the list of names counts as part of the destination, so a leftover one is
    // refused even though no archive exists. It is removed afterwards, or the next create would
    // stop at this same check.
    home.write(QStringLiteral("backups/state.tgz.files"), "left from an interrupted run");
    EXPECT_EQ(create(), exists);
    QFile::remove(home.filePath(QStringLiteral("backups/state.tgz.files")));

    // A socket is skipped with a report, but a pipe stops the backup, and it does so without
    // leaving anything in the backups folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath(QStringLiteral(".openclaw/pipe"))).constData(), 0600), 0);
    EXPECT_THAT(create().toStdString(), testing::StartsWith("Unsupported file type in recovery backup: "));
    EXPECT_TRUE(backupsFolder().isEmpty());
}

TEST_F(OfflineBackupCreate, NeedsTheRequiredSpaceToTheByte)
{
    // Exactly the required amount is enough and one byte less is not. The refused attempt must
    // leave nothing behind, or the second one would fail because the destination exists.
    const quint64 required = OpenClawOfflineBackup::inventory(state()).requiredFreeBytes();
    const QString shortBy1 = create([required](const QString &) { return required - 1; });
    EXPECT_THAT(shortBy1.toStdString(), testing::StartsWith("Not enough free disk space for a safe recovery backup. Available: "));
    EXPECT_THAT(shortBy1.toStdString(), HasSubstr(OpenClawOfflineBackup::gigabytes(required).toStdString()));
    EXPECT_TRUE(backupsFolder().isEmpty());
    EXPECT_EQ(create([required](const QString &) { return required; }), QStringLiteral("<done>"));
}

TEST_F(OfflineBackupCreate, AFailingTarLeavesNoPartialArchive)
{
    const QString message = create([](const QString &) { return quint64(1) << 50; }, [this](const QString &command) {
        home.write(QStringLiteral("backups/state.tgz.partial"), "half");
        // The output is given only to a command containing -czf, so finding it in the message
        // shows that the archiving command was the one that failed. The partial file written just
        // before has to be gone afterwards.
        return ShellResult{2, command.contains(QLatin1String("-czf")) ? QStringLiteral("tar: disk trouble") : QString()};
    });
    EXPECT_EQ(message, QStringLiteral("Back up migrated state failed (2).\ntar: disk trouble\nThis attempt's incomplete "
                                      "backup was removed. Existing backups and source data were kept."));
    EXPECT_TRUE(backupsFolder().isEmpty());
}

TEST_F(OfflineBackupCreate, TheArchiveMustLieOutsideTheState)
{
    QDir().mkpath(state() + QStringLiteral("/backups"));
    try {
        // The runner is empty, so the refusal has to come before any command is run.
        OpenClawOfflineBackup::create(state(), state() + QStringLiteral("/backups/a.tgz"), {}, [](const QString &) {});
        ADD_FAILURE();
    } catch (const MaintenanceError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("The recovery archive must be outside the OpenClaw state directory."));
    }
}

} // namespace
