// The usage pill's label, status colour and help text: loading, without a snapshot, without a
// window, and at the thresholds of its first window.
#include "modelchoice/views/OAuthUsagePillModel.h"

#include <gtest/gtest.h>

namespace {

using PillTone = OAuthUsagePillModel::Tone;

OAuthUsageSnapshot usedFirst(qint64 used)
{
    OAuthUsageSnapshot snapshot;
    snapshot.provider = QStringLiteral("openai-codex");
    snapshot.displayName = QStringLiteral("Codex");
    snapshot.windows = {{QStringLiteral("5h"), QStringLiteral("5h"), used, std::nullopt},
                        {QStringLiteral("Week"), QStringLiteral("Week"), 95, std::nullopt}};
    return snapshot;
}

TEST(OAuthUsagePillTest, TheFirstWindowColoursThePill)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct
    {
        qint64 used;
        const char *label;
        PillTone tone;
    } cases[] = {
        {0, "Usage 100% left", PillTone::Accent}, {74, "Usage 26% left", PillTone::Accent}, {75, "Usage 25% left", PillTone::Orange},
        {89, "Usage 11% left", PillTone::Orange}, {90, "Usage 10% left", PillTone::Red},    {100, "Usage 0% left", PillTone::Red},
    };
    for (const auto &entry : cases) {
        const OAuthUsageSnapshot snapshot = usedFirst(entry.used);
        const OAuthUsagePillModel::Look look = OAuthUsagePillModel::look(snapshot, false, now);
        EXPECT_EQ(look.label, QString::fromUtf8(entry.label)) << entry.used;
        EXPECT_EQ(look.tone, entry.tone) << entry.used;
        EXPECT_FALSE(look.noWindows);
        EXPECT_EQ(look.help, snapshot.tooltipLabel(now));
    }
}

TEST(OAuthUsagePillTest, WithoutAWindowThePillIsMuted)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(OAuthUsagePillModel::look(std::nullopt, false, now),
              (OAuthUsagePillModel::Look{QStringLiteral("Usage"), PillTone::Muted, QStringLiteral("Refresh OAuth usage"), true}));
    EXPECT_EQ(OAuthUsagePillModel::look(std::nullopt, true, now).label, QStringLiteral("Usage..."));
    // Loading keeps the colour of what is shown.
    EXPECT_EQ(OAuthUsagePillModel::look(usedFirst(95), true, now).tone, PillTone::Red);

    OAuthUsageSnapshot failed;
    failed.displayName = QStringLiteral("Codex");
    failed.error = QStringLiteral("usage endpoint unavailable");
    const OAuthUsagePillModel::Look look = OAuthUsagePillModel::look(failed, false, now);
    EXPECT_EQ(look.label, QStringLiteral("Usage unavailable"));
    EXPECT_EQ(look.tone, PillTone::Muted);
    EXPECT_TRUE(look.help.endsWith(QStringLiteral("usage endpoint unavailable")));
    failed.error = QString();
    EXPECT_EQ(OAuthUsagePillModel::look(failed, false, now).label, QStringLiteral("Usage"));
}

} // namespace
