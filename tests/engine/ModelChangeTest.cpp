// The chat model change as a transaction, on an installed gateway service whose Node is a fake
// answering OpenClaw's validation, restart, version and status: what is written when everything
// passes, and that every failure puts both files back byte for byte and says what happened.
#include "engine/InstallerEngine.h"

#include "RepairRuntimeFixture.h"

#include "engine/OpenClawConfigWriter.h"
#include "platform/FileSystem.h"
#include "support/ScopedEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gmock/gmock.h>

namespace model_change_test {

const QString model = QStringLiteral("lmstudio/qwen3-8b");
// The ending shared by failures whose rollback went through completely. Messages with "Rollback
// needs attention" replace it when the old state could not be confirmed.
const QString restored = QStringLiteral("The previous model configuration was restored and its Gateway health was verified.");

// Written by hand: odd spacing, keys in no order, keys the application does not know.
const QByteArray handWritten = "{ \"x-note\" :\"kept as typed\",\n"
                               "\t\"agents\": {\"list\": [ {\"id\": \"main\", \"default\": true,\n"
                               "      \"x-color\": \"teal\"} ],\n"
                               "  \"defaults\": {\"model\": {\"primary\": \"openrouter/auto\"}}},\n"
                               "  \"gateway\":{ \"mode\": \"local\" }   }\n";

// Starts each test from a state in which a change succeeds: validation, restart and status have
// passing answers, and the configuration is in place. A test then adds the one answer or file that
// breaks a step. No selector file exists at first, so its absence is part of what a rollback has
// to bring back.
class ModelChange : public testing::Test
{
protected:
    ModelChange()
    {
        runtime.statusAnswers(fixture(QStringLiteral("model-change/gateway-status-healthy.json")));
        answer({QStringLiteral("config"), QStringLiteral("validate")},
               {.output = fixture(QStringLiteral("model-change/config-valid.json"))});
        answer({QStringLiteral("gateway"), QStringLiteral("restart")}, {.output = "Restarted ai.openclaw.gateway"});
        home.write(QStringLiteral(".openclaw/openclaw.json"), handWritten);
    }

    // A standing answer to the calls whose arguments hold `words`; answers given later win.
    void answer(const QStringList &words, const FakeReply &reply) { runtime.node.replyFirst({.arguments = words}, reply); }

    QString config() const { return home.filePath(QStringLiteral(".openclaw/openclaw.json")); }
    // The folder is named after the agent id, here the "main" that the configuration marks as
    // default.
    QString selector() const { return home.filePath(QStringLiteral(".openclaw/agents/main/.model")); }
    // Reads at most 1 MiB and gives no value for a file it cannot read, so comparing the result
    // with expected bytes fails for a missing file instead of treating it as empty.
    static std::optional<QByteArray> bytes(const QString &path)
    {
        return platform::FileSystem::readRegularFile(path, 1 << 20);
    }

    // The OpenClaw command of every call, in order ("config validate --json", "gateway restart" …).
    QStringList commands() const { return runtime.nodeCommands(); }

    // Must stay declared before the two references below, which bind to its members during
    // construction.
    RepairRuntime runtime;
    TemporaryHome &home = runtime.home;
    InstallerEngine &engine = runtime.engine;
};

TEST_F(ModelChange, AVerifiedChangeWritesTheModelAndItsSelector)
{
    const StepResult result = engine.changeModel(model);

    EXPECT_EQ(result, StepResult::ok(QStringLiteral("Model set to ") + model
                                     + QStringLiteral(". The selected configuration, restart, and RPC health were verified.")));
    const auto written = OpenClawConfigWriter::parseObject(bytes(config()).value_or(QByteArray()));
    ASSERT_TRUE(written);
    EXPECT_EQ(InstallerEngine::configuredChatModel(*written), model);
    // The file is parsed and written anew, so the odd spacing may go, but a key the application
    // does not know must survive with its value.
    EXPECT_EQ(written->value(QLatin1String("x-note")), QStringLiteral("kept as typed"));
    // The selector holds the bare model id, with no newline at the end.
    EXPECT_EQ(bytes(selector()), model.toUtf8());
    EXPECT_EQ(platform::FileSystem::linkStatus(selector())->mode, mode_t(0600));
    // The order matters: the configuration is validated before the running gateway is restarted,
    // and health is asked for only after the restart. A rejected file therefore never reaches the
    // gateway.
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("config validate --json"), QStringLiteral("gateway restart"),
                                       QStringLiteral("--version"),
                                       QStringLiteral("gateway status --json --require-rpc --timeout 5000")}));
}

