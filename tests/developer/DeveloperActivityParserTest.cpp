// The activity parser: transcript lines folded into the list of tool steps, the step titles of
// each tool and shell command, and the rows recorded from a real OpenClaw turn with one tool call.
#include "developer/DeveloperActivity.h"
#include "support/FakeTool.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Steps print as their title and state.
void PrintTo(const DeveloperActivityEvent &event, std::ostream *out)
{
    *out << event.id.toStdString() << ": " << event.title.toStdString() << " ("
         << DeveloperActivityEvent::rawValue(event.state).toStdString() << ")";
}

namespace developer_activity_parser_test {

using Parser = DeveloperActivityParser;
using Event = DeveloperActivityEvent;
using State = DeveloperActivityEvent::State;

// The root that titles are made relative to: /Users/me/shop/src/App.jsx is shown as src/App.jsx.
const QString project = u"/Users/me/shop"_s;

// Builds one assistant line holding a single tool call. The arguments and the timestamp go in as
// raw JSON, so a caller who wants a string timestamp must include its quotes.
QString call(const QString &id, const QString &name, const QString &arguments = u"{}"_s,
             const QString &timestamp = u"1797096919572"_s)
{
    // The four values are passed to a single arg call, which replaces all markers in one pass;
    // chained calls could replace a marker that occurs inside an inserted value. The numbers
    // follow the argument order, not the order in the text.
    return uR"({"type":"message","message":{"role":"assistant","timestamp":%4,"content":[{"type":"toolCall","id":"%1","name":"%2","arguments":%3}]}})"_s
        .arg(id, name, arguments, timestamp);
}

// The error flag is also raw JSON, so "1" becomes the number 1, which lets a test send a flag that
// is not a boolean.
QString result(const QString &id, const QString &isError = u"false"_s)
{
    return uR"({"type":"message","message":{"role":"toolResult","toolCallId":"%1","isError":%2}})"_s.arg(id, isError);
}

// Feeds each line the list that the line before it returned. The parser takes the current steps as
// an argument, so this loop carries the state from line to line.
QList<Event> fold(const QStringList &lines, QList<Event> events = {})
{
    for (const QString &line : lines)
        events = Parser::applying(line, events, project);
    return events;
}

QStringList titles(const QList<Event> &events)
{
    QStringList list;
    for (const Event &event : events)
        list << event.title;
    return list;
}

TEST(DeveloperActivityParser, FoldsTheRowsOfARealTurn)
{
    // One developer request of OpenClaw 2026.9.6 with the stub model calling `read` once: the rows
    // of transcript_events, one event a line, as the activity script prints them.
    QFile rows(fixturePath(u"developer/activity-read-turn.jsonl"_s));
    // Stops here if the recording cannot be opened, as there would be no steps to index below.
    ASSERT_TRUE(rows.open(QIODevice::ReadOnly));
    QList<Event> events;
    QList<QList<Event>> steps;
    while (!rows.atEnd()) {
        // The recording's temporary home reads /Users/me.
        const QString line = QString::fromUtf8(rows.readLine()).trimmed();
        const QList<Event> next = Parser::applying(line, events, project);
        // Keeps a snapshot only when a line changed the list, so rows without a visible effect do
        // not add to the count checked below.
        if (next != events)
            steps << next;
        events = next;
    }
    // Must hold before the indexing below: steps[0] is the list after the call, and steps[1] the
    // list after its result.
    ASSERT_EQ(steps.size(), 2) << "the call opens the step, its result closes it; nothing else changes the list";
    ASSERT_EQ(steps[0].size(), 1);
    EXPECT_EQ(steps[0][0].id, u"call_qm_read_1"_s);
    EXPECT_EQ(steps[0][0].title, u"Reading src/App.jsx"_s);
    EXPECT_EQ(steps[0][0].detail, u"Inspecting existing code"_s);
    EXPECT_EQ(steps[0][0].state, State::running);
    // The start is only required to be valid; exact times are checked with made-up lines in the
    // later tests.
    EXPECT_TRUE(steps[0][0].startedAt.isValid());
    EXPECT_EQ(steps[1][0].state, State::succeeded);
}

TEST(DeveloperActivityParser, FoldsCallsAndResults)
{
    const QList<Event> none;
    // Lines that change nothing, not even a list longer than the limit.
    QList<Event> long13;
    // One step more than the limit of twelve, so a line that trims the list can be told from one
    // that leaves it alone.
    for (int index = 1; index <= 13; ++index)
        long13 << Event{QString::number(index), u"t"_s, u"d"_s, {}, State::running};
    // In turn: no JSON, JSON that is not an object, a type other than "message", a message without
    // a role, and a message that is plain text. All five return before the trimming, so thirteen
    // steps stay thirteen.
    for (const QString &line : {u"not json"_s, u"[1,2]"_s, u"{\"type\":\"custom\",\"message\":{\"role\":\"assistant\"}}"_s,
                                u"{\"type\":\"message\",\"message\":{\"content\":[]}}"_s,
                                u"{\"type\":\"message\",\"message\":\"text\"}"_s}) {
        EXPECT_EQ(Parser::applying(line, long13, project), long13) << line.toStdString();
    }
    // A message that adds or closes nothing still keeps the list to its twelve newest.
    for (const QString &line : {
             uR"({"type":"message","message":{"role":"assistant","content":["x",{"type":"toolCall","id":"a","name":"read"}]}})"_s,
             uR"({"type":"message","message":{"role":"user","content":[{"type":"toolCall","id":"a","name":"read"}]}})"_s,
             result(u"nobody"_s)}) {
        // Dropping the first step leaves ids 2 to 13. The first line adds nothing because "x" is
        // no object and the call has no arguments, the second because its role is user, and the
        // third because no step has the id "nobody".
        EXPECT_EQ(Parser::applying(line, long13, project), long13.mid(1)) << line.toStdString();
    }

    // A text item and two calls: two steps in content order, both running, with the message's time.
    const QList<Event> two = fold({uR"({"type":"message","message":{"role":"assistant","timestamp":1797096919,"content":[
        {"type":"text","text":"Let me look"},{"type":"toolCall","id":"a","name":"read","arguments":{"path":"/Users/me/shop/src/App.jsx"}},
        {"type":"toolCall","id":"b","name":"exec","arguments":{"command":"npm test"}}]}})"_s});
    // The text item makes no step of its own, so three content items give two.
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(titles(two), (QStringList{u"Reading src/App.jsx"_s, u"Running project tests"_s}));
    EXPECT_EQ(two[0].state, State::running);
    // 1797096919 is small enough to be read as seconds. The second call gets the time of the
    // message that holds it, since a call has none itself.
    EXPECT_EQ(two[1].startedAt, QDateTime::fromSecsSinceEpoch(1797096919, Qt::UTC));

    // A repeated id neither adds a row nor undoes its result; a later result replaces an earlier one.
    const QList<Event> repeated = fold({call(u"a"_s, u"read"_s), result(u"a"_s), call(u"a"_s, u"edit"_s)});
    // The second call reuses the id "a" under another tool name after the result came in; there
    // must still be one step, and it must not return to running.
    ASSERT_EQ(repeated.size(), 1);
    EXPECT_EQ(repeated[0].state, State::succeeded);
    EXPECT_EQ(fold({call(u"a"_s, u"read"_s), result(u"a"_s, u"true"_s)})[0].state, State::failed);
    // A number 1 counts as an error just as true does.
    EXPECT_EQ(fold({call(u"a"_s, u"read"_s), result(u"a"_s, u"1"_s)})[0].state, State::failed);
    EXPECT_EQ(fold({call(u"a"_s, u"read"_s), result(u"a"_s, u"true"_s), result(u"a"_s, u"false"_s)})[0].state,
              State::succeeded);

    // The 13th step drops the oldest; a result for it then changes nothing.
    QStringList thirteen;
    // Ids 1 to 13 arrive one at a time, so the limit is first exceeded by the last call.
    for (int index = 1; index <= 13; ++index)
        thirteen << call(QString::number(index), u"tool_"_s + QString::number(index));
    const QList<Event> kept = fold(thirteen);
    ASSERT_EQ(kept.size(), 12);
    EXPECT_EQ(kept.first().id, u"2"_s);
    EXPECT_EQ(kept.last().id, u"13"_s);
    // Step 1 has been dropped, so its late result finds no match and must not bring it back.
    EXPECT_EQ(Parser::applying(result(u"1"_s), kept, project), kept);
    // Starting from an empty list gives one step, which shows that nothing from the earlier folds
    // is remembered between calls.
    EXPECT_EQ(Parser::applying(call(u"14"_s, u"x"_s), none, project).size(), 1);
}

