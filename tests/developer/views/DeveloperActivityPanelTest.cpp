// The developer activity panel: its time texts and waiting sentence on an injected clock, the
// newest three steps, and both forms offscreen in both appearances.
#include "developer/views/DeveloperActivityPanelModel.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThreadPool>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace developer_activity_panel_test {

using State = DeveloperActivityEvent::State;

// Checks the activity panel at two levels: the model's texts and steps, then the QML view that
// shows them. The tests set a request's start, phase, limit and events on the developer state, and
// the panel takes its content from there. A start time switches the panel to its full form, and
// clearing it brings back the short one. The model test moves a clock of its own and calls tick()
// to have it read again, while the view test uses the real time.
TEST(DeveloperActivityPanelModel, WritesDurations)
{
    const struct
    {
        // Minutes are not carried into hours, so 3600 gives "60m 00s". Seconds get two digits once
        // there are minutes: 125 = 2 * 60 + 5 gives "2m 05s". A negative count reads as zero.
        int seconds;
        const char *label;
    } cases[] = {{0, "0s"},          {45, "45s"},         {59, "59s"},        {60, "1m 00s"}, {125, "2m 05s"},
                 {840, "14m 00s"}, {3600, "60m 00s"}, {-5, "0s"}};
    for (const auto &c : cases)
        EXPECT_EQ(DeveloperActivityPanelModel::developerDurationLabel(c.seconds), QLatin1String(c.label)) << c.seconds;
}

class DeveloperActivityPanelTest : public ::testing::Test
{
protected:
    // Runs before the members are destroyed, so work still in the global thread pool ends while
    // the harness and the temporary home exist.
    ~DeveloperActivityPanelTest() override { QThreadPool::globalInstance()->waitForDone(); }

    InstallerViewModel &state() { return harness.state(); }
    // A request that began at `start`, with `count` steps, the last one running and the second failed.
    void running(const QDateTime &start, int count)
    {
        state().developer()->setDeveloperActivityStartedAt(start);
        state().developer()->setDeveloperActivityPhase(u"Running project tests"_s);
        state().developer()->setDeveloperActivityModel(u"GPT-5.4 Mini"_s);
        state().developer()->setDeveloperActivityTimeoutSeconds(180);
        QList<DeveloperActivityEvent> events;
        // With a count of 5, steps 1 to 3 succeeded, step 4 failed and step 5 is running. A count
        // of 0 leaves the list empty: a request that has not acted yet.
        for (int index = 1; index <= count; ++index)
            events << DeveloperActivityEvent{QString::number(index), u"Step "_s + QString::number(index), u"d"_s, start,
                                             index == count ? State::running
                                             : index == count - 1 ? State::failed
                                                                  : State::succeeded};
        state().developer()->setDeveloperActivityEvents(events);
    }

    // Members are made in this order and destroyed in reverse, so the home and the message log are
    // there for the harness's whole life.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(DeveloperActivityPanelTest, CountsFromTheStartOnItsOwnClock)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1797096900, Qt::UTC);
    // The start lies 30 seconds ahead of this time, and the elapsed label must then show "0s"
    // rather than a negative time.
    QDateTime now = start.addSecs(-30); // the clock was set back
    DeveloperActivityPanelModel model;
    // The lambda holds a reference, so assigning to now moves the model's clock. It is set before
    // the state, so that the real time plays no part.
    model.setClock([&now] { return now; });
    model.setState(state().developer());
    model.setChat(state().chat());
    EXPECT_FALSE(model.fullForm());
    state().chat()->setChatStatus(u"Thinking..."_s);
    EXPECT_EQ(model.chatStatus(), u"Thinking..."_s);

