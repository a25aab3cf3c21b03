// The Cron Jobs screen with ten times the jobs: one typed search character that keeps a scattered
// part of them costs about ten times as much, filtered and drawn, and the list builds rows
// only for what is in view. A filter that drops scattered rows announces each run of them: were
// every announcement to re-read the whole screen, ten times the jobs would cost a hundred times.
#include "automation/views/CronJobsScreenModel.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/CronListSample.h"
#include "support/LinearTime.h"
#include "support/TemporaryHome.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct CronScalingScreen
{
    explicit CronScalingScreen(int jobs)
    {
        harness.state().cron()->setCronJobs(CronInventory::read(cronListSample(jobs))->jobs);
        view = harness.show("import QtQuick\nimport Quillmere.Automation\n"
                            "CronJobsCenter { width: 1180; height: 1000; loadsWhenShown: false }");
    }
    void typeAndClear()
    {
        harness.state().cron()->setCronSearchQuery(QStringLiteral("7"));
        harness.render();
        harness.state().cron()->setCronSearchQuery(QString());
        harness.render();
    }

    viewtest::ViewHarness harness;
    QQuickItem *view = nullptr;
};

TEST(CronJobsScreenScaling, ATypedCharacterFiltersTenTimesTheJobsInAtMostTwelveTimesTheTime)
{
    keepLargeBlocksOnTheHeap();
    TemporaryHome home;
    CronScalingScreen small(1000);
    CronScalingScreen large(10000);
    ASSERT_NE(small.view, nullptr);
    ASSERT_NE(large.view, nullptr);

    QQuickItem *list = viewtest::findItem(large.view, QStringLiteral("cronJobList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("count").toInt(), 10000);
    auto *content = list->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(content, nullptr);
    EXPECT_LT(content->childItems().size(), 30);

    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(tenfoldLinearBound, [&] { small.typeAndClear(); }, [&] { large.typeAndClear(); }, &times, 3))
        << "1,000 jobs " << times.first / 1e6 << " ms, 10,000 jobs " << times.second / 1e6 << " ms";
}

TEST(CronJobsScreenScaling, FilteringAnnouncesTheCountAlone)
{
    TemporaryHome home;
    viewtest::ViewHarness harness;
    harness.state().cron()->setCronJobs(CronInventory::read(cronListSample(2000))->jobs);
    CronJobsScreenModel screen;
    screen.setState(harness.state().cron());
    ASSERT_EQ(screen.shownCount(), 2000);
    QSignalSpy changed(&screen, &CronJobsScreenModel::changed);
    QSignalSpy counted(&screen, &CronJobsScreenModel::shownCountChanged);
    harness.state().cron()->setCronSearchQuery(QStringLiteral("7"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_GT(counted.count(), 0);
    EXPECT_LT(screen.shownCount(), 2000);
    EXPECT_GT(screen.shownCount(), 0);
}

} // namespace
