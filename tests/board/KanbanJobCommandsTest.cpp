/*
 * Checks the shell lines built for a board card's cron job (add, edit, run now) and the reading of
 * what the tool prints back: the new job's id and whether a removal had nothing left to remove.
 * Most tests start from one sample card, change a few fields and compare the whole line, so a
 * change in option order or quoting fails too. The last test runs edit lines through the shell
 * against a fake `openclaw` and compares the arguments that arrive.
 */
#include "board/KanbanJobCommands.h"
#include "engine/InstallerEngine.h"
#include "support/FakeTool.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace KanbanJobCommands;

namespace {

// Passed in explicitly, so the expected lines do not depend on the zone of the machine that runs
// the tests.
const QString commandZone = QStringLiteral("Europe/Berlin");

// The baseline for the cases below. Its agent is empty and comes out as 'main'; it has no detail,
// so the message is the title alone; and mode "none" gives --no-deliver.
KanbanCard digestCard()
{
    KanbanCard card;
    card.id = QStringLiteral("A1");
    card.title = QStringLiteral("Daily digest");
    card.agentID.clear();
    card.scheduleKind = QStringLiteral("every");
    card.reviewSchedule = QStringLiteral("1d");
    card.deliveryMode = QStringLiteral("none");
    return card;
}

// Changes a fresh copy of the sample card, so the cases cannot affect one another.
template <typename Change>
KanbanCard digestWith(Change change)
{
    KanbanCard card = digestCard();
    change(card);
    return card;
}

// The part shared by all add lines with the sample title and agent. Cases that change either one
// spell out their full line instead. It ends in a space, ready for the schedule options.
const QString head = QStringLiteral("openclaw --no-color cron add --name 'Daily digest' --agent 'main' --message 'Daily digest' "
                                    "--description 'Managed by Quillmere card A1' --declaration-key 'quillmere-kanban-A1' "
                                    "--session isolated ");

struct GoldenLine
{
    const char *name;
    KanbanCard card;
    QString line;
};

} // namespace

