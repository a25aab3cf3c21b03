// The catalog document's checks, the trust rule and the download over a loopback host.
#include "support/CatalogServer.h"

#include "models/LocalModelCatalogService.h"
#include "platform/FileSystem.h"
#include "support/MainThreadWait.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Failure = LocalModelCatalogService::Failure;

namespace {

QJsonObject catalogModel(int index)
{
    return LocalModelCandidate{QStringLiteral("Model %1").arg(index), QStringLiteral("vendor/model-%1@q4_k_m").arg(index),
                               QStringLiteral("vendor/model-%1").arg(index), QStringLiteral("qwen"), QStringLiteral("A model"),
                               4.5, 128, 4, 4, 4, 4, 4, false, {}}
        .toJson();
}

QJsonObject catalogWith(int modelCount)
{
    QJsonArray models;
    for (int index = 0; index < modelCount; ++index)
        models.append(catalogModel(index));
    return {{QStringLiteral("schemaVersion"), 1}, {QStringLiteral("catalogVersion"), 3},
            {QStringLiteral("generatedAt"), QStringLiteral("2026-03-01T10:00:00+02:00")},
            {QStringLiteral("source"), QStringLiteral("test")}, {QStringLiteral("models"), models}};
}

QByteArray bytesOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A valid catalog padded with blanks to exactly `size` bytes.
QByteArray catalogOfSize(qsizetype size)
{
    QByteArray bytes = bytesOf(catalogWith(1));
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

QByteArray fixtureCatalog(const char *name)
{
    QFile file(QStringLiteral(QUILLMERE_TEST_FIXTURES_DIR "/catalog/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

std::optional<Failure> failureOf(const LocalModelCatalogService::Outcome &outcome)
{
    return outcome.document ? std::nullopt : std::optional(outcome.failure);
}

} // namespace

TEST(LocalModelCatalogDocument, ValidationAcceptsTheBoundsAndRefusesWhatLiesBeyond)
{
    const auto withModel = [](const std::function<void(QJsonObject &)> &change) {
        QJsonObject catalog = catalogWith(2);
        QJsonArray models = catalog[QStringLiteral("models")].toArray();
        QJsonObject model = models[1].toObject();
        change(model);
        models[1] = model;
        catalog[QStringLiteral("models")] = models;
        return bytesOf(catalog);
    };
    const auto setting = [&withModel](const char *key, const QJsonValue &value) {
        return withModel([key, value](QJsonObject &model) { model[QLatin1String(key)] = value; });
    };
    QJsonObject schemaTwo = catalogWith(1);
    schemaTwo[QStringLiteral("schemaVersion")] = 2;
    schemaTwo[QStringLiteral("models")] = QJsonArray{}; // whatever the models hold
    QJsonObject fractionalDate = catalogWith(1);
    fractionalDate[QStringLiteral("generatedAt")] = QStringLiteral("2026-03-01T10:00:00.5Z");
    QJsonObject zoneless = catalogWith(1);
    zoneless[QStringLiteral("generatedAt")] = QStringLiteral("2026-03-01T10:00:00");
    QJsonObject fractionalVersion = catalogWith(1);
    fractionalVersion[QStringLiteral("catalogVersion")] = 3.5;

    const struct
    {
        const char *what;
        QByteArray data;
        std::optional<Failure> failure;
    } cases[] = {
        {"1 model", bytesOf(catalogWith(1)), std::nullopt},
        {"100 models", bytesOf(catalogWith(100)), std::nullopt},
        {"0 models", bytesOf(catalogWith(0)), Failure::InvalidCatalog},
        {"101 models", bytesOf(catalogWith(101)), Failure::InvalidCatalog},
        {"511,999 bytes", catalogOfSize(511999), std::nullopt},
        {"512,000 bytes", catalogOfSize(512000), Failure::InvalidCatalog},
        {"score 0", setting("speedScore", 0), std::nullopt},
        {"score 5", setting("toolUseScore", 5), std::nullopt},
        {"score 5.01", setting("qualityScore", 5.01), Failure::InvalidCatalog},
        {"negative score", setting("codingScore", -0.1), Failure::InvalidCatalog},
        {"size 0", setting("fileSizeGB", 0), Failure::InvalidCatalog},
        {"context 0", setting("maxContextK", 0), Failure::InvalidCatalog},
        {"empty name", setting("name", QString()), Failure::InvalidCatalog},
        {"query without a tag", setting("query", QStringLiteral("vendor/x")), std::nullopt},
        {"query with two tags", setting("query", QStringLiteral("vendor/x@a@b")), Failure::InvalidCatalog},
        {"provider id with a tag", setting("providerId", QStringLiteral("vendor/x@q4")), Failure::InvalidCatalog},
        {"a repeated name", setting("name", QStringLiteral("Model 0")), Failure::InvalidCatalog},
        {"schema 2", bytesOf(schemaTwo), Failure::UnsupportedSchema},
        {"fractional generatedAt", bytesOf(fractionalDate), Failure::Unreadable},
        {"zoneless generatedAt", bytesOf(zoneless), Failure::Unreadable},
        {"fractional catalogVersion", bytesOf(fractionalVersion), Failure::Unreadable},
        {"context 1.5", setting("maxContextK", 1.5), Failure::Unreadable},
        {"multimodal 1", setting("multimodal", 1), Failure::Unreadable},
        {"no badges", withModel([](QJsonObject &model) { model.remove(QStringLiteral("badges")); }), Failure::Unreadable},
        {"not JSON", QByteArray("{"), Failure::Unreadable},
        {"an array", QByteArray("[]"), Failure::Unreadable},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(failureOf(LocalModelCatalogService::decodeAndValidate(testCase.data)), testCase.failure) << testCase.what;

    const LocalModelCatalogService::Outcome read = LocalModelCatalogService::decodeAndValidate(bytesOf(catalogWith(1)));
    ASSERT_TRUE(read.document);
    EXPECT_EQ(read.document->catalogVersion, 3);
    EXPECT_EQ(read.document->generatedAt, QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC));
}

TEST(LocalModelCatalogDocument, RefusalsSayWhyInTheirOwnWords)
{
    const auto message = [](Failure failure) { return LocalModelCatalogService::Outcome{std::nullopt, failure, {}}.message(); };
    EXPECT_EQ(message(Failure::InvalidEndpoint), QStringLiteral("The model catalog endpoint is not trusted."));
    EXPECT_EQ(message(Failure::InvalidResponse), QStringLiteral("The model catalog could not be downloaded."));
    EXPECT_EQ(message(Failure::UnsupportedSchema),
              QStringLiteral("The model catalog format is newer than this Quillmere version."));
    EXPECT_EQ(message(Failure::InvalidCatalog), QStringLiteral("The model catalog did not pass validation."));
}

TEST(LocalModelCatalogTrust, OnlyTheExactOriginIsTrusted)
{
    const LocalModelCatalogService::TrustedOrigin origin;
    const struct
    {
        const char *url;
        bool trusted;
    } cases[] = {
        {"https://quillmere.app/downloads/local-model-catalog-v1.json", true},
        {"HTTPS://QUILLMERE.APP/downloads/x.json", true},
        {"https://quillmere.app:443/downloads/x.json", true},
        {"https://quillmere.app:8443/downloads/x.json", false},
        {"http://quillmere.app/downloads/x.json", false},
        {"https://cdn.quillmere.app/downloads/x.json", false},
        {"https://quillmere.app.example.com/x.json", false},
        {"https://evilquillmere.app/x.json", false},
        {"https://user@quillmere.app/x.json", false},
        {"https://user:secret@quillmere.app/x.json", false},
        {"file:///etc/passwd", false},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(LocalModelCatalogService::isTrustedEndpoint(QUrl(QLatin1String(testCase.url)), origin), testCase.trusted)
            << testCase.url;
    EXPECT_TRUE(LocalModelCatalogService().isTrustedEndpoint(LocalModelCatalogService().endpoint()));
}

class LocalModelCatalogFetch : public ::testing::Test
{
protected:
    LocalModelCatalogService serviceFor(quint16 port, std::chrono::milliseconds timeout = 5s)
    {
        return LocalModelCatalogService({QStringLiteral("http"), QStringLiteral("127.0.0.1"), port}, cachePath(), timeout);
    }
    QString cachePath() const { return folder.path() + QStringLiteral("/Quillmere/local-model-catalog-v1.json"); }

    LocalModelCatalogService::Outcome fetched(LocalModelCatalogService &service)
    {
        std::optional<LocalModelCatalogService::Outcome> outcome;
        QObject receiver;
        service.fetch(&receiver, [&outcome](const LocalModelCatalogService::Outcome &answer) { outcome = answer; });
        EXPECT_TRUE(MainThreadWait::until([&outcome] { return outcome.has_value(); }, 60000));
        return outcome.value_or(LocalModelCatalogService::Outcome{});
    }

    std::optional<QByteArray> cached() const
    {
        QFile file(cachePath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    QTemporaryDir folder;
    CatalogServer server;
};

TEST_F(LocalModelCatalogFetch, AcceptedCatalogIsCachedByteForByteAndAskedForAsJSON)
{
    const QByteArray body = fixtureCatalog("with-qwen.json");
    server.answer({200, body});
    LocalModelCatalogService service = serviceFor(server.port());
    const LocalModelCatalogService::Outcome outcome = fetched(service);
    ASSERT_TRUE(outcome.document) << outcome.message().toStdString();
    EXPECT_EQ(outcome.document->models.size(), 2);
    EXPECT_EQ(cached(), body);
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.requests().first().startsWith("GET /downloads/local-model-catalog-v1.json "));
    EXPECT_TRUE(server.requests().first().toLower().contains("accept: application/json"));
}

TEST_F(LocalModelCatalogFetch, RefusedResponsesLeaveTheCacheAsItWas)
{
    ASSERT_TRUE(platform::FileSystem::writeFileAtomically(cachePath(), "earlier catalog"));
    const QByteArray valid = fixtureCatalog("with-qwen.json");
    const QByteArray elsewhere = "http://localhost:" + QByteArray::number(server.port()) + "/downloads/local-model-catalog-v1.json";
    const struct
    {
        const char *what;
        CatalogServer::Answer answer;
        Failure failure;
    } cases[] = {
        {"404", {404, valid}, Failure::InvalidResponse},
        {"500", {500, valid}, Failure::InvalidResponse},
        {"redirect to another host", {302, {}, elsewhere}, Failure::InvalidResponse},
        {"oversized body", {200, catalogOfSize(LocalModelCatalogService::byteLimit)}, Failure::InvalidResponse},
        {"invalid catalog", {200, bytesOf(catalogWith(0))}, Failure::InvalidCatalog},
    };
    for (const auto &testCase : cases) {
        server.answer(testCase.answer);
        LocalModelCatalogService service = serviceFor(server.port());
        const LocalModelCatalogService::Outcome outcome = fetched(service);
        EXPECT_EQ(failureOf(outcome), testCase.failure) << testCase.what;
        EXPECT_EQ(cached(), QByteArray("earlier catalog")) << testCase.what;
    }
    EXPECT_EQ(LocalModelCatalogService::Outcome{}.message(), QStringLiteral("The model catalog could not be downloaded."));
}

TEST_F(LocalModelCatalogFetch, SilentHostTimesOutAsATransportFailure)
{
    server.answer({200, {}, {}, true});
    LocalModelCatalogService service = serviceFor(server.port(), 300ms);
    EXPECT_EQ(failureOf(fetched(service)), Failure::Transport);
    EXPECT_FALSE(cached());
}

TEST_F(LocalModelCatalogFetch, UnwritableCacheFolderStillYieldsTheCatalog)
{
    QFile blocker(folder.path() + QStringLiteral("/Quillmere"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    server.answer({200, fixtureCatalog("without-qwen.json")});
    LocalModelCatalogService service = serviceFor(server.port());
    const LocalModelCatalogService::Outcome outcome = fetched(service);
    ASSERT_TRUE(outcome.document);
    EXPECT_EQ(outcome.document->catalogVersion, 8);
}