TEST(DeveloperActivityParser, ReadsTheMessageTime)
{
    // The same instant as 2026-12-12 17:35:19 UTC, so the numeric and the text cases below
    // describe one moment.
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1797096919, Qt::UTC);
    const struct
    {
        // Raw JSON placed after the key, which is why the text dates carry escaped quotes and true
        // does not.
        QString timestamp;
        // Empty means the timestamp is not usable, and the caller then has to find a time
        // elsewhere.
        std::optional<QDateTime> date;
    } cases[] = {
        {u"1797096919000"_s, moment},             // milliseconds
        {u"1797096919"_s, moment},                // seconds
        {u"10000000000"_s, QDateTime::fromSecsSinceEpoch(10000000000LL, Qt::UTC)}, // exactly 1e10: seconds
        {u"\"2026-12-12T17:35:19Z\""_s, QDateTime(QDate(2026, 12, 12), QTime(17, 35, 19), Qt::UTC)},
        {u"\"2026-12-12T19:35:19+02:00\""_s, QDateTime(QDate(2026, 12, 12), QTime(17, 35, 19), Qt::UTC)},
        {u"\"2026-12-12T17:35:19.223Z\""_s, std::nullopt}, // fractions: not the strict form
        {u"\"2026-12-12T17:35:19\""_s, std::nullopt},
        {u"true"_s, std::nullopt},
    };
    // Numbers above 1e10 are taken as milliseconds, so 1797096919000 is divided by 1000, while
    // 1e10 itself is still seconds. Text needs whole seconds and a zone: 19:35:19+02:00 becomes
    // 17:35:19 UTC, but the same form without a zone is refused.
    for (const auto &c : cases) {
        const QJsonObject message = QJsonDocument::fromJson((u"{\"timestamp\":"_s + c.timestamp + u"}"_s).toUtf8()).object();
        EXPECT_EQ(Parser::messageDate(message), c.date) << c.timestamp.toStdString();
    }
    // No usable time: the moment the line was read.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Uses a date with fractions, which the table above shows to be refused. The clock was read
    // before folding, so the fallback time cannot be earlier than that.
    const QList<Event> events = fold({call(u"a"_s, u"read"_s, u"{}"_s, u"\"2026-12-12T17:35:19.223Z\""_s)});
    EXPECT_GE(events[0].startedAt, before);
}

