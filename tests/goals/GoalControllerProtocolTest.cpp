/*
 * Checks the goal controller's line protocol from both sides: cutting lines out of a byte stream,
 * writing a request as one JSON line, and decoding answers and goal snapshots. The reader tests
 * send bytes through a real pipe, mostly from a second thread, while the test thread reads against
 * a deadline. The reader keeps what it has read beyond a line, so the calls of one test share one
 * reader. Bad input ends differently by layer: the reader throws, while decoding gives an empty
 * optional.
 */
#include "goals/GoalControllerProtocol.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <atomic>
#include <csignal>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

// Both ends of a pipe, closed when the test ends.
struct GoalTestPipe
{
    int read = -1;
    int write = -1;
    GoalTestPipe()
    {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        read = ends[0];
        write = ends[1];
    }
    ~GoalTestPipe()
    {
        closeWrite();
        ::close(read);
    }
    // A write may take only part of the bytes, hence the loop. It blocks while the pipe is full,
    // so a large send has to run on another thread than the reading.
    void send(const QByteArray &bytes) const
    {
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(write, bytes.constData() + written, size_t(bytes.size() - written));
            ASSERT_GT(n, 0);
            written += n;
        }
    }
    void closeWrite()
    {
        if (write >= 0)
            ::close(write);
        // Marks the end as closed, so the destructor doesn't close the same number again after a
        // test has closed it early.
        write = -1;
    }
};

// A deadline is a point on the reader's own clock, not a duration.
double soon() { return GoalControllerLineReader::now() + 30; }

// Turns the exception into its text. A read that succeeds gives a marker that matches no expected
// message, so a missing failure is noticed.
QString readerFailure(GoalControllerLineReader &reader, int descriptor, double deadline)
{
    try {
        reader.readLine(descriptor, deadline);
    } catch (const OpenClawGoalBridgeError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

const QString invalidText = QStringLiteral("OpenClaw returned an invalid Goal response.");

} // namespace

// The first send stops inside a line. The second ends it and adds two blank lines, a whole line
// and the start of another, and the third completes that one. The pauses give the reader time to
// wait between the pieces.
TEST(GoalControllerLineReader, ReassemblesSplitLinesAndKeepsTheNextLineForTheNextCall)
{
    GoalTestPipe pipe;
    GoalControllerLineReader reader;
    std::thread writer([&] {
        pipe.send("{\"type\":");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pipe.send("\"ready\"}\n\n\nsecond\nthi");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pipe.send("rd\n");
    });
    EXPECT_EQ(reader.readLine(pipe.read, soon()), QByteArray("{\"type\":\"ready\"}"));
    EXPECT_EQ(reader.readLine(pipe.read, soon()), QByteArray("second")); // blank lines skipped
    EXPECT_EQ(reader.readLine(pipe.read, soon()), QByteArray("third"));
    writer.join();
}

// The cap counts the bytes before the line feed. A line of exactly maxLineBytes passes with its
// feed on top, and one byte more fails.
TEST(GoalControllerLineReader, CapsALineAtOneMebibyteWithOrWithoutItsLineFeed)
{
    const QByteArray full(GoalControllerLineReader::maxLineBytes, 'a');
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool accepted;
    };
    for (const Case &c : {Case{"exactly the cap", full + '\n', true},
                          Case{"one more with its feed", full + "b\n", false},
                          Case{"one more, no feed yet", full + 'b', false}}) {
        SCOPED_TRACE(c.name);
        GoalTestPipe pipe;
        GoalControllerLineReader reader;
        // A line this long doesn't fit into a pipe at its default size, so writing on the test
        // thread would block before the read began.
        std::thread writer([&] { pipe.send(c.bytes); });
        if (c.accepted)
            EXPECT_EQ(reader.readLine(pipe.read, soon())->size(), full.size());
        else
            EXPECT_EQ(readerFailure(reader, pipe.read, soon()), invalidText);
        writer.join();
    }
}

