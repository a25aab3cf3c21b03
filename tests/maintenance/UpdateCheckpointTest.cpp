/*
 * Checks the two JSON records that an update keeps in the backup folder, and the rule for which
 * releases can be updated to. The checkpoint ties a target release to one exact archive and loads
 * only while both still hold. The activation block gives a reason and a version, and decides
 * whether the user has to step in. Both file names are derived from the runtime they belong to, so
 * a test passes the same `home` and `runtime` to save, load and remove. Most tests save a good
 * record, change one thing on disk and ask again.
 */
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/OpenClawUpdateCheckpoint.h"
#include "platform/FileAttributes.h"
#include "platform/FileDigest.h"
#include "support/GatewayServiceFixture.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gmock/gmock.h>

#include <functional>

#include <fcntl.h>

#include <sys/stat.h>
#include <utime.h>

using testing::HasSubstr;

namespace {

// Sets up a complete runtime at 2026.9.6 and a 3000-byte archive in the backup folder, so a
// checkpoint saved for that release is valid from the start.
class UpdateCheckpoint : public testing::Test
{
protected:
    UpdateCheckpoint()
        : fixture(home)
    {
        runtime.package = fixture.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.9.6"));
        runtime.node = fixture.writeNode();
        runtime.prefix = home.filePath(QStringLiteral(".npm-global"));
        runtime.state = home.filePath(QStringLiteral(".openclaw"));
        runtime.config = home.filePath(QStringLiteral(".openclaw/openclaw.json"));
        // The folder has to exist so that a link to it can be resolved to the same identity.
        QDir().mkpath(runtime.state);
        archive = backups() + QStringLiteral("/openclaw-backup.tar.gz");
        // This relative path has to stay the same file as `archive`, which is built from
        // `backups()`.
        home.write(QStringLiteral(".local/share/Quillmere/runtime-backups/openclaw-backup.tar.gz"),
                   QByteArray(3000, 'a'));
    }

    QString backups() const { return home.filePath(QStringLiteral(".local/share/Quillmere/runtime-backups")); }

    // Writes another version into the same package folder. The runtime's paths do not change, so
    // its records stay at the same location.
    void install(const QString &version) const { fixture.writePackage(QStringLiteral(".npm-global"), version); }

    // More than a query: loading can also migrate a legacy checkpoint, which writes one file and
    // deletes another.
    bool loads() const { return OpenClawUpdateCheckpoint::load(home.path(), runtime).has_value(); }

