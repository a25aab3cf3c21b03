/*
 * Checks how an API key is saved for a provider. The engine first probes OpenClaw's version: from
 * 2026.8.1 on it hands the key to the tool's paste command, and for older releases it writes the
 * key into the configuration, the agent's credential store and the .env file, in that order. Each
 * test builds a scene with a chosen release, calls writeApiKeyToConfig and then inspects the
 * result, the recorded calls and the files. Refusals must leave the files as they were, and the
 * key must not show up in arguments or messages.
 */
#include "engine/InstallerEngine.h"
#include "platform/FileSystem.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeTool.h"
#include "support/JsonText.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

const QString secret = QStringLiteral("sk-or-v1-0123456789abcdef0123456789abcdef");
const QString configRelative = QStringLiteral(".openclaw/openclaw.json");
const QString storeRelative = QStringLiteral(".openclaw/agents/main/agent/auth-profiles.json");
const QString envRelative = QStringLiteral(".openclaw/.env");
// Tests compare only this beginning, since what follows depends on why the .env file could not be
// written.
const QString envFailurePrefix =
    QStringLiteral("Credential store was updated, but the selected profile environment file could not be secured: ");

// A missing file and an empty one both give an empty array, so where the difference matters a test
// asks QFile::exists as well.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A path without a status gives 0, which cannot pass for the 0600 or 0700 the tests expect.
mode_t modeOf(const QString &path)
{
    const auto status = platform::FileSystem::linkStatus(path);
    return status ? status->mode : 0;
}

// The version probe has to be this one argument and nothing else, while the two conditions below
// also match calls with more arguments around theirs.
const FakeWhen versionCall{.arguments = {QStringLiteral("--version")}, .exactly = true};
const FakeWhen pasteCall{.arguments = {QStringLiteral("paste-api-key")}};
const FakeWhen statusCall{.arguments = {QStringLiteral("models"), QStringLiteral("status")}};

QString fileMessage(const QString &provider)
{
    return QStringLiteral("API key saved for ") + provider + QStringLiteral(" (openclaw.json + auth store + .env)");
}

// A home whose profile has a configuration naming the implicit chat agent "main", and a fake
// `openclaw` of the given release (none: it answers no version) where npm's user prefix puts it.
struct CredentialScene
{
    // A null release leaves the version probe without a prepared reply; the test that uses it
    // supplies a failing one.
    explicit CredentialScene(const char *release)
    {
        home.write(configRelative, "{}");
        openclaw.readInput();
        if (release)
            openclaw.reply(versionCall, {.output = QByteArray("OpenClaw ") + release + " (eb377ac)\n"});
    }

    QString path(const QString &relative) const { return home.filePath(relative); }
    // Picks out the credential calls from the recorded ones, as the version probe is recorded too.
    QList<FakeCall> pastes() const
    {
        QList<FakeCall> found;
        for (const FakeCall &call : openclaw.calls()) {
            if (call.arguments.contains(QStringLiteral("paste-api-key")))
                found.append(call);
        }
        return found;
    }

    CleanOpenClawEnvironment environment;
    TemporaryHome home;
    // Built from home's path, so it has to be declared after home.
    FakeTool openclaw{home.filePath(QStringLiteral(".npm-global/bin")), QStringLiteral("openclaw")};
    InstallerEngine engine;
};

} // namespace

TEST(ProviderCredentials, FromTheCommandReleaseOnTheKeyGoesOnlyThroughOpenClaw)
{
    // The parts are compared as numbers: as text, "2026.10.0" would sort before "2026.8.1" and
    // wrongly take the file path. A beta of 2026.8.1 already counts as that release.
    const std::pair<const char *, bool> cases[] = {
        {"2026.8.1", true},  {"2026.9.6", true},  {"2026.10.0", true}, {"2026.8.1-beta.2", true},
        {"2026.8.0", false}, {"2025.12.31", false},
    };
    for (const auto &[release, command] : cases) {
        SCOPED_TRACE(release);
        CredentialScene scene(release);
        // Prepared for the old releases as well, so an empty list of pastes means the command was
        // not tried, not that it had no answer.
        scene.openclaw.reply(pasteCall, {.output = "Saved credential openrouter:default\n"});

        const StepResult result = scene.engine.writeApiKeyToConfig(QStringLiteral("openrouter"), secret);

        if (command) {
            EXPECT_EQ(result, StepResult::ok(QStringLiteral("API key saved in the OpenClaw credential store for openrouter")));
            EXPECT_EQ(scene.pastes().size(), 1);
            EXPECT_FALSE(QFile::exists(scene.path(storeRelative)));
            EXPECT_FALSE(QFile::exists(scene.path(envRelative)));
        } else {
            EXPECT_EQ(result, StepResult::ok(fileMessage(QStringLiteral("openrouter"))));
            EXPECT_TRUE(scene.pastes().isEmpty());
        }
    }
}