// The order is fixed: identity, session, schedule, delivery, then --json 2>&1. Text values are put
// in single quotes, and an apostrophe closes the quotes, is escaped and opens them again: Bob's
// becomes 'Bob'\''s'.
TEST(KanbanJobCommands, AddLinesAreTheGoldenLines)
{
    const QList<GoldenLine> cases{
        {"the example", digestCard(), head + QStringLiteral("--every '1d' --no-deliver --json 2>&1")},
        {"apostrophe in name and message", digestWith([](KanbanCard &c) { c.title = QStringLiteral("Bob's task"); }),
         QStringLiteral("openclaw --no-color cron add --name 'Bob'\\''s task' --agent 'main' --message 'Bob'\\''s task' "
                        "--description 'Managed by Quillmere card A1' --declaration-key 'quillmere-kanban-A1' "
                        "--session isolated --every '1d' --no-deliver --json 2>&1")},
        {"title and detail trimmed, joined by a blank line; agent kept",
         digestWith([](KanbanCard &c) {
             // The name keeps the title exactly as typed, with its spaces and line break, while
             // the message uses the trimmed title and detail. The two parts become "Daily digest",
             // an empty line, "Sum up the inbox."
             c.title = QStringLiteral("  Daily digest\n");
             c.detail = QStringLiteral("\tSum up the inbox. ");
             c.agentID = QStringLiteral("ops");
         }),
         QStringLiteral("openclaw --no-color cron add --name '  Daily digest\n' --agent 'ops' "
                        "--message 'Daily digest\n\nSum up the inbox.' --description 'Managed by Quillmere card A1' "
                        "--declaration-key 'quillmere-kanban-A1' --session isolated --every '1d' --no-deliver --json 2>&1")},
        {"cron with the given zone", digestWith([](KanbanCard &c) {
             // The card has no zone of its own here, so the zone given to the command is used; in
             // the next case the card's Asia/Tokyo wins over it.
             c.scheduleKind = QStringLiteral("cron");
             c.reviewSchedule = QStringLiteral("0 9 * * 1-5");
         }),
         head + QStringLiteral("--cron '0 9 * * 1-5' --tz 'Europe/Berlin' --no-deliver --json 2>&1")},
        {"cron with the card's own zone", digestWith([](KanbanCard &c) {
             c.scheduleKind = QStringLiteral("cron");
             c.reviewSchedule = QStringLiteral("0 9 * * *");
             c.scheduleTimeZoneID = QStringLiteral("Asia/Tokyo");
         }),
         head + QStringLiteral("--cron '0 9 * * *' --tz 'Asia/Tokyo' --no-deliver --json 2>&1")},
        {"at +1h", digestWith([](KanbanCard &c) {
             // The leading plus and the spaces go: "+ 1h " is sent as '1h'. The zone set on the
             // card is left out, since --tz belongs to cron schedules only. A one-time job also
             // gets --delete-after-run.
             c.scheduleKind = QStringLiteral("at");
             c.reviewSchedule = QStringLiteral("+ 1h ");
             c.scheduleTimeZoneID = QStringLiteral("Asia/Tokyo");
         }),
         head + QStringLiteral("--at '1h' --delete-after-run --no-deliver --json 2>&1")},
        {"at an ISO date", digestWith([](KanbanCard &c) {
             // Only a plus at the front is dropped. The one inside the date, in +01:00, is part of
             // the offset and must stay.
             c.scheduleKind = QStringLiteral("at");
             c.reviewSchedule = QStringLiteral("2026-01-05T09:00:00+01:00");
         }),
         head + QStringLiteral("--at '2026-01-05T09:00:00+01:00' --delete-after-run --no-deliver --json 2>&1")},
        {"hourly is sent as every", digestWith([](KanbanCard &c) {
             // A kind other than "cron" or "at" is sent as --every. The schedule is passed
             // untrimmed here, so ' 1h' keeps its leading space.
             c.scheduleKind = QStringLiteral("hourly");
             c.reviewSchedule = QStringLiteral(" 1h");
         }),
         head + QStringLiteral("--every ' 1h' --no-deliver --json 2>&1")},
        {"blank account, padded target", digestWith([](KanbanCard &c) {
             // An account of spaces only counts as none and its option is left out, while the
             // target is trimmed from "  12345 " to '12345'.
             c.deliveryMode = QStringLiteral("channel");
             c.deliveryChannel = QStringLiteral("telegram");
             c.deliveryAccount = QStringLiteral("   ");
             c.deliveryTo = QStringLiteral("  12345 ");
         }),
         head + QStringLiteral("--every '1d' --announce --channel 'telegram' --to '12345' --json 2>&1")},
        {"account and target", digestWith([](KanbanCard &c) {
             // The quotes matter for '#ops': a bare # at the start of a word would begin a shell
             // comment and cut off the rest of the line.
             c.deliveryMode = QStringLiteral("channel");
             c.deliveryChannel = QStringLiteral("slack");
             c.deliveryAccount = QStringLiteral(" work ");
             c.deliveryTo = QStringLiteral("#ops");
         }),
         head + QStringLiteral("--every '1d' --announce --channel 'slack' --account 'work' --to '#ops' --json 2>&1")},
        {"mode last whatever the channel", digestWith([](KanbanCard &c) {
             // In mode "last" the card's channel is ignored and the bare word last is written. An
             // unknown mode, even "None" with a capital, is treated the same way, so modes are
             // compared case-sensitively.
             c.deliveryMode = QStringLiteral("last");
             c.deliveryChannel = QStringLiteral("telegram");
         }),
         head + QStringLiteral("--every '1d' --announce --channel last --json 2>&1")},
        {"an unknown mode reads as last", digestWith([](KanbanCard &c) { c.deliveryMode = QStringLiteral("None"); }),
         head + QStringLiteral("--every '1d' --announce --channel last --json 2>&1")},
        {"mode channel with channel last", digestWith([](KanbanCard &c) {
             // Here last comes from the card's channel field and is quoted like any other value.
             // The shell passes on the same word, but the text differs from the case above.
             c.deliveryMode = QStringLiteral("channel");
             c.deliveryChannel = QStringLiteral("last");
         }),
         head + QStringLiteral("--every '1d' --announce --channel 'last' --json 2>&1")},
    };
    for (const GoldenLine &golden : cases)
        EXPECT_EQ(kanbanCronAddCommand(golden.card, commandZone), golden.line) << golden.name;
}

