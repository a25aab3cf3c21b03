// LM Studio's models in the local models, with the fake `lms` and the fake loopback server.
#include "modelchoice/ModelChoiceWorld.h"
#include "support/ControllerFixture.h"

#include "engine/FakeLMStudio.h"
#include "platform/FileSystem.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

// Imitates the text table of `lms ls`: a sentence, a blank line, the header row, then a row for
// each model with its key in the first column. An empty list still gives the header, which is how
// the tests say that nothing is installed.
QByteArray lmsListing(const QStringList &models)
{
    QByteArray listing = "You have some models.\n\nLLM    PARAMS    ARCH    SIZE    DEVICE\n";
    for (const QString &model : models)
        listing += model.toUtf8() + "    4B    qwen3    2.50 GB    Local\n";
    return listing;
}

} // namespace

// The fakes live in the fixture while the worlds are locals of the test bodies, so a world is
// destroyed before the fake LM Studio it talks to.
class LMStudioModelsState : public ControllerFixture
{
protected:
    // May be called more than once in a test. The newest listing has to win over the earlier ones,
    // since the table-driven test below changes it for each case.
    void listModels(const QStringList &models)
    {
        lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = lmsListing(models)});
    }
    // Blocks until the refresh calls back. ASSERT_TRUE leaves this helper only, so after a timeout
    // the calling test still runs its own checks.
    void refresh(ModelChoiceWorld &world)
    {
        bool done = false;
        world.localModels.refreshLocalLMStudioModels([&done] { done = true; });
        ASSERT_TRUE(waitUntil([&done] { return done; }));
    }
    QString resolved(ModelChoiceWorld &world, bool preferLive)
    {
        std::optional<QString> answer;
        world.localModels.resolveLocalLMStudioModelId(preferLive, [&answer](const QString &model) { answer = model; });
        EXPECT_TRUE(waitUntil([&answer] { return answer.has_value(); }));
        return answer.value_or(QStringLiteral("<none>"));
    }
    QString profilePath() const { return home.filePath(QStringLiteral(".openclaw/agents/main/agent/auth-profiles.json")); }

    FakeLMStudio lmStudio;
};

// The cases show the order of the rules: the loaded model, then the listed key whose end matches
// the configured lmstudio model, then, if a cloud model is configured, the earlier selection while
// it is still listed, and last the first listed key. "lmstudio/gone" shows that an unlisted local
// model leads to the first key, even though the earlier selection is listed.
TEST_F(LMStudioModelsState, RefreshChoosesTheSelectionByItsRules)
{
    const QString first = QStringLiteral("a/one-8b");
    const QString second = QStringLiteral("b/two-4b");
    const struct
    {
        const char *what;
        QStringList listed;
        // An empty `loaded` means that nothing is loaded, and it is also the active model expected
        // afterwards. Except in the cloud case, `before` differs from `selected`, so a refresh
        // that changed nothing would fail.
        QString loaded, current, before, selected;
    } cases[] = {
        {"the loaded model wins", {first, second}, second, QStringLiteral("lmstudio/one-8b"), first, second},
        {"the configured model by suffix", {first, second}, {}, QStringLiteral("lmstudio/two-4b"), first, second},
        {"a configured model not listed", {first, second}, {}, QStringLiteral("lmstudio/gone"), second, first},
        {"a cloud model keeps a listed selection", {first, second}, {}, QStringLiteral("openai/gpt-5.4"), second, second},
        {"a selection no longer listed", {first, second}, {}, QStringLiteral("openai/gpt-5.4"), QStringLiteral("c/x"), first},
        {"nothing listed", {}, {}, QStringLiteral("lmstudio/two-4b"), first, QString()},
    };
    for (const auto &testCase : cases) {
        listModels(testCase.listed);
        // The fake is shared by the cases, so the loaded state is set both ways. Without the first
        // branch, the model loaded in the first case would still win in the later ones.
        if (testCase.loaded.isEmpty())
            lmStudio.showNothingLoaded();
        else
            lmStudio.showLoaded(testCase.loaded, QStringLiteral("8192"));
        // A new world for each case keeps the selection and the active model of one case out of
        // the next.
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        world->core.setCurrentModel(testCase.current);
        world->localModels.setSelectedLocalLMStudioModel(testCase.before);
        refresh(*world);
        EXPECT_EQ(world->localModels.localLMStudioModels(), testCase.listed) << testCase.what;
        EXPECT_EQ(world->localModels.selectedLocalLMStudioModel(), testCase.selected) << testCase.what;
        EXPECT_EQ(world->localModels.activeLocalLMStudioModel(), testCase.loaded) << testCase.what;
        // The context size arrives as the text "8192" and is expected as a number. With nothing
        // loaded there has to be no value at all, not zero.
        EXPECT_EQ(world->localModels.activeLocalLMStudioContext(), testCase.loaded.isEmpty() ? std::nullopt : std::optional(8192))
            << testCase.what;
    }
}

