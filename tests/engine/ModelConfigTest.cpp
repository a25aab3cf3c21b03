/*
 * Checks how a chosen model gets into the configuration, on two levels. The plain tests pass JSON
 * objects to functions that return a changed copy, and look at the result and at the untouched
 * input. The fixture tests write a file into a temporary home, let the engine edit it, and read it
 * back from disk for content, mode and modification time. Selecting a model and allowing it are
 * separate operations: writeModelToConfig does both, while ensureModelAllowedInConfig leaves the
 * chat model as it is. Input that cannot be understood must be refused with the file unchanged.
 */
#include "engine/InstallerEngine.h"
#include "platform/FileSystem.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/JsonText.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

namespace {

const QString configRelative = QStringLiteral(".openclaw/openclaw.json");

// Gives empty bytes for a file that cannot be opened, so a missing file looks like an empty one
// here; tests that care about the difference ask QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The two overloads let one path mix literals with model ids held in a QString.
QString key(const char *text) { return QString::fromUtf8(text); }
QString key(const QString &text) { return text; }

// The value found by following the keys (model ids hold slashes, so no path syntax is used).
template<typename... Keys>
QJsonValue at(const QJsonObject &object, const Keys &...keys)
{
    // The fold takes one key per step. A value that is not an object turns into an empty one and a
    // missing key gives Undefined, so a path that breaks off part way ends as Undefined instead of
    // failing.
    QJsonValue value = object;
    ((value = value.toObject().value(key(keys))), ...);
    return value;
}

// Taken from the engine rather than spelled out, so these tests check that the list is applied, in
// its order, and not which tools it names.
QJsonArray localTools()
{
    return QJsonArray::fromStringList(InstallerEngine::localModelTools());
}

class ModelEntryWriter : public testing::Test
{
protected:
    QString path() const { return home.filePath(configRelative); }
    // Reads the disk anew on each call, so a result kept from before a second write can be
    // compared with the state after it.
    QJsonObject written() const { return json(readAll(path()).constData()); }

    // Members are built in this order, so the engine is created last, once the environment and the
    // home are in place.
    CleanOpenClawEnvironment environment;
    TemporaryHome home;
    InstallerEngine engine;
};

} // namespace

TEST(ModelSelection, SetsTheChatAgentsOwnModelOrTheDefault)
{
    struct Case
    {
        const char *name;
        // Null means that the configuration has no "agents" key at all, which is a different case
        // from an empty object.
        const char *agentsBefore;
        const char *agentsAfter;
    };
    // The new model is "n/m" throughout.
    const Case cases[] = {
        {"own model as a string becomes an object; the default stays",
         R"({"entries": {"main": {"model": "a/b"}}, "defaults": {"model": "d/m"}})",
         R"({"entries": {"main": {"model": {"primary": "n/m"}}}, "defaults": {"model": "d/m"}})"},
        {"own model in the list keeps its fallbacks and its place",
         R"({"list": [{"id": "x"}, {"id": "main", "model": {"primary": "a/b", "fallbacks": ["c/d"]}}]})",
         R"({"list": [{"id": "x"}, {"id": "main", "model": {"primary": "n/m", "fallbacks": ["c/d"]}}]})"},
        {"no own model: a string default becomes an object",
         R"({"entries": {"main": {}}, "defaults": {"model": "d/m", "other": 1}})",
         R"({"entries": {"main": {}}, "defaults": {"model": {"primary": "n/m"}, "other": 1}})"},
        {"found only in the list while entries is an object: the default changes, not the list",
         R"({"entries": {"main": {}}, "list": [{"id": "main", "model": "a/b"}]})",
         R"({"entries": {"main": {}}, "list": [{"id": "main", "model": "a/b"}], "defaults": {"model": {"primary": "n/m"}}})"},
        {"no agents: the implicit main's default", nullptr, R"({"defaults": {"model": {"primary": "n/m"}}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject before = json(R"({"gateway": {"port": 1}})");
        if (c.agentsBefore)
            before.insert(QStringLiteral("agents"), json(c.agentsBefore));
        // A copy for the check at the end of the loop: the function must return a new object and
        // leave its argument as it was.
        const QJsonObject original = before;
        const auto after = InstallerEngine::configBySelectingChatModel(QStringLiteral("n/m"), before);
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->value(QLatin1String("agents")), json(c.agentsAfter));
        // A sibling section stands for the rest of the configuration, which the selection must
        // carry over unchanged.
        EXPECT_EQ(after->value(QLatin1String("gateway")), before.value(QLatin1String("gateway")));
        EXPECT_EQ(before, original);
    }
    // With two agents and nothing that marks one of them as the chat agent there is no safe
    // choice, so no configuration is returned instead of a guess.
    EXPECT_EQ(InstallerEngine::configBySelectingChatModel(QStringLiteral("n/m"),
                                                          json(R"({"agents": {"entries": {"a": {}, "b": {}}}})")),
              std::nullopt);
}