TEST(KanbanJobCommands, EditLinesAreBuiltFromTheirPiecesWithoutTheDeclarationKey)
{
    // The same pieces as the add line, with the job id after "edit" and no --declaration-key.
    const QString editHead = QStringLiteral("openclaw --no-color cron edit 'job-1' --name 'Daily digest' --agent 'main' "
                                            "--message 'Daily digest' --description 'Managed by Quillmere card A1' "
                                            "--session isolated ");
    // An edit states what happens after a run in both directions: repeating schedules get
    // --keep-after-run, which the add line does not carry, so a job that used to run once is no
    // longer deleted.
    EXPECT_EQ(kanbanCronEditCommand(digestCard(), QStringLiteral("job-1"), commandZone),
              editHead + QStringLiteral("--every '1d' --no-deliver --keep-after-run --json 2>&1"));
    // The other direction: "+20m" becomes --at '20m' and --delete-after-run takes the place of
    // --keep-after-run.
    const KanbanCard once = digestWith([](KanbanCard &c) {
        c.scheduleKind = QStringLiteral("at");
        c.reviewSchedule = QStringLiteral("+20m");
        c.deliveryMode = QStringLiteral("last");
    });
    EXPECT_EQ(kanbanCronEditCommand(once, QStringLiteral("job-1"), commandZone),
              editHead + QStringLiteral("--at '20m' --delete-after-run --announce --channel last --json 2>&1"));

    // A title that looks like the line's own tail stays one word, untouched.
    const KanbanCard tricky = digestWith([](KanbanCard &c) { c.title = QStringLiteral("Report --json 2>&1"); });
    // --keep-after-run stands just before the closing --json 2>&1, text that this title also
    // contains; it must go in at the end of the line and not inside the title. The job id is
    // quoted as well, so it's becomes 'it'\''s'.
    EXPECT_EQ(kanbanCronEditCommand(tricky, QStringLiteral("it's"), commandZone),
              QStringLiteral("openclaw --no-color cron edit 'it'\\''s' --name 'Report --json 2>&1' --agent 'main' "
                             "--message 'Report --json 2>&1' --description 'Managed by Quillmere card A1' "
                             "--session isolated --every '1d' --no-deliver --keep-after-run --json 2>&1"));
}

TEST(KanbanJobCommands, CronLinesWithoutAZoneTakeTheSystemZone)
{
    // Only the zone is looked at, so the schedule may stay the sample's "1d" although that is no
    // cron expression.
    const KanbanCard card = digestWith([](KanbanCard &c) { c.scheduleKind = QStringLiteral("cron"); });
    EXPECT_TRUE(kanbanCronAddCommand(card).contains(
        QStringLiteral("--tz '") + QString::fromUtf8(QTimeZone::systemTimeZoneId()) + QLatin1Char('\'')));
    // The other two kinds must not mention a zone at all, even when the default one would be
    // available.
    for (const char *kind : {"every", "at"}) {
        const KanbanCard other = digestWith([kind](KanbanCard &c) { c.scheduleKind = QString::fromUtf8(kind); });
        EXPECT_FALSE(kanbanCronAddCommand(other).contains(QStringLiteral("--tz"))) << kind;
    }
}

TEST(KanbanJobCommands, RunNowDeliversOnlyWhereModeAndChannelAllowIt)
{
    struct Case
    {
        const char *mode, *channel, *account, *to;
        QString tail;
    };
    // "none" as mode or as channel gives no delivery options at all. Mode "last" ignores channel,
    // account and target, and channel "last" also drops the target "1". Only a named channel
    // brings its account and target, each trimmed and left out when blank.
    const QList<Case> cases{
        {"none", "telegram", "", "1", QString()},
        {"channel", "none", "", "1", QString()},
        {"channel", "last", "", "1", QStringLiteral(" --deliver --reply-channel last")},
        {"last", "telegram", "a", "1", QStringLiteral(" --deliver --reply-channel last")},
        {"channel", "telegram", " ", " 12345 ", QStringLiteral(" --deliver --reply-channel 'telegram' --reply-to '12345'")},
        {"channel", "slack", " work ", "", QStringLiteral(" --deliver --reply-channel 'slack' --reply-account 'work'")},
    };
    // The delivery options stand between --timeout 600 and 2>&1. The message keeps its empty line
    // inside the quotes, so line breaks reach the agent unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(kanbanRunCommand(QStringLiteral("main"), QStringLiteral("Bob's\n\nnotes"), QString::fromUtf8(c.mode),
                                   QString::fromUtf8(c.channel), QString::fromUtf8(c.account), QString::fromUtf8(c.to)),
                  QStringLiteral("openclaw --no-color agent --agent 'main' --message 'Bob'\\''s\n\nnotes' --timeout 600")
                      + c.tail + QStringLiteral(" 2>&1"))
            << c.mode << ' ' << c.channel;
}