TEST(GoalControllerLineReader, ReturnsABufferedLineAfterTheDeadlineButTimesOutWhenBytesAreNeeded)
{
    GoalTestPipe pipe;
    GoalControllerLineReader reader;
    // Both lines are in the pipe before the first read, which can therefore buffer "two" while
    // returning "one".
    pipe.send("one\ntwo\n");
    EXPECT_EQ(reader.readLine(pipe.read, soon()), QByteArray("one"));
    // A deadline already over: a line in the buffer is still returned, and only a call that needs
    // new bytes fails.
    const double past = GoalControllerLineReader::now() - 1;
    EXPECT_EQ(reader.readLine(pipe.read, past), QByteArray("two"));
    EXPECT_EQ(readerFailure(reader, pipe.read, past),
              QStringLiteral("OpenClaw Goal control timed out. The operation may have committed; refresh its state "
                             "before retrying."));
}

TEST(GoalControllerLineReader, EndOfStreamDropsAPartialLine)
{
    GoalTestPipe pipe;
    GoalControllerLineReader reader;
    pipe.send("whole\npart");
    pipe.closeWrite();
    EXPECT_EQ(reader.readLine(pipe.read, soon()), QByteArray("whole"));
    // The end of the stream is an empty result and not an exception, and the unfinished "part" is
    // not handed out as a line.
    EXPECT_EQ(reader.readLine(pipe.read, soon()), std::nullopt);
}

TEST(GoalControllerLineReader, ABadDescriptorIsAnInvalidResponse)
{
    GoalControllerLineReader reader;
    EXPECT_EQ(readerFailure(reader, 987, soon()), invalidText);
}

namespace {
// Does nothing, but has to be installed: by default SIGUSR1 ends the process, and an ignored
// signal would not interrupt the wait.
void goalReaderInterrupted(int) {}
} // namespace

TEST(GoalControllerLineReader, AnInterruptedWaitCarriesOn)
{
    struct sigaction handler = {};
    handler.sa_handler = goalReaderInterrupted; // no SA_RESTART: poll fails with EINTR
    sigemptyset(&handler.sa_mask);
    struct sigaction previous = {};
    ::sigaction(SIGUSR1, &handler, &previous);

    GoalTestPipe pipe;
    GoalControllerLineReader reader;
    // Taken on the test thread, outside the lambda, where pthread_self would name the interrupter.
    const pthread_t reading = pthread_self();
    std::thread interrupter([&] {
        // The line is sent only after the third signal, so the reader has to outlast the signals
        // before it can return.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            pthread_kill(reading, SIGUSR1);
        }
        pipe.send("after the signals\n");
    });
    EXPECT_EQ(reader.readLine(pipe.read, soon()), QByteArray("after the signals"));
    // Joined before the old handler is put back, since a signal arriving under the default action
    // would end the process.
    interrupter.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
}

TEST(GoalControllerRequest, WritesOnlyTheKeysThatHaveValuesInOneCompactLine)
{
    // The one id given here appears in the line as both id and operationId. Body fields left unset
    // have no key at all.
    GoalControllerRequest request{QStringLiteral("ABC"), 1'700'000'000'123,
                                  {QStringLiteral("status"), QStringLiteral("agent:main:explicit:x-goal")}};
    EXPECT_EQ(request.encodedLine(),
              QByteArray("{\"id\":\"ABC\",\"operationId\":\"ABC\",\"issuedAtMs\":1700000000123,\"action\":\"status\","
                         "\"sessionKey\":\"agent:main:explicit:x-goal\"}\n"));

    request.body.action = QStringLiteral("start");
    request.body.goalId = QStringLiteral("g");
    request.body.expectedUpdatedAt = 9'007'199'254'740'993; // beyond a double's exact range
    request.body.objective = QStringLiteral("Say \"hi\"\n");
    // Set but empty: the key is still written, unlike that of a field without a value.
    request.body.note = QString();
    request.body.tokenBudget = 5000;
    const QByteArray line = request.encodedLine();
    EXPECT_TRUE(line.endsWith("}\n"));
    // The objective holds a line feed of its own, which must be escaped or the request would split
    // into two lines.
    EXPECT_EQ(line.count('\n'), 1);
    // Compared in the raw bytes, because a double would turn the number into 9007199254740992.
    EXPECT_TRUE(line.contains("\"expectedUpdatedAt\":9007199254740993,"));
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    // The five keys of the first request plus the five set above. This also proves that note is
    // there, since reading a missing key gives an empty string too.
    EXPECT_EQ(object.keys().size(), 10);
    EXPECT_EQ(object.value(QLatin1String("objective")).toString(), QStringLiteral("Say \"hi\"\n"));
    EXPECT_EQ(object.value(QLatin1String("note")).toString(), QString());
}