    // If the file cannot be opened, the test is marked as failed and an empty object is returned.
    QJsonObject record() const
    {
        QFile file(OpenClawUpdateCheckpoint::location(home.path(), runtime));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Rewrites the saved record with one member changed, keeping its mode.
    void rewrite(const char *key, const QJsonValue &value) const
    {
        QJsonObject changed = record();
        // A default `QJsonValue` is stored as null; the key itself stays in the record.
        changed.insert(QLatin1String(key), value);
        QFile file(OpenClawUpdateCheckpoint::location(home.path(), runtime));
        // Truncating the existing file leaves its permissions alone. A newly created one could be
        // refused for its mode, before the changed member mattered.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(changed).toJson());
    }

    // Members are constructed in this order, and the constructor passes `home` to `fixture`, so
    // `home` has to come first.
    TemporaryHome home;
    GatewayServiceFixture fixture;
    OpenClawRuntimeInstallation runtime;
    QString archive;
};

// Gives the message of a refused save, or a marker that no expected text equals when the save went
// through.
QString saveFailure(const QString &home, const OpenClawRuntimeInstallation &runtime, const QString &archive)
{
    try {
        OpenClawUpdateCheckpoint::save(home, runtime, QStringLiteral("2026.9.6"), archive);
    } catch (const MaintenanceError &error) {
        return error.message();
    }
    return QStringLiteral("<saved>");
}

} // namespace

TEST(UpdateTarget, OnlyWholeReleasesFrom2026_8_1AreSupported)
{
    // The parts are compared as numbers: 2026.10.1 is later than 2026.8.1, though as text it would
    // sort before it. The final line feed needs its own case because `$` in a regular expression
    // also matches just before one. The last two entries are digits in Unicode but not in ASCII.
    const struct
    {
        const char *version;
        bool supported;
    } cases[] = {
        {"2026.8.1", true},       {"2026.10.1", true},       {"2026.9.6", true},
        {"2026.7.30", false},     {"2025.12.31", false},     {"2026.8.1-beta.1", false},
        {"v2026.9.1", false},     {"2026.9", false},         {"2026.9.7\n", false}, // a final line feed is no release
        {"2026.9.7 ", false},     {"\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa6.9.1", false}, // Arabic-Indic digits
        {"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x96.9.1", false},             // full-width digits
    };
    // The versions are written as UTF-8 bytes, so they have to be decoded as such for the
    // non-ASCII digits to arrive intact.
    for (const auto &c : cases)
        EXPECT_EQ(OpenClawRuntimeMaintenance::isSupportedUpdateTarget(QString::fromUtf8(c.version)), c.supported)
            << c.version;
    EXPECT_TRUE(OpenClawRuntimeMaintenance::supportsPostCoreRepair(QStringLiteral("2026.10.0")));
    EXPECT_FALSE(OpenClawRuntimeMaintenance::supportsPostCoreRepair(QStringLiteral("2026.7.30")));
    // A version that could not be read counts as unsupported.
    EXPECT_FALSE(OpenClawRuntimeMaintenance::supportsPostCoreRepair(std::nullopt));
}

TEST_F(UpdateCheckpoint, IdentityFollowsThePackageStateAndConfigurationAndOnlyTheCheckpointFollowsNode)
{
    const QString checkpoint = OpenClawUpdateCheckpoint::location(home.path(), runtime);
    const QString block = OpenClawActivationBlock::location(home.path(), runtime);
    EXPECT_THAT(checkpoint.toStdString(), testing::MatchesRegex(".*/runtime-backups/pending-update-[0-9a-f]{32}\\.json"));
    EXPECT_THAT(block.toStdString(), testing::MatchesRegex(".*/runtime-backups/activation-blocked-[0-9a-f]{32}\\.json"));

    OpenClawRuntimeInstallation otherState = runtime;
    // This folder is not created here, so a location has to be found for a state that does not
    // exist as well.
    otherState.state = home.filePath(QStringLiteral(".openclaw-work"));
    EXPECT_NE(OpenClawUpdateCheckpoint::location(home.path(), otherState), checkpoint);
    EXPECT_NE(OpenClawActivationBlock::location(home.path(), otherState), block);

    // A link to the state folder must lead to the same two files, or a record saved by one path
    // would be missed by the other.
    QFile::link(runtime.state, home.filePath(QStringLiteral("state-link")));
    OpenClawRuntimeInstallation throughLink = runtime;
    throughLink.state = home.filePath(QStringLiteral("state-link"));
    EXPECT_EQ(OpenClawUpdateCheckpoint::location(home.path(), throughLink), checkpoint);
    EXPECT_EQ(OpenClawActivationBlock::location(home.path(), throughLink), block);

    OpenClawRuntimeInstallation otherNode = runtime;
    // With another Node the checkpoint is no longer found, but the block still is: changing Node
    // must not get round a block.
    otherNode.node = fixture.writeNode(QStringLiteral("node-26/bin/node"));
    EXPECT_NE(OpenClawUpdateCheckpoint::location(home.path(), otherNode), checkpoint);
    EXPECT_EQ(OpenClawActivationBlock::location(home.path(), otherNode), block);
}

TEST_F(UpdateCheckpoint, ASavedCheckpointLoadsWhileItsTargetIsInstalledAndTheArchiveUntouched)
{
    OpenClawUpdateCheckpoint::save(home.path(), runtime, QStringLiteral("2026.9.6"), archive);
    const auto loaded = OpenClawUpdateCheckpoint::load(home.path(), runtime);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->target, QStringLiteral("2026.9.6"));
    EXPECT_EQ(loaded->archiveSize, 3000u);
    EXPECT_EQ(loaded->archiveSHA256, platform::FileDigest::sha256Hex(archive));
    // The record holds the resolved path, which may be spelled differently from the one passed to
    // `save`.
    EXPECT_EQ(loaded->archive, QDir(backups()).canonicalPath() + QStringLiteral("/openclaw-backup.tar.gz"));
    // This is mode 0600. Qt reports the rights of the owner and those of the current user
    // separately, so both pairs are expected.
    EXPECT_EQ(QFile::permissions(OpenClawUpdateCheckpoint::location(home.path(), runtime)),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // The installed version is read again at each load. A mismatch only hides the record, which is
    // why it loads once more when 2026.9.6 is back.
    install(QStringLiteral("2026.9.7"));
    EXPECT_FALSE(loads()) << "another version installed";
    QFile::remove(runtime.package + QStringLiteral("/package.json"));
    EXPECT_FALSE(loads()) << "version unreadable";
    install(QStringLiteral("2026.9.6"));
    EXPECT_TRUE(loads()) << "the target installed again";

    OpenClawUpdateCheckpoint::remove(home.path(), runtime);
    EXPECT_FALSE(QFile::exists(OpenClawUpdateCheckpoint::location(home.path(), runtime)));
    EXPECT_FALSE(loads());
}

TEST_F(UpdateCheckpoint, LoadRefusesEveryDoubtfulRecord)
{
    const QString location = OpenClawUpdateCheckpoint::location(home.path(), runtime);
    // Each `spoil` changes one property of a valid record or its archive and keeps the others as
    // they were, so the refusal can be put down to that property.
    const struct
    {
        const char *name;
        std::function<void()> spoil;
    } cases[] = {
        {"mode 0644", [&] { ::chmod(QFile::encodeName(location).constData(), 0644); }},
        {"a link to a valid record",
         [&] {
             // The link's target is the untouched record, with its content and mode, so only the
             // link itself can be the reason.
             const QString copy = backups() + QStringLiteral("/copy.json");
             QFile::rename(location, copy);
             QFile::link(copy, location);
         }},
        {"an upper-case digest",
         [&] {
             // The digest keeps its value and changes only its spelling.
             rewrite("archiveSHA256", record().value(QLatin1String("archiveSHA256")).toString().toUpper());
         }},
        {"an archive outside the folder",
         [&] {
             const QString outside = home.filePath(QStringLiteral("openclaw-backup.tar.gz"));
             QFile::copy(archive, outside);
             struct stat info = {};
             ::stat(QFile::encodeName(archive).constData(), &info);
             // The copy gets the archive's access and modification times, in the order `utimensat`
             // expects. With equal bytes and times, only its place differs.
             const timespec times[2] = {info.st_atim, info.st_mtim};
             ::utimensat(AT_FDCWD, QFile::encodeName(outside).constData(), times, 0);
             rewrite("archive", outside);
         }},
        {"a touched archive",
         [&] { ::utime(QFile::encodeName(archive).constData(), nullptr); }},
        {"a grown archive",
         [&] {
             // The times are read before the write and put back after it, so the change from 3000
             // to 3001 bytes has to be noticed without their help.
             struct stat info = {};
             ::stat(QFile::encodeName(archive).constData(), &info);
             QFile file(archive);
             file.open(QIODevice::Append);
             file.write("b");
             file.close();
             const timespec times[2] = {info.st_atim, info.st_mtim};
             ::utimensat(AT_FDCWD, QFile::encodeName(archive).constData(), times, 0);
         }},
        {"a target ending in a line feed",
         [&] {
             // The package gets the line feed in JSON's escaped spelling, while `rewrite` escapes
             // the real one itself. The two versions should therefore agree, leaving the form of
             // the target as the ground for refusal.
             install(QStringLiteral("2026.9.6\\n"));
             rewrite("target", QStringLiteral("2026.9.6\n"));
         }},
        {"a missing member", [&] { rewrite("archiveSize", QJsonValue()); }},
    };
    for (const auto &c : cases) {
        OpenClawUpdateCheckpoint::save(home.path(), runtime, QStringLiteral("2026.9.6"), archive);
        ::chmod(QFile::encodeName(location).constData(), 0600);
        // Shows that the record is good before it is spoiled; otherwise the refusal below would
        // prove nothing.
        ASSERT_TRUE(loads()) << c.name;
        c.spoil();
        EXPECT_FALSE(loads()) << c.name;
        // A doubtful record is ignored, never deleted.
        EXPECT_TRUE(QFileInfo(location).isSymLink() || QFile::exists(location)) << c.name;
        // For the linked case this removes the link and not the file behind it.
        QFile::remove(location);
        // Puts back the version and the archive, which several cases have changed. The next save
        // then records the new file's size and time.
        install(QStringLiteral("2026.9.6"));
        home.write(QStringLiteral(".local/share/Quillmere/runtime-backups/openclaw-backup.tar.gz"),
                   QByteArray(3000, 'a'));
    }
}

TEST_F(UpdateCheckpoint, SavingNeedsANonEmptyArchive)
{
    home.write(QStringLiteral(".local/share/Quillmere/runtime-backups/empty.tar.gz"), "");
    // An empty file is refused in the program's own words, a missing one with the system's reason.
    // Neither attempt may leave a record behind.
    EXPECT_EQ(saveFailure(home.path(), runtime, backups() + QStringLiteral("/empty.tar.gz")),
              QStringLiteral("The verified recovery backup is no longer available."));
    EXPECT_THAT(saveFailure(home.path(), runtime, backups() + QStringLiteral("/missing.tar.gz")).toStdString(),
                HasSubstr("No such file or directory"));
    EXPECT_FALSE(QFile::exists(OpenClawUpdateCheckpoint::location(home.path(), runtime)));
}

TEST_F(UpdateCheckpoint, ALegacyCheckpointMigratesWholeOrNotAtAll)
{
    OpenClawUpdateCheckpoint::save(home.path(), runtime, QStringLiteral("2026.9.6"), archive);
    // The legacy form is made from a real record by leaving out the digest, so its other members
    // are valid for this runtime.
    QJsonObject legacy = record();
    legacy.remove(QStringLiteral("archiveSHA256"));
    const QString location = OpenClawUpdateCheckpoint::location(home.path(), runtime);
    const QString legacyLocation = OpenClawUpdateCheckpoint::legacyLocation(home.path());
    // The runtime's own record has to go, or it would be loaded and the legacy file would not be
    // needed.
    QFile::remove(location);
    home.write(QStringLiteral(".local/share/Quillmere/runtime-backups/pending-update.json"),
               QJsonDocument(legacy).toJson());

    // The archive changed since: nothing is migrated and the legacy file stays the only record.
    ::utime(QFile::encodeName(archive).constData(), nullptr);
    EXPECT_FALSE(loads());
    EXPECT_FALSE(QFile::exists(location));
    EXPECT_TRUE(QFile::exists(legacyLocation));

    // Valid: replaced by the runtime's own file with the digest filled in.
    legacy.insert(QStringLiteral("archiveModified"), [&] {
        const auto attributes = platform::FileAttributes::read(archive);
        return attributes->modifiedSinceReferenceDate();
    }());
    home.write(QStringLiteral(".local/share/Quillmere/runtime-backups/pending-update.json"),
               QJsonDocument(legacy).toJson());
    // Loading does the migration itself: it computes the digest from the archive, writes the new
    // file and removes the old one.
    const auto migrated = OpenClawUpdateCheckpoint::load(home.path(), runtime);
    ASSERT_TRUE(migrated);
    EXPECT_EQ(migrated->archiveSHA256, platform::FileDigest::sha256Hex(archive));
    EXPECT_TRUE(QFile::exists(location));
    EXPECT_FALSE(QFile::exists(legacyLocation));
}

TEST_F(UpdateCheckpoint, ALegacyCheckpointOfAnotherRuntimeIsLeftAlone)
{
    OpenClawUpdateCheckpoint::save(home.path(), runtime, QStringLiteral("2026.9.6"), archive);
    QJsonObject legacy = record();
    legacy.remove(QStringLiteral("archiveSHA256"));
    // The state folder alone makes this the record of another runtime.
    legacy.insert(QStringLiteral("state"), home.filePath(QStringLiteral(".openclaw-work")));
    const QByteArray legacyBytes = QJsonDocument(legacy).toJson();
    home.write(QStringLiteral(".local/share/Quillmere/runtime-backups/pending-update.json"), legacyBytes);
    const QString legacyLocation = OpenClawUpdateCheckpoint::legacyLocation(home.path());

    // Loading, saving and removing this runtime's own record are each tried with the foreign file
    // present.
    EXPECT_TRUE(loads());
    OpenClawUpdateCheckpoint::save(home.path(), runtime, QStringLiteral("2026.9.6"), archive);
    OpenClawUpdateCheckpoint::remove(home.path(), runtime);
    // With its own record gone, the runtime must not fall back on the legacy file of another.
    EXPECT_FALSE(loads());
    QFile file(legacyLocation);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), legacyBytes);
}