TEST(KanbanJobCommands, ReceiptDestinationsAndRemovalTexts)
{
    struct Case
    {
        const char *mode, *channel, *to, *destination;
    };
    // The receipt shows the channel and target as stored, without trimming: " Slack " and " #ops"
    // joined by ": " give " Slack :  #ops". With an empty target the colon goes too.
    for (const Case &c : {Case{"none", "telegram", "1", "No delivery"}, Case{"channel", "none", "1", "No delivery"},
                          Case{"last", "telegram", "1", "Last used channel"}, Case{"channel", "last", "", "Last used channel"},
                          Case{"channel", "telegram", "12345", "telegram: 12345"}, Case{"channel", "telegram", "", "telegram"},
                          Case{"channel", " Slack ", " #ops", " Slack :  #ops"}}) {
        KanbanCard card = digestCard();
        card.deliveryMode = QString::fromUtf8(c.mode);
        card.deliveryChannel = QString::fromUtf8(c.channel);
        card.deliveryTo = QString::fromUtf8(c.to);
        EXPECT_EQ(kanbanReceiptDestination(card), QString::fromUtf8(c.destination)) << c.mode << ' ' << c.channel;
    }

    // The phrases are found anywhere in the output and in any letter case, also on a second line
    // after a warning. A job that no longer exists counts as removed.
    for (const char *gone : {"Error: Cron job not found: abc", "AUTOMATION NOT FOUND: job-1. Run cron list.",
                             "unknown Cron Job 7", "warning\nNo such cron job"})
        EXPECT_TRUE(cronRemovalAlreadyComplete(QString::fromUtf8(gone))) << gone;
    // Refused, unreachable or silent: the job may still exist, so none of these may be taken for a
    // finished removal.
    for (const char *kept : {"permission denied", "", R"({"ok":false,"error":{"message":"Gateway not reachable"}})"})
        EXPECT_FALSE(cronRemovalAlreadyComplete(QString::fromUtf8(kept))) << kept;
}

