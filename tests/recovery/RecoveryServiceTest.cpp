/*
 * Exercises taking, listing and restoring recovery points against a throwaway home folder and an
 * in-memory settings domain. The usual path is to take a point through a fresh service, damage the
 * files or preferences, restore, then compare contents, modes and leftover files. Services are
 * built anew per call, so what carries over from snapshot to restore is the disk, the shared
 * preferences and the point itself. The parameterised suite at the end wraps the real file
 * operations in counters that fail at a chosen call, which drives the restore into its rollback.
 */
#include "maintenance/MaintenanceError.h"
#include "platform/PropertyList.h"
#include "recovery/RecoveryService.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gmock/gmock.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using ::testing::IsEmpty;

namespace {

// This key is the one handed to the service as a declared preference. The chat key below is
// deliberately not handed over, so the tests can show that snapshots and restores leave it alone.
const QString appearanceKey = QStringLiteral("quillmere.appearance");
const QString chatRecordsKey = QStringLiteral("quillmere.chat.sessions.v1");

// Uses lstat, so a link would report its own mode and not its target's. A path that can't be
// examined leaves the zeroed struct as it is and gives 0, which matches neither 0600 nor 0700.
mode_t modeOf(const QString &path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    return status.st_mode & 07777;
}

// A file that can't be opened yields a marker text, so a failed comparison tells an absent file
// from an empty one.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Files that an interrupted restore would leave beside the destinations.
QStringList leftovers(const QString &folder)
{
    // The names start with a dot, so they are listed only with QDir::Hidden. A folder that doesn't
    // exist also gives an empty list.
    return QDir(folder).entryList({QStringLiteral(".quillmere-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// A home with the default OpenClaw profile (configuration and agent credentials, world-readable
// as a careless tool might leave them), an in-memory settings domain holding one preference and
// one stored record, and a service whose file operations can be made to fail.
class RecoveryServiceTest : public ::testing::Test
{
protected:
    RecoveryServiceTest()
    {
        environment.unset(QStringLiteral("OPENCLAW_HOME"));
        // The two files hold different keys, so a copy that landed at the wrong destination would
        // show in a content check.
        home.write(QStringLiteral(".openclaw/openclaw.json"), "{\"v\": 1}\n");
        home.write(QStringLiteral(".openclaw/agents/main/agent/auth-profiles.json"), "{\"a\": 1}\n");
        ::chmod(QFile::encodeName(configPath()).constData(), 0644);
        ::chmod(QFile::encodeName(authPath()).constData(), 0644);
        preferences->setValue(appearanceKey, QStringLiteral("light"));
        // One entry to start with; a later test adds a second and checks that a restore doesn't
        // take it away again.
        preferences->setValue(chatRecordsKey, QByteArray("[\"first chat\"]"));
    }

    QString configPath() const { return home.filePath(QStringLiteral(".openclaw/openclaw.json")); }
    QString authPath() const { return home.filePath(QStringLiteral(".openclaw/agents/main/agent/auth-profiles.json")); }

    // Builds a new service on the fixture's home and preferences. The preferences go in as a raw
    // pointer that the fixture still owns, so a service must not outlive the test. Without an
    // argument the real file operations are used; the failure tests pass their own.
    RecoveryService service(RecoveryService::FileOperations operations = RecoveryService::FileOperations::fileSystem())
    {
        return RecoveryService(home.path(), {appearanceKey}, preferences.get(), std::move(operations));
    }

    // Writes a point's folder by hand, as another version or another program could have.
    void writePoint(const QString &store, const QString &id, const QByteArray &metadata) const
    {
        // The path is relative to the home, and `id` names the folder only. The record inside may
        // carry another id or be no JSON at all, which createSnapshot would not produce.
        home.write(store + QLatin1Char('/') + id + QStringLiteral("/metadata.json"), metadata);
    }

    // Members are built in this order and destroyed in reverse, so the environment is set up
    // before the home exists and outlasts it.
    CleanOpenClawEnvironment environment;
    TemporaryHome home;
    std::unique_ptr<platform::Preferences> preferences = platform::Preferences::makeInMemory();
};

TEST_F(RecoveryServiceTest, SnapshotCopiesTheProfilePrivatelyAndIsListedAsWritten)
{
    // The configuration reached through a link is recorded by its real path.
    home.write(QStringLiteral("real/openclaw.json"), "{\"v\": 2}\n");
    // QFile::link does not replace an existing file, so the configuration has to go before the
    // link can take its name.
    QFile::remove(configPath());
    QFile::link(home.filePath(QStringLiteral("real/openclaw.json")), configPath());

    const RecoveryPoint point = service().createSnapshot(QStringLiteral("Before quick repair"));

    // The time part uses dashes where a clock time has colons, and eight uppercase hex digits
    // follow it, as in snapshot-2026-01-02T03-04-05Z-0A1B2C3D. MatchesRegex has to match the whole
    // id.
    EXPECT_THAT(point.id.toStdString(), ::testing::MatchesRegex("snapshot-[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}Z-[0-9A-F]{8}"));
    // List equality covers order too: configuration, credentials, then the preferences copy.
    EXPECT_EQ(point.files, (QStringList{QStringLiteral("openclaw.json"), QStringLiteral("auth-profiles.json"), QStringLiteral("Quillmere-preferences.plist")}));
    // Both sides are canonical because the temporary home may itself be reached through a link.
    // The point's own folder, checked further down, is expected under the plain home path instead.
    EXPECT_EQ(point.configPath, QFileInfo(home.filePath(QStringLiteral("real/openclaw.json"))).canonicalFilePath());
    EXPECT_EQ(point.statePath, QFileInfo(home.filePath(QStringLiteral(".openclaw"))).canonicalFilePath());
    EXPECT_EQ(point.directoryPath, home.filePath(QStringLiteral(".local/share/Quillmere/config-snapshots") + QLatin1Char('/') + point.id));
    EXPECT_EQ(contentsOf(point.directoryPath + QStringLiteral("/openclaw.json")), "{\"v\": 2}\n");

    // The preferences copy holds the declared preference, never the stored records.
    const auto copy = platform::PropertyList::readFile(point.directoryPath + QStringLiteral("/Quillmere-preferences.plist"));
    // An ASSERT, since the next line dereferences the result.
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->toMap(), (QVariantMap{{appearanceKey, QStringLiteral("light")}}));

    EXPECT_EQ(modeOf(point.directoryPath), 0700u);
    // The listing takes in metadata.json as well as the copies. The credentials were made 0644 at
    // their source, so 0600 here can't simply be carried over from them.
    for (const QString &name : QDir(point.directoryPath).entryList(QDir::Files))
        EXPECT_EQ(modeOf(point.directoryPath + QLatin1Char('/') + name), 0600u) << name.toStdString();

    // A second service has to rebuild the point from its metadata on disk, so equality shows that
    // what was written reads back unchanged.
    const QList<RecoveryPoint> listed = service().listSnapshots();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first(), point);
    EXPECT_FALSE(listed.first().legacy);
}

TEST_F(RecoveryServiceTest, SnapshotWithoutSourcesHoldsNoCopies)
{
    // With the declared preference gone there is nothing to put in a preferences copy; otherwise
    // the plist would still appear in the list of files.
    preferences->remove(appearanceKey);
    const RecoveryPoint point = service().createSnapshot(QStringLiteral("Before update"), home.filePath(QStringLiteral("none")),
                                                         home.filePath(QStringLiteral("none/openclaw.json")));
    EXPECT_THAT(point.files, IsEmpty());
    // The metadata is on disk even for an empty point, yet it isn't counted among the point's
    // files.
    EXPECT_EQ(QDir(point.directoryPath).entryList(QDir::Files), (QStringList{QStringLiteral("metadata.json")}));
}

TEST_F(RecoveryServiceTest, FailedSnapshotLeavesNoFolder)
{
    // A FIFO in place of the credentials cannot be copied (and must not block the copy).
    QFile::remove(authPath());
    // This must succeed for the test to mean anything: a missing source is simply left out of a
    // snapshot, as the test above shows, and then nothing would be thrown.
    ASSERT_EQ(::mkfifo(QFile::encodeName(authPath()).constData(), 0600), 0);
    EXPECT_THROW(service().createSnapshot(QStringLiteral("Before quick repair")), MaintenanceError);
    EXPECT_THAT(QDir(home.filePath(QStringLiteral(".local/share/Quillmere/config-snapshots"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                IsEmpty());
}

TEST_F(RecoveryServiceTest, ListingSkipsUnreadableAndFuturePointsAndMarksLegacyOnes)
{
    const QString store = QStringLiteral(".local/share/Quillmere/config-snapshots");
    const QString legacy = QLatin1String(RecoveryService::legacyStoreFolder);
    // Builds a complete record whose directoryPath is deliberately wrong, so the last check can
    // show that the folder comes from where the record was found.
    auto metadata = [](const char *id, const char *createdAt) {
        return QByteArray("{\"id\": \"") + id + "\", \"createdAt\": \"" + createdAt
            + "\", \"reason\": \"r\", \"directoryPath\": \"/elsewhere\", \"files\": []}";
    };
    writePoint(store, QStringLiteral("old"), metadata("old", "2026-01-01T00:00:00Z"));
    writePoint(store, QStringLiteral("tied"), metadata("tied", "2026-02-01T00:00:00Z"));
    writePoint(legacy, QStringLiteral("legacy-tied"), metadata("legacy-tied", "2026-02-01T00:00:00Z"));
    writePoint(legacy, QStringLiteral("legacy-new"), metadata("legacy-new", "2026-03-01T00:00:00Z"));
    writePoint(store, QStringLiteral("future"), metadata("future", "2099-01-01T00:00:00Z"));
    writePoint(store, QStringLiteral("bare-date"), metadata("bare-date", "2026-02-02"));
    // Id, date, path and files are present here, so the missing reason is what gets this record
    // skipped.
    writePoint(store, QStringLiteral("no-reason"), R"({"id": "x", "createdAt": "2026-02-03T00:00:00Z", "directoryPath": "/", "files": []})");
    writePoint(store, QStringLiteral("garbage"), "not json");
    home.write(store + QStringLiteral("/no-metadata/openclaw.json"), "{}");

    // A fixed "now" of 1 June 2026 makes the 2099 point a future one and keeps the others in the
    // past, whatever day the test runs.
    const QList<RecoveryPoint> listed =
        service().listSnapshots(QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC));
    QStringList ids;
    for (const RecoveryPoint &point : listed)
        ids.append(point.id + (point.legacy ? QStringLiteral(" (legacy)") : QString()));
    // Newest first: March, the two points of 1 February, then January. On the tie the current
    // store comes before the legacy one. The five other folders are dropped without an error.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("legacy-new (legacy)"), QStringLiteral("tied"), QStringLiteral("legacy-tied (legacy)"), QStringLiteral("old")}));
    // Read from where it was found, whatever the record says.
    EXPECT_EQ(listed.at(1).folder, home.filePath(store + QStringLiteral("/tied")));
}

TEST_F(RecoveryServiceTest, RestorePutsBackFilesAndPreferencesButNoRecordsMadeSince)
{
    const RecoveryPoint point = service().createSnapshot(QStringLiteral("Before quick repair"));
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{\"v\": \"broken\"}\n");
    QFile::remove(authPath());
    // Takes the whole agents tree away, so the restore has to recreate agents/main/agent before it
    // can put the credentials back.
    QDir(home.filePath(QStringLiteral(".openclaw/agents"))).removeRecursively();
    preferences->setValue(appearanceKey, QStringLiteral("dark"));
    preferences->setValue(chatRecordsKey, QByteArray("[\"first chat\", \"made since\"]"));

    const RecoveryService::Restored restored = service().restore(point);

    // The preferences copy is one of the point's files but is reported through preferenceKeys, not
    // here.
    EXPECT_EQ(restored.files, (QStringList{QStringLiteral("openclaw.json"), QStringLiteral("auth-profiles.json")}));
    EXPECT_EQ(restored.preferenceKeys, (QStringList{appearanceKey}));
    EXPECT_EQ(contentsOf(configPath()), "{\"v\": 1}\n");
    EXPECT_EQ(contentsOf(authPath()), "{\"a\": 1}\n");
    // Both files were 0644 when the snapshot was taken, so a restore tightens the mode rather than
    // bringing the old one back.
    EXPECT_EQ(modeOf(configPath()), 0600u);
    EXPECT_EQ(modeOf(authPath()), 0600u);
    EXPECT_EQ(preferences->value(appearanceKey), QStringLiteral("light"));
    EXPECT_EQ(preferences->value(chatRecordsKey).toByteArray(), "[\"first chat\", \"made since\"]");
    // Staged and set-aside files sit beside their destinations, so both destination folders have
    // to be looked at.
    EXPECT_THAT(leftovers(home.filePath(QStringLiteral(".openclaw"))), IsEmpty());
    EXPECT_THAT(leftovers(QFileInfo(authPath()).path()), IsEmpty());
}

TEST_F(RecoveryServiceTest, RestoreReadsOnlyTheFolderItWasFoundIn)
{
    const RecoveryPoint made = service().createSnapshot(QStringLiteral("Before quick repair"));
    // A legacy whole-domain copy carries records too; only the declared preference comes back.
    QFile::remove(made.folder + QStringLiteral("/Quillmere-preferences.plist"));
    home.write(QStringLiteral(".local/share/Quillmere/config-snapshots") + QLatin1Char('/') + made.id + QStringLiteral("/Quillmere-preferences.plist"),
               platform::PropertyList::toXml(QVariantMap{{appearanceKey, QStringLiteral("light")}, {chatRecordsKey, QStringLiteral("[]")}}));
    // A plausible configuration at the place the altered record will point to. If the restore
    // followed the record, this text would end up in the profile.
    home.write(QStringLiteral("decoy/openclaw.json"), "{\"decoy\": true}\n");
    QFile metadata(made.folder + QStringLiteral("/metadata.json"));
    ASSERT_TRUE(metadata.open(QIODevice::ReadWrite));
    QByteArray json = metadata.readAll();
    json.replace(made.directoryPath.toUtf8(), home.filePath(QStringLiteral("decoy")).toUtf8());
    // The decoy path is shorter than the one it replaces, so without emptying the file first the
    // end of the old JSON would remain after the new text.
    metadata.resize(0);
    metadata.write(json);
    metadata.close();
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{\"v\": 3}\n");
    preferences->setValue(appearanceKey, QStringLiteral("dark"));

    // The point is listed again and not reused from `made`, so that the altered record is what the
    // restore works from.
    service().restore(service().listSnapshots().first());
    EXPECT_EQ(contentsOf(configPath()), "{\"v\": 1}\n");
    EXPECT_EQ(preferences->value(appearanceKey), QStringLiteral("light"));
    // The plist offered "[]" for this key; the old value staying shows that undeclared keys in a
    // copy are ignored.
    EXPECT_EQ(preferences->value(chatRecordsKey).toByteArray(), "[\"first chat\"]");
}

TEST_F(RecoveryServiceTest, RestoreRefusesAnotherProfileBeforeTouchingAnyFile)
{
    const RecoveryPoint point = service().createSnapshot(QStringLiteral("Before quick repair"));
    // The same point without its recorded paths, which then counts as belonging to the default
    // profile.
    RecoveryPoint legacyPoint = point;
    legacyPoint.statePath.reset();
    legacyPoint.configPath.reset();

    int calls = 0;
    // These operations count and do nothing else. They capture `calls` by reference, so copies of
    // the set handed to several services still add to one total.
    RecoveryService::FileOperations counting{[&](const QString &, const QString &) { ++calls; },
                                             [&](const QString &, const QString &) { ++calls; },
                                             [&](const QString &) { ++calls; }};
    const QString refusal = QStringLiteral("This config snapshot belongs to a different OpenClaw profile. Select that "
                                           "profile before restoring it; no file was changed.");
    ScopedEnvironment other;
    // Set after the snapshot, so the point belongs to the default profile while the service now
    // resolves another. Both candidates must be refused, one by its recorded paths and one for
    // having none.
    other.set(QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral("work-profile")));
    for (const RecoveryPoint &candidate : {point, legacyPoint}) {
        try {
            service(counting).restore(candidate);
            ADD_FAILURE() << "restored into another profile";
        } catch (const MaintenanceError &error) {
            EXPECT_EQ(error.message(), refusal);
        }
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(RecoveryServiceTest, LegacyPointWithoutPathsRestoresIntoTheDefaultProfile)
{
    RecoveryPoint point = service().createSnapshot(QStringLiteral("Before quick repair"));
    // Without recorded paths the restore falls back to the default profile, which is also the one
    // selected here, so it goes ahead.
    point.statePath.reset();
    point.configPath.reset();
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
    EXPECT_EQ(service().restore(point).files, (QStringList{QStringLiteral("openclaw.json"), QStringLiteral("auth-profiles.json")}));
    EXPECT_EQ(contentsOf(configPath()), "{\"v\": 1}\n");
}

// Which injected file operation fails, on which call (counted per kind from 1), and what the user
// is left with.
struct RestoreFailureCase
{
    // Becomes the suffix of the test's name, so it may hold letters and digits but no spaces or
    // dashes.
    const char *name;
    // Counters are raised before they are compared, so the first call is number 1 and a 0 in these
    // fields means that no call fails.
    int failingCopy;
    int failingMove;
    int failingRemove;
    int failingMoveAgain; // a second failing move, in the rollback
    bool needsManualReview;
};

class RestoreFailureTest : public RecoveryServiceTest, public ::testing::WithParamInterface<RestoreFailureCase>
{
};

TEST_P(RestoreFailureTest, LeavesDestinationsAsTheyWereOrSaysWhatNeedsReview)
{
    const RestoreFailureCase failure = GetParam();
    // Taken with the real operations, so the counters below start at the restore's own first call.
    const RecoveryPoint point = service().createSnapshot(QStringLiteral("Before quick repair"));
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{\"v\": \"current\"}\n");
    home.write(QStringLiteral(".openclaw/agents/main/agent/auth-profiles.json"), "{\"a\": \"current\"}\n");
    preferences->setValue(appearanceKey, QStringLiteral("dark"));

    const auto real = RecoveryService::FileOperations::fileSystem();
    int copies = 0, moves = 0, removes = 0;
    auto refuse = [](const QString &path) { throw MaintenanceError(path + QStringLiteral(": Injected failure")); };
    // A refused call throws in place of the real operation, so it changes nothing on disk. The
    // match is by equality, so calls after the failing one go through and the rollback can work:
    // in ConfigIn move 2 fails, and the later move that brings the old configuration back
    // succeeds. Moves of the restore and its rollback share one counter, which is why
    // MovingBackFails names moves 4 and 5.
    RecoveryService::FileOperations failing{
        [&](const QString &from, const QString &to) { ++copies == failure.failingCopy ? refuse(to) : real.copyItem(from, to); },
        [&](const QString &from, const QString &to) { (++moves == failure.failingMove || moves == failure.failingMoveAgain) ? refuse(from) : real.moveItem(from, to); },
        [&](const QString &path) { ++removes == failure.failingRemove ? refuse(path) : real.removeItem(path); }};

    QString message;
    try {
        service(failing).restore(point);
    } catch (const MaintenanceError &error) {
        message = error.message();
    }
    // An empty message means that nothing was thrown, so the injected failure was swallowed.
    ASSERT_FALSE(message.isEmpty()) << "the restore reported success";
    EXPECT_EQ(message.startsWith(QStringLiteral("Config snapshot restore failed and rollback needs manual review. Original error: ")),
              failure.needsManualReview)
        << message.toStdString();
    // Checked before the early return: the preference keeps its current value even when the file
    // rollback itself fails.
    EXPECT_EQ(preferences->value(appearanceKey), QStringLiteral("dark"));
    // After a failed rollback the destinations can't be expected in their former state. The
    // message has to list at least one remaining step on a line of its own instead.
    if (failure.needsManualReview) {
        EXPECT_TRUE(message.contains(QStringLiteral("\nremove ")) || message.contains(QStringLiteral("\nrestore ")));
        return;
    }
    EXPECT_EQ(contentsOf(configPath()), "{\"v\": \"current\"}\n");
    EXPECT_EQ(contentsOf(authPath()), "{\"a\": \"current\"}\n");
    EXPECT_THAT(leftovers(home.filePath(QStringLiteral(".openclaw"))), IsEmpty());
    EXPECT_THAT(leftovers(QFileInfo(authPath()).path()), IsEmpty());
}

// Moves in order: config aside, config in, credentials aside, credentials in; the rollback then
// moves the credentials back (move 5), removes their staged copy (remove 1) and the new config
// (remove 2).
INSTANTIATE_TEST_SUITE_P(Injected, RestoreFailureTest,
                         ::testing::Values(RestoreFailureCase{"FirstCopy", 1, 0, 0, 0, false},
                                           RestoreFailureCase{"SecondCopy", 2, 0, 0, 0, false},
                                           RestoreFailureCase{"FirstMove", 0, 1, 0, 0, false},
                                           RestoreFailureCase{"ConfigIn", 0, 2, 0, 0, false},
                                           RestoreFailureCase{"CredentialsAside", 0, 3, 0, 0, false},
                                           RestoreFailureCase{"CredentialsIn", 0, 4, 0, 0, false},
                                           RestoreFailureCase{"MovingBackFails", 0, 4, 0, 5, true},
                                           RestoreFailureCase{"RollbackRemoveFails", 0, 4, 2, 0, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
