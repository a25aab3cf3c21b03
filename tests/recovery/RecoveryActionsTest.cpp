// The recovery controller's actions: taking, listing and restoring recovery points with the
// asynchronous confirmation, the maintenance lock and the gateway restart behind a fake OpenClaw.
#include "shell/OpenedUrls.h"
#include "support/ControllerFixture.h"

#include "chat/ChatController.h"
#include "core/ApplicationCore.h"
#include "core/RecoveryController.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "recovery/RecoveryService.h"
#include "core/ViewModelUtilities.h"
#include "support/FakeOpenClaw.h"
#include "support/ScopedServiceManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <atomic>
#include <mutex>

namespace recovery_actions_test {

const QString configRelative = QStringLiteral(".openclaw/openclaw.json");
const QString authRelative = QStringLiteral(".openclaw/agents/main/agent/auth-profiles.json");
// Printed by the fake gateway in one case; the status must show "<redacted>" in its place.
const QByteArray leakedKey = "sk-or-v1-0123456789abcdef0123456789";

// Stands in for the capture of the runtime's state and counts how often it is asked, which is how
// the tests see whether a restore led to a refresh.
class CountingResolver : public RuntimeSnapshotResolver
{
public:
    RuntimeSnapshot capture(int) const override
    {
        ++calls;
        return RuntimeSnapshot::checking();
    }
    // Mutable because capture() is const, and atomic so that a test can poll it whichever thread
    // the capture runs on.
    mutable std::atomic<int> calls = 0;
};

class RecoveryActions : public ControllerFixture
{
protected:
    // The body runs once all members exist, so the resolver, declared after the core, can be
    // handed to it here. This must come before any action, or the first captures would go
    // uncounted.
    RecoveryActions()
    {
        applicationCore.runtimeSnapshotResolver = resolver;
        applicationCore.recovery()->setDependencies(recoveryTable());
        openclaw.install(home);
    }

    // What the application gives the recovery actions, recorded: the stored preferences applied to a
    // live memory switch of the test's own, as the chat's field takes them at launch, and the folders
    // shown.
    RecoveryController::Dependencies recoveryTable()
    {
        RecoveryController::Dependencies table;
        table.applyStoredPreferences = [this] { liveMemoryEnabled = preferences().get(ChatController::memoryEnabledKey); };
        table.showFolder = [this](const QString &folder) { shownFolders.append(folder); };
        return table;
    }

    // The chat's memory switch as its field stores it.
    void setMemoryEnabled(bool enabled)
    {
        // Sets the live switch and the stored value alike, so the two agree before a point is
        // taken. After a restore, the live one can change only through applyStoredPreferences.
        liveMemoryEnabled = enabled;
        preferences().set(ChatController::memoryEnabledKey, enabled);
    }

    RecoveryController &recovery() { return *applicationCore.recovery(); }