TEST(KanbanJobCommands, JobIdsAreReadFromWhateverTheToolPrintsAroundItsJSON)
{
    // The closing brace inside the name is there to trip a reader that merely counts braces, and
    // the object runs over several lines, so reading line by line would not find it either.
    const QString prettyAdd = QStringLiteral("[plugins] warning: duplicate plugin id\n{\n  \"created\": true,\n  \"job\": {\n"
                                             "    \"id\": \"3f1c\",\n    \"name\": \"a } b\"\n  },\n"
                                             "  \"deliveryPreview\": {\"channel\": \"last\"}\n}\n");
    struct Case
    {
        const char *name;
        QString output;
        // No value means that no usable id was found, which is kept apart from an empty string.
        std::optional<QString> id;
    };
    // An id must be a non-empty string: 42 gives nothing, and "" moves on to the next key. The top
    // level is read before the object under "job", so "outer" wins over "inner", and nothing
    // deeper is searched. The last two cases put the JSON between CR LF and Unicode line
    // separators.
    const QList<Case> cases{
        {"warning then a JSON line", QStringLiteral("Warning: config drift\n{\"id\":\"job-7\"}"), QStringLiteral("job-7")},
        {"jobId inside job", QStringLiteral("{\"job\":{\"jobId\":\"j9\"}}"), QStringLiteral("j9")},
        {"numeric id", QStringLiteral("{\"id\":42}"), std::nullopt},
        {"empty id, then jobID", QStringLiteral("{\"id\":\"\",\"jobID\":\"x\"}"), QStringLiteral("x")},
        {"top level wins over job", QStringLiteral("{\"job\":{\"id\":\"inner\"},\"jobId\":\"outer\"}"), QStringLiteral("outer")},
        {"deeper nesting is not searched", QStringLiteral("{\"result\":{\"job\":{\"id\":\"deep\"}}}"), std::nullopt},
        {"empty output", QString(), std::nullopt},
        {"blank output", QStringLiteral(" \n\t\r\n"), std::nullopt},
        {"a top-level array", QStringLiteral("[\"id\", \"a\"]"), std::nullopt},
        {"the real pretty add after a warning", prettyAdd, QStringLiteral("3f1c")},
        {"a JSON line ending in CR LF", QStringLiteral("progress 50%\r\n{\"id\":\"crlf\"}\r\nDone.\r\n"), QStringLiteral("crlf")},
        {"a JSON line after U+2028", QStringLiteral("note\u2028{\"id\":\"ls\"}\u2029trailer"), QStringLiteral("ls")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(extractCronJobID(c.output), c.id) << c.name;

    // The whole trimmed output comes first and the narrower JSON part second, each text listed
    // once.
    EXPECT_EQ(jsonObjectCandidates(QStringLiteral("a\r\n{\"id\":1}\r\n")),
              (QStringList{QStringLiteral("a\r\n{\"id\":1}"), QStringLiteral("{\"id\":1}")}));
    EXPECT_TRUE(jsonObjectCandidates(QStringLiteral("  \n")).isEmpty());
    // The closing brace comes before the opening one, so there is no object to cut out and only
    // the whole text is left to try.
    EXPECT_EQ(jsonObjectCandidates(QStringLiteral("} x {")), QStringList{QStringLiteral("} x {")});
}

TEST(KanbanJobCommands, EveryHostileValueReachesOpenClawAsOneUnchangedArgument)
{
    TemporaryHome home;
    // The shell has to find the fake by the name openclaw in this folder of the temporary home, so
    // the home must be created before the tool.
    FakeTool tool{home.filePath(QStringLiteral(".npm-global/bin")), QStringLiteral("openclaw")};
    tool.reply({.output = "{\"id\":\"job-1\"}\n"});
    // Each value holds something a shell would act on outside quotes or that is easily lost:
    // quotes, line breaks, command substitution, a separator, a backslash, a wildcard, text beyond
    // ASCII, and the empty string, which must still arrive as an argument of its own.
    const QStringList hostile{QStringLiteral("'"),    QStringLiteral("O'Brien"), QStringLiteral("line\nbreak"),
                              QStringLiteral("$(id)"), QStringLiteral("`id`"),   QStringLiteral("a; rm -rf x"),
                              QStringLiteral("back\\slash"), QStringLiteral("bang!"), QStringLiteral("*"),
                              QStringLiteral("Grüße 🌍 日本"), QString()};

    for (const QString &value : hostile) {
        // The same value goes into the card id, title, agent, channel and job id at once, so one
        // run covers every place where it is quoted.
        KanbanCard card = digestCard();
        card.id = value;
        card.title = value;
        card.agentID = value.isEmpty() ? QString() : value;
        card.deliveryMode = QStringLiteral("channel");
        card.deliveryChannel = value;
        const ShellResult result = InstallerEngine().runShell(kanbanCronEditCommand(card, value, commandZone));
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        // The fake keeps the calls of all rounds, so the last one belongs to this value.
        const QList<FakeCall> calls = tool.calls();
        ASSERT_FALSE(calls.isEmpty());
        const QStringList arguments = calls.last().arguments;
        // An empty agent is the one value that does not pass through unchanged: it is replaced by
        // main.
        const QString agent = value.isEmpty() ? QStringLiteral("main") : value;
        // The full list is compared, so a value split in two or an option added by it would show.
        // 2>&1 is absent because the shell consumes it. None of the values has outer blanks, so
        // trimming the message changes nothing here.
        EXPECT_EQ(arguments,
                  (QStringList{QStringLiteral("--no-color"), QStringLiteral("cron"), QStringLiteral("edit"), value,
                               QStringLiteral("--name"), value, QStringLiteral("--agent"), agent, QStringLiteral("--message"),
                               value.trimmed(), QStringLiteral("--description"), descriptionMarker + value,
                               QStringLiteral("--session"), QStringLiteral("isolated"), QStringLiteral("--every"),
                               QStringLiteral("1d"), QStringLiteral("--announce"), QStringLiteral("--channel"), value,
                               QStringLiteral("--keep-after-run"), QStringLiteral("--json")}))
            << value.toStdString();
    }
}