TEST_F(LMStudioModelsState, ListedSelectionIsNotAnnouncedAgain)
{
    listModels({QStringLiteral("a/one"), QStringLiteral("b/two")});
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    // With a cloud model configured, the refresh keeps the selection b/two because it is listed,
    // so there is no change to announce.
    world->core.setCurrentModel(QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    world->localModels.setSelectedLocalLMStudioModel(QStringLiteral("b/two"));
    int announced = 0;
    // Connected after the selection is set, so that the setter's own signal is not counted.
    QObject::connect(&world->localModels, &LocalModelsController::selectedLocalLMStudioModelChanged, [&announced] { ++announced; });
    refresh(*world);
    EXPECT_EQ(announced, 0);
}

TEST_F(LMStudioModelsState, InstalledIdAndReadiness)
{
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    world->localModels.setLocalLMStudioModels({QStringLiteral("lmstudio-community/qwen3.8-27b-gguf"), QStringLiteral("vendor/thing")});
    LocalModelCandidate candidate = LocalModelCandidate::builtIn().first();
    // The part after "@" names the quantization and is not in the listed key. "qwen3.8-27b-gguf"
    // is left, and it matches the end of "lmstudio-community/qwen3.8-27b-gguf".
    candidate.query = QStringLiteral("qwen3.8-27b-gguf@Q4_K_M");
    EXPECT_EQ(world->localModels.installedLocalModelID(candidate), QStringLiteral("lmstudio-community/qwen3.8-27b-gguf"));
    // With nothing in front of the "@", the text behind it serves as the name, so "@thing" finds
    // "vendor/thing". An empty name must not match whatever comes first in the list.
    candidate.query = QStringLiteral("@thing");
    EXPECT_EQ(world->localModels.installedLocalModelID(candidate), QStringLiteral("vendor/thing"));
    candidate.query = QStringLiteral("nowhere@q4");
    EXPECT_FALSE(world->localModels.installedLocalModelID(candidate));

    // Ready means that the model is both the active one in LM Studio and the configured one. The
    // id may carry the "lmstudio/" prefix or not, but the bare "qwen3-8b" is refused, although the
    // selection rules accept such an ending.
    world->localModels.setActiveLocalLMStudioModel(QStringLiteral("qwen/qwen3-8b"));
    world->core.setCurrentModel(QStringLiteral("lmstudio/qwen/qwen3-8b"));
    EXPECT_TRUE(world->localModels.localLMStudioModelIsReady(QStringLiteral("qwen/qwen3-8b")));
    EXPECT_TRUE(world->localModels.localLMStudioModelIsReady(QStringLiteral("lmstudio/qwen/qwen3-8b")));
    EXPECT_FALSE(world->localModels.localLMStudioModelIsReady(QStringLiteral("qwen3-8b")));
    // The active model stays as it was. Changing the configured model alone is enough to end
    // readiness.
    world->core.setCurrentModel(QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    EXPECT_FALSE(world->localModels.localLMStudioModelIsReady(QStringLiteral("qwen/qwen3-8b")));
}

TEST_F(LMStudioModelsState, ResolutionPrefersTheLiveAnswerAndFillsTheCatalogChoiceLast)
{
    listModels({QStringLiteral("a/one"), QStringLiteral("b/two"), QStringLiteral("google/gemma-4-e2b")});
    // The server reports the short id "two", while the configured model is "one". The live answer
    // wins when it is preferred, and it is completed to the listed key "b/two".
    lmStudio.answerModels({200, R"({"data":[{"id":"two"}]})"});
    std::unique_ptr<ModelChoiceWorld> live = std::make_unique<ModelChoiceWorld>();
    live->core.setCurrentModel(QStringLiteral("lmstudio/one"));
    EXPECT_EQ(resolved(*live, true), QStringLiteral("b/two"));
    EXPECT_EQ(resolved(*live, false), QStringLiteral("a/one")); // the refresh selected the configured model
    // A listed model was found both times, so the fallback that fills the catalog choice was not
    // reached.
    EXPECT_TRUE(live->localModels.selectedModel().isEmpty());

    // Nothing earlier matches: the recommendation's provider id decides.
    lmStudio.answerModels({500, "{}"});
    listModels({QStringLiteral("a/one"), QStringLiteral("google/gemma-4-e2b")});
    std::unique_ptr<ModelChoiceWorld> catalogChoice = std::make_unique<ModelChoiceWorld>();
    catalogChoice->core.setCurrentModel(QStringLiteral("openai/gpt-5.4"));
    catalogChoice->localModels.setRecommendation(QStringLiteral("Gemma 4 E2B Q4_K_M"));
    // This key is not in the listing and a cloud model is configured, so the refresh replaces it
    // with the first key, "a/one". That selection then answers, because the failed server request
    // gives no live id.
    catalogChoice->localModels.setSelectedLocalLMStudioModel(QStringLiteral("z/elsewhere"));
    EXPECT_EQ(resolved(*catalogChoice, true), QStringLiteral("a/one")); // the refresh selects the first key
}

TEST_F(LMStudioModelsState, ResolutionWithoutAnyMatchFillsSelectedModel)
{
    // No listing, no local model configured and no recommendation leaves nothing to match. The
    // answer is then an empty string, and the catalog choice is filled with a name the user can
    // start from.
    listModels({});
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    world->core.setCurrentModel(QStringLiteral("openai/gpt-5.4"));
    world->localModels.setRecommendation(QString());
    EXPECT_EQ(resolved(*world, true), QString());
    EXPECT_EQ(world->localModels.selectedModel(), QStringLiteral("Qwen 3.8 27B Q4_K_M")); // the first catalog name
}

// The profile is written for runtimes older than a limit that lies above 2026.7.9 and no later
// than 2026.8.1. The version is found inside longer text as well, and text without a version
// counts as old.
TEST_F(LMStudioModelsState, CredentialProfileForOlderRuntimes)
{
    const struct
    {
        const char *version;
        bool written;
    } versions[] = {{"2026.8.1", false}, {"OpenClaw 2026.9.6 (eb377ac)", false}, {"2026.7.9", true}, {"Not installed", true}, {"", true}};
    for (const auto &testCase : versions) {
        // Without this, a file written by an earlier case would make a later one look as if it had
        // written its own.
        QFile::remove(profilePath());
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        world->core.setOpenclawInstalledVersion(QString::fromUtf8(testCase.version));
        world->localModels.ensureLMStudioAuthProfileForMainAgent();
        EXPECT_EQ(QFileInfo::exists(profilePath()), testCase.written) << testCase.version;
    }
    // The last case in the table, the empty version, writes the file, so it is still there to
    // inspect. Its mode 0600 lets the owner alone read and write it.
    ASSERT_TRUE(QFileInfo::exists(profilePath()));
    EXPECT_EQ(platform::FileSystem::linkStatus(profilePath())->mode, 0600u);

    // A file that already has content: the unrelated keys and the openai profile must survive,
    // while the lmstudio entry is replaced as a whole.
    home.write(QStringLiteral(".openclaw/agents/main/agent/auth-profiles.json"),
               R"({"version":"v2","zeta":true,"profiles":{"openai":{"type":"oauth"},"lmstudio":{"old":1}}})");
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    world->core.setOpenclawInstalledVersion(QStringLiteral("2026.7.9"));
    world->localModels.ensureLMStudioAuthProfileForMainAgent();
    QFile file(profilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(root.value(QStringLiteral("version")), QStringLiteral("v2"));
    EXPECT_EQ(root.value(QStringLiteral("zeta")), true);
    const QJsonObject profiles = root.value(QStringLiteral("profiles")).toObject();
    EXPECT_EQ(profiles.value(QStringLiteral("openai")).toObject(), (QJsonObject{{QStringLiteral("type"), QStringLiteral("oauth")}}));
    const QJsonObject lmstudio = profiles.value(QStringLiteral("lmstudio")).toObject();
    // QJsonObject returns its keys sorted, hence this order. That "old" is missing shows that the
    // entry was replaced and not merged.
    EXPECT_EQ(lmstudio.keys(), (QStringList{QStringLiteral("key"), QStringLiteral("provider"), QStringLiteral("type")}));
    EXPECT_EQ(lmstudio.value(QStringLiteral("key")).toString().size(), 9);
    // The input had "version" before "profiles", so the changed order shows that the file was
    // rewritten. The checks above have already found both keys, so neither index is -1.
    EXPECT_LT(bytes.indexOf("\"profiles\""), bytes.indexOf("\"version\"")); // keys sorted
}

TEST_F(LMStudioModelsState, CredentialFileThatIsNotAnObjectIsLeftByteForByte)
{
    // Valid JSON with the wrong kind of root. The newline at the end is part of the check, since
    // parsing and writing the array again would not keep the bytes.
    const QByteArray array = "[{\"lmstudio\":1}]\n";
    home.write(QStringLiteral(".openclaw/agents/main/agent/auth-profiles.json"), array);
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    world->core.setOpenclawInstalledVersion(QStringLiteral("2026.7.9"));
    world->localModels.ensureLMStudioAuthProfileForMainAgent();
    QFile file(profilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), array);
    // The whole log is compared, so the refusal has to be reported once and with nothing else
    // beside it.
    EXPECT_EQ(world->core.controlCenterLogs(),
              QStringLiteral("[FAIL] The main agent's auth-profiles.json is not a JSON object. Nothing was changed.\n"));
}

TEST_F(LMStudioModelsState, UnselectableProfileIsReported)
{
    // Set before the world is built, so that the name with its space and "!" is in place from the
    // start. The version below is an old one, for which the profile would otherwise be written.
    environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("bad profile!"));
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    world->core.setOpenclawInstalledVersion(QStringLiteral("2026.7.9"));
    world->localModels.ensureLMStudioAuthProfileForMainAgent();
    EXPECT_EQ(world->core.controlCenterLogs(),
              QStringLiteral("[FAIL] Select one OpenClaw profile before updating local credentials\n"));
}