TEST_F(UpdateCheckpoint, OnlyAPluginRepairBlockOfTheInstalledVersionAllowsAutomaticRepair)
{
    const QString refusal = QStringLiteral("OpenClaw could not verify that this installation is safe to restart "
                                           "(runtime-verification-failed). Quillmere did not reinstall or restart the "
                                           "Gateway after this result.");
    // Repair may go ahead by itself only if the block gives `plugin-repair-pending` as its reason
    // and names, as text, the version now installed. Any other block, including one that is not
    // JSON, leaves the decision to the user.
    const struct
    {
        const char *name;
        QByteArray block; // empty: saved through OpenClawActivationBlock::save with `reason`
        QString reason;
        const char *installed;
        bool manual;
    } cases[] = {
        {"plugin repair, same version", {}, QStringLiteral("plugin-repair-pending"), "2026.9.6", false},
        {"plugin repair, version changed", {}, QStringLiteral("plugin-repair-pending"), "2026.9.7", true},
        {"unverified update", {}, QStringLiteral("native-update-unverified"), "2026.9.6", true},
        {"service-restart refusal", {}, refusal, "2026.9.6", true},
        {"no version", R"({"reason":"plugin-repair-pending"})", {}, "2026.9.6", true},
        {"not JSON", "plugin-repair-pending", {}, "2026.9.6", true},
        {"version not text", R"({"reason":"plugin-repair-pending","version":2026})", {}, "2026.9.6", true},
    };
    const QString location = OpenClawActivationBlock::location(home.path(), runtime);
    for (const auto &c : cases) {
        // Saving stores the version installed at that moment, so 2026.9.6 goes in first and the
        // case's version follows afterwards. In the second case 2026.9.6 is recorded and 2026.9.7
        // is found, so manual recovery is needed.
        install(QStringLiteral("2026.9.6"));
        // `home.write` takes a path inside the home, so a handwritten block needs the home folder
        // and the slash after it cut from its location.
        if (c.block.isEmpty())
            OpenClawActivationBlock::save(home.path(), runtime, c.reason);
        else
            home.write(QFileInfo(location).absoluteFilePath().mid(home.path().size() + 1), c.block);
        install(QString::fromUtf8(c.installed));
        EXPECT_TRUE(OpenClawActivationBlock::isPresent(home.path(), runtime)) << c.name;
        EXPECT_EQ(OpenClawActivationBlock::requiresManualRecovery(home.path(), runtime), c.manual) << c.name;
        OpenClawActivationBlock::remove(home.path(), runtime);
        // Removing the block must also lift the need for manual recovery.
        EXPECT_FALSE(OpenClawActivationBlock::isPresent(home.path(), runtime)) << c.name;
        EXPECT_FALSE(OpenClawActivationBlock::requiresManualRecovery(home.path(), runtime)) << c.name;
    }

    // Written while the version could not be read; and a link pointing nowhere.
    QFile::remove(runtime.package + QStringLiteral("/package.json"));
    // With no readable version the block stores `unknown`. That equals no release, so installing
    // 2026.9.6 again does not make automatic repair possible.
    OpenClawActivationBlock::save(home.path(), runtime, QStringLiteral("plugin-repair-pending"));
    QFile saved(location);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), R"({"reason":"plugin-repair-pending","version":"unknown"})");
    install(QStringLiteral("2026.9.6"));
    EXPECT_TRUE(OpenClawActivationBlock::requiresManualRecovery(home.path(), runtime));
    QFile::remove(location);
    // `QFile::exists` follows links and would report nothing here. The block must still count as
    // present, and as it cannot be read, it calls for manual recovery.
    QFile::link(home.filePath(QStringLiteral("nowhere.json")), location);
    EXPECT_TRUE(OpenClawActivationBlock::isPresent(home.path(), runtime));
    EXPECT_TRUE(OpenClawActivationBlock::requiresManualRecovery(home.path(), runtime));
}