TEST_F(ModelEntryWriter, AllowingGivesEachModelItsRuntimeAndLocalModelsTheirTools)
{
    struct Case
    {
        QString id;
        const char *configuration;
        const char *runtime;
        bool toolPolicy;
    };
    // The prefix of a local model is matched without regard to case, but the codex prefix only in
    // lower case, so "OpenAI-Codex/gpt-5" gets "auto". An existing runtime is replaced for local
    // models, where "auto" becomes "openclaw", and kept for the others. In the last row "defaults"
    // is a string and has to give way to an object.
    const Case cases[] = {
        {QStringLiteral("LMStudio/Qwen3-8B"), R"({})", "openclaw", true},
        {QStringLiteral("lmstudio/qwen3-8b"),
         R"({"agents": {"defaults": {"models": {"lmstudio/qwen3-8b": {"agentRuntime": {"id": "auto"}, "alias": "q"}}}}})",
         "openclaw", true},
        {QStringLiteral("openai-codex/gpt-5"), R"({})", "codex", false},
        {QStringLiteral("openai-codex/gpt-5"),
         R"({"agents": {"defaults": {"models": {"openai-codex/gpt-5": {"agentRuntime": {"id": "auto"}}}}}})", "auto",
         false},
        {QStringLiteral("OpenAI-Codex/gpt-5"), R"({})", "auto", false},
        {QStringLiteral("openrouter/a/b"), R"({"agents": {"defaults": "odd"}})", "auto", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        home.write(configRelative, c.configuration);
        // A model that is already allowed as it should be leaves the file alone.
        ASSERT_NE(engine.ensureModelAllowedInConfig(c.id).state, InstallState::Fail);
        const QJsonObject after = written();
        // The entry is looked up under the id exactly as passed in, so a mixed-case id must not be
        // stored in lower case.
        EXPECT_EQ(at(after, "agents", "defaults", "models", c.id, "agentRuntime", "id"),
                  QJsonValue(QString::fromUtf8(c.runtime)));
        const QJsonValue policy = at(after, "tools", "byProvider", c.id);
        // For a model that is not local the path ends as Undefined, so this also proves that no
        // policy was added for it.
        EXPECT_EQ(policy.isObject(), c.toolPolicy);
        if (c.toolPolicy) {
            EXPECT_EQ(policy.toObject().value(QLatin1String("allow")), localTools());
        }
    }
    // The file still holds the last row's result. Comparing the whole entry shows that nothing
    // besides the runtime was put into it.
    EXPECT_EQ(at(written(), "agents", "defaults", "models", "openrouter/a/b"), json(R"({"agentRuntime": {"id": "auto"}})"));
}

TEST(LocalModelToolPolicy, ReplacesTheListAndDropsWhatWouldWidenIt)
{
    // The tool policy: the list replaced, `profile` and `alsoAllow` gone, other keys kept, and
    // the input itself untouched.
    const QJsonObject before = json(R"({"tools": {"byProvider": {"lmstudio/m": {"allow": ["read"], "profile": "full",
                                        "alsoAllow": ["browser"], "note": "mine"}, "openai/x": {"allow": []}}}})");
    const QJsonObject after = InstallerEngine::configByEnsuringLocalModelToolPolicy(before, QStringLiteral("lmstudio/m"));
    // The user's own note stays, while the previous list is replaced rather than merged: "read"
    // would remain only if the engine's list named it.
    QJsonObject expected = json(R"({"note": "mine"})");
    expected.insert(QStringLiteral("allow"), localTools());
    EXPECT_EQ(at(after, "tools", "byProvider", "lmstudio/m"), expected);
    EXPECT_EQ(at(after, "tools", "byProvider", "openai/x"), json(R"({"allow": []})"));
    EXPECT_EQ(at(before, "tools", "byProvider", "lmstudio/m", "profile"), QJsonValue(QStringLiteral("full")));
    // This provider is not local, so the configuration comes back equal, although it has an entry
    // with an empty list that could have been filled.
    EXPECT_EQ(InstallerEngine::configByEnsuringLocalModelToolPolicy(before, QStringLiteral("openai/x")), before);
}