TEST(DeveloperActivityParser, TitlesEachTool)
{
    // Path rules in the rows: a missing or blank path gives the general title, and dot segments
    // are resolved before the root is removed. Outside the project only the last name is shown.
    // /Users/me/shopping/a.js counts as outside, although its text begins with the root's, so the
    // comparison must respect the folder boundary. The root itself is shown as "shop".
    const struct
    {
        // Case does not matter for known tools, as "Write" and "Memory_Search" show. A name
        // without a title of its own is split at underscores and hyphens and each word
        // capitalised, so "MCP-lookup" becomes "Mcp Lookup".
        QString name;
        // An argument of the wrong type counts as missing: a path of 7 falls through to file_path,
        // and a command of 42 gives the general command title.
        QString arguments;
        QString title;
        QString detail;
    } cases[] = {
        {u"read"_s, u"{}"_s, u"Reading project files"_s, u"Inspecting existing code"_s},
        {u"read"_s, u"{\"path\":\"  \"}"_s, u"Reading project files"_s, u"Inspecting existing code"_s},
        {u"read"_s, u"{\"path\":\"/etc/hosts\"}"_s, u"Reading hosts"_s, u"Inspecting existing code"_s},
        {u"read"_s, u"{\"path\":\"/Users/me/shop/./src/../src/main.jsx\"}"_s, u"Reading src/main.jsx"_s, u"Inspecting existing code"_s},
        {u"read"_s, u"{\"path\":\"/Users/me/shopping/a.js\"}"_s, u"Reading a.js"_s, u"Inspecting existing code"_s},
        {u"read"_s, u"{\"path\":\"/Users/me/shop\"}"_s, u"Reading shop"_s, u"Inspecting existing code"_s},
        {u"edit"_s, u"{\"path\":7,\"file_path\":\"/Users/me/shop/src/App.jsx\"}"_s, u"Editing src/App.jsx"_s, u"Applying code changes"_s},
        {u"Write"_s, u"{\"filePath\":\"/Users/me/shop/index.html\"}"_s, u"Editing index.html"_s, u"Applying code changes"_s},
        {u"apply_patch"_s, u"{}"_s, u"Editing project files"_s, u"Applying code changes"_s},
        {u"exec"_s, u"{\"command\":\"NPM RUN BUILD\"}"_s, u"Building the project"_s, u"Verifying that the code compiles"_s},
        {u"shell"_s, u"{\"command\":42}"_s, u"Running a project command"_s, u"Shell command in the workspace"_s},
        {u"process"_s, u"{}"_s, u"Waiting for a project command"_s, u"Build or test still running"_s},
        {u"image"_s, u"{}"_s, u"Inspecting generated visuals"_s, u"Checking the visual result"_s},
        {u"browser_automation"_s, u"{}"_s, u"Testing the preview"_s, u"Interacting with the app"_s},
        {u"Memory_Search"_s, u"{}"_s, u"Checking project context"_s, u"Looking up relevant workspace notes"_s},
        {u"sessions_spawn"_s, u"{}"_s, u"Checking agent sessions"_s, u"Coordinating the coding task"_s},
        {u"web_fetch"_s, u"{}"_s, u"Using Web Fetch"_s, u"OpenClaw tool activity"_s},
        {u"web_search"_s, u"{}"_s, u"Using Web Search"_s, u"OpenClaw tool activity"_s},
        {u"MCP-lookup"_s, u"{}"_s, u"Using Mcp Lookup"_s, u"OpenClaw tool activity"_s},
    };
    for (const auto &c : cases) {
        const QJsonObject arguments = QJsonDocument::fromJson(c.arguments.toUtf8()).object();
        // Compares title and detail together, so a tool moved to another group fails even if its
        // title stays the same.
        EXPECT_EQ(Parser::toolSummary(c.name, arguments, project), (Parser::Summary{c.title, c.detail}))
            << c.name.toStdString() << " " << c.arguments.toStdString();
    }
}