// Unknown keys are ignored, but a missing or mistyped key rejects the line, and a malformed goal
// rejects the whole envelope.
TEST(GoalControllerEnvelope, DecodesOnlyWellFormedLines)
{
    const QByteArray goal = R"({"id":"g1","objective":"Ship","status":"usage_limited","createdAt":1,"updatedAt":2,)"
                            R"("tokensUsed":3,"continuationTurns":4})";
    struct Case
    {
        const char *line;
        bool decodes;
    };
    // Kept in a variable because a case holds only a pointer to the text.
    const QByteArray withGoal = "{\"type\":\"response\",\"id\":\"A\",\"ok\":true,\"goal\":" + goal + "}";
    for (const Case &c : {
             Case{R"({"type":"ready","ok":true})", true},
             Case{R"({"type":"ready","ok":true,"extra":[1]})", true},
             Case{R"({"type":"ready"})", false},
             Case{R"({"type":"ready","ok":"true"})", false},
             Case{R"({"type":7,"ok":true})", false},
             Case{R"([{"type":"ready","ok":true}])", false},
             Case{"not json", false},
             Case{R"({"type":"response","ok":true,"goal":{"id":"g"}})", false},
             Case{R"({"type":"response","ok":true,"goal":{"id":"g","objective":"o","status":"dreaming","createdAt":1,"updatedAt":2,"tokensUsed":3,"continuationTurns":4}})",
                  false},
             Case{R"({"type":"response","ok":true,"goal":{"id":"g","objective":"o","status":"active","createdAt":"1","updatedAt":2,"tokensUsed":3,"continuationTurns":4}})",
                  false},
             Case{withGoal.constData(), true},
         }) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(GoalControllerEnvelope::decode(c.line).has_value(), c.decodes);
    }
    const auto envelope = GoalControllerEnvelope::decode(withGoal);
    ASSERT_TRUE(envelope && envelope->goal);
    EXPECT_EQ(envelope->id, QStringLiteral("A"));
    EXPECT_EQ(envelope->goal->status, GoalLifecycleStatus::usageLimited);
    EXPECT_EQ(envelope->goal->continuationTurns, 4);
    // An absent key stays an empty optional and doesn't become a budget of 0.
    EXPECT_EQ(envelope->goal->tokenBudget, std::nullopt);
}

TEST(OpenClawGoalSnapshot, RoundTripsEveryFieldAndComparesOptionalsStrictly)
{
    OpenClawGoalSnapshot snapshot{QStringLiteral("g"), QStringLiteral("Ship"), GoalLifecycleStatus::budgetLimited,
                                  10, 20, 30, 4000, 2, QStringLiteral("halfway")};
    EXPECT_EQ(OpenClawGoalSnapshot::fromJson(snapshot.toJson()), snapshot);
    OpenClawGoalSnapshot withoutNote = snapshot;
    withoutNote.lastStatusNote.reset();
    EXPECT_NE(withoutNote, snapshot);
    EXPECT_TRUE(snapshot.toJson().contains(QLatin1String("lastStatusNote")));
    // A note without a value is left out of the JSON, so reading it back gives an equal snapshot.
    EXPECT_FALSE(withoutNote.toJson().contains(QLatin1String("lastStatusNote")));
    EXPECT_EQ(OpenClawGoalSnapshot::fromJson(withoutNote.toJson()), withoutNote);
}