TEST_F(ModelEntryWriter, WriteModelSelectsAndAllowsAndRewritesAtSafeMode)
{
    // The runtime "pi" was set by hand and differs from the "codex" a new entry would get, so
    // finding it afterwards proves that it was kept.
    home.write(configRelative, R"({"agents": {"defaults": {"models": {"openai-codex/gpt-5": {"agentRuntime": {"id": "pi"}}}}},
                                  "custom": true})");
    // Opens the file to other users (0644), so that the 0600 below must come from the write.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    EXPECT_EQ(engine.writeModelToConfig(QStringLiteral("openai-codex/gpt-5")),
              StepResult::ok(QStringLiteral("Model configured: openai-codex/gpt-5")));
    const QJsonObject first = written();
    // No agent has a model of its own here, so the selection lands in the defaults.
    EXPECT_EQ(at(first, "agents", "defaults", "model", "primary"), QJsonValue(QStringLiteral("openai-codex/gpt-5")));
    EXPECT_EQ(at(first, "agents", "defaults", "models", "openai-codex/gpt-5", "agentRuntime", "id"),
              QJsonValue(QStringLiteral("pi")));
    EXPECT_EQ(first.value(QLatin1String("custom")), QJsonValue(true));
    EXPECT_EQ(platform::FileSystem::linkStatus(path())->mode, mode_t(0600));

    // The same model again: the file is still rewritten, at 0600.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // The content would not change, yet the result is Ok and not a skip: this call has to tighten
    // the mode even when the model is already selected.
    EXPECT_EQ(engine.writeModelToConfig(QStringLiteral("openai-codex/gpt-5")).state, InstallState::Ok);
    EXPECT_EQ(platform::FileSystem::linkStatus(path())->mode, mode_t(0600));
    EXPECT_EQ(written(), first);
}