    running(start, 0);
    EXPECT_TRUE(model.fullForm());
    EXPECT_EQ(model.elapsedLabel(), u"0s"_s);
    EXPECT_EQ(model.limitLabel(), u"limit 3m 00s"_s);
    EXPECT_EQ(model.waitingText(), u"Waiting for the model's first tool action..."_s);
    // One millisecond short of 45 seconds: the label drops the fraction and shows "44s", and the
    // first waiting sentence still holds.
    now = start.addMSecs(44999);
    model.tick();
    EXPECT_EQ(model.elapsedLabel(), u"44s"_s);
    EXPECT_EQ(model.waitingText(), u"Waiting for the model's first tool action..."_s);
    // The second sentence begins at exactly 45 seconds.
    now = start.addSecs(45);
    model.tick();
    EXPECT_EQ(model.waitingText(),
              u"The model is still planning or waiting for the provider before its first tool action."_s);

    // The clock still stands at 45 seconds, so it is the steps alone that remove the waiting
    // sentence.
    running(start, 5);
    EXPECT_EQ(model.waitingText(), QString());
    const QVariantList steps = model.steps();
    // Five steps are cut to the newest three, kept in their order: 3, 4 and 5.
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].toMap().value(u"title"_s), u"Step 3"_s);
    EXPECT_EQ(steps[1].toMap().value(u"state"_s), u"failed"_s);
    EXPECT_EQ(steps[2].toMap().value(u"title"_s), u"Step 5"_s);
    EXPECT_EQ(steps[2].toMap().value(u"state"_s), u"running"_s);

    // A limit of zero is still written out, not hidden.
    state().developer()->setDeveloperActivityTimeoutSeconds(0);
    EXPECT_EQ(model.limitLabel(), u"limit 0s"_s);
    // The five events are still set here; the missing start alone decides the form.
    state().developer()->setDeveloperActivityStartedAt(std::nullopt); // finished: back to the short form
    EXPECT_FALSE(model.fullForm());
}

TEST_F(DeveloperActivityPanelTest, BothFormsLoadInBothAppearances)
{
    for (const char *appearance : {"dark", "light"}) {
        harness.setAppearance(QString::fromLatin1(appearance));
        // -1 stands for no request, 0 for a request without steps, and 5 for more steps than the
        // panel shows.
        for (const int steps : {-1, 0, 5}) {
            SCOPED_TRACE(steps);
            state().chat()->setChatStatus(u"Thinking..."_s);
            // The start must be cleared explicitly, because the last pass of the previous
            // appearance leaves a running request in the shared state.
            if (steps < 0)
                state().developer()->setDeveloperActivityStartedAt(std::nullopt);
            else
                running(QDateTime::currentDateTimeUtc().addSecs(-125), steps);
            QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.Developer\n"
                                            "DeveloperActivityPanel { width: 420 }");
            ASSERT_NE(view, nullptr) << harness.errors().join(u'\n').toStdString();
            harness.render();
            EXPECT_EQ(viewtest::findItem(view, u"activityCard"_s)->isVisible(), steps >= 0);
            EXPECT_EQ(viewtest::findItem(view, u"activityShortForm"_s)->isVisible(), steps < 0);
            if (steps < 0)
                continue;
            // The request was started 125 seconds before the current time, which reads "2m 05s".
            EXPECT_EQ(viewtest::findItem(view, u"activityElapsed"_s)->property("text").toString(), u"2m 05s"_s);
            EXPECT_EQ(viewtest::findItem(view, u"activityWaiting"_s)->isVisible(), steps == 0);
            QStringList titles;
            // A std::function, because the lambda has to call itself by name to walk down the item
            // tree.
            const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
                if (item->objectName() == u"activityStepTitle"_s)
                    titles << item->property("text").toString();
                for (QQuickItem *child : item->childItems())
                    collect(child);
            };
            collect(view);
            // Comparing the whole list also proves that steps 1 and 2 have no title item in the
            // view.
            EXPECT_EQ(titles, steps == 0 ? QStringList() : (QStringList{u"Step 3"_s, u"Step 4"_s, u"Step 5"_s}));
        }
    }
    // Covers all six passes at once: a single logged message in either appearance fails the test.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u'\n').toStdString();
}

} // namespace developer_activity_panel_test