TEST(ProviderCredentials, TheKeyIsTrimmedAndTravelsOnStandardInputNeverInArgumentsOrResults)
{
    CredentialScene scene("2026.9.6");
    scene.openclaw.reply(pasteCall, {.output = "Saved\n"});

    const StepResult result =
        scene.engine.writeApiKeyToConfig(QStringLiteral("openrouter"), QStringLiteral("  ") + secret + QStringLiteral(" \n"));

    EXPECT_EQ(result.state, InstallState::Ok);
    const QList<FakeCall> pastes = scene.pastes();
    ASSERT_EQ(pastes.size(), 1);
    // The profile id is the provider id followed by ":default", the same name the file path uses
    // for its entries.
    EXPECT_EQ(pastes[0].arguments,
              (QStringList{QStringLiteral("models"), QStringLiteral("auth"), QStringLiteral("paste-api-key"),
                           QStringLiteral("--agent"), QStringLiteral("main"), QStringLiteral("--provider"),
                           QStringLiteral("openrouter"), QStringLiteral("--profile-id"), QStringLiteral("openrouter:default")}));
    // The blanks and the line break around the key are gone, and exactly one newline ends the
    // input.
    EXPECT_EQ(pastes[0].input, secret.toUtf8() + '\n');
    // Goes through all the recorded calls, the version probe included, not just the paste.
    for (const FakeCall &call : scene.openclaw.calls())
        EXPECT_FALSE(call.arguments.join(QLatin1Char(' ')).contains(secret));
    EXPECT_FALSE(result.message.contains(secret));
}

TEST(ProviderCredentials, CommandFailuresAreRedactedEvenForKeysThatLookLikeNothing)
{
    // This key has no prefix or shape to recognise, so a redaction that works by pattern would let
    // it through. The engine has to remove the very key it was given.
    const QString plainKey = QStringLiteral("correcthorsebattery");
    for (const QString &key : {secret, plainKey}) {
        CredentialScene scene("2026.9.6");
        // The key is planted in both output streams, and the exit code makes the engine build a
        // message from them.
        scene.openclaw.reply(pasteCall, {.output = "Error: provider rejected key " + key.toUtf8() + "\n",
                                         .errors = "OPENROUTER_API_KEY=" + key.toUtf8() + "\n",
                                         .exitCode = 1});
        const StepResult result = scene.engine.writeApiKeyToConfig(QStringLiteral("openrouter"), key);
        EXPECT_EQ(result.state, InstallState::Fail);
        EXPECT_FALSE(result.message.contains(key)) << result.message.toStdString();
        // Only the key is replaced; the rest of the tool's explanation must survive for the user
        // to read.
        EXPECT_TRUE(result.message.contains(QStringLiteral("Error: provider rejected key <redacted>")))
            << result.message.toStdString();
    }
}

