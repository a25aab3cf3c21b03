#pragma once

#include "platform/Environment.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <optional>

// What a fake writes on one stream: bytes the test gives, or a file (usually a fixture).
class FakeOutput
{
public:
    FakeOutput() = default;
    FakeOutput(const char *bytes) : m_bytes(bytes) {}
    FakeOutput(const QByteArray &bytes) : m_bytes(bytes) {}
    static FakeOutput file(const QString &path);

    bool isEmpty() const { return m_file.isEmpty() && m_bytes.isEmpty(); }
    const QString &filePath() const { return m_file; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QString m_file;
    QByteArray m_bytes;
};

// The absolute path of tests/fixtures/<name>.
QString fixturePath(const QString &name);
// A reply body taken from tests/fixtures/<name>: a test names the scenario, not the bytes.
FakeOutput fixture(const QString &name);

// How a fake answers one call.
struct FakeReply
{
    FakeOutput output; // standard output
    FakeOutput errors; // standard error (written before standard output)
    int exitCode = 0;
    std::chrono::milliseconds delay{0};           // before exiting, after writing
    std::chrono::milliseconds startDelay{0};      // before reading input or writing: a slow start
    std::chrono::milliseconds linePause{0};       // standard output line by line, with this pause between
    std::chrono::milliseconds grandchildHolds{0}; // a grandchild keeps both streams open this long
    bool ignoreTerm = false;                      // SIGTERM does not end the fake
    // Before exiting (after the delay), wait until this file exists: a test that must see calls
    // still running opens the gate when it has looked, whatever the machine's speed.
    QString holdUntil;
};

// The time limit of a call that outlives it on purpose when the test also counts that call: by
// then the login shell and the fake must have started and recorded it, which a busy machine can take
// seconds to do. A call that should answer keeps the code's own limit.
inline constexpr int countedTimeOutSeconds = 5;

// Which calls a reply answers. Replies are tried in the order they were given; the one without
// conditions (FakeTool::reply(reply)) answers whatever no other reply took.
struct FakeWhen
{
    int call = 0;          // only the nth call, counting from 1; 0: any call
    QStringList arguments; // the arguments hold these words in a row; empty: any arguments
    bool exactly = false;  // the arguments are exactly `arguments`
};

// What the fake was given on one call.
struct FakeCall
{
    QStringList arguments;
    std::optional<QByteArray> input;   // standard input, when the fake was told to read it
    platform::Environment environment; // the recorded variables that were set
    QString workingDirectory;
    qint64 pid = 0;
    qint64 grandchildPid = 0; // 0: no grandchild was left
};

// One fake outside tool, installed under `name` in `directory` (tests/fakes/fake-tool linked under
// that name). It answers from <directory>/<name>.scenario, which this object writes, and records
// every call under <directory>/<name>.calls/. A fake with no reply fails loudly: exit 99 and a
// message on standard error.
class FakeTool
{
public:
    FakeTool(const QString &directory, const QString &name);
    FakeTool(const FakeTool &) = delete;
    FakeTool &operator=(const FakeTool &) = delete;

    QString name() const { return m_name; }
    QString path() const; // <directory>/<name>, the program to start

    // The answer to every call that no conditional reply takes.
    FakeTool &reply(const FakeReply &reply);
    // The answer to the calls that meet `when`; earlier conditional replies win.
    FakeTool &reply(const FakeWhen &when, const FakeReply &reply);
    // The same, ahead of every conditional reply given so far (a fixture's standing replies).
    FakeTool &replyFirst(const FakeWhen &when, const FakeReply &reply);

    // Every call reads its standard input to the end and records it.
    FakeTool &readInput(bool read = true);
    // Every call records these environment variables (those that are set).
    FakeTool &recordEnvironment(const QStringList &names);

    // The calls so far, in order.
    QList<FakeCall> calls() const;

private:
    struct Rule
    {
        std::optional<FakeWhen> when;
        FakeReply reply;
    };
    void writeScenario();
    QString outputKey(const char *key, const FakeOutput &output, const QString &storedName) const;

    QString m_directory;
    QString m_name;
    QList<Rule> m_rules;
    std::optional<FakeReply> m_fallback;
    bool m_readInput = false;
    QStringList m_environment;
};
