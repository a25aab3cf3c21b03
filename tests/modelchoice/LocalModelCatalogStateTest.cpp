// The catalog in the local models: status texts, one download at a time, the merged candidate
// list, the recommendation it brings, and the advisor's summary and rankings.
#include "modelchoice/ModelChoiceWorld.h"
#include "support/ControllerFixture.h"

#include "platform/FileSystem.h"
#include "platform/HostSystem.h"
#include "core/ViewModelUtilities.h"
#include "support/CatalogServer.h"

#include <QtCore/QFile>

namespace {

// QUILLMERE_TEST_FIXTURES_DIR has to be a string literal, because it is joined to the path at
// compile time. A missing fixture records a failure and returns empty bytes; it does not stop the
// test.
QByteArray catalogFixture(const char *name)
{
    QFile file(QStringLiteral(QUILLMERE_TEST_FIXTURES_DIR "/catalog/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Both fixtures have to carry this time, as the status texts of v7 and v8 are compared with the
// same date.
const QString catalogDate = QStringLiteral("2026-03-01T10:00:00Z");

} // namespace

class LocalModelCatalogState : public ControllerFixture
{
protected:
    // Swaps in a catalog service that accepts plain http from the loopback server on this port.
    // The cache path is read from the old service before the swap, so the new one keeps using the
    // same cache file.
    std::unique_ptr<ModelChoiceWorld> worldServedBy(quint16 port)
    {
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        world->localModels.replaceLocalModelCatalogService(std::make_shared<LocalModelCatalogService>(
            LocalModelCatalogService::TrustedOrigin{QStringLiteral("http"), QStringLiteral("127.0.0.1"), port},
            world->localModels.localModelCatalogService().cachePath()));
        return world;
    }
    // True means that the refresh ended, not that it succeeded; the offline cases use it too. The
    // wait works only if the refreshing flag is already up when refreshLocalModelCatalog returns,
    // otherwise it would end at once.
    bool refreshed(ModelChoiceWorld &world)
    {
        world.localModels.refreshLocalModelCatalog();
        return waitUntil([&world] { return !world.localModels.localModelCatalogIsRefreshing(); });
    }
    // Formats the time with the shared ViewModelUtilities helper, so the expected text does not
    // spell out one date format.
    QString date() const
    {
        return ViewModelUtilities::shortDateTime(QDateTime::fromString(catalogDate, Qt::ISODate));
    }

    CatalogServer server;
};

// The order of the three worlds matters, because they share the cache file on disk. The first must
// find no cache, the second reads the one written in between, and the third downloads a newer
// catalog.
TEST_F(LocalModelCatalogState, StatusTextsThroughCacheDownloadAndFailures)
{
    std::unique_ptr<ModelChoiceWorld> offline = std::make_unique<ModelChoiceWorld>();
    EXPECT_EQ(offline->localModels.localModelCatalogStatus(), QStringLiteral("Built-in catalog"));
    ASSERT_TRUE(refreshed(*offline));
    EXPECT_EQ(offline->localModels.localModelCatalogStatus(), QStringLiteral("Built-in catalog \u00b7 offline fallback"));
    EXPECT_EQ(offline->localModels.modelOptions().size(), 23);

    // Writes the cache directly, as if an earlier run had downloaded v7. The path comes from the
    // service, so the next world looks in the same place.
    ASSERT_TRUE(platform::FileSystem::writeFileAtomically(offline->localModels.localModelCatalogService().cachePath(),
                                                          catalogFixture("with-qwen.json")));
    std::unique_ptr<ModelChoiceWorld> cached = std::make_unique<ModelChoiceWorld>();
    cached->localModels.loadCachedLocalModelCatalog();
    // Loading the cache finishes later, so the test waits for the candidates before it reads the
    // status.
    ASSERT_TRUE(waitUntil([&cached] { return !cached->localModels.remoteLocalModelCandidates().isEmpty(); }));
    EXPECT_EQ(cached->localModels.localModelCatalogStatus(), QStringLiteral("Catalog v7 \u00b7 cached ") + date());
    ASSERT_TRUE(refreshed(*cached));
    EXPECT_EQ(cached->localModels.localModelCatalogStatus(), QStringLiteral("Catalog v7 \u00b7 cached ") + date() + QStringLiteral(" \u00b7 offline"));
    // A second failure in a row must give the same text, not a second "offline" at its end.
    ASSERT_TRUE(refreshed(*cached));
    EXPECT_EQ(cached->localModels.localModelCatalogStatus(), QStringLiteral("Catalog v7 \u00b7 cached ") + date() + QStringLiteral(" \u00b7 offline"));

    server.answer({200, catalogFixture("without-qwen.json")});
    std::unique_ptr<ModelChoiceWorld> online = worldServedBy(server.port());
    ASSERT_TRUE(refreshed(*online));
    EXPECT_EQ(online->localModels.localModelCatalogStatus(), QStringLiteral("Catalog v8 \u00b7 updated ") + date());
}

TEST_F(LocalModelCatalogState, TwoQuickRefreshesSendOneRequest)
{
    server.answer({200, catalogFixture("without-qwen.json")});
    std::unique_ptr<ModelChoiceWorld> world = worldServedBy(server.port());
    world->localModels.refreshLocalModelCatalog();
    // Nothing waits between the two calls, so this one comes while the first download is still
    // running. It has to be dropped, not queued, for the count to stay at one.
    world->localModels.refreshLocalModelCatalog();
    ASSERT_TRUE(waitUntil([&world] { return !world->localModels.localModelCatalogIsRefreshing(); }));
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(LocalModelCatalogState, LatestBuiltInLeadsACatalogThatLacksIt)
{
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    const std::optional<LocalModelCatalogDocument> with
        = LocalModelCatalogService::decodeAndValidate(catalogFixture("with-qwen.json")).document;
    const std::optional<LocalModelCatalogDocument> without
        = LocalModelCatalogService::decodeAndValidate(catalogFixture("without-qwen.json")).document;
    // Both documents are dereferenced below, so a fixture that fails validation has to stop the
    // test here.
    ASSERT_TRUE(with && without);

    // This catalog already has the newest built-in model, so nothing is added: two entries give
    // two options.
    world->localModels.setRemoteLocalModelCandidates(with->models);
    EXPECT_EQ(world->localModels.modelOptions(), (QStringList{QStringLiteral("Qwen 3.8 27B Q4_K_M"), QStringLiteral("Model 2")}));
    EXPECT_EQ(world->localModels.localModelCatalog(), with->models); // the catalog's own entry, not the built-in one

    // Two entries give three options here, because the first built-in model is put in front of a
    // catalog that lacks it.
    world->localModels.setRemoteLocalModelCandidates(without->models);
    EXPECT_EQ(world->localModels.modelOptions(),
              (QStringList{QStringLiteral("Qwen 3.8 27B Q4_K_M"), QStringLiteral("Model 3"), QStringLiteral("Model 4")}));
    EXPECT_EQ(world->localModels.localModelCatalog().first(), LocalModelCandidate::builtIn().first());
    // Both maps are keyed by the display name. The query keeps the quantization after "@", while
    // the provider id is the plain model key.
    EXPECT_EQ(world->localModels.modelQueries().value(QStringLiteral("Model 3")), QStringLiteral("vendor/model-3@q4_k_m"));
    EXPECT_EQ(world->localModels.localProviderModelIds().value(QStringLiteral("Model 4")), QStringLiteral("vendor/model-4"));
}

// A selection equal to the old recommendation counts as following it and moves to the new one. A
// different selection counts as the user's choice and stays.
TEST_F(LocalModelCatalogState, SelectionFollowsTheRecommendationUnlessTheUserChose)
{
    const std::optional<LocalModelCatalogDocument> catalog
        = LocalModelCatalogService::decodeAndValidate(catalogFixture("without-qwen.json")).document;
    ASSERT_TRUE(catalog);

    std::unique_ptr<ModelChoiceWorld> following = std::make_unique<ModelChoiceWorld>();
    following->localModels.setRecommendation(QStringLiteral("Qwen 3.5 9B Q4_K_M"));
    following->localModels.setSelectedModel(QStringLiteral("Qwen 3.5 9B Q4_K_M"));
    following->localModels.applyLocalModelCatalog(*catalog);
    EXPECT_EQ(following->localModels.recommendation(), QStringLiteral("Model 3"));
    EXPECT_EQ(following->localModels.selectedModel(), QStringLiteral("Model 3"));

    std::unique_ptr<ModelChoiceWorld> chosen = std::make_unique<ModelChoiceWorld>();
    chosen->localModels.setRecommendation(QStringLiteral("Qwen 3.5 9B Q4_K_M"));
    // This name is not in the new catalog either, yet it is kept. The recommendation still moves
    // to "Model 3", so the two are updated independently.
    chosen->localModels.setSelectedModel(QStringLiteral("Gemma 4 E2B Q4_K_M"));
    chosen->localModels.applyLocalModelCatalog(*catalog);
    EXPECT_EQ(chosen->localModels.recommendation(), QStringLiteral("Model 3"));
    EXPECT_EQ(chosen->localModels.selectedModel(), QStringLiteral("Gemma 4 E2B Q4_K_M"));
}

TEST_F(LocalModelCatalogState, AdvisorSummaryKeepsAReserveForMacOS)
{
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    // Pairs of memory and expected reserve in GB. They fit a fifth of the memory, rounded, with at
    // least 4: 24 gives 4.8 and so 5, 64 gives 12.8 and so 13, while 16 would give 3.2 and is
    // raised to 4.
    const std::pair<int, int> reserves[] = {{8, 4}, {16, 4}, {24, 5}, {32, 6}, {64, 13}, {128, 26}};
    // The override outlives the call, so it has to be cleared before the test ends. The checks up
    // to that point are EXPECTs, which do not leave the test early.
    platform::setHostSystemOverride(platform::HostSystem::MacOS);
    for (const auto &[memory, reserve] : reserves) {
        world->localModels.setDetectedHardwareProfile({QStringLiteral("Apple M4"), memory, true});
        EXPECT_EQ(world->localModels.localModelAdvisorSummary(),
                  QStringLiteral("Apple M4 \u00b7 %1 GB unified memory \u00b7 keeps about %2 GB for macOS").arg(memory).arg(reserve));
    }
    // Elsewhere the memory is neither unified nor kept for macOS.
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    world->localModels.setDetectedHardwareProfile({QStringLiteral("AMD Ryzen 7 7840U"), 32, true});
    EXPECT_EQ(world->localModels.localModelAdvisorSummary(),
              QStringLiteral("AMD Ryzen 7 7840U \u00b7 32 GB memory \u00b7 keeps about 6 GB for the system"));
    platform::setHostSystemOverride(std::nullopt);
    // The last value says whether the hardware can run local models. When it is false, the
    // requirement takes the place of the memory and the reserve.
    world->localModels.setDetectedHardwareProfile({QStringLiteral("AMD Ryzen 7"), 32, false});
    EXPECT_EQ(world->localModels.localModelAdvisorSummary(), QStringLiteral("AMD Ryzen 7 \u00b7 LM Studio requires Apple Silicon on macOS"));
    const QList<LocalModelsController::LocalModelRecommendation> ranked = world->localModels.recommendedLocalModels(LocalModelWorkload::Automatic);
    // An unsupported machine still gets the full list, with each entry marked Unsupported. The
    // size is asserted first because the loop would pass on an empty list.
    ASSERT_EQ(ranked.size(), 23);
    for (const LocalModelsController::LocalModelRecommendation &recommendation : ranked)
        EXPECT_EQ(recommendation.match.fit, LocalModelFit::Unsupported) << recommendation.id().toStdString();
}

TEST_F(LocalModelCatalogState, RecommendationsJoinTheRankingToTheCandidates)
{
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    world->localModels.setDetectedHardwareProfile({QStringLiteral("Apple M4 Pro"), 48, true});
    // The ranking and the candidates are separate sources joined into one entry, so the loop
    // checks that both halves name the same model. Joining them by position instead of by model
    // would show up here.
    const QList<LocalModelsController::LocalModelRecommendation> ranked = world->localModels.recommendedLocalModels(LocalModelWorkload::Coding);
    ASSERT_EQ(ranked.size(), 23);
    for (qsizetype index = 0; index < ranked.size(); ++index) {
        EXPECT_EQ(ranked[index].model.name, ranked[index].match.model.name);
        if (index > 0) {
            // Equal scores are allowed, so the order among ties is left open. The first entry has
            // no predecessor to compare with.
            EXPECT_GE(ranked[index - 1].match.score, ranked[index].match.score);
        }
    }
}
