// The catalog in the state object: status texts, one download at a time, the merged candidate
// list, the recommendation it brings, and the advisor's summary and rankings.
#include "StateObjectFixture.h"

#include "platform/FileSystem.h"
#include "platform/HostSystem.h"
#include "core/ViewModelUtilities.h"
#include "support/CatalogServer.h"

#include <QtCore/QFile>

namespace {

// Returns the whole catalog fixture of that name. The open check is an EXPECT because a function
// with a return value cannot use ASSERT: a missing file marks the test as failed, but the caller
// goes on with an empty array.
QByteArray catalogFixture(const char *name)
{
    QFile file(QStringLiteral(QUILLMERE_TEST_FIXTURES_DIR "/catalog/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The one instant that both fixtures must show. Version 7 is checked as "cached" and version 8 as
// "updated", each followed by this same date.
const QString catalogDate = QStringLiteral("2026-03-01T10:00:00Z");

} // namespace

class LocalModelCatalogState : public StateObjectFixture
{
protected:
    std::unique_ptr<InstallerViewModel> stateServedBy(quint16 port)
    {
        std::unique_ptr<InstallerViewModel> state = makeState();
        // Only the origin changes. The arguments are evaluated before the call, so cachePath() is
        // still read from the service being replaced, and the new one keeps the same cache file.
        state->localModels()->replaceLocalModelCatalogService(std::make_shared<LocalModelCatalogService>(
            LocalModelCatalogService::TrustedOrigin{QStringLiteral("http"), QStringLiteral("127.0.0.1"), port},
            state->localModels()->localModelCatalogService().cachePath()));
        return state;
    }
    // Starts a refresh and waits for the refreshing flag to drop. True means only that the refresh
    // ended, not that a catalog arrived: the offline cases below pass through here as well.
    bool refreshed(InstallerViewModel &state)
    {
        state.localModels()->refreshLocalModelCatalog();
        return waitUntil([&state] { return !state.localModels()->localModelCatalogIsRefreshing(); });
    }
    // Formats the date with ViewModelUtilities instead of spelling it out, so the expected text
    // follows that helper if its short format changes.
    QString date() const
    {
        return ViewModelUtilities::shortDateTime(QDateTime::fromString(catalogDate, Qt::ISODate));
    }

    // GoogleTest builds a new fixture object for each test, so answers and the request count start
    // afresh. States are locals of the test body and are destroyed before the server.
    CatalogServer server;
};

TEST_F(LocalModelCatalogState, StatusTextsThroughCacheDownloadAndFailures)
{
    std::unique_ptr<InstallerViewModel> offline = makeState();
    EXPECT_EQ(offline->localModels()->localModelCatalogStatus(), QStringLiteral("Built-in catalog"));
    ASSERT_TRUE(refreshed(*offline));
    EXPECT_EQ(offline->localModels()->localModelCatalogStatus(), QStringLiteral("Built-in catalog \u00b7 offline fallback"));
    EXPECT_EQ(offline->localModels()->modelOptions().size(), 23);

    // The file is written to the first state's cache path and read by a second state, so this step
    // relies on makeState() giving both the same path.
    ASSERT_TRUE(platform::FileSystem::writeFileAtomically(offline->localModels()->localModelCatalogService().cachePath(),
                                                          catalogFixture("with-qwen.json")));
    std::unique_ptr<InstallerViewModel> cached = makeState();
    cached->localModels()->loadCachedLocalModelCatalog();
    // The cached catalog does not arrive within the load call, so the status may be read only once
    // candidates are there.
    ASSERT_TRUE(waitUntil([&cached] { return !cached->localModels()->remoteLocalModelCandidates().isEmpty(); }));
    EXPECT_EQ(cached->localModels()->localModelCatalogStatus(), QStringLiteral("Catalog v7 \u00b7 cached ") + date());
    ASSERT_TRUE(refreshed(*cached));
    EXPECT_EQ(cached->localModels()->localModelCatalogStatus(), QStringLiteral("Catalog v7 \u00b7 cached ") + date() + QStringLiteral(" \u00b7 offline"));
    // A second failed refresh must leave the text as it was. If the suffix were added to the
    // previous status, it would now end in "offline" twice.
    ASSERT_TRUE(refreshed(*cached));
    EXPECT_EQ(cached->localModels()->localModelCatalogStatus(), QStringLiteral("Catalog v7 \u00b7 cached ") + date() + QStringLiteral(" \u00b7 offline"));

    // The version 7 cache file is still on disk here. The downloaded version 8 must win over it
    // and be shown as "updated", not "cached".
    server.answer({200, catalogFixture("without-qwen.json")});
    std::unique_ptr<InstallerViewModel> online = stateServedBy(server.port());
    ASSERT_TRUE(refreshed(*online));
    EXPECT_EQ(online->localModels()->localModelCatalogStatus(), QStringLiteral("Catalog v8 \u00b7 updated ") + date());
}

TEST_F(LocalModelCatalogState, TwoQuickRefreshesSendOneRequest)
{
    server.answer({200, catalogFixture("without-qwen.json")});
    std::unique_ptr<InstallerViewModel> state = stateServedBy(server.port());
    state->localModels()->refreshLocalModelCatalog();
    // Nothing in the test waits between the two calls, so the second one meets the first still in
    // flight and must join it instead of sending its own request.
    state->localModels()->refreshLocalModelCatalog();
    ASSERT_TRUE(waitUntil([&state] { return !state->localModels()->localModelCatalogIsRefreshing(); }));
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(LocalModelCatalogState, LatestBuiltInLeadsACatalogThatLacksIt)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    const std::optional<LocalModelCatalogDocument> with
        = LocalModelCatalogService::decodeAndValidate(catalogFixture("with-qwen.json")).document;
    const std::optional<LocalModelCatalogDocument> without
        = LocalModelCatalogService::decodeAndValidate(catalogFixture("without-qwen.json")).document;
    // Both optionals are dereferenced below, so a fixture that fails validation has to stop the
    // test here.
    ASSERT_TRUE(with && without);

    state->localModels()->setRemoteLocalModelCandidates(with->models);
    EXPECT_EQ(state->localModels()->modelOptions(), (QStringList{QStringLiteral("Qwen 3.8 27B Q4_K_M"), QStringLiteral("Model 2")}));
    EXPECT_EQ(state->localModels()->localModelCatalog(), with->models); // the catalog's own entry, not the built-in one

    // This document holds two models, yet three options are expected: the first built-in candidate
    // is put in front of Model 3 and Model 4. With the earlier document nothing was added, because
    // it already had that model.
    state->localModels()->setRemoteLocalModelCandidates(without->models);
    EXPECT_EQ(state->localModels()->modelOptions(),
              (QStringList{QStringLiteral("Qwen 3.8 27B Q4_K_M"), QStringLiteral("Model 3"), QStringLiteral("Model 4")}));
    EXPECT_EQ(state->localModels()->localModelCatalog().first(), LocalModelCandidate::builtIn().first());
    // The lookup tables are keyed by display name and must be rebuilt with the list, or a newly
    // arrived model could be chosen but not resolved.
    EXPECT_EQ(state->localModels()->modelQueries().value(QStringLiteral("Model 3")), QStringLiteral("vendor/model-3@q4_k_m"));
    EXPECT_EQ(state->localModels()->localProviderModelIds().value(QStringLiteral("Model 4")), QStringLiteral("vendor/model-4"));
}

TEST_F(LocalModelCatalogState, SelectionFollowsTheRecommendationUnlessTheUserChose)
{
    const std::optional<LocalModelCatalogDocument> catalog
        = LocalModelCatalogService::decodeAndValidate(catalogFixture("without-qwen.json")).document;
    ASSERT_TRUE(catalog);

    std::unique_ptr<InstallerViewModel> following = makeState();
    following->localModels()->setRecommendation(QStringLiteral("Qwen 3.5 9B Q4_K_M"));
    // The selection equals the recommendation, which counts as not having chosen. When the catalog
    // moves the recommendation to Model 3, the selection moves along.
    following->localModels()->setSelectedModel(QStringLiteral("Qwen 3.5 9B Q4_K_M"));
    following->localModels()->applyLocalModelCatalog(*catalog);
    EXPECT_EQ(following->localModels()->recommendation(), QStringLiteral("Model 3"));
    EXPECT_EQ(following->localModels()->selectedModel(), QStringLiteral("Model 3"));

    std::unique_ptr<InstallerViewModel> chosen = makeState();
    chosen->localModels()->setRecommendation(QStringLiteral("Qwen 3.5 9B Q4_K_M"));
    // Here the selection differs from the recommendation, so it is taken as the user's own. The
    // recommendation still changes, but the selection stays.
    chosen->localModels()->setSelectedModel(QStringLiteral("Gemma 4 E2B Q4_K_M"));
    chosen->localModels()->applyLocalModelCatalog(*catalog);
    EXPECT_EQ(chosen->localModels()->recommendation(), QStringLiteral("Model 3"));
    EXPECT_EQ(chosen->localModels()->selectedModel(), QStringLiteral("Gemma 4 E2B Q4_K_M"));
}

TEST_F(LocalModelCatalogState, AdvisorSummaryKeepsAReserveForMacOS)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    // The pairs fit a fifth of the memory, rounded to the nearest GB, with a floor of 4. For 16
    // GB, 3.2 is raised to 4; for 24 GB, 4.8 becomes 5; for 32 GB, 6.4 becomes 6.
    const std::pair<int, int> reserves[] = {{8, 4}, {16, 4}, {24, 5}, {32, 6}, {64, 13}, {128, 26}};
    platform::setHostSystemOverride(platform::HostSystem::MacOS);
    for (const auto &[memory, reserve] : reserves) {
        state->localModels()->setDetectedHardwareProfile({QStringLiteral("Apple M4"), memory, true});
        EXPECT_EQ(state->localModels()->localModelAdvisorSummary(),
                  QStringLiteral("Apple M4 \u00b7 %1 GB unified memory \u00b7 keeps about %2 GB for macOS").arg(memory).arg(reserve));
    }
    // Elsewhere the memory is neither unified nor kept for macOS.
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    state->localModels()->setDetectedHardwareProfile({QStringLiteral("AMD Ryzen 7 7840U"), 32, true});
    EXPECT_EQ(state->localModels()->localModelAdvisorSummary(),
              QStringLiteral("AMD Ryzen 7 7840U \u00b7 32 GB memory \u00b7 keeps about 6 GB for the system"));
    // The override outlives this test unless it is cleared. The summary that follows must
    // therefore read the same on whichever host runs the tests.
    platform::setHostSystemOverride(std::nullopt);
    state->localModels()->setDetectedHardwareProfile({QStringLiteral("AMD Ryzen 7"), 32, false});
    EXPECT_EQ(state->localModels()->localModelAdvisorSummary(), QStringLiteral("AMD Ryzen 7 \u00b7 LM Studio requires Apple Silicon on macOS"));
    const QList<LocalModelsController::LocalModelRecommendation> ranked = state->localModels()->recommendedLocalModels(LocalModelWorkload::Automatic);
    // An unsupported machine still gets all 23 candidates, each marked Unsupported, instead of an
    // empty list.
    ASSERT_EQ(ranked.size(), 23);
    for (const LocalModelsController::LocalModelRecommendation &recommendation : ranked)
        EXPECT_EQ(recommendation.match.fit, LocalModelFit::Unsupported) << recommendation.id().toStdString();
}

TEST_F(LocalModelCatalogState, RecommendationsJoinTheRankingToTheCandidates)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->localModels()->setDetectedHardwareProfile({QStringLiteral("Apple M4 Pro"), 48, true});
    const QList<LocalModelsController::LocalModelRecommendation> ranked = state->localModels()->recommendedLocalModels(LocalModelWorkload::Coding);
    ASSERT_EQ(ranked.size(), 23);
    for (qsizetype index = 0; index < ranked.size(); ++index) {
        // Each row carries the model twice, once from the candidates and once inside the match.
        // Differing names would mean that a score was joined to the wrong model.
        EXPECT_EQ(ranked[index].model.name, ranked[index].match.model.name);
        if (index > 0) {
            // Scores may be equal but must not rise from one row to the next.
            EXPECT_GE(ranked[index - 1].match.score, ranked[index].match.score);
        }
    }
}