TEST(ProviderCredentials, RefusalsBeforeAnythingRuns)
{
    // Keys that are blank or hold a control character: nothing starts, not even the version probe.
    CredentialScene scene("2026.9.6");
    const StepResult blank = StepResult::skip(QStringLiteral("No API key provided"));
    const StepResult control = StepResult::fail(
        QStringLiteral("The API key contains a line break or another control character. No credential was written."));
    // Trimming comes first, so a key of blanks, a tab and a newline is merely blank and gives a
    // skip. The same characters inside a key are refused. U+2028 counts as a line break, and a
    // zero character does not cut the key short.
    const std::pair<QString, StepResult> keys[] = {
        {QString(), blank},
        {QStringLiteral(" \t\n "), blank},
        {QStringLiteral("sk-one\nsk-two"), control},
        {QStringLiteral("sk-one\rtwo"), control},
        {QStringLiteral("sk\tkey"), control},
        {QStringLiteral("sk\u2028key"), control},
        {QStringLiteral("sk") + QChar(0) + QStringLiteral("key"), control},
    };
    for (const auto &[key, expected] : keys)
        EXPECT_EQ(scene.engine.writeApiKeyToConfig(QStringLiteral("openrouter"), key), expected) << key.toStdString();
    EXPECT_TRUE(scene.openclaw.calls().isEmpty());

    // No chat agent: only the version probe ran.
    scene.home.write(configRelative, R"({"agents": {"entries": {"ops": {}, "dev": {}}}})");
    EXPECT_EQ(scene.engine.writeApiKeyToConfig(QStringLiteral("openrouter"), secret),
              StepResult::fail(QStringLiteral("Select an OpenClaw agent before connecting this provider.")));
    EXPECT_EQ(scene.openclaw.calls().size(), 1);

    // OpenClaw not installed: nothing runs after the probe, nothing is written.
    CredentialScene missing(nullptr);
    // The first call is the version probe. Exit code 127 is what a shell gives for a command it
    // cannot find.
    missing.openclaw.reply(FakeWhen{.call = 1}, {.output = "command failed", .exitCode = 127});
    EXPECT_EQ(missing.engine.writeApiKeyToConfig(QStringLiteral("openrouter"), secret),
              StepResult::fail(QStringLiteral("The OpenClaw runtime version could not be verified. Repair the runtime "
                                              "before connecting this provider; no credential was written.")));
    EXPECT_EQ(missing.openclaw.calls().size(), 1);
    EXPECT_EQ(readAll(missing.path(configRelative)), QByteArray("{}"));
}

TEST(ProviderCredentials, EveryPasteEmptiesTheProviderAuthCache)
{
    CredentialScene scene("2026.9.6");
    scene.openclaw.reply(statusCall, {.output = R"({"auth": {"providers": [{"provider": "openai", "profiles": {"count": 1}}]}})"});
    // Paste fails on purpose: the cache must be emptied even if the tool reports an error.
    scene.openclaw.reply(pasteCall, {.output = "rejected", .exitCode = 1});
    const auto statusRuns = [&] {
        qsizetype runs = 0;
        for (const FakeCall &call : scene.openclaw.calls())
            runs += call.arguments.contains(QStringLiteral("status")) ? 1 : 0;
        return runs;
    };

    EXPECT_EQ(scene.engine.providersConfiguredByOpenClawStatus().configuredProviders, QSet<QString>{QStringLiteral("openai")});
    scene.engine.providersConfiguredByOpenClawStatus();
    // The second question was answered from the cache, so a rise after the paste can only come
    // from the cache being emptied.
    EXPECT_EQ(statusRuns(), 1);
    EXPECT_EQ(scene.engine.writeApiKeyToConfig(QStringLiteral("openrouter"), secret).state, InstallState::Fail);
    scene.engine.providersConfiguredByOpenClawStatus();
    EXPECT_EQ(statusRuns(), 2) << "a failed paste empties the cache too";
}

TEST(ProviderCredentials, FilePathWritesTheThreePlacesPrivately)
{
    CredentialScene scene("2026.7.2");
    // Saving has to work with no configuration at all: the file is created, and the agent is still
    // "main".
    QFile::remove(scene.path(configRelative));

    ASSERT_EQ(scene.engine.writeApiKeyToConfig(QStringLiteral("openai"), secret),
              StepResult::ok(fileMessage(QStringLiteral("openai"))));

    // The same entry is expected in both stores.
    const QJsonObject entry{{QStringLiteral("type"), QStringLiteral("api_key")},
                            {QStringLiteral("provider"), QStringLiteral("openai")},
                            {QStringLiteral("key"), secret}};
    // Compared as a whole object, so extra keys in a new configuration would fail too. The store
    // differs in that it carries a version.
    EXPECT_EQ(json(readAll(scene.path(configRelative)).constData()),
              (QJsonObject{{QStringLiteral("auth"),
                            QJsonObject{{QStringLiteral("profiles"), QJsonObject{{QStringLiteral("openai:default"), entry}}}}}}));
    EXPECT_EQ(json(readAll(scene.path(storeRelative)).constData()),
              (QJsonObject{{QStringLiteral("version"), 1},
                           {QStringLiteral("profiles"), QJsonObject{{QStringLiteral("openai:default"), entry}}}}));
    // A new .env file holds just this line, without a newline at its end.
    EXPECT_EQ(readAll(scene.path(envRelative)), "OPENAI_API_KEY=" + secret.toUtf8());
    // All three hold the key in plain text, so only the owner may read them.
    for (const QString &relative : {configRelative, storeRelative, envRelative})
        EXPECT_EQ(modeOf(scene.path(relative)), mode_t(0600)) << relative.toStdString();
    // The agent's folder had to be created as well, and it must be closed to other users.
    EXPECT_EQ(modeOf(scene.path(QStringLiteral(".openclaw/agents/main/agent"))), mode_t(0700));

    // A provider without a variable: both stores, no .env.
    CredentialScene codex("2026.7.2");
    // No .env appears although the message still names it.
    EXPECT_EQ(codex.engine.writeApiKeyToConfig(QStringLiteral("openai-codex"), secret),
              StepResult::ok(fileMessage(QStringLiteral("openai-codex"))));
    EXPECT_TRUE(QFile::exists(codex.path(storeRelative)));
    EXPECT_FALSE(QFile::exists(codex.path(envRelative)));
}

