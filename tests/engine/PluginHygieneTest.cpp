// Plugin hygiene: the readers of status, registry and doctor output as tables, and the steps that
// move plugin files aside in a temporary HOME, where nothing may be deleted or moved unless proven
// safe, and a refusal leaves every byte where it was.
#include "RepairRuntimeFixture.h"

#include "engine/InstallerEngine.h"
#include "platform/FileSystem.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <gmock/gmock.h>

namespace plugin_hygiene_test {

QString hygieneFixture(const QString &name)
{
    QFile file(fixturePath(QStringLiteral("plugin-hygiene/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

QByteArray fileBytes(const QString &path)
{
    return platform::FileSystem::readRegularFile(path, 1 << 20).value_or(QByteArray("<unreadable>"));
}

// Malformed text silently gives an empty object, so a typing slip in a row would act like a record
// without fields.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(OfficialPluginUpdateSpecs, OnlyOfficialNpmPackagesOnceEachSorted)
{
    // The recorded status lists whatsapp twice, diffs, a package outside the scope and a path plugin.
    EXPECT_EQ(InstallerEngine::officialPluginUpdateSpecs(hygieneFixture(QStringLiteral("gateway-status-drifts.txt"))),
              (QStringList{QStringLiteral("@openclaw/diffs@latest"), QStringLiteral("@openclaw/whatsapp@latest")}));

    // Apart from the first rows, which hold no drift to read, a row gets one thing wrong: the
    // drifts are an object or hold bare strings, the source is in capitals, the name is a number,
    // or the whole status sits in an array. "@openclawx/diffs" shows that the slash belongs to the
    // scope, since the bare prefix "@openclaw" would let it through.
    const char *const nothing[] = {
        "",
        "gateway not reachable",
        R"({"pluginVersionDrift": {"gatewayVersion": "2026.9.6", "drifts": []}})",
        R"({"pluginVersionDrift": "none"})",
        R"({"pluginVersionDrift": {"drifts": {"source": "npm", "packageName": "@openclaw/diffs"}}})",
        R"({"pluginVersionDrift": {"drifts": ["@openclaw/diffs"]}})",
        R"({"pluginVersionDrift": {"drifts": [{"source": "NPM", "packageName": "@openclaw/diffs"}]}})",
        R"({"pluginVersionDrift": {"drifts": [{"source": "npm", "packageName": 7}]}})",
        R"({"pluginVersionDrift": {"drifts": [{"source": "npm", "packageName": "@openclawx/diffs"}]}})",
        R"([{"pluginVersionDrift": {"drifts": [{"source": "npm", "packageName": "@openclaw/diffs"}]}}])",
    };
    for (const char *status : nothing)
        EXPECT_EQ(InstallerEngine::officialPluginUpdateSpecs(QString::fromUtf8(status)), QStringList()) << status;
}

TEST(NpmPackageName, ResolvedNameElseTheNameInTheSpec)
{
    const std::pair<const char *, const char *> cases[] = {
        {R"({"resolvedName": "@openclaw/diffs", "spec": "other@1"})", "@openclaw/diffs"},
        {R"({"resolvedName": "", "spec": "@openclaw/diffs@2026.9.6"})", "@openclaw/diffs"},
        {R"({"resolvedName": 3, "spec": "@openclaw/diffs"})", "@openclaw/diffs"},
        {R"({"spec": "@openclaw/diffs@latest"})", "@openclaw/diffs"},
        {R"({"spec": "lobster-tools@1.2.0"})", "lobster-tools"},
        {R"({"spec": "lobster-tools"})", "lobster-tools"},
        {R"({"spec": "@scopeless@1.0.0"})", "scopeless"},
        {R"({"spec": "@"})", "@"},
        {R"({"spec": ""})", ""},
        {R"({"spec": ["a"]})", ""},
        {R"({"source": "npm"})", ""},
    };
    for (const auto &[record, name] : cases)
        EXPECT_EQ(InstallerEngine::npmPackageName(object(record)), QString::fromUtf8(name)) << record;
}

TEST(LegacyInstallRecordsAreCovered, EveryLegacyRecordMustBeProvablyInTheRegistry)
{
    // The legacy record names its package through the spec, the registry record further down
    // through resolvedName. The two texts never match, so the covered rows pass only if both are
    // reduced to @openclaw/ghost before they are compared.
    const QByteArray ghost = R"({"installRecords": {"ghost": {"source": "npm", "spec": "@openclaw/ghost@1.0.0"}}})";
    const QByteArray empty = R"({"installRecords": {}})";
    // The record under each place a registry output keeps it.
    const auto persisted = [](const char *records) {
        return QStringLiteral(R"({"persisted": {"installRecords": %1}})").arg(QString::fromUtf8(records));
    };
    const auto nested = [](const char *records) {
        return QStringLiteral(R"({"refreshed": true, "registry": {"installRecords": %1}})").arg(QString::fromUtf8(records));
    };
    // The log line itself starts with a bracket, so a reader that took the first bracket for the
    // start of the JSON would stumble over "[plugins]".
    const auto topLevel = [](const char *records) {
        return QStringLiteral("[plugins] refreshed\n{\"installRecords\": %1}").arg(QString::fromUtf8(records));
    };
    const char *ghostByName = R"({"ghost": {"source": "npm", "resolvedName": "@openclaw/ghost"}})";

    struct Case
    {
        const char *name;
        QByteArray legacy;
        QString registry;
        bool covered;
    };
    // The rows follow the order of proof. The registry must yield a records object, and a
    // persisted section is decisive even when it is empty or has no records. Then each legacy id
    // must be there as an object with the same source, where absent on both sides counts as the
    // same. For npm the package names must agree too, and two records that both name no package
    // prove nothing, so that row is not covered. An empty legacy index still needs a registry with
    // records, because a failed registry call must not pass for agreement.
    const Case cases[] = {
        {"the tool's own refresh output", ghost, hygieneFixture(QStringLiteral("registry-refresh-with-legacy-record.txt")), true},
        {"persisted records", ghost, persisted(ghostByName), true},
        {"records nested under registry", ghost, nested(ghostByName), true},
        {"top-level records after a log line", ghost, topLevel(ghostByName), true},
        {"persisted wins over top-level", ghost,
         QStringLiteral(R"({"persisted": {"installRecords": {}}, "installRecords": %1})").arg(QLatin1String(ghostByName)),
         false},
        {"persisted without records", ghost,
         QStringLiteral(R"({"persisted": {}, "installRecords": %1})").arg(QLatin1String(ghostByName)), false},
        {"empty legacy index, any registry object", empty, QStringLiteral(R"({"registry": {"installRecords": {}}})"), true},
        {"empty legacy index, registry without records", empty, QStringLiteral(R"({"refreshed": true})"), false},
        {"empty legacy index, no JSON", empty, QStringLiteral("plugins registry failed"), false},
        {"legacy not JSON", "installRecords", nested(ghostByName), false},
        {"legacy without installRecords", R"({"records": {}})", nested("{}"), false},
        {"legacy installRecords not an object", R"({"installRecords": []})", nested("{}"), false},
        {"id missing in the registry", ghost, nested(R"({"other": {"source": "npm", "resolvedName": "@openclaw/ghost"}})"), false},
        {"registry record not an object", ghost, nested(R"({"ghost": "npm"})"), false},
        {"source only in the legacy record", R"({"installRecords": {"p": {"source": "path"}}})", nested(R"({"p": {}})"), false},
        {"no source on either side", R"({"installRecords": {"p": {"spec": "x"}}})", nested(R"({"p": {}})"), true},
        {"equal non-npm sources", R"({"installRecords": {"p": {"source": "path"}}})", nested(R"({"p": {"source": "path"}})"), true},
        {"different sources", R"({"installRecords": {"p": {"source": "path"}}})", nested(R"({"p": {"source": "npm"}})"), false},
        {"another npm package", ghost, nested(R"({"ghost": {"source": "npm", "resolvedName": "@openclaw/other"}})"), false},
        {"npm record naming no package", R"({"installRecords": {"g": {"source": "npm"}}})", nested(R"({"g": {"source": "npm"}})"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InstallerEngine::legacyInstallRecordsAreCovered(c.legacy, c.registry), c.covered) << c.name;
}

TEST(StaleCodexBindingSidecarPaths, ReportedPathsTrimmedOnceEachSorted)
{
    // The first and third report name the same path and differ only in trailing blanks, so
    // trimming has to happen before duplicates are dropped. The second has a tab after the colon.
    // /s/x.json follows the right phrase but lacks the sidecar ending, and the "Archived" line has
    // the ending but not the phrase, so neither is returned.
    const QString doctor = QStringLiteral(
        "Doctor: sessions\n"
        "Left Codex binding sidecar in place because its session is owned by agent harness codex-app: "
        "/s/agents/b/sessions/2.jsonl.codex-app-server.json   \n"
        "Left Codex binding sidecar in place because its session is owned by agent harness codex-app:\t"
        "/s/agents/a/sessions/1.jsonl.codex-app-server.json\n"
        "Left Codex binding sidecar in place because its session is owned by agent harness codex-app: "
        "/s/agents/b/sessions/2.jsonl.codex-app-server.json\n"
        "Left Codex binding sidecar in place because its session is owned by agent harness codex-app: /s/x.json\n"
        "Archived Codex binding sidecar: /s/agents/c/sessions/3.jsonl.codex-app-server.json\n");
    EXPECT_EQ(InstallerEngine::staleCodexBindingSidecarPaths(doctor),
              (QStringList{QStringLiteral("/s/agents/a/sessions/1.jsonl.codex-app-server.json"),
                           QStringLiteral("/s/agents/b/sessions/2.jsonl.codex-app-server.json")}));
    EXPECT_EQ(InstallerEngine::staleCodexBindingSidecarPaths(QStringLiteral("Doctor complete.")), QStringList());
}

// A temporary HOME whose selected state is ~/.openclaw.
class PluginFiles : public testing::Test
{
protected:
    // Without an argument this is the state folder itself, with no slash at the end.
    QString state(const QString &relative = {}) const
    {
        return home.filePath(QStringLiteral(".openclaw")) + (relative.isEmpty() ? QString() : QLatin1Char('/') + relative);
    }
    QStringList entries(const QString &relative) const
    {
        // Hidden and system entries are included so that dot files and dangling links left by a
        // move would show up. The list is sorted by name, and a folder that does not exist gives
        // an empty list.
        return QDir(state(relative)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    }
    // A profile name the selection refuses.
    void makeProfileAmbiguous() { environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("../elsewhere")); }

    // The engine is declared last, so it is built when the temporary home is in place and
    // destroyed before the home goes away.
    TemporaryHome home;
    ScopedEnvironment environment;
    InstallerEngine engine;
};

TEST_F(PluginFiles, TheLegacyIndexMovesToTheFirstFreeMigratedName)
{
    // This output proves the ghost record used below, so the skip that follows comes from the
    // missing index and not from a registry that proves nothing.
    const QString registry = hygieneFixture(QStringLiteral("registry-refresh-with-legacy-record.txt"));
    EXPECT_EQ(engine.archiveLegacyPluginInstallIndexIfSafe(registry),
              StepResult::skip(QStringLiteral("No legacy plugin install index found")));

    const QByteArray index = R"({"installRecords": {"ghost": {"source": "npm", "spec": "@openclaw/ghost@1.0.0"}}})";
    // The first archive has no number and the second gets .2; there is no .1.
    const QString expected[] = {QStringLiteral("installs.json.migrated"), QStringLiteral("installs.json.migrated.2"),
                                QStringLiteral("installs.json.migrated.3")};
    // Each pass has to write installs.json again, because the pass before moved it away. The
    // archives pile up in the same folder, which forces the next name.
    for (const QString &name : expected) {
        // Each index apart by its trailing blanks, so that each archive shows which one it holds.
        const QByteArray content = index + QByteArray(name.size(), ' ');
        home.write(QStringLiteral(".openclaw/plugins/installs.json"), content);
        EXPECT_EQ(engine.archiveLegacyPluginInstallIndexIfSafe(registry),
                  StepResult::ok(QStringLiteral("Archived reconciled legacy plugin metadata as ") + name));
        EXPECT_EQ(fileBytes(state(QStringLiteral("plugins/")) + name), content);
    }
    // The whole folder is compared, so this also shows that no installs.json and no temporary file
    // is left. Name order equals number order as long as the numbers have one digit.
    EXPECT_EQ(entries(QStringLiteral("plugins")), QStringList(std::begin(expected), std::end(expected)));
}

TEST_F(PluginFiles, AnIndexTheRegistryDoesNotProveStaysByteForByte)
{
    // The index parses and has a record, but under an id the registry output does not prove. The
    // line feed at the end would be lost if the file were rewritten from parsed JSON, and the byte
    // comparison would notice.
    const QByteArray index = "{\"installRecords\": {\"other\": {\"source\": \"npm\", \"spec\": \"other@1\"}}}\n";
    home.write(QStringLiteral(".openclaw/plugins/installs.json"), index);
    const StepResult refused = StepResult::fail(
        QStringLiteral("Legacy plugin metadata could not be reconciled safely. The original file was left untouched."));
    EXPECT_EQ(engine.archiveLegacyPluginInstallIndexIfSafe(
                  hygieneFixture(QStringLiteral("registry-refresh-with-legacy-record.txt"))),
              refused);
    // Output without any JSON gives the same refusal as output that lacks the record, so a failed
    // registry command never leads to a move.
    EXPECT_EQ(engine.archiveLegacyPluginInstallIndexIfSafe(QStringLiteral("error: registry unavailable")), refused);
    // The index is the sole entry, so neither refusal left an archive or a half-made copy beside
    // it.
    EXPECT_EQ(entries(QStringLiteral("plugins")), QStringList{QStringLiteral("installs.json")});
    EXPECT_EQ(fileBytes(state(QStringLiteral("plugins/installs.json"))), index);

    // From here on the profile lookup fails, and its message must win over the reconciliation
    // message that "{}" would otherwise earn. Only the beginning is compared because the reason
    // from the lookup follows it.
    makeProfileAmbiguous();
    const StepResult ambiguous = engine.archiveLegacyPluginInstallIndexIfSafe(QStringLiteral("{}"));
    EXPECT_EQ(ambiguous.state, InstallState::Fail);
    EXPECT_TRUE(ambiguous.message.startsWith(QStringLiteral(
        "Could not select one OpenClaw profile for plugin migration. No metadata was changed. OPENCLAW_PROFILE")))
        << ambiguous.message.toStdString();
}

TEST_F(PluginFiles, SidecarsBelowAgentsAreMovedAsideAndTheFirstUnsafeOneStopsTheRest)
{
    // A JSON object with a text under sessionFile is enough. The session it names lies outside the
    // temporary home, so archiving does not depend on finding that file.
    const QByteArray sidecar = R"({"sessionFile": "/s/1.jsonl", "threadId": "t"})";
    // The file name is the same for each agent, so the sort order of two sidecars depends on the
    // agent's letter alone.
    const auto sidecarPath = [this](const char *agent) {
        return state(QStringLiteral("agents/") + QString::fromUtf8(agent) + QStringLiteral("/sessions/1.jsonl.codex-app-server.json"));
    };
    // Keeps the order of the given paths. The callers pass the later agent first, so work done in
    // report order instead of sorted order would be noticed.
    const auto doctorReporting = [](const QStringList &paths) {
        QString text = QStringLiteral("Doctor: sessions\n");
        for (const QString &path : paths)
            text += QStringLiteral("Left Codex binding sidecar in place because its session is owned by agent harness "
                                   "codex-app: ") + path + QLatin1Char('\n');
        return text;
    };
    EXPECT_EQ(engine.archiveStaleCodexBindingSidecars(QStringLiteral("Doctor complete.")),
              StepResult::skip(QStringLiteral("No stale Codex binding sidecars found")));

    // Agent a already has an earlier archive, agent b has none. Names are chosen per sidecar: a's
    // goes to .migrated.2 and the old archive keeps its bytes, while b's takes the plain
    // .migrated.
    home.write(QStringLiteral(".openclaw/agents/a/sessions/1.jsonl.codex-app-server.json"), sidecar);
    home.write(QStringLiteral(".openclaw/agents/a/sessions/1.jsonl.codex-app-server.json.migrated"), "earlier");
    home.write(QStringLiteral(".openclaw/agents/b/sessions/1.jsonl.codex-app-server.json"), sidecar);
    EXPECT_EQ(engine.archiveStaleCodexBindingSidecars(doctorReporting({sidecarPath("b"), sidecarPath("a")})),
              StepResult::ok(QStringLiteral("Archived 2 stale Codex binding sidecar(s)")));
    EXPECT_EQ(fileBytes(sidecarPath("a") + QStringLiteral(".migrated.2")), sidecar);
    EXPECT_EQ(fileBytes(sidecarPath("a") + QStringLiteral(".migrated")), "earlier");
    EXPECT_EQ(fileBytes(sidecarPath("b") + QStringLiteral(".migrated")), sidecar);

    // Each refusal comes after a good sidecar (agent "a" sorts first), which stays archived.
    const QString outside = home.filePath(QStringLiteral("elsewhere/1.jsonl.codex-app-server.json"));
    // Each entry prepares just agent z's sidecar; the loop provides the good one of agent a. The
    // function wrapper is needed because the lambdas have different types.
    struct Refusal
    {
        const char *name;
        std::function<void()> arrange;
    };
    // The link row has to stay last. The checks after the loop read the file below elsewhere that
    // it creates, and another row following it would wipe that folder first.
    const Refusal refusals[] = {
        {"invalid JSON", [&] { home.write(QStringLiteral(".openclaw/agents/z/sessions/1.jsonl.codex-app-server.json"), "{oops"); }},
        {"no session file", [&] { home.write(QStringLiteral(".openclaw/agents/z/sessions/1.jsonl.codex-app-server.json"), R"({"sessionFile": 1})"); }},
        {"a folder", [&] { QDir().mkpath(sidecarPath("z")); }},
        {"missing", [] {}},
        {"a link escaping agents", [&] {
             // The link's target is a valid sidecar, so its content gives no ground for refusal
             // and only its place outside the agents folder does.
             home.write(QStringLiteral("elsewhere/1.jsonl.codex-app-server.json"), sidecar);
             // QFile::link does not create parent folders, so without this the link would not be
             // made and the row would merely repeat "missing".
             QDir().mkpath(state(QStringLiteral("agents/z/sessions")));
             QFile::link(outside, sidecarPath("z"));
         }},
    };
    for (const Refusal &refusal : refusals) {
        // Without this wipe, agent a's archive from the previous row would still be there. The new
        // one would become .migrated.2, and the check for .migrated would look at the old file.
        QDir(state(QStringLiteral("agents"))).removeRecursively();
        QDir(home.filePath(QStringLiteral("elsewhere"))).removeRecursively();
        home.write(QStringLiteral(".openclaw/agents/a/sessions/1.jsonl.codex-app-server.json"), sidecar);
        refusal.arrange();
        const QString unsafe = sidecarPath("z");
        // The report lists z before a, yet a must be archived by the time z is refused. The call
        // as a whole is a failure that names the refused path, even though one file has already
        // been moved.
        EXPECT_EQ(engine.archiveStaleCodexBindingSidecars(doctorReporting({unsafe, sidecarPath("a")})),
                  StepResult::fail(QStringLiteral("Refused to archive an invalid or unsafe Codex binding sidecar: ") + unsafe))
            << refusal.name;
        EXPECT_EQ(fileBytes(sidecarPath("a") + QStringLiteral(".migrated")), sidecar) << refusal.name;
        // Whatever was arranged at the refused path must still be there. The "missing" row is
        // exempt because nothing was ever put there.
        EXPECT_TRUE(platform::FileSystem::linkStatus(unsafe) || QString::fromUtf8(refusal.name) == QLatin1String("missing"))
            << refusal.name;
        EXPECT_FALSE(QFile::exists(unsafe + QStringLiteral(".migrated"))) << refusal.name;
    }
    EXPECT_EQ(fileBytes(outside), sidecar) << "the link's target stays where it is";

    // A path outside the state altogether, though named like a sidecar.
    EXPECT_EQ(engine.archiveStaleCodexBindingSidecars(doctorReporting({outside})),
              StepResult::fail(QStringLiteral("Refused to archive an invalid or unsafe Codex binding sidecar: ") + outside));
    EXPECT_EQ(fileBytes(outside), sidecar);

    // Agent a's sidecar was moved away by the last row, so its path no longer exists. Getting the
    // profile message instead of a refusal shows that the profile is settled before the files are
    // looked at.
    makeProfileAmbiguous();
    const StepResult ambiguous = engine.archiveStaleCodexBindingSidecars(doctorReporting({sidecarPath("a")}));
    EXPECT_TRUE(ambiguous.message.startsWith(QStringLiteral(
        "Could not select one OpenClaw profile for session-sidecar migration. No sidecar was changed. OPENCLAW_PROFILE")))
        << ambiguous.message.toStdString();
}

TEST_F(PluginFiles, ABrokenGlobalPluginFolderIsRenamedWithTheTime)
{
    // Neither the plugin nor an extensions folder exists yet, and that is a skip rather than a
    // failure.
    EXPECT_EQ(engine.disableBrokenGlobalPlugin(QStringLiteral("whatsapp")),
              StepResult::skip(QStringLiteral("No global whatsapp plugin found")));

    home.write(QStringLiteral(".openclaw/extensions/whatsapp/package.json"), R"({"name": "@openclaw/whatsapp"})");
    // The clock is read on both sides of the call, so the stamp in the new name can be checked as
    // a range without fixing the time. If the second changes during the call, both values are
    // accepted.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // The blanks and the line feed around the id must be trimmed before the path is built, or the
    // folder whatsapp would not be found.
    const StepResult disabled = engine.disableBrokenGlobalPlugin(QStringLiteral(" whatsapp\n"));
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    const QString prefix = QStringLiteral("Disabled broken global plugin: ") + state(QStringLiteral("extensions/whatsapp.disabled."));
    // These two are assertions because the stamp is cut out by the length of the prefix, which
    // means nothing if the message is a different one.
    ASSERT_EQ(disabled.state, InstallState::Ok) << disabled.message.toStdString();
    ASSERT_TRUE(disabled.message.startsWith(prefix)) << disabled.message.toStdString();
    // Text after the prefix that is not purely a number converts to 0, which the lower bound then
    // rejects.
    const qint64 seconds = disabled.message.mid(prefix.size()).toLongLong();
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    // One entry means the folder was renamed and not copied: the original name is gone.
    EXPECT_EQ(entries(QStringLiteral("extensions")),
              QStringList{QStringLiteral("whatsapp.disabled.") + QString::number(seconds)});
    EXPECT_EQ(fileBytes(state(QStringLiteral("extensions/whatsapp.disabled.")) + QString::number(seconds)
                        + QStringLiteral("/package.json")),
              R"({"name": "@openclaw/whatsapp"})");
}

TEST_F(PluginFiles, UnsafePluginIdsAreRefusedBeforeAnyProfileIsLookedUp)
{
    // With the profile unselectable, reaching the lookup would give the ambiguity message instead.
    makeProfileAmbiguous();
    home.write(QStringLiteral("outside/package.json"), "{}");
    // After trimming, the first two ids are empty. The others would leave the extensions folder or
    // name it itself, contain a slash, start with a dot or a dash, or hold a blank or a letter
    // outside ASCII. One refusal text serves them all, so the failing id is printed with the row.
    for (const char *id : {"", "  ", ".", "..", "../outside", "whats/app", ".hidden", "-rf", "what app", "wa\u00e9"}) {
        EXPECT_EQ(engine.disableBrokenGlobalPlugin(QString::fromUtf8(id)),
                  StepResult::fail(QStringLiteral("Plugin repair refused an unsafe plugin identifier. No plugin was changed.")))
            << id;
    }
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("outside/package.json"))));

    // A well-formed id under the same settings gets as far as the lookup and meets the ambiguity.
    // This proves that the refusals above came earlier, and not because the lookup would have
    // succeeded.
    const StepResult ambiguous = engine.disableBrokenGlobalPlugin(QStringLiteral("whatsapp"));
    EXPECT_TRUE(ambiguous.message.startsWith(QStringLiteral(
        "Plugin repair was blocked because the OpenClaw profile is ambiguous. No plugin was changed. OPENCLAW_PROFILE")))
        << ambiguous.message.toStdString();
}

// An installed gateway service whose Node is a fake answering the status from a recorded drift.
class DriftedPlugins : public testing::Test
{
protected:
    DriftedPlugins()
    {
        runtime.statusAnswers(fixture(QStringLiteral("plugin-hygiene/gateway-status-drifts.txt")), 1);
    }

    // The plugin updates run, in order.
    QStringList updates() const { return runtime.nodeCommands().filter(QStringLiteral("plugins update")); }

    // The runtime must stay the first member, because the pointer and the reference below are
    // bound to parts of it when the fixture is built.
    RepairRuntime runtime;
    FakeTool *node = &runtime.node;
    InstallerEngine &engine = runtime.engine;
};

TEST_F(DriftedPlugins, EachOfficialPackageIsUpdatedOnceWhateverTheStatusExit)
{
    // This reply answers any plugin update. The status query is still answered by the recording
    // set up in the constructor.
    node->reply({.arguments = {QStringLiteral("plugins"), QStringLiteral("update")}}, {.output = "updated"});
    EXPECT_EQ(engine.updateDriftedOfficialPlugins(), StepResult::ok(QStringLiteral("Updated 2 official OpenClaw plugin(s)")));
    // The recording lists whatsapp twice, along with a package outside the scope and a path
    // plugin, yet just two commands run, in sorted order.
    EXPECT_EQ(updates(), (QStringList{QStringLiteral("--no-color plugins update @openclaw/diffs@latest"),
                                      QStringLiteral("--no-color plugins update @openclaw/whatsapp@latest")}));
    ASSERT_FALSE(node->calls().isEmpty());
    // The status query has to be the first call, since the updates are derived from its answer.
    // The first argument handed to node is left out of the comparison.
    EXPECT_EQ(node->calls().first().arguments.mid(1),
              (QStringList{QStringLiteral("gateway"), QStringLiteral("status"), QStringLiteral("--json"),
                           QStringLiteral("--timeout"), QStringLiteral("5000")}));
}

TEST_F(DriftedPlugins, AFailedUpdateStopsTheRestAndAQuoteReachesTheToolAsOneWord)
{
    // replyFirst puts this answer ahead of the recorded status from the constructor, which would
    // otherwise be used. Of the two packages "@openclaw/it's" sorts first, so it is the one that
    // fails.
    node->replyFirst({.arguments = {QStringLiteral("gateway"), QStringLiteral("status")}},
                     {.output = R"({"pluginVersionDrift": {"drifts": [
                     {"source": "npm", "packageName": "@openclaw/it's"},
                     {"source": "npm", "packageName": "@openclaw/zz"}]}})"});
    // The output carries a token-like value so that the test can tell whether the failure message
    // passes it on.
    node->replyFirst({.arguments = {QStringLiteral("update")}},
                     {.output = "npm error 404 token=sk-live-abcdef0123456789abcdef\n", .exitCode = 1});
    const StepResult result = engine.updateDriftedOfficialPlugins();
    EXPECT_EQ(result.state, InstallState::Fail);
    // The message names the full spec and then quotes the tool's output. Only the start is
    // compared, because the rest of that line is where the token is redacted.
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Failed to update @openclaw/it's@latest:\nnpm error 404")))
        << result.message.toStdString();
    EXPECT_FALSE(result.message.contains(QStringLiteral("sk-live-abcdef"))) << result.message.toStdString();
    // One command shows two things: "@openclaw/zz" was never tried after the failure, and the
    // quote arrived inside a single argument instead of upsetting the command line.
    EXPECT_EQ(updates(), QStringList{QStringLiteral("--no-color plugins update @openclaw/it's@latest")});
}

TEST_F(DriftedPlugins, NoDriftIsASkip)
{
    // This recorded status was taken without a gateway and yields no drifts. It is treated as
    // nothing to update, and no update command may run.
    node->replyFirst({.arguments = {QStringLiteral("gateway"), QStringLiteral("status")}},
                     {.output = fixture(QStringLiteral("openclaw/gateway-status-no-gateway.txt"))});
    EXPECT_EQ(engine.updateDriftedOfficialPlugins(),
              StepResult::skip(QStringLiteral("Official OpenClaw plugins already match the runtime")));
    EXPECT_EQ(updates(), QStringList());
}

} // namespace plugin_hygiene_test
