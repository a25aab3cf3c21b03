// The window's notice of the stored records: what it says above the screen, and its Dismiss.
#include "platform/Preferences.h"
#include "shell/MainWindowFixture.h"
#include "shell/RecordsNotice.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using platform::Preferences;
using Kind = Preferences::RecordEvent::Kind;

class RecordsNoticeView : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(skipToDashboard());
    }
    // The notice's text once it is on view; empty when it does not come.
    QString shownNotice()
    {
        for (int round = 0; round < 200 && !viewtest::itemShown(window->contentItem(), QStringLiteral("recordsNoticeText")); ++round) {
            QTest::qWait(10);
            window->grabWindow();
        }
        return viewtest::itemShown(window->contentItem(), QStringLiteral("recordsNoticeText"))
                   ? viewtest::itemText(window->contentItem(), QStringLiteral("recordsNoticeText"))
                   : QString();
    }
};

// Each notice is shown whole; one about what was kept aside names the database and the key and
// never says the changes were joined; Dismiss takes it away.
TEST_F(RecordsNoticeView, TheRecordsNoticeIsShownWholeAndDismissed)
{
    const QString board = QStringLiteral("quillmere.kanban.board.v2.unselected");
    const struct
    {
        const char *name;
        Preferences::RecordEvent event;
        QStringList says;
        QStringList neverSays;
    } cases[] = {
        {"kept aside",
         {Kind::EarlierJoined, {}, QStringLiteral("/home/me/.local/share/Quillmere/Records.sqlite"), {board},
          {board + QStringLiteral(".earlier-build")}},
         {QStringLiteral("task board"), QStringLiteral("kept aside"), QStringLiteral("/home/me/.local/share/Quillmere/Records.sqlite"),
          board + QStringLiteral(".earlier-build")},
         {QStringLiteral("joined")}},
        {"joined", {Kind::EarlierJoined, {}, QStringLiteral("Records.sqlite"), {board}, {}},
         {QStringLiteral("task board"), QStringLiteral("joined to yours")}, {QStringLiteral("aside")}},
        {"not saved", {Kind::NotSaved, board, QStringLiteral("database or disk is full")},
         {QStringLiteral("task board could not be saved"), QStringLiteral("database or disk is full")}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::standard().reportForTesting(c.event);
        const QString shown = shownNotice();
        EXPECT_EQ(shown, RecordsNotice::text(c.event));
        for (const QString &said : c.says)
            EXPECT_TRUE(shown.contains(said)) << shown.toStdString() << " lacks " << said.toStdString();
        for (const QString &unsaid : c.neverSays)
            EXPECT_FALSE(shown.contains(unsaid, Qt::CaseInsensitive)) << shown.toStdString();

        ASSERT_TRUE(harness.press(window->contentItem(), QStringLiteral("recordsNoticeDismiss")));
        for (int round = 0; round < 100 && viewtest::itemShown(window->contentItem(), QStringLiteral("recordsNoticeText")); ++round)
            QTest::qWait(10);
        EXPECT_FALSE(viewtest::itemShown(window->contentItem(), QStringLiteral("recordsNoticeText")));
        EXPECT_TRUE(state->recordsNotice().isEmpty());
    }
}

} // namespace