TEST(ProviderCredentials, FilePathKeepsWhatElseTheStoresHold)
{
    CredentialScene scene("2026.7.2");
    // The old entry has a field "extra" that the engine does not write; the last expectation uses
    // it to tell replacing from merging.
    scene.home.write(configRelative, R"({"auth": {"order": ["x"], "profiles": {"anthropic:default": {"key": "a"},
                                        "openai:default": {"key": "old", "extra": 1}}}, "gateway": {"port": 1}})");
    // A whole number is kept as it is, here 3. Text, a fraction and a missing version all become
    // 1.
    const std::pair<const char *, QJsonValue> versions[] = {
        {R"({"version": 3, "profiles": {"xai:default": {"key": "x"}}, "usage": {}})", 3},
        {R"({"version": "3"})", 1},
        {R"({"version": 2.5})", 1},
        {R"({})", 1},
    };
    for (const auto &[store, version] : versions) {
        // The store starts anew in each round, while the configuration keeps what the earlier
        // rounds wrote.
        scene.home.write(storeRelative, store);
        ASSERT_EQ(scene.engine.writeApiKeyToConfig(QStringLiteral("openai"), secret).state, InstallState::Ok);
        const QJsonObject written = json(readAll(scene.path(storeRelative)).constData());
        EXPECT_EQ(written.value(QLatin1String("version")), version) << store;
        for (const QString &key : json(store).keys()) {
            // These two keys are meant to change, so they are left out; in the first round this
            // leaves "usage" to be carried over.
            if (key != QLatin1String("version") && key != QLatin1String("profiles")) {
                EXPECT_EQ(written.value(key), json(store).value(key)) << store;
            }
        }
    }
    const QJsonObject store = json(readAll(scene.path(storeRelative)).constData());
    // The last round began with an empty object, so the new entry stands alone.
    EXPECT_EQ(store.value(QLatin1String("profiles")).toObject().keys(), QStringList{QStringLiteral("openai:default")});

    const QJsonObject configuration = json(readAll(scene.path(configRelative)).constData());
    EXPECT_EQ(configuration.value(QLatin1String("gateway")), json(R"({"port": 1})"));
    const QJsonObject auth = configuration.value(QLatin1String("auth")).toObject();
    // The array is wrapped in an object because json() hands back an object.
    EXPECT_EQ(auth.value(QLatin1String("order")), json(R"({"o": ["x"]})").value(QLatin1String("o")));
    EXPECT_EQ(auth.value(QLatin1String("profiles")).toObject().value(QLatin1String("anthropic:default")), json(R"({"key": "a"})"));
    // Keys come sorted, and "extra" is gone.
    EXPECT_EQ(auth.value(QLatin1String("profiles")).toObject().value(QLatin1String("openai:default")).toObject().keys(),
              (QStringList{QStringLiteral("key"), QStringLiteral("provider"), QStringLiteral("type")}))
        << "an existing entry is replaced whole";
}