TEST(DeveloperActivityParser, TitlesShellCommandsByTheirFirstMatchingKind)
{
    // The order of the checks matters where a command fits several kinds: "npm install && npm run
    // build" is titled as an install, not a build. Matching ignores case and looks inside the
    // command, so "python -m pytest -q" is found as a test run.
    const struct
    {
        QString command;
        QString title;
    } cases[] = {
        {u"npm install && npm run build"_s, u"Installing project dependencies"_s},
        {u"npm i react"_s, u"Installing project dependencies"_s},
        {u"cd app && npm i"_s, u"Running a project command"_s}, // no trailing space
        {u"XCODEBUILD -scheme App"_s, u"Building the project"_s},
        {u"npx vitest run"_s, u"Running project tests"_s},
        {u"python -m pytest -q"_s, u"Running project tests"_s},
        {u"curl http://127.0.0.1:5173/"_s, u"Testing the preview"_s},
        {u"git diff --stat"_s, u"Checking source control"_s},
        {u""_s, u"Running a project command"_s},
    };
    // Only titles are compared in this loop; the detail is checked once, for source control, after
    // it.
    for (const auto &c : cases)
        EXPECT_EQ(Parser::commandSummary(c.command).title, c.title) << c.command.toStdString();
    EXPECT_EQ(Parser::commandSummary(u"git log"_s).detail, u"Reviewing changed files"_s);
}

TEST(DeveloperActivityParser, StatesHaveTheirNames)
{
    // Each name must lead back to the state it came from. The states are listed by hand, so a new
    // one has to be added here to be covered.
    for (const State state : {State::running, State::succeeded, State::failed})
        EXPECT_EQ(Event::stateFromRawValue(Event::rawValue(state)), state);
    // Names are matched with their exact case, and an unknown one gives no state instead of a
    // default.
    EXPECT_EQ(Event::stateFromRawValue(u"Running"_s), std::nullopt);
}

} // namespace developer_activity_parser_test