TEST_F(ModelEntryWriter, EnsureAllowedWritesOnceAndThenLeavesTheFileAlone)
{
    // The chat model is given in its short string form, which allowing another model must not turn
    // into an object.
    home.write(configRelative, R"({"agents": {"defaults": {"model": "openai/gpt-5"}}})");
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString id = QStringLiteral("lmstudio/qwen3-8b");

    EXPECT_EQ(engine.ensureModelAllowedInConfig(id), StepResult::ok(QStringLiteral("Model allowed: lmstudio/qwen3-8b")));
    const QJsonObject after = written();
    EXPECT_EQ(at(after, "agents", "defaults", "model"), QJsonValue(QStringLiteral("openai/gpt-5")))
        << "the chat model is not changed";
    EXPECT_EQ(at(after, "agents", "defaults", "models", id, "agentRuntime", "id"), QJsonValue(QStringLiteral("openclaw")));
    EXPECT_EQ(at(after, "tools", "byProvider", id, "allow"), localTools());
    EXPECT_EQ(platform::FileSystem::linkStatus(path())->mode, mode_t(0600));

    // Bytes and modification time are taken after the first call, because equal bytes alone could
    // also come from a rewrite with the same content.
    const QByteArray bytes = readAll(path());
    const QDateTime modified = QFileInfo(path()).lastModified();
    // The second call finds the runtime and the tool list already as they should be, and reports a
    // skip instead of writing.
    EXPECT_EQ(engine.ensureModelAllowedInConfig(id), StepResult::skip(QStringLiteral("Model already allowed: lmstudio/qwen3-8b")));
    EXPECT_EQ(readAll(path()), bytes);
    EXPECT_EQ(QFileInfo(path()).lastModified(), modified);
}

TEST_F(ModelEntryWriter, RefusalsLeaveTheFileByteForByte)
{
    const StepResult writeRefused = StepResult::fail(QStringLiteral(
        "The existing OpenClaw configuration is missing or invalid JSON. It was left unchanged; repair the Gateway "
        "before changing models."));
    const StepResult allowRefused = StepResult::fail(QStringLiteral(
        "The Gateway configuration could not be read as JSON. It was left unchanged; open Help to inspect it before "
        "sending a request."));
    const QString id = QStringLiteral("openai/gpt-5");

    // A missing file is refused rather than created, since a new one would hold nothing but the
    // model.
    EXPECT_EQ(engine.writeModelToConfig(id), writeRefused) << "missing";
    EXPECT_EQ(engine.ensureModelAllowedInConfig(id), allowRefused) << "missing";
    EXPECT_FALSE(QFile::exists(path()));

    // The first text would be lost in part by a rewrite, as JSON has no comments, so the parser
    // must refuse it. The second is valid JSON, but its top level is an array and not an object.
    for (const QByteArray &before : {QByteArray("{\n  // chosen by hand\n  \"agents\": {}\n}\n"), QByteArray("[{}]")}) {
        home.write(configRelative, before);
        EXPECT_EQ(engine.writeModelToConfig(id), writeRefused) << before.constData();
        EXPECT_EQ(engine.ensureModelAllowedInConfig(id), allowRefused) << before.constData();
        EXPECT_EQ(readAll(path()), before);
    }

    // The file parses, so this refusal comes from the choice of agent: two entries and none
    // selected. It has a message of its own, because repairing the file would not help.
    const QByteArray twoAgents = R"({"agents": {"entries": {"a": {}, "b": {}}}})";
    home.write(configRelative, twoAgents);
    EXPECT_EQ(engine.writeModelToConfig(id),
              StepResult::fail(QStringLiteral("Select an OpenClaw agent before changing its model. No settings were changed.")));
    EXPECT_EQ(readAll(path()), twoAgents);

    // The ambiguous configuration is still in place, so a skip instead of that failure shows that
    // an empty id is handled before an agent is looked for.
    EXPECT_EQ(engine.writeModelToConfig(QString()), StepResult::skip(QStringLiteral("No model to configure")));
    EXPECT_EQ(engine.ensureModelAllowedInConfig(QString()), StepResult::skip(QStringLiteral("No model override to allow")));

    // A profile that is set but blank is not the same as one that is unset: it is refused, and the
    // default configuration is not used in its place.
    environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("  "));
    // Only the beginning is compared, since the reason for the refusal follows it.
    EXPECT_TRUE(engine.writeModelToConfig(id).message.startsWith(
        QStringLiteral("Could not select the Gateway configuration. No model setting was changed. ")));
    EXPECT_TRUE(engine.ensureModelAllowedInConfig(id).message.startsWith(
        QStringLiteral("Could not identify the Gateway configuration. No settings were changed. ")));
}