TEST(ProviderCredentials, FilePathRewritesTheEnvFileLineByLine)
{
    CredentialScene scene("2026.7.2");
    // Only the second line is the engine's to replace. The exported and the indented forms are the
    // user's own lines and must stay as they are.
    scene.home.write(envRelative, "OTHER=1\nOPENAI_API_KEY=old\nexport OPENAI_API_KEY=mine\n  OPENAI_API_KEY=indented\n");

    ASSERT_EQ(scene.engine.writeApiKeyToConfig(QStringLiteral("openai"), QStringLiteral("sk-first")).state, InstallState::Ok);
    // The old line is taken out and the new one goes to the end. The file ended in a newline, so a
    // blank line remains between the old text and the new entry.
    EXPECT_EQ(readAll(scene.path(envRelative)),
              "OTHER=1\nexport OPENAI_API_KEY=mine\n  OPENAI_API_KEY=indented\n\nOPENAI_API_KEY=sk-first");

    // The second save finds its own line at the end and replaces it, so neither entries nor blank
    // lines pile up with repeated saves.
    ASSERT_EQ(scene.engine.writeApiKeyToConfig(QStringLiteral("openai"), QStringLiteral("sk-second")).state, InstallState::Ok);
    EXPECT_EQ(readAll(scene.path(envRelative)),
              "OTHER=1\nexport OPENAI_API_KEY=mine\n  OPENAI_API_KEY=indented\n\nOPENAI_API_KEY=sk-second");

    // A file that is not UTF-8 text is not rewritten; the two stores before it were.
    const QByteArray latin1 = "NAME=Jos\xe9\nOPENAI_API_KEY=old\n";
    // The byte e9 would begin a longer UTF-8 sequence, but a newline follows it, so the text
    // cannot be decoded. Writing it back after a lossy decoding would damage the user's line.
    scene.home.write(envRelative, latin1);
    const StepResult result = scene.engine.writeApiKeyToConfig(QStringLiteral("openai"), QStringLiteral("sk-third"));
    EXPECT_EQ(result.state, InstallState::Fail);
    EXPECT_TRUE(result.message.startsWith(envFailurePrefix)) << result.message.toStdString();
    EXPECT_EQ(readAll(scene.path(envRelative)), latin1);
    // The .env file is written last, so the result is a failure although the store already has the
    // new key. Callers must not read that failure as nothing saved.
    EXPECT_TRUE(readAll(scene.path(storeRelative)).contains("sk-third"));
}

TEST(ProviderCredentials, FilePathRefusesUnreadableStoresWithoutWritingAnything)
{
    const QString configInvalid = QStringLiteral(
        "The existing OpenClaw configuration is invalid JSON. No credential was written and the configuration was "
        "preserved.");
    const QString storeInvalid = QStringLiteral(
        "The existing OpenClaw credential store is invalid JSON. No credential was written and existing data was "
        "preserved.");
    struct Case
    {
        QByteArray configuration;
        // No value means that no store file is created for the case, as opposed to one with broken
        // content.
        std::optional<QByteArray> store;
        QString message;
    };
    // A comment makes the first configuration invalid as strict JSON, and the second is valid JSON
    // but not an object. The third has a sound configuration and a store that breaks off. In the
    // last both would be readable, but the agent's folder is a relative path.
    const Case cases[] = {
        {"{\"auth\": {}, // mine\n}", std::nullopt, configInvalid},
        {"[]", std::nullopt, configInvalid},
        {"{}", QByteArray("{\"profiles\": "), storeInvalid},
        {R"({"agents": {"entries": {"ops": {"agentDir": "relative/dir"}}}})", std::nullopt,
         QStringLiteral("The OpenClaw agent credential directory could not be resolved safely. No credential was written.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        CredentialScene scene("2026.7.2");
        scene.home.write(configRelative, c.configuration);
        if (c.store)
            scene.home.write(storeRelative, *c.store);
        EXPECT_EQ(scene.engine.writeApiKeyToConfig(QStringLiteral("openai"), secret), StepResult::fail(c.message));
        // The configuration comes before the store in the order of writing, so a broken store has
        // to be noticed before the first write; otherwise the configuration would already hold the
        // key.
        EXPECT_EQ(readAll(scene.path(configRelative)), c.configuration);
        // For a case without a store both sides are empty, since a missing file reads as empty.
        EXPECT_EQ(readAll(scene.path(storeRelative)), c.store.value_or(QByteArray()));
        EXPECT_FALSE(QFile::exists(scene.path(envRelative)));
    }
}