TEST_F(ModelChange, ARejectedConfigurationPutsBothFilesBackByteForByte)
{
    struct Case
    {
        const char *name;
        FakeReply validation;
    };
    // Acceptance needs both exit code 0 and a JSON object whose "valid" is the boolean true. Each
    // row breaks one part of that, such as the text "true" or the object wrapped in an array.
    const Case cases[] = {
        {"invalid", {.output = fixture(QStringLiteral("model-change/config-invalid.json")), .exitCode = 1}},
        {"exit 0 without JSON", {.output = "Config OK"}},
        {"valid as a text", {.output = R"({"valid": "true"})"}},
        {"valid but a failed exit", {.output = fixture(QStringLiteral("model-change/config-valid.json")), .exitCode = 1}},
        {"an array", {.output = R"([{"valid": true}])"}},
    };
    // Both starting states are needed, because undoing means rewriting the old selector in one and
    // deleting the new one in the other.
    for (const bool selectorBefore : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (selectorBefore ? ", selector before" : ", no selector before"));
            // Clears what the previous round left, so that each round really starts with or
            // without a selector.
            QFile::remove(selector());
            if (selectorBefore) {
                home.write(QStringLiteral(".openclaw/agents/main/.model"), "openrouter/auto\n");
                // Mode 0640 is chosen to differ from the 0600 of a freshly written selector, so
                // the check below can tell a restored mode from a default one.
                QFile::setPermissions(selector(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
            }
            answer({QStringLiteral("config"), QStringLiteral("validate")}, c.validation);

            EXPECT_EQ(engine.changeModel(model),
                      StepResult::fail(QStringLiteral("OpenClaw rejected the new model configuration. ") + restored));
            EXPECT_EQ(bytes(config()), handWritten);
            if (selectorBefore) {
                EXPECT_EQ(bytes(selector()), QByteArray("openrouter/auto\n"));
                EXPECT_EQ(platform::FileSystem::linkStatus(selector())->mode, mode_t(0640));
            } else {
                // With no selector before, the rollback must remove the file; an empty one left
                // behind would not be the old state.
                EXPECT_FALSE(platform::FileSystem::linkStatus(selector()));
            }
        }
    }
    // The rollback restarted the gateway on the old files and checked it; nothing was restarted before.
    EXPECT_EQ(commands().mid(0, 4), (QStringList{QStringLiteral("config validate --json"), QStringLiteral("gateway restart"),
                                                 QStringLiteral("--version"),
                                                 QStringLiteral("gateway status --json --require-rpc --timeout 5000")}));
}

TEST_F(ModelChange, AFailedRestartRollsBackAndSaysWhatTheRestartPrinted)
{
    // The change's restart is the second call; the rollback's own restart succeeds.
    runtime.node.replyFirst({.call = 2}, {.output = "restart refused token=sk-live-0123456789abcdefghij", .exitCode = 1});

    // The first call is the validation, which passes, so the failure falls on the restart after
    // both files were written.
    const StepResult result = engine.changeModel(model);

    EXPECT_EQ(result.state, InstallState::Fail);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Gateway restart failed after changing the model. restart refused")))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.endsWith(QLatin1Char(' ') + restored)) << result.message.toStdString();
    // What the restart printed is quoted in the message shown to the user, so a token inside it
    // has to be masked first.
    EXPECT_FALSE(result.message.contains(QStringLiteral("sk-live-0123456789"))) << result.message.toStdString();
    EXPECT_EQ(bytes(config()), handWritten);
    EXPECT_FALSE(platform::FileSystem::linkStatus(selector()));
    // One restart belongs to the change and one to the rollback, which has to bring the gateway
    // back up on the old files.
    EXPECT_EQ(commands().filter(QStringLiteral("gateway restart")).size(), 2);
}

TEST_F(ModelChange, ARollbackWhoseRestartFailsNeedsAttention)
{
    // A standing answer, unlike one bound to a call number, so the rollback's own restart fails as
    // well.
    answer({QStringLiteral("gateway"), QStringLiteral("restart")}, {.output = "launchctl: service not loaded", .exitCode = 1});

    const StepResult result = engine.changeModel(model);

    // Asked after the change, when the old files are back, so it describes the same state the
    // rollback saw. The expected text is built from it, since the failed rollback reports this
    // check's message.
    const QString verified = engine.verifyOpenClawSetup().message;
    EXPECT_EQ(result, StepResult::fail(QStringLiteral("Gateway restart failed after changing the model. launchctl: service "
                                                      "not loaded Rollback needs attention: previous Gateway health could "
                                                      "not be verified: ")
                                       + verified));
    // Files and gateway are separate matters: the old bytes are back even though the gateway's
    // health could not be confirmed.
    EXPECT_EQ(bytes(config()), handWritten);
}

TEST_F(ModelChange, AGatewayThatNeverTurnsHealthyRollsBackAndNeedsAttention)
{
    // The service counts as running while its RPC does not answer, so a live process alone must
    // not pass as healthy.
    const QString unhealthy = QStringLiteral(R"({"service": {"runtime": {"status": "running"}}, "rpc": {"ok": false, "error": "timeout"}})");
    answer({QStringLiteral("gateway"), QStringLiteral("status")}, {.output = unhealthy.toUtf8()});
    const QString summary = engine.gatewayStatusSummary(unhealthy);

    const StepResult result = engine.changeModel(model);

    // The same summary appears twice, first for the failed change and then for the rollback,
    // because the standing answer is unhealthy for both checks.
    EXPECT_EQ(result, StepResult::fail(QStringLiteral("Gateway RPC health failed after changing the model. ") + summary
                                       + QStringLiteral(" Rollback needs attention: previous Gateway health could not be "
                                                        "verified: ")
                                       + summary));
    EXPECT_EQ(bytes(config()), handWritten);
    EXPECT_FALSE(platform::FileSystem::linkStatus(selector()));
}

