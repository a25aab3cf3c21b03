// Mending LM Studio's runtime through the fake `lms`: which runtime the rollback selects, what the
// worker reset proves, and what the repair reports.
#include "FakeLMStudio.h"

#include "engine/InstallerEngine.h"
#include "support/TemporaryHome.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// Runs the real engine against the fake lms and reads the order of its commands back. The home is
// declared first, so it exists before the fake and the engine are built and outlives both.
class RuntimeRepair : public testing::Test
{
protected:
    // The reply goes in front of earlier ones, so a test can call this again to change what the
    // next look-up sees.
    void listRuntimes(const char *fixtureName)
    {
        lmStudio.lms().replyFirst({.arguments = {QStringLiteral("runtime"), QStringLiteral("ls")}},
                                  {.output = fixture(QStringLiteral("lmstudio/") + QLatin1String(fixtureName))});
    }

    TemporaryHome home;
    FakeLMStudio lmStudio;
    InstallerEngine engine;
};

// The list is read before the server is stopped, so the server goes down only once a runtime to
// select is known. It is started again before the models are unloaded.
TEST_F(RuntimeRepair, RollbackSkipsTheKnownBadRuntimeAndRestartsTheServer)
{
    listRuntimes("runtime-ls.txt");
    EXPECT_EQ(engine.rollbackLMStudioRuntime(),
              StepResult::ok(QStringLiteral("Selected LM Studio runtime llama.cpp-mac-arm64-apple-metal-advsimd@1.52.1")));
    EXPECT_THAT(lmStudio.lmsCalls(),
                ElementsAre(QStringLiteral("runtime ls"), QStringLiteral("server stop"),
                            QStringLiteral("runtime select llama.cpp-mac-arm64-apple-metal-advsimd@1.52.1"),
                            QStringLiteral("server start"), QStringLiteral("unload --all")));
}

// One listing holds only the bad runtime, the other only different engines. In both the rollback
// has to give up while the server is still running.
TEST_F(RuntimeRepair, RollbackWithoutAnotherLlamaRuntimeTouchesNothing)
{
    for (const char *listing : {"runtime-ls-only-bad.txt", "runtime-ls-other-engines.txt"}) {
        listRuntimes(listing);
        EXPECT_EQ(engine.rollbackLMStudioRuntime(), StepResult::fail(QStringLiteral("No older llama.cpp runtime installed")))
            << listing;
    }
    EXPECT_FALSE(lmStudio.lmsCalls().contains(QStringLiteral("server stop")));
}

TEST_F(RuntimeRepair, AFailedSelectionStillBringsTheServerBack)
{
    listRuntimes("runtime-ls.txt");
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("runtime"), QStringLiteral("select")}},
                              {.output = "Error: runtime not found\n", .exitCode = 1});
    EXPECT_EQ(engine.rollbackLMStudioRuntime(), StepResult::fail(QStringLiteral("Error: runtime not found")));
    // Skips the first three calls, which are the listing, the stop and the failed selection. What
    // remains shows that the server is started again and models are unloaded even though the step
    // fails.
    EXPECT_EQ(lmStudio.lmsCalls().mid(3), (QStringList{QStringLiteral("server start"), QStringLiteral("unload --all")}));
}

// The last command, ps, decides the result: the reset counts as done only when the tool answers
// it.
TEST_F(RuntimeRepair, WorkerResetIsProvenByTheToolAnsweringAgain)
{
    EXPECT_EQ(engine.hardResetLMStudioWorkers(),
              StepResult::ok(QStringLiteral("LM Studio server restarted and stale worker processes cleared")));
    EXPECT_THAT(lmStudio.lmsCalls(), ElementsAre(QStringLiteral("server stop"), QStringLiteral("unload --all"),
                                                 QStringLiteral("server start"), QStringLiteral("ps")));

    // A failure that prints nothing gets a fixed text. With error output, as in the next reply,
    // that output becomes the message without its line break.
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ps")}}, {.exitCode = 1});
    EXPECT_EQ(engine.hardResetLMStudioWorkers(), StepResult::fail(QStringLiteral("LM Studio worker reset failed")));
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ps")}}, {.errors = "connect ECONNREFUSED\n", .exitCode = 1});
    EXPECT_EQ(engine.hardResetLMStudioWorkers(), StepResult::fail(QStringLiteral("connect ECONNREFUSED")));
}

// The rollback is optional within a repair: when no other runtime can be selected, the step still
// succeeds but advises a reinstallation should the trouble persist.
TEST_F(RuntimeRepair, RepairUpdatesThenRollsBackAndResets)
{
    listRuntimes("runtime-ls.txt");
    EXPECT_EQ(engine.repairLMStudioRuntime(),
              StepResult::ok(QStringLiteral(
                  "LM Studio runtime updated, stable fallback selected, and worker processes reset. Retry Auto Setup once.")));
    const QStringList calls = lmStudio.lmsCalls();
    // Five commands come before the update. The final ps belongs to the worker reset, which
    // therefore runs last. The calls are copied here, before the second repair adds its own to the
    // log.
    EXPECT_EQ(calls.indexOf(QStringLiteral("runtime update --all -y")), 5) << calls.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(calls.last(), QStringLiteral("ps"));

    listRuntimes("runtime-ls-only-bad.txt");
    EXPECT_EQ(engine.repairLMStudioRuntime(),
              StepResult::ok(QStringLiteral("LM Studio runtime updated and worker processes reset. Retry Auto Setup once. "
                                            "If it still fails, reinstall LM Studio because its runtime schema is corrupted.")));
}

// The message shown to the user is plain text, so terminal colour sequences in the tool's output
// must be gone from it.
TEST_F(RuntimeRepair, AFailedUpdateReportsItsOutputWithoutColourCodes)
{
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("runtime"), QStringLiteral("update")}},
                              {.output = fixture(QStringLiteral("lmstudio/runtime-update-colour.txt")), .exitCode = 1});
    EXPECT_EQ(engine.repairLMStudioRuntime(),
              StepResult::fail(QStringLiteral("Error: failed to download runtime llama.cpp")));
    // Nothing follows the restart: after a failed update there is no worker reset, yet the server
    // is not left stopped.
    EXPECT_EQ(lmStudio.lmsCalls().last(), QStringLiteral("server start"));

    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("runtime"), QStringLiteral("update")}}, {.exitCode = 2});
    EXPECT_EQ(engine.repairLMStudioRuntime(), StepResult::fail(QStringLiteral("LM Studio runtime update failed")));
}

} // namespace
