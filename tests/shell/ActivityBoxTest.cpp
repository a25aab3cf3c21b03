// The shared activity log: its line model reports only the rows a new text changes; the box draws
// only the lines in view, shows the start of a log when it appears and follows the end after that,
// and a line appended to a long log costs little more than one appended to a short one.
#include "shell/ActivityLogLines.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/LinearTime.h"
#include "support/TemporaryHome.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

namespace {

using viewtest::findItem;

// The rows a change reported: inserted, removed and changed, each as "first-last", or "" for none.
struct ActivityLineChange
{
    // The title is streamed after each check in the loop, so a failure names its table row rather
    // than only a source position.
    const char *title;
    // Both texts are applied in turn to one model, and the three ranges describe only the step
    // between them, not the filling of the model with the first text.
    QString from;
    QString to;
    const char *inserted;
    const char *removed;
    const char *changed;
};

// Turns one recorded signal into the "first-last" form of the table. The two numbers are positions
// in the argument list, so {parent, 2, 2} read at 1 and 2 gives "2-2". An empty list stands for a
// signal that never came and gives "", which is how the table writes no change.
std::string activityRange(const QList<QVariant> &signal, int first, int last)
{
    return signal.isEmpty() ? std::string() : std::to_string(signal.at(first).toInt()) + '-' + std::to_string(signal.at(last).toInt());
}

TEST(ActivityLogLinesTest, ReportsOnlyTheRowsANewTextChanges)
{
    // Used by the last two cases, where the texts first differ only after thousands of equal
    // characters: at 5001, just past the break, in one and at 4500, inside row 0, in the other.
    const QString longLine(5000, QLatin1Char('x'));
    // A text with n breaks has n + 1 rows, and only an empty text has none. "a\n" is therefore two
    // rows, the second one empty, and typing "b" after it changes row 1 instead of inserting a
    // row. When rows are both rewritten and dropped, each part is reported on its own: going from
    // "a\nb\nc" to "x\ny" changes rows 0-1 and removes row 2.
    const std::vector<ActivityLineChange> changes = {
        {"first text", QString(), QStringLiteral("a\nb"), "0-1", "", ""},
        {"a line appended", QStringLiteral("a\nb"), QStringLiteral("a\nb\nc"), "2-2", "", ""},
        {"the last line rewritten", QStringLiteral("a\nb 10%"), QStringLiteral("a\nb 45%"), "", "", "1-1"},
        {"the last line extended", QStringLiteral("a\nb"), QStringLiteral("a\nbc"), "", "", "1-1"},
        {"a line after a trailing break", QStringLiteral("a\n"), QStringLiteral("a\nb"), "", "", "1-1"},
        {"a trailing break", QStringLiteral("a"), QStringLiteral("a\n"), "1-1", "", ""},
        {"cut to its first line", QStringLiteral("a\nb\nc"), QStringLiteral("a"), "", "1-2", ""},
        {"cut inside a line", QStringLiteral("a\nbc\nd"), QStringLiteral("a\nb"), "", "2-2", "1-1"},
        {"another log", QStringLiteral("a\nb\nc"), QStringLiteral("x\ny"), "", "2-2", "0-1"},
        {"cleared", QStringLiteral("a\nb"), QString(), "", "0-1", ""},
        {"the same text", QStringLiteral("a\nb"), QStringLiteral("a\nb"), "", "", ""},
        {"a change past a long line", longLine + QStringLiteral("\nb"), longLine + QStringLiteral("\nc\nd"), "2-2", "", "1-1"},
        {"a change inside a long line", longLine + QStringLiteral("\nb"), longLine.left(4500) + QStringLiteral("y"), "", "1-1", "0-0"},
    };
    for (const ActivityLineChange &change : changes) {
        ActivityLogLines lines;
        // In Fatal mode the tester stops the run as soon as the model breaks the rules of its base
        // class, such as a row count that disagrees with the announced insertions. It is attached
        // before the first text so that it watches both updates.
        QAbstractItemModelTester tester{&lines, QAbstractItemModelTester::FailureReportingMode::Fatal};
        lines.setText(change.from);
        // The spies are made after the first text is set, so they record nothing but the change to
        // the second one.
        QSignalSpy inserted(&lines, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&lines, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&lines, &QAbstractItemModel::dataChanged);
        QSignalSpy counted(&lines, &ActivityLogLines::countChanged);
        lines.setText(change.to);

        // The rows are read back through the role a view would use, because correct signals alone
        // would not show that the stored lines are right as well.
        QStringList rows;
        for (int row = 0; row < lines.rowCount(); ++row)
            rows << lines.data(lines.index(row), ActivityLogLines::LineRole).toString();
        // Splitting an empty string gives one empty part, while the model must have no rows for
        // it, so the empty text is handled separately.
        const QStringList expected = change.to.isEmpty() ? QStringList() : change.to.split(QLatin1Char('\n'));
        EXPECT_EQ(rows, expected) << change.title;
        EXPECT_EQ(lines.count(), expected.size()) << change.title;
        // The count signal is due once when the number of rows differs and not at all otherwise.
        // Comparing breaks is not enough: "" and "a" both have none, yet they are 0 and 1 rows, so
        // emptiness is compared too.
        EXPECT_EQ(counted.size(), change.from.count(QLatin1Char('\n')) != change.to.count(QLatin1Char('\n'))
                                          || change.from.isEmpty() != change.to.isEmpty() ? 1 : 0)
            << change.title;
        // The checks below read only the first recorded signal, so a second one must stop the test
        // here or it would go unnoticed. Insertions and removals share one limit: a new text may
        // lengthen or shorten the log, but not do both.
        ASSERT_LE(inserted.size() + removed.size(), 1) << change.title;
        ASSERT_LE(changed.size(), 1) << change.title;
        // Asking an empty spy for its first entry with value() gives an empty list instead of
        // failing, which then becomes "". Positions 1 and 2 skip the parent index that the signal
        // carries first.
        EXPECT_EQ(activityRange(inserted.value(0), 1, 2), change.inserted) << change.title;
        EXPECT_EQ(activityRange(removed.value(0), 1, 2), change.removed) << change.title;
        // This signal carries two model indexes instead of row numbers, so their rows are put in a
        // list of the same shape for the shared helper, read there at 0 and 1. The emptiness test
        // comes first because first() needs an entry.
        const QList<QVariant> changedRows = changed.isEmpty() ? QList<QVariant>()
            : QList<QVariant>{changed.first().at(0).toModelIndex().row(), changed.first().at(1).toModelIndex().row()};
        EXPECT_EQ(activityRange(changedRows, 0, 1), change.changed) << change.title;
    }
}

TEST(ActivityLogLinesTest, FollowsATextPropertyOfAnObject)
{
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    ChannelsController &channels = *harness.state().channels();
    // The log has its text before the model is pointed at it, so the count of 1 further down shows
    // that the current value is taken over at once, without waiting for the next change.
    channels.setChannelSetupLogs(QStringLiteral("Running channel inventory..."));
    ActivityLogLines lines;
    QAbstractItemModelTester tester{&lines, QAbstractItemModelTester::FailureReportingMode::Fatal};
    lines.setSource(&channels);
    lines.setField(QStringLiteral("channelSetupLogs"));
    EXPECT_EQ(lines.count(), 1);
    // Nothing is called on the model here; the new row can only arrive through the change the
    // controller announces.
    channels.setChannelSetupLogs(channels.channelSetupLogs() + QStringLiteral("\nChannel inventory refreshed."));
    EXPECT_EQ(lines.line(1), QStringLiteral("Channel inventory refreshed."));
    // This has to be checked before the loop below, which provokes messages on purpose.
    EXPECT_TRUE(log.messages().isEmpty());

    // A field that is not a text the object announces is refused aloud, and nothing is followed.
    for (const char *field : {"channelsNotThere", "channelsIsLoading"}) {
        // The message log keeps what earlier rounds wrote, so each round looks for its own field
        // name instead of counting messages.
        lines.setField(QString::fromLatin1(field));
        EXPECT_TRUE(log.messages().join(QLatin1Char('\n')).contains(QLatin1String(field))) << field;
    }
    // The controller's text now has three lines. A model still following it would count 3; staying
    // at 2 shows that the refused field ended the earlier connection and left the lines already
    // held.
    channels.setChannelSetupLogs(channels.channelSetupLogs() + QStringLiteral("\nRunning channel inventory..."));
    EXPECT_EQ(lines.count(), 2);
}

class ActivityBoxTest : public ::testing::Test
{
protected:
    // The box over the agents' log, followed as a field or bound as a text.
    QQuickItem *show(const QString &text, const char *log, int maximumHeight = 110)
    {
        // The text is set before the box exists, so the box appears over a finished log. The check
        // that a log is first shown from its start depends on this order.
        harness.state().agents()->setAgentLogs(text);
        // The second argument goes in as bare property bindings, so it must be valid QML by
        // itself. It must not contain a marker such as %2, which the following replacement would
        // fill in.
        QQuickItem *view = harness.show(QStringLiteral("import QtQuick\nimport Quillmere.Agents\nimport Quillmere.Shell\n"
                                                       "ActivityBox { width: 600; %1; maximumHeight: %2 }")
                                            .arg(QLatin1String(log))
                                            .arg(maximumHeight)
                                            .toUtf8());
        // A helper that returns a value cannot use a fatal assertion, so this one only records the
        // errors, and each caller has to check the pointer before using it.
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    // The lines are joined without a trailing break, so the box counts exactly the number asked
    // for: 3 gives two breaks and three rows.
    static QString numberedLines(int count)
    {
        QStringList lines;
        for (int index = 0; index < count; ++index)
            lines << QStringLiteral("Channel inventory refreshed. (%1)").arg(index);
        return lines.join(QLatin1Char('\n'));
    }

    // Members are built in this order and destroyed in reverse, so the temporary home and the
    // message log exist before the harness and outlast it.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(ActivityBoxTest, ShowsTheStartFirstAndFollowsTheEndAfterwards)
{
    QQuickItem *view = show(numberedLines(2000), "source: InstallerViewModel.agents; field: \"agentLogs\"");
    ASSERT_NE(view, nullptr);
    QQuickItem *list = findItem(view, QStringLiteral("activityLines"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(view->property("lineCount").toInt(), 2000);
    // 110 is the default bound that the helper wrote into the box.
    EXPECT_LE(list->height(), 110);
    EXPECT_TRUE(list->property("atYBeginning").toBool());
    // Only the lines in view are made.
    EXPECT_LT(list->property("contentItem").value<QQuickItem *>()->childItems().size(), 40);

    // The appended line holds tags and an ampersand, so one update tests both the move to the end
    // and the handling of text that looks like markup.
    harness.state().agents()->setAgentLogs(harness.state().agents()->agentLogs() + QStringLiteral("\n<b>Saved</b> & done"));
    harness.render();
    EXPECT_EQ(view->property("lineCount").toInt(), 2001);
    EXPECT_TRUE(list->property("atYEnd").toBool());
    QQuickItem *last = nullptr;
    // Only rows that have been made are children here, so finding the line also confirms that the
    // list really built its last row.
    for (QQuickItem *line : list->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (line->property("text").toString().startsWith(QLatin1String("<b>")))
            last = line;
    }
    ASSERT_NE(last, nullptr) << "the markup is shown as it was written";
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ActivityBoxTest, AShortLogGrowsTheBoxUpToItsBoundAndKeepsItsEndInView)
{
    // This box gets its text through a plain binding instead of a source and a field, so the whole
    // string is handed over again on each change.
    QQuickItem *view = show(QStringLiteral("Running agent inventory..."), "text: InstallerViewModel.agents.agentLogs", 140);
    ASSERT_NE(view, nullptr);
    QQuickItem *list = findItem(view, QStringLiteral("activityLines"));
    ASSERT_NE(list, nullptr);
    const qreal oneLine = list->height();
    EXPECT_LT(oneLine, 60);
    // A frame is drawn after every append, so the end must be in view at each step from 2 lines to
    // 13, not just after the last one.
    for (int index = 0; index < 12; ++index) {
        harness.state().agents()->setAgentLogs(harness.state().agents()->agentLogs() + QStringLiteral("\nline %1").arg(index));
        harness.render();
        EXPECT_TRUE(list->property("atYEnd").toBool()) << index;
    }
    EXPECT_GT(list->height(), oneLine);
    EXPECT_LE(list->height(), 140);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ActivityBoxTest, ALineAtTenThousandLinesCostsLittleMoreThanAtOneThousand)
{
    keepLargeBlocksOnTheHeap();
    // The break comes first because the numbered logs have no trailing one; appending this adds
    // exactly one row.
    const QString line = QStringLiteral("\nRunning channel inventory...");
    const QString shortLog = numberedLines(1000);
    const QString longLog = numberedLines(10000);
    InstallerViewModel &state = harness.state();
    state.agents()->setAgentLogs(shortLog);
    state.cron()->setCronJobLogs(longLog);
    // Both boxes are drawn in every frame, so the two cases differ only in the log they grow.
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Agents\nimport Quillmere.Shell\n"
                                    "Row { ActivityBox { width: 500; source: InstallerViewModel.agents; field: \"agentLogs\" }\n"
                                    "      ActivityBox { width: 500; source: InstallerViewModel.cron; field: \"cronJobLogs\" } }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    // Only the appended line is timed: the log is set back and the longer one made beforehand. What
    // grows with the log is one comparison of the two texts; drawing the whole log again would
    // cost about ten times as much.
    const QString shortLonger = shortLog + line;
    const QString longLonger = longLog + line;
    // Gives the lowest cost of one append over 20 rounds, in nanoseconds. The parameter named log
    // hides the fixture's message log inside this function.
    const auto appendLine = [this](const std::function<void(const QString &)> &set, const QString &log,
                                   const QString &longer) {
        double best = std::numeric_limits<double>::max();
        for (int round = 0; round < 20; ++round) {
            set(log);
            // Drawing the restored log before the clock starts keeps the cost of going back to the
            // shorter text out of the measurement.
            harness.render();
            const double started = threadCpuNanoseconds();
            set(longer);
            harness.render();
            // The lowest round is kept because other work on the machine can only add to a
            // measurement.
            best = std::min(best, threadCpuNanoseconds() - started);
        }
        return best;
    };
    std::pair<double, double> times;
    // A noisy attempt is repeated up to five times, and the first one within the limit ends the
    // loop. Only the pair from the last attempt made is judged below.
    for (int attempt = 0; attempt < 5; ++attempt) {
        times = {appendLine([&state](const QString &text) { state.agents()->setAgentLogs(text); }, shortLog, shortLonger),
                 appendLine([&state](const QString &text) { state.cron()->setCronJobLogs(text); }, longLog, longLonger)};
        if (times.second <= 3 * times.first)
            break;
    }
    // The limit of 3 lies between the two outcomes to be told apart: about 1 when an append hardly
    // depends on the length, about 10 when the whole log is drawn again. With 2 ms for the short
    // log, 5 ms passes and 7 ms fails.
    EXPECT_LE(times.second, 3 * times.first)
        << "1,000 lines " << times.first / 1e6 << " ms, 10,000 lines " << times.second / 1e6 << " ms";
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
