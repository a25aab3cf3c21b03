// The two recovery sheets' state: which sheet a maintenance failure opens, the storage sheet's
// measuring and clean-up, and the plugin sheet's preparation and status-file watch.
#include "StateObjectFixture.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "shell/PluginRecoveryModel.h"
#include "shell/StorageRecoveryModel.h"
#include "support/ScopedHostSystem.h"
#include "support/SharedStatusProbe.h"

#include <QtCore/QFile>
#include <QtCore/QSemaphore>

#include <atomic>
#include <mutex>

namespace recovery_sheet_models_test {

using Snapshot = StorageRecoveryModel::Snapshot;

// GoogleTest builds a new fixture object for each test, so each one starts with its own home. The
// fixture outlives the test body's locals, models and locks included.
class RecoverySheets : public StateObjectFixture
{
protected:
    TemporaryHome home;
};

TEST_F(RecoverySheets, AMaintenanceFailureOpensTheSheetItCallsFor)
{
    struct Case
    {
        const char *name;
        QString failure;
        // The flags expected after the call: whether the plugin sheet and the storage sheet are
        // open.
        bool plugin, storage;
    };
    // The first case matches both kinds of failure and expects one sheet, so the plugin phrase
    // outranks the disk phrase. The third has a disk phrase that must not count, because it stands
    // in the quoted startup log and not in the failure itself.
    const QList<Case> cases = {
        {"plugin and disk phrases: the plugin sheet only",
         QStringLiteral("Error: PLUGIN_CAPABILITY_CONSENT_REQUIRED for A\nENOSPC: no space left on device"), true, false},
        {"disk phrase in upper case", QStringLiteral("npm ERR! code ENOSPC"), false, true},
        {"disk phrase only after the log marker",
         QStringLiteral("gateway failed\nRecent startup log (last 20):\nno space left on device"), false, false},
        {"empty text", QString(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each case, since a sheet opened by the case before would still be
        // showing.
        const auto state = makeState();
        // The suffix gives every case a key-like token to redact. In the empty case it is the
        // whole text, and it must open neither sheet.
        state->recovery()->presentMaintenanceFailure(c.failure + QStringLiteral(" token sk-or-v1-0123456789abcdef0123456789"));
        EXPECT_EQ(state->recovery()->showPluginRecovery(), c.plugin);
        EXPECT_EQ(state->recovery()->showStorageRecovery(), c.storage);
        const RecoveryController &recovery = *state->recovery();
        // When neither sheet is expected this reads the storage diagnostic, which must then be
        // empty.
        const QString shown = c.plugin ? recovery.pluginRecoveryDiagnostic() : recovery.storageRecoveryDiagnostic();
        EXPECT_EQ(shown.isEmpty(), !c.plugin && !c.storage);
        // The fragment is 16 characters from the middle of the token, so a redaction that trimmed
        // just its ends would still fail here.
        EXPECT_FALSE(shown.contains(QStringLiteral("0123456789abcdef"))) << "the sheets receive redacted text only";
    }
}

// A measurement the test answers by hand, one at a time.
struct ScriptedStorage
{
    std::mutex mutex;
    // One entry per measurement, in order: a snapshot with an empty message, or no snapshot with
    // the reason for the failure.
    QList<std::pair<std::optional<Snapshot>, QString>> answers;
    // Atomic because the measurement runs off the test's thread: it blocks on the semaphore that
    // the test itself releases after refresh() has returned.
    std::atomic<int> measurements = 0;
    std::atomic<int> cleanups = 0;
    QSemaphore release;

    // The returned function keeps a pointer to this object, so the ScriptedStorage has to outlive
    // the model that calls it. The tests declare it first for that reason.
    StorageRecoveryModel::Measurement measure()
    {
        return [this](const QString &) {
            // Counted before the wait, so a measurement that has started but has no answer yet
            // already shows in the count.
            ++measurements;
            // Waiting comes before locking, so the mutex is not held while the test decides when
            // to answer.
            release.acquire();
            const std::lock_guard lock(mutex);
            // takeFirst() needs a non-empty list: a test must queue an answer for each measurement
            // it lets through.
            return answers.takeFirst();
        };
    }
};

Snapshot snapshotOf(quint64 available, quint64 required, std::optional<quint64> cache)
{
    return Snapshot{available, required, cache, 4096, QStringLiteral("Estimated from the OpenClaw state folder.")};
}

TEST_F(RecoverySheets, StorageMeasuringIsOneAtATimeAndAFailureClearsTheLastSnapshot)
{
    ScriptedStorage storage;
    // The first answer has free space exactly at the estimate, the boundary of the space check.
    // The second is a failure that must wipe what the first one showed.
    storage.answers = {{snapshotOf(2'000'000'000, 2'000'000'000, 0), QString()}, {std::nullopt, QStringLiteral("The free space could not be read.")}};
    StorageRecoveryModel model(home.path(), storage.measure(), [](const QString &) { return QString(); });
    EXPECT_EQ(model.metricsPlaceholder(), QStringLiteral("Disk usage is unavailable."));

    bool done = false;
    model.refresh([&done] { done = true; });
    // This cannot race with the end of the measurement, which is still waiting for its permit.
    EXPECT_TRUE(model.busy());
    EXPECT_EQ(model.metricsPlaceholder(), QStringLiteral("Measuring disk usage..."));
    model.refresh(); // dropped while busy
    // One permit lets exactly one measurement finish.
    storage.release.release();
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    // Had the second refresh() started a measurement, it would have been counted before it
    // blocked, giving 2.
    EXPECT_EQ(storage.measurements, 1);
    // Free space equal to the estimate passes; a cache of 0 cannot be cleared although it shows.
    EXPECT_TRUE(model.spaceCheckPassed());
    EXPECT_TRUE(model.canRetryRepair());
    // Sizes are shown in decimal units: 2'000'000'000 bytes read as 2 GB.
    EXPECT_EQ(model.availableText(), QStringLiteral("2 GB"));
    EXPECT_EQ(model.cacheText(), QStringLiteral("Zero KB"));
    EXPECT_FALSE(model.canClearCache());

    // Reset before reuse, or the next wait would return at once on the first refresh's result.
    done = false;
    model.refresh([&done] { done = true; });
    storage.release.release();
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    // A failed measurement leaves no old figures behind, so the repair cannot be retried on the
    // strength of the earlier 2 GB.
    EXPECT_FALSE(model.hasSnapshot());
    EXPECT_EQ(model.status(), QStringLiteral("The free space could not be read."));
    EXPECT_FALSE(model.canRetryRepair());
    EXPECT_FALSE(model.canClearCache());
    EXPECT_EQ(model.cacheText(), QStringLiteral("Unavailable or absent"));
    EXPECT_EQ(model.backupText(), QStringLiteral("Not measured"));
}

TEST_F(RecoverySheets, TheCleanUpMessageStaysAfterTheMeasurementThatFollows)
{
    ScriptedStorage storage;
    // Before the clean-up 100 free is below the 200 required. Afterwards the 5'000 of cache has
    // become free space, 5'100 in all, and no cache is reported.
    storage.answers = {{snapshotOf(100, 200, 5'000), QString()}, {snapshotOf(5'100, 200, std::nullopt), QString()}};
    // Both permits are given ahead, so neither the first measurement nor the one after the
    // clean-up waits for the test.
    storage.release.release(2);
    StorageRecoveryModel model(home.path(), storage.measure(), [&storage](const QString &) {
        ++storage.cleanups;
        return QStringLiteral("npm download cache cleared. Models, projects, chats, credentials and backups were kept. "
                              "Downloads may need to be fetched again.");
    });
    bool done = false;
    model.refresh([&done] { done = true; });
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    EXPECT_FALSE(model.spaceCheckPassed());
    EXPECT_TRUE(model.canClearCache());
    EXPECT_FALSE(model.canRetryRepair());

    done = false;
    // The callback comes after the follow-up measurement, not straight after the clean-up, which
    // is why the count of 2 and the new space check can be read as soon as it has run.
    model.clearCache([&done] { done = true; });
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    EXPECT_EQ(storage.cleanups, 1);
    EXPECT_EQ(storage.measurements, 2);
    // The second measurement succeeds with an empty message, and that must not overwrite the
    // clean-up's own text.
    EXPECT_TRUE(model.status().startsWith(QStringLiteral("npm download cache cleared.")));
    EXPECT_TRUE(model.spaceCheckPassed());
    EXPECT_FALSE(model.busy());
}

TEST_F(RecoverySheets, TheRealCleanUpRefusesWhileMaintenanceHoldsTheLock)
{
    // No functions are passed in, so the model uses its built-in measurement and clean-up on the
    // temporary home.
    StorageRecoveryModel model(home.path());
    // Held until the test ends. The clean-up has to give up at once: if it waited for the lock,
    // the callback would not arrive.
    const std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock());
    bool done = false;
    model.clearCache([&done] { done = true; });
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    EXPECT_EQ(model.status(), QStringLiteral("Wait for OpenClaw maintenance to finish before cleaning the cache."));
    EXPECT_TRUE(model.hasSnapshot()) << "the measurement after the refusal still ran";
}

// The receipt carries an identifier, which ties a success to one review. No file exists at these
// paths; the tests that use the session supply their own status reader.
const OpenClawPluginReviewSession session{QStringLiteral("/r/review-1.command"), QStringLiteral("/r/review-1.status"),
                                          QStringLiteral("success:AAAAAAAA-0000-0000-0000-000000000001")};

// Captures by value, so the function stays valid after the arguments are gone, whenever the model
// calls it.
PluginRecoveryModel::Prepare preparedAs(std::optional<OpenClawPluginReviewSession> prepared, QString message)
{
    return [prepared, message] { return std::pair{prepared, message}; };
}

TEST_F(RecoverySheets, OnlyThisReviewsReceiptUnlocksTheSecondStep)
{
    struct Case
    {
        const char *name;
        QStringList texts; // read in turn, the last one repeated
        bool completed;
        QString status;
    };
    const QString declined = QStringLiteral("Plugin review was declined or failed. No capability was accepted by Quillmere; use Review Again if you want to retry.");
    // The receipt read from the file ends in a newline that the session's own lacks, so the
    // comparison has to tolerate it. The second case differs from this session's receipt in the
    // last digit alone. A failure counts with or without a code after it.
    const QList<Case> cases = {
        {"this receipt", {QStringLiteral("prepared\n"), QStringLiteral("running\n"), session.successReceipt + QLatin1Char('\n')}, true,
         QStringLiteral("Plugin review completed. You can now finish Gateway repair.")},
        {"another review's receipt, then the version check failed",
         {QStringLiteral("success:AAAAAAAA-0000-0000-0000-000000000002"), QStringLiteral("failed:0\n")}, false, declined},
        {"closed window", {QStringLiteral("running"), QStringLiteral("failed\n")}, false, declined},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int read = 0;
        PluginRecoveryModel model(
            preparedAs(session, QStringLiteral("Terminal opened.")),
            [&](const QString &path) {
                EXPECT_EQ(path, session.statusPath);
                // The index stops at the last text: with two texts the reads give entries 0, 1, 1
                // and so on, however often the model polls.
                return c.texts.at(std::min<int>(read++, c.texts.size() - 1));
            },
            0);
        EXPECT_EQ(model.reviewButtonTitle(), QStringLiteral("1. Review in a Terminal Window"));
        // Puts a healthy answer in place first, so that its absence after the review shows that
        // the review's end dropped it.
        SharedStatusProbe::answerHealthy();
        model.review();
        EXPECT_TRUE(model.busy());
        model.review(); // ignored while preparing
        // A review first prepares and then watches the status file, so both flags must be down
        // before the outcome is read.
        ASSERT_TRUE(waitUntil([&] { return !model.busy() && !model.reviewRunning(); }));
        // The review's script stops the gateway and starts it again: its end leaves no status from before.
        EXPECT_FALSE(SharedStatusProbe::earlierAnswerServes());
        EXPECT_EQ(model.reviewCompleted(), c.completed);
        EXPECT_EQ(model.canFinish(), c.completed);
        EXPECT_EQ(model.canReview(), !c.completed);
        EXPECT_EQ(model.status(), c.status);
        EXPECT_EQ(model.reviewButtonTitle(), QStringLiteral("1. Review Again"));
    }
}

TEST_F(RecoverySheets, AReviewLeftPendingEndsAfterTwelveHundredPolls)
{
    int reads = 0;
    PluginRecoveryModel model(preparedAs(session, QStringLiteral("Terminal opened.")), [&reads](const QString &) {
        ++reads;
        return QStringLiteral("prepared\n");
    }, 0);
    model.review();
    ASSERT_TRUE(waitUntil([&] { return !model.busy() && !model.reviewRunning(); }));
    // The text stays at "prepared", which is no outcome, so the limit alone ends the watch, after
    // exactly that many reads.
    EXPECT_EQ(reads, PluginRecoveryModel::pollLimit);
    EXPECT_EQ(model.status(), QStringLiteral("Plugin review is still not confirmed. Complete it in the terminal window or start the review again."));
    EXPECT_TRUE(model.canReview());
    EXPECT_FALSE(model.canFinish());
    // A model that has not started a review has polled nothing.
    EXPECT_EQ(PluginRecoveryModel(preparedAs({}, {}), {}, PluginRecoveryModel::pollIntervalMilliseconds).pollCount(), 0);
}

// The sheet names what the review opens: Terminal on macOS, a terminal window where no
// application has that name.
TEST_F(RecoverySheets, ThePluginSheetNamesWhatOpensOnEachSystem)
{
    struct Case
    {
        platform::HostSystem system;
        const char *button;
        const char *opened;
        const char *guide;
        const char *pending;
    };
    const Case cases[] = {
        {platform::HostSystem::MacOS, "1. Review in Terminal", "Terminal opened.", "in OpenClaw's Terminal prompt.", "Complete it in Terminal or"},
        {platform::HostSystem::Linux, "1. Review in a Terminal Window", "A terminal window opened.",
         "in OpenClaw's prompt in a terminal window.", "Complete it in the terminal window or"},
    };
    for (const Case &c : cases) {
        // Declared before the model, so the chosen system stays in force for the model's whole
        // life.
        const ScopedHostSystem system(c.system);
        // The file stays at "prepared", so the watch runs to its limit and ends with the message
        // that names the terminal.
        PluginRecoveryModel model(preparedAs(session, QStringLiteral("opened")), [](const QString &) { return QStringLiteral("prepared"); }, 0);
        EXPECT_EQ(model.reviewButtonTitle(), QString::fromUtf8(c.button));
        EXPECT_EQ(PluginRecoveryModel::openedText(),
                  QString::fromUtf8(c.opened) + QStringLiteral(" Complete or decline OpenClaw's review there; this window will detect the result."));
        EXPECT_TRUE(PluginRecoveryModel::guideText().startsWith(
            QStringLiteral("Step 1: review the exact plugin version and capabilities ") + QString::fromUtf8(c.guide)
            + QStringLiteral(" Quillmere briefly stops")));
        model.review();
        ASSERT_TRUE(waitUntil([&] { return !model.busy() && !model.reviewRunning(); }));
        EXPECT_TRUE(model.status().contains(QString::fromUtf8(c.pending))) << model.status().toStdString();
    }
}

TEST_F(RecoverySheets, AFailedPreparationShowsItsReasonAndTheLockHeldWritesNothing)
{
    PluginRecoveryModel model;
    const std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock());
    model.review();
    // Waiting on busy() is enough here, because the refused preparation starts no watch.
    ASSERT_TRUE(waitUntil([&] { return !model.busy(); }));
    EXPECT_EQ(model.status(), QStringLiteral("Wait for the current OpenClaw repair to finish."));
    EXPECT_FALSE(model.reviewRunning());
    EXPECT_FALSE(model.reviewSession().has_value());
    // The refusal has to come before the review's folder is created, not after.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral(".local/share/Quillmere/plugin-review"))));
}

TEST_F(RecoverySheets, APreparationFinishingAfterTheSheetClosedStillLandsSafely)
{
    const auto state = makeState();
    QSemaphore release;
    // Allocated with new because the test has it delete itself after retire(); the state is its
    // parent.
    auto *first = new PluginRecoveryModel(
        [&release] {
            release.acquire();
            return std::pair{std::optional(session), QStringLiteral("Terminal opened.")};
        },
        [](const QString &) { return QStringLiteral("failed:1\n"); }, 0, state.get());
    // The sheet opens on a model, a review starts, and the sheet closes before it is prepared.
    first->review();
    first->close();
    first->retire();
    // Taken while the preparation is still blocked, so the model is certain to exist. The QPointer
    // turns null when the model is destroyed.
    QPointer<PluginRecoveryModel> watched(first);
    release.release();
    // Also keeps the semaphore alive until the preparation, which refers to it, is over.
    ASSERT_TRUE(waitUntil([&] { return watched.isNull(); })) << "the retired model goes once its watch has ended";

    // Opening the sheet again after a used model gives a fresh one.
    state->recovery()->setShowPluginRecovery(true);
    PluginRecoveryModel *model = state->pluginRecoveryModel();
    EXPECT_FALSE(model->wasUsed());
    state->recovery()->setShowPluginRecovery(false);
    state->recovery()->setShowPluginRecovery(true);
    // The same pointer on both openings: closing a sheet whose model started no review does not
    // replace the model.
    EXPECT_EQ(state->pluginRecoveryModel(), model) << "an unused model serves the next opening";
}

} // namespace recovery_sheet_models_test