    QByteArray read(const QString &relative) const
    {
        QFile file(home.filePath(relative));
        // A missing file reads as empty, which differs from each configuration the tests write.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Takes a point through the controller and waits for its continuation.
    std::optional<RecoveryPoint> create(const QString &reason)
    {
        // Kept apart from the point itself: a failure answers too, with no point, and `made` alone
        // could not tell that from no answer yet.
        bool answered = false;
        std::optional<RecoveryPoint> made;
        recovery().createRecoveryPoint(reason, [&](const std::optional<RecoveryPoint> &point) {
            answered = true;
            made = point;
        });
        // Nothing has processed events since the call, so an answer by now would mean that the
        // work was done on the calling thread.
        EXPECT_FALSE(answered) << "the point is taken on a worker";
        EXPECT_TRUE(waitUntil([&answered] { return answered; }));
        return made;
    }

    // Asks to restore the newest point, answers, and waits for the status the restore writes.
    void restore(bool confirmed)
    {
        // The ASSERTs leave this method alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE. A
        // cancelled restore is not waited for.
        recovery().restoreLatestRecoveryPoint();
        ASSERT_TRUE(recovery().recoveryRestoreConfirmation().isPresented());
        // The end of a restore is recognised by a status that differs from this one. Two restores
        // in a row with the same outcome would therefore wait in vain; the tests here change the
        // expected message or take a new point in between.
        const QString before = recovery().recoveryStatus();
        recovery().answerRecoveryRestore(confirmed);
        EXPECT_FALSE(recovery().recoveryRestoreConfirmation().isPresented());
        EXPECT_EQ(recovery().recoveryStatus(), before) << "the restore runs on a worker";
        if (confirmed) {
            ASSERT_TRUE(waitUntil([&] { return recovery().recoveryStatus() != before; }));
        }
    }

    // No point, no OpenClaw files, no stored preference: as before the first case of a table.
    void forgetEverything()
    {
        QDir(home.filePath(QStringLiteral(".local/share/Quillmere"))).removeRecursively();
        QDir(home.filePath(QStringLiteral(".openclaw"))).removeRecursively();
        // The stored key is removed, not set to a default: a stored preference counts as a file of
        // the point, and the cases without one expect no such file.
        preferences().remove(QLatin1String(ChatController::memoryEnabledKey.name));
        // The controller keeps its own list, which deleting the folder does not empty.
        recovery().setRecoveryPoints({});
        // The cases compare the whole log, so lines of an earlier case must be gone.
        applicationCore.setHealthLogs(QString());
    }

    // This and the fake below are declared before the core, so they are built before it and
    // destroyed after it.
    ScopedServiceManager launchd{platform::GatewayServiceManagerKind::Launchd}; // restarts reach the fake
    FakeOpenClaw openclaw;
    // The core as the application makes it, its points keeping the chat's memory switch among the
    // preferences.
    ApplicationCore applicationCore{std::make_shared<RecoveryService>(QDir::homePath(),
                                                           QStringList{QLatin1String(ChatController::memoryEnabledKey.name)})};
    std::shared_ptr<CountingResolver> resolver = std::make_shared<CountingResolver>();
    bool liveMemoryEnabled = true;
    QStringList shownFolders;
};

TEST_F(RecoveryActions, NewPointStatusByTheFilesItHolds)
{
    struct Case
    {
        const char *name;
        bool config;
        bool auth;
        bool preferences;
        QString status;
    };
    // The configuration, the authentication profile and the stored preferences count as one file
    // each, which makes 3 in the first case. One file takes the singular, and a point with none is
    // still a point, with a line of its own.
    const Case cases[] = {
        {"three files", true, true, true, QStringLiteral("Recovery point created with 3 files")},
        {"only the configuration", true, false, false, QStringLiteral("Recovery point created with 1 file")},
        {"nothing to copy", false, false, false,
         QStringLiteral("Recovery point created, but no existing configuration was found")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        forgetEverything();
        if (c.config)
            home.write(configRelative, "{}");
        if (c.auth)
            home.write(authRelative, R"({"profiles": {}})");
        if (c.preferences)
            setMemoryEnabled(false);
        const std::optional<RecoveryPoint> made = create(QStringLiteral("Manual backup"));
        ASSERT_TRUE(made);
        // The listing's "Latest: …" line is replaced at once by the line about the new point.
        EXPECT_EQ(recovery().recoveryStatus(), c.status);
        // The store and the list were emptied at the start of the case, so the one point listed
        // has to be the new one.
        ASSERT_EQ(recovery().recoveryPoints().size(), 1);
        EXPECT_EQ(recovery().recoveryPoints().first(), *made);
        EXPECT_EQ(applicationCore.healthLogs(), QStringLiteral("Recovery: ") + made->directoryPath + QLatin1Char('\n'));
    }
}

TEST_F(RecoveryActions, AFailedPointAnswersNoneAndSaysWhy)
{
    home.write(configRelative, "{}");
    // A file where the store's folder belongs: nothing can be written below it.
    home.write(QStringLiteral(".local/share/Quillmere"), "not a folder");
    EXPECT_EQ(create(QStringLiteral("Before quick repair")), std::nullopt);
    EXPECT_TRUE(recovery().recoveryStatus().startsWith(QStringLiteral("Recovery point failed: ")))
        << recovery().recoveryStatus().toStdString();
    // The reason comes from the system and its wording may vary, so the test takes whatever
    // follows the prefix and expects the same text in the log.
    const QString description = recovery().recoveryStatus().mid(QStringLiteral("Recovery point failed: ").size());
    EXPECT_FALSE(description.isEmpty());
    EXPECT_EQ(applicationCore.healthLogs(), QStringLiteral("Recovery failed: ") + description + QLatin1Char('\n'));
    EXPECT_TRUE(recovery().recoveryPoints().isEmpty());
}

TEST_F(RecoveryActions, RefreshShowsTheNewestPoint)
{
    // An empty store changes nothing that could be waited for, so settle() lets the refresh finish
    // before the status is checked.
    recovery().refreshRecoveryPoints();
    settle();
    EXPECT_EQ(recovery().recoveryStatus(), QStringLiteral("No recovery point created yet")) << "an empty list keeps it";

    home.write(configRelative, "{}");
    ASSERT_TRUE(create(QStringLiteral("Before doctor repair")));
    // Taking the point has already listed it. With the list emptied, the wait below can end only
    // when the refresh has filled it again.
    recovery().setRecoveryPoints({});
    recovery().refreshRecoveryPoints();
    ASSERT_TRUE(waitUntil([this] { return !recovery().recoveryPoints().isEmpty(); }));
    const RecoveryPoint &newest = recovery().recoveryPoints().first();
    EXPECT_EQ(recovery().recoveryStatus(), QStringLiteral("Latest: Before doctor repair \u00B7 ")
                                           + ViewModelUtilities::shortDateTime(newest.createdAt));
}

TEST_F(RecoveryActions, NoPointToRestore)
{
    recovery().restoreLatestRecoveryPoint();
    // With no point there is nothing to confirm, so the answer is a status and no question is put.
    EXPECT_EQ(recovery().recoveryStatus(), QStringLiteral("No recovery point is available"));
    EXPECT_FALSE(recovery().recoveryRestoreConfirmation().isPresented());
}

TEST_F(RecoveryActions, TheConfirmationNamesThePointAndCancelChangesNothing)
{
    home.write(configRelative, R"({"a": 1})");
    const auto point = create(QStringLiteral("Manual config snapshot"));
    ASSERT_TRUE(point);
    // The file moves on after the point was taken, so a restore that ran in spite of the cancel
    // would show as 1 instead of 2.
    home.write(configRelative, R"({"a": 2})");
    const QString status = recovery().recoveryStatus();

    recovery().restoreLatestRecoveryPoint();
    const ConfirmationRequest request = recovery().recoveryRestoreConfirmation();
    EXPECT_EQ(request.message, QStringLiteral("Restore this config snapshot?"));
    EXPECT_EQ(request.informativeText,
              QStringLiteral("This restores only the selected OpenClaw profile's configuration, legacy main-agent "
                             "authentication profile and Quillmere preferences from ")
                  + ViewModelUtilities::shortDateTime(point->createdAt)
                  + QStringLiteral(". It is not a full OpenClaw database or workspace restore."));
    EXPECT_EQ(request.confirmButton, QStringLiteral("Restore Config"));
    EXPECT_EQ(request.cancelButton, QStringLiteral("Cancel"));

    recovery().answerRecoveryRestore(false);
    // Gives a restore started by mistake the time to show itself before the checks that nothing
    // happened.
    settle();
    EXPECT_FALSE(recovery().recoveryRestoreConfirmation().isPresented());
    EXPECT_EQ(recovery().recoveryStatus(), status);
    EXPECT_EQ(read(configRelative), R"({"a": 2})");
    EXPECT_TRUE(openclaw.node().calls().isEmpty());
}

TEST_F(RecoveryActions, RestoreRefusalsLeaveTheFilesAndTheGatewayAlone)
{
    home.write(configRelative, R"({"a": 1})");
    ASSERT_TRUE(create(QStringLiteral("Manual backup")));
    // Differs from the point's content, so the last check can tell a refused restore from one that
    // was carried out.
    home.write(configRelative, R"({"a": 2})");

    {
        // Another maintenance operation holds the lock: tried once, refused at once.
        std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock());
        ASSERT_NO_FATAL_FAILURE(restore(true));
        EXPECT_EQ(recovery().recoveryStatus(),
                  QStringLiteral("Restore failed: Another OpenClaw maintenance operation is running. No file was changed."));
    }
    {
        // A point of the default profile while another profile is selected.
        environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work"));
        ASSERT_NO_FATAL_FAILURE(restore(true));
        EXPECT_EQ(recovery().recoveryStatus(),
                  QStringLiteral("Restore failed: This config snapshot belongs to a different OpenClaw profile. Select "
                                 "that profile before restoring it; no file was changed."));
        environment.unset(QStringLiteral("OPENCLAW_PROFILE"));
    }
    settle();
    EXPECT_EQ(read(configRelative), R"({"a": 2})");
    EXPECT_TRUE(openclaw.node().calls().isEmpty()) << "no restart after a refused restore";
    // Neither taking the point nor a refused restore asks for a new snapshot of the runtime.
    EXPECT_EQ(resolver->calls, 0);
}

TEST_F(RecoveryActions, RestoreRestartsTheGatewayAndPutsThePreferencesBack)
{
    struct Case
    {
        const char *name;
        FakeReply restart;
        QString status;
    };
    // A restart that fails does not undo the restore: the checks on the file and the preference
    // below are the same for both cases, and only the status differs.
    const Case cases[] = {
        {"restart requested", {.output = "Restarted LaunchAgent: gui/501/ai.openclaw.gateway\n"},
         QStringLiteral("Config snapshot restored and Gateway restart requested")},
        {"restart fails and prints a key", {.output = "Gateway failed to start: invalid key " + leakedKey + "\n", .exitCode = 1},
         QStringLiteral("Config snapshot restored; Gateway restart failed: Gateway failed to start: invalid key <redacted>")},
    };
    int restarts = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        forgetEverything();
        openclaw.node().replyFirst({.arguments = {QStringLiteral("gateway"), QStringLiteral("restart")}}, c.restart);
        // The point holds 1 and a switch that is off; afterwards the file goes to 2 and the switch
        // is turned on. Both must come back, so neither check can pass on a value that was simply
        // left alone.
        home.write(configRelative, R"({"a": 1})");
        setMemoryEnabled(false);
        ASSERT_TRUE(create(QStringLiteral("Manual backup")));
        home.write(configRelative, R"({"a": 2})");
        setMemoryEnabled(true);
        // Read after the point was taken and before the restore, so the one extra capture expected
        // below belongs to this restore.
        const int capturesBefore = resolver->calls;

        ASSERT_NO_FATAL_FAILURE(restore(true));
        EXPECT_EQ(recovery().recoveryStatus(), c.status);
        // Checked apart from the exact text, so that a later change to the expected wording cannot
        // let the key through unnoticed.
        EXPECT_FALSE(recovery().recoveryStatus().contains(QString::fromLatin1(leakedKey)));
        EXPECT_EQ(read(configRelative), R"({"a": 1})");
        EXPECT_FALSE(liveMemoryEnabled) << "the restored preference reaches the live field";
        // The fake keeps its calls across the cases, so the total is 1 after the first and 2 after
        // the second: a single command for each restore, and none for taking a point.
        ASSERT_EQ(openclaw.node().calls().size(), ++restarts);
        EXPECT_TRUE(openclaw.node().calls().last().arguments.contains(QStringLiteral("restart")));
        EXPECT_TRUE(waitUntil([&] { return resolver->calls == capturesBefore + 1; })) << "the snapshot is refreshed";
        // Lets this case's remaining work end before the next one deletes the folders it uses.
        settle();
    }
}

TEST_F(RecoveryActions, OpeningTheStoreCreatesItPrivate)
{
    // Nothing has been stored yet, so the folder can exist afterwards only because opening it made
    // it.
    recovery().openRecoveryFolder();
    const QString store = home.filePath(QStringLiteral(".local/share/Quillmere/config-snapshots"));
    EXPECT_TRUE(QFileInfo(store).isDir());
    // Masking leaves the read bits of group and others, and the result must be empty.
    EXPECT_EQ(QFileInfo(store).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(shownFolders, QStringList{store});
}

// The controller is the core's and needs nothing above it: a core of its own, with nothing set
// around it, still takes and publishes a point, opens the sheet a failure calls for, and opens the
// store without showing it anywhere.
TEST_F(RecoveryActions, ACoreOfItsOwnTakesPointsAndOpensSheets)
{
    forgetEverything();
    // This service is given no preference names, so the configuration is the one file the point
    // can hold.
    ApplicationCore core(std::make_shared<RecoveryService>(home.path()));
    RecoveryController &alone = *core.recovery();
    home.write(configRelative, R"({"a": 1})");
    // The outer optional says whether the continuation has run, the inner one whether it brought a
    // point; a failure would be an outer value holding none.
    std::optional<std::optional<RecoveryPoint>> answer;
    alone.createRecoveryPoint(QStringLiteral("Manual backup"),
                              [&](const std::optional<RecoveryPoint> &point) { answer = point; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value()) << alone.recoveryStatus().toStdString();
    EXPECT_EQ(alone.recoveryPoints(), QList<RecoveryPoint>{**answer});
    EXPECT_EQ(alone.recoveryStatus(), QStringLiteral("Recovery point created with 1 file"));

    // ENOSPC is the system's error for a full disk, and that text is what leads to the storage
    // sheet.
    alone.presentMaintenanceFailure(QStringLiteral("npm ERR! code ENOSPC"));
    EXPECT_TRUE(alone.showStorageRecovery());
    EXPECT_EQ(alone.storageRecoveryDiagnostic(), QStringLiteral("npm ERR! code ENOSPC"));

    // Made before the folder is opened, so that a URL opened by the call would be recorded here.
    OpenedUrls desktop;
    alone.openRecoveryFolder();
    EXPECT_TRUE(QFileInfo(RecoveryService::storeFolder(home.path())).isDir());
    EXPECT_TRUE(desktop.urls.isEmpty());
}

} // namespace recovery_actions_test
