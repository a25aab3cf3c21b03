// The activity script under the peer's Node 26, on a transcript database the test writes with
// node:sqlite as OpenClaw does: plain and compressed rows of the session after the start, in order,
// nothing of other sessions or earlier turns, and a database that appears only after the script
// started.
#include "realpeer/RealPeerTest.h"

#include "developer/DeveloperActivityScript.h"
#include "goals/GoalControllerResourceLocator.h"
#include "support/MainThreadWait.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>

#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace developer_activity_script_peer_test {

// Creates the table as OpenClaw 2026.9.6 names its columns, then adds rows: [session, seq,
// created_at, text, compressed].
const char *writer = R"(
const { DatabaseSync } = require('node:sqlite');
const zlib = require('node:zlib');
const [path, rows] = process.argv.slice(1);
const db = new DatabaseSync(path);
db.exec(`PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS transcript_events (session_id TEXT NOT NULL,
  seq INTEGER NOT NULL, event_json TEXT, created_at INTEGER NOT NULL, event_zstd BLOB, event_utf8_bytes INTEGER,
  navigation_json TEXT, PRIMARY KEY (session_id, seq)) STRICT`);
const insert = db.prepare('INSERT INTO transcript_events (session_id, seq, created_at, event_json, event_zstd, event_utf8_bytes) VALUES (?, ?, ?, ?, ?, ?)');
for (const [session, seq, created, text, compressed] of JSON.parse(rows)) {
  if (compressed) insert.run(session, seq, created, null, zlib.zstdCompressSync(Buffer.from(text)), Buffer.byteLength(text));
  else insert.run(session, seq, created, text, null, null);
}
db.close();
)";

class DeveloperActivityScriptPeer : public RealPeerTest
{
protected:
    void writeRows(const QString &database, const QByteArray &rows)
    {
        const auto written = RealPeer::run(RealPeer::nodeBinary(), {u"-e"_s, QString::fromUtf8(writer), database,
                                                                    QString::fromUtf8(rows)}, home());
        ASSERT_EQ(written.exitStatus, 0) << RealPeer::printed(written).toStdString();
    }
};

TEST_F(DeveloperActivityScriptPeer, PrintsTheSessionsNewRowsAsTheyAreWritten)
{
    // The test program finds the script where the build tree keeps it, as the application does in
    // its bundle.
    const std::optional<QString> script = GoalControllerResourceLocator::locate(DeveloperActivityScript::scriptName());
    ASSERT_TRUE(script);
    const QString state = home() + u"/profile-state"_s;
    const QString database = state + u"/agents/coder/agent/openclaw-agent.sqlite"_s;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(database).path()));

    OpenClawRuntimeInstallation runtime;
    runtime.node = RealPeer::nodeBinary();
    runtime.state = state;
    runtime.config = state + u"/openclaw.json"_s;
    platform::ChildProcess::Options options = DeveloperActivityScript::process(
        *script, u"coder"_s, u"dev-1"_s, QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC), runtime, home(),
        RealPeer::isolatedEnvironment(home()));
    ASSERT_EQ(options.environment->value(u"OPENCLAW_STATE_DIR"_s), state);

    auto run = std::make_shared<DeveloperActivityScript::Run>();
    std::mutex mutex;
    QStringList lines;
    std::optional<DeveloperActivityScript::Run::Outcome> outcome;
    std::thread reader([&] {
        const auto ended = run->read(options, [&](const QString &line) {
            const std::lock_guard lock(mutex);
            lines << line;
        });
        const std::lock_guard lock(mutex);
        outcome = ended;
    });
    // However the test ends, the script goes and its reader with it.
    const auto cleanup = qScopeGuard([&] {
        DeveloperActivityScript::Run::stop(run);
        reader.join();
    });
    const auto seen = [&] {
        const std::lock_guard lock(mutex);
        return lines;
    };

    // The database appears only after the script has started.
    QThread::msleep(600);
    ASSERT_NO_FATAL_FAILURE(writeRows(database, R"([["dev-1", 1, 900, "{\"turn\":\"earlier\"}", false],
        ["dev-1", 2, 1500, "{\"turn\":\n  \"plain\"}", false],
        ["other", 3, 1600, "{\"turn\":\"other session\"}", false],
        ["dev-1", 4, 1700, "{\"turn\":\"compressed\"}", true]])"));
    // The script is a Node program: a busy machine may take long to start it.
    ASSERT_TRUE(MainThreadWait::until([&] { return seen().size() >= 2; }, 180000)) << seen().join(u'\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(writeRows(database, R"([["dev-1", 5, 1800, "{\"turn\":\"later\"}", false]])"));
    ASSERT_TRUE(MainThreadWait::until([&] { return seen().size() >= 3; }, 60000));
    EXPECT_EQ(seen(), (QStringList{u"{\"turn\":\"plain\"}"_s, u"{\"turn\":\"compressed\"}"_s, u"{\"turn\":\"later\"}"_s}));

    // Stopped as soon as a row is written (the reply came right after the step): the script's last
    // read still prints it before it ends.
    ASSERT_NO_FATAL_FAILURE(writeRows(database, R"([["dev-1", 6, 1900, "{\"turn\":\"last\"}", false]])"));
    DeveloperActivityScript::Run::stop(run);
    ASSERT_TRUE(MainThreadWait::until([&] {
        const std::lock_guard lock(mutex);
        return outcome.has_value();
    }, 10000));
    EXPECT_EQ(*outcome, DeveloperActivityScript::Run::Outcome::Stopped);
    EXPECT_EQ(seen().mid(3), QStringList{u"{\"turn\":\"last\"}"_s});
}

} // namespace developer_activity_script_peer_test