TEST_F(ModelChange, ASelectorFolderBlockedByAFileRestoresTheConfigurationWithoutARestart)
{
    // A plain file where the agent's folder belongs makes the selector impossible to create, while
    // the configuration beside it can still be written.
    home.write(QStringLiteral(".openclaw/agents/main"), "not a folder");

    const StepResult result = engine.changeModel(model);

    EXPECT_EQ(result.state, InstallState::Fail);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral(
        "The model selector file could not be written, so the OpenClaw configuration was restored. ")))
        << result.message.toStdString();
    EXPECT_EQ(bytes(config()), handWritten);
    EXPECT_EQ(bytes(home.filePath(QStringLiteral(".openclaw/agents/main"))), QByteArray("not a folder"));
    // The selector is written after the configuration but before validation, so a failure here
    // comes before the first command. The gateway never saw the new file and needs no restart.
    EXPECT_EQ(commands(), QStringList());
}

TEST_F(ModelChange, ASelectorThatFailsWhileTheConfigurationCannotBePutBackSaysSo)
{
    // The written configuration outgrows what any configuration reader accepts (pretty-printing
    // indents every element of a long nested list), so the write-back cannot read what it replaces.
    QByteArray large = "{\"agents\": {\"list\": [{\"id\": \"main\", \"default\": true}]}, \"x-bulk\": [[[[[1";
    // In the input each element takes two bytes, about an eighth of the limit in all, so the file
    // is still readable. With this count, any layout that spends more than 16 bytes on an element
    // goes past the limit.
    const qsizetype elements = OpenClawConfigWriter::largestFile / 16;
    large.reserve(large.size() + elements * 2 + 16);
    // Starts at 1 because the opening text already holds the first element.
    for (qsizetype i = 1; i < elements; ++i)
        large += ",1";
    large += "]]]]]}";
    home.write(QStringLiteral(".openclaw/openclaw.json"), large);
    home.write(QStringLiteral(".openclaw/agents/main"), "not a folder");

    const StepResult result = engine.changeModel(model);

    EXPECT_EQ(result.state, InstallState::Fail);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("The model selector file could not be written. ")))
        << result.message.left(300).toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral(" Rollback needs attention: config restore failed: ")))
        << result.message.left(300).toStdString();
    // The message must not claim a restoration that did not happen; the write-back failed, so the
    // new configuration is still on disk.
    EXPECT_FALSE(result.message.contains(QStringLiteral("was restored"))) << result.message.left(300).toStdString();
    EXPECT_EQ(commands(), QStringList());
}

TEST_F(ModelChange, NothingIsTouchedBeforeTheChangeCanBeMade)
{
    // Whitespace alone counts as no model, and the check comes before the configuration is
    // touched.
    EXPECT_EQ(engine.changeModel(QStringLiteral(" \n\t")),
              StepResult::fail(QStringLiteral("Choose a model before applying this change.")));
    EXPECT_EQ(bytes(config()), handWritten);

    // This is valid JSON, but it names no agent whose model could be changed. The unfinished JSON
    // further down gets the same message, whereas a missing file has its own.
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents": {"ownership": "explicit"}})");
    EXPECT_EQ(engine.changeModel(model),
              StepResult::fail(QStringLiteral("The selected OpenClaw configuration or agent could not be resolved. No "
                                              "model setting was changed.")));
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{ \"agents\": ");
    EXPECT_EQ(engine.changeModel(model).message,
              QStringLiteral("The selected OpenClaw configuration or agent could not be resolved. No model setting was "
                             "changed."));
    EXPECT_EQ(bytes(config()), QByteArray("{ \"agents\": "));

    QFile::remove(config());
    EXPECT_EQ(engine.changeModel(model),
              StepResult::fail(QStringLiteral("The selected OpenClaw configuration is missing. Repair the Gateway before "
                                              "changing models.")));

    // Created this late so that the profile affects only the last call; the earlier ones must
    // resolve the usual configuration.
    ScopedEnvironment environment;
    environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("../elsewhere"));
    const StepResult ambiguous = engine.changeModel(model);
    EXPECT_TRUE(ambiguous.message.startsWith(QStringLiteral(
        "Model configuration was not changed because the OpenClaw profile is ambiguous. OPENCLAW_PROFILE")))
        << ambiguous.message.toStdString();
    // The file was removed above, so this shows that a refused change does not create a new one.
    EXPECT_FALSE(QFile::exists(config()));
    EXPECT_FALSE(QFile::exists(selector()));
    // Holds for the whole test: none of the five refusals got as far as running a command.
    EXPECT_EQ(commands(), QStringList());
}

} // namespace model_change_test
