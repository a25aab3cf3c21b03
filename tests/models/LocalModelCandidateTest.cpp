// The local model record: its labels, its strict JSON form and the built-in list.
#include "models/LocalModelCandidate.h"
#include "models/LocalModelCatalogService.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <gtest/gtest.h>

TEST(LocalModelCandidate, SizeAndContextLabels)
{
    const struct
    {
        double size;
        const char *label;
    } sizes[] = {{5.0, "5 GB"}, {19.0, "19 GB"}, {5.63, "5.63 GB"}, {0.8, "0.8 GB"}, {21.72, "21.72 GB"},
                 {16.1, "16.1 GB"}, {1e20, "100000000000000000000 GB"}};
    for (const auto &testCase : sizes) {
        LocalModelCandidate candidate;
        candidate.fileSizeGB = testCase.size;
        EXPECT_EQ(candidate.size(), QLatin1String(testCase.label)) << testCase.size;
    }
    const struct
    {
        qint64 context;
        const char *label;
    } contexts[] = {{32, "32K"}, {128, "128K"}, {999, "999K"}, {1000, "1M"}, {1999, "1M"}, {2000, "2M"}};
    for (const auto &testCase : contexts) {
        LocalModelCandidate candidate;
        candidate.maxContextK = testCase.context;
        EXPECT_EQ(candidate.context(), QLatin1String(testCase.label)) << testCase.context;
    }
}

TEST(LocalModelCandidate, JSONFormRequiresEveryKeyWithItsType)
{
    const LocalModelCandidate original = LocalModelCandidate::builtIn().first();
    const QJsonObject json = original.toJson();
    EXPECT_EQ(LocalModelCandidate::fromJson(json), original);

    QJsonObject extra = json;
    extra[QStringLiteral("homepage")] = QStringLiteral("https://example.invalid");
    EXPECT_EQ(LocalModelCandidate::fromJson(extra), original);

    const struct
    {
        const char *key;
        QJsonValue value; // undefined removes the key
    } refused[] = {
        {"badges", QJsonValue(QJsonValue::Undefined)},
        {"multimodal", 1},
        {"name", QJsonValue(QJsonValue::Null)},
        {"fileSizeGB", QStringLiteral("16.1")},
        {"maxContextK", 262.5},
        {"maxContextK", 1e19}, // beyond 64 bits
        {"badges", QJsonArray{QStringLiteral("New"), 3}},
        {"summary", QJsonArray{}},
    };
    for (const auto &testCase : refused) {
        QJsonObject changed = json;
        if (testCase.value.isUndefined())
            changed.remove(QLatin1String(testCase.key));
        else
            changed[QLatin1String(testCase.key)] = testCase.value;
        EXPECT_FALSE(LocalModelCandidate::fromJson(changed)) << testCase.key;
    }
}

TEST(LocalModelCandidate, EqualityAndHashFollowEveryFieldInOrder)
{
    LocalModelCandidate first = LocalModelCandidate::builtIn().first();
    LocalModelCandidate reordered = first;
    std::reverse(reordered.badges.begin(), reordered.badges.end());
    EXPECT_NE(first, reordered);

    LocalModelCandidate zero = first;
    LocalModelCandidate negativeZero = first;
    zero.speedScore = 0.0;
    negativeZero.speedScore = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
}

TEST(LocalModelCandidate, BuiltInListPassesTheCatalogRules)
{
    const QList<LocalModelCandidate> &builtIn = LocalModelCandidate::builtIn();
    ASSERT_EQ(builtIn.size(), 23);
    QSet<QString> names;
    qsizetype latest = 0;
    for (const LocalModelCandidate &candidate : builtIn) {
        SCOPED_TRACE(candidate.name.toStdString());
        EXPECT_TRUE(LocalModelCatalogService::isValidSlugPath(candidate.query, true));
        EXPECT_TRUE(LocalModelCatalogService::isValidSlugPath(candidate.providerId, false));
        EXPECT_GT(candidate.fileSizeGB, 0);
        EXPECT_GE(candidate.maxContextK, 1);
        for (double score : {candidate.qualityScore, candidate.codingScore, candidate.reasoningScore,
                             candidate.speedScore, candidate.toolUseScore}) {
            EXPECT_GE(score, 0);
            EXPECT_LE(score, 5);
        }
        EXPECT_FALSE(names.contains(candidate.name));
        names.insert(candidate.name);
        latest += candidate.badges.contains(QStringLiteral("Latest"));
    }
    EXPECT_EQ(latest, 1);
    EXPECT_TRUE(builtIn.first().badges.contains(QStringLiteral("Latest")));
    EXPECT_EQ(builtIn[19].context(), QStringLiteral("1M"));
    EXPECT_EQ(builtIn[15].context(), QStringLiteral("131K"));
    EXPECT_EQ(builtIn[13].size(), QStringLiteral("5.63 GB"));
}
