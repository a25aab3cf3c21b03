/*
 * Checks that changes to configuration files are made as a locked read, edit and replace that
 * loses nobody's data. Each update takes a path, a rule for a missing file and an edit function,
 * and returns an outcome that the tests compare with the bytes, mode and links left on disk. The
 * later tests put a second writer in the way: another thread, somebody who ignores the lock, or a
 * holder of the lock file. Those rely on a fixed order of steps, because they show what happens
 * between reading and replacing.
 */
#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawFileLock.h"

#include "platform/FileSystem.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace {

using Writer = OpenClawConfigWriter;

// Texts that `failure()` picks from by outcome. No text is set for an unreadable file, and the
// tests below expect that outcome to be reported with the `invalid` text.
const Writer::Messages messages{
    .missing = QStringLiteral("The configuration is missing. Nothing was changed."),
    .unreadable = {},
    .invalid = QStringLiteral("The existing OpenClaw configuration is invalid JSON. It was left unchanged; use "
                              "Repair Gateway to back it up and migrate it safely."),
    .writeFailurePrefix = QStringLiteral("Failed to write model config: "),
};

// A failed open is recorded as a test failure and the function goes on to return what it can.
// `ASSERT_TRUE` is not possible here, as it needs a function that returns `void`.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Gives 0 when the path has no status, which none of the expected modes equals. The callers
// compare with plain values such as 0600, so the mode must come without file type bits.
mode_t modeOf(const QString &path)
{
    const auto status = platform::FileSystem::linkStatus(path);
    EXPECT_TRUE(status.has_value()) << path.toStdString();
    return status ? status->mode : 0;
}

// The edit most tests share. `value()` returns a copy, so the changed `gateway` has to be inserted
// again or the edit would be lost. A missing `gateway` starts as an empty object, and running the
// edit twice gives the same document, which matters when an update is retried.
Writer::Change setGatewayMode(QJsonObject &document)
{
    QJsonObject gateway = document.value(QLatin1String("gateway")).toObject();
    gateway.insert(QStringLiteral("mode"), QStringLiteral("local"));
    document.insert(QStringLiteral("gateway"), gateway);
    return Writer::Change::Write;
}

class ConfigWriter : public testing::Test
{
protected:
    // The folder `.openclaw` is not created here; a test that needs it writes a file or makes the
    // folder first.
    QString path() const { return home.filePath(QStringLiteral(".openclaw/openclaw.json")); }

    TemporaryHome home;
};

TEST_F(ConfigWriter, KeepsEveryKeyItDoesNotOwnAndSortsTheWholeDocument)
{
    // The input is unsorted and mixes value types at several depths. `big` is 2^53 + 1, which a
    // `double` cannot hold: a detour through floating point would turn it into 9007199254740992.
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({
  "zeta": {"nested": [1, 2.5, "three", null, true], "b": 1, "a": 2},
  "gateway": {"port": 18789, "custom": {"keep": "me"}},
  "alpha": "unchanged",
  "big": 9007199254740993
})");
    const Writer::Result result = Writer::updateJson(path(), Writer::WhenMissing::Refuse, setGatewayMode);
    ASSERT_EQ(result.outcome, Writer::Outcome::Written) << result.error.toStdString();
    EXPECT_EQ(result.failure(messages), std::nullopt);

    const QByteArray written = readAll(path());
    const QJsonObject document = QJsonDocument::fromJson(written).object();
    EXPECT_EQ(document.value(QLatin1String("alpha")).toString(), QStringLiteral("unchanged"));
    EXPECT_EQ(document.value(QLatin1String("big")).toInteger(), 9007199254740993LL);
    EXPECT_EQ(document.value(QLatin1String("zeta")),
              QJsonDocument::fromJson(R"({"nested": [1, 2.5, "three", null, true], "b": 1, "a": 2})").object());
    // The new `mode` joins the existing keys of `gateway`, including the unknown `custom`, instead
    // of replacing the object.
    EXPECT_EQ(document.value(QLatin1String("gateway")),
              QJsonDocument::fromJson(R"({"port": 18789, "custom": {"keep": "me"}, "mode": "local"})").object());
    // Pretty-printed, keys in order at every level.
    EXPECT_LT(written.indexOf("\"alpha\""), written.indexOf("\"big\""));
    EXPECT_LT(written.indexOf("\"big\""), written.indexOf("\"gateway\""));
    // In the input `b` comes before `a` inside `zeta`, so this shows that nested objects are
    // sorted too.
    EXPECT_LT(written.indexOf("\"a\": 2"), written.indexOf("\"b\": 1"));
    EXPECT_TRUE(written.contains("\n    \"gateway\": {\n"));
    EXPECT_EQ(modeOf(path()), mode_t(0600));
    // `previous` holds the bytes as they were before the write, still with two-space indentation
    // and `zeta` first, not a newly formatted copy.
    ASSERT_TRUE(result.previous.has_value());
    EXPECT_TRUE(result.previous->startsWith("{\n  \"zeta\""));
}

TEST_F(ConfigWriter, NeverRewritesAFileThatIsNotAJSONObject)
{
    // Near misses that a lenient parser might accept, and an empty file, which must not pass for a
    // missing one.
    const QByteArray contents[] = {
        "[{\"gateway\": {}}]",
        "{\"gateway\": {},}",
        "{\n  // a comment\n  \"gateway\": {}\n}",
        "\"text\"",
        "{\"a\": 1} trailing",
        "",
    };
    for (const QByteArray &bytes : contents) {
        home.write(QStringLiteral(".openclaw/openclaw.json"), bytes);
        ::chmod(QFile::encodeName(path()).constData(), 0644);
        bool edited = false;
        const Writer::Result result =
            Writer::updateJson(path(), Writer::WhenMissing::StartEmpty, [&](QJsonObject &document) {
                edited = true;
                return setGatewayMode(document);
            });
        EXPECT_EQ(result.outcome, Writer::Outcome::NotAnObject) << bytes.constData();
        // The edit must not even run, because it would work on an empty document that does not
        // reflect the file.
        EXPECT_FALSE(edited) << bytes.constData();
        EXPECT_EQ(readAll(path()), bytes);
        EXPECT_EQ(modeOf(path()), mode_t(0644)) << "not even the mode changes";
        EXPECT_EQ(result.failure(messages), StepResult::fail(messages.invalid));
    }
}

TEST_F(ConfigWriter, AMissingFileIsRefusedOrCreatedPrivate)
{
    // Refusing comes first, while nothing exists, and must leave nothing behind, so that the
    // second update really creates both the folder and the file.
    const Writer::Result refused = Writer::updateJson(path(), Writer::WhenMissing::Refuse, setGatewayMode);
    EXPECT_EQ(refused.outcome, Writer::Outcome::Missing);
    EXPECT_EQ(refused.failure(messages), StepResult::fail(messages.missing));
    EXPECT_FALSE(QFile::exists(path()));

    const Writer::Result created = Writer::updateJson(path(), Writer::WhenMissing::StartEmpty, setGatewayMode);
    ASSERT_EQ(created.outcome, Writer::Outcome::Written) << created.error.toStdString();
    // An empty optional tells that there was no file before, which differs from a file with no
    // bytes in it.
    EXPECT_EQ(created.previous, std::nullopt);
    EXPECT_EQ(modeOf(path()), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(path()).path()), mode_t(0700)) << "a created folder is private";
    EXPECT_EQ(QJsonDocument::fromJson(readAll(path())).object(),
              QJsonDocument::fromJson(R"({"gateway": {"mode": "local"}})").object());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path()).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("openclaw.json")});
}

TEST_F(ConfigWriter, AnExistingWiderModeBecomesOwnerOnly)
{
    // The file holds a token, so a mode that lets other users read it must not be carried over to
    // the replacement.
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"auth": {"token": "secret"}}})");
    ::chmod(QFile::encodeName(path()).constData(), 0644);
    ASSERT_EQ(Writer::updateJson(path(), Writer::WhenMissing::Refuse, setGatewayMode).outcome,
              Writer::Outcome::Written);
    EXPECT_EQ(modeOf(path()), mode_t(0600));
}

TEST_F(ConfigWriter, KeepLeavesTheFileAlone)
{
    // Compact and out of order, so that even formatting the document again without changing it
    // would show in the bytes.
    const QByteArray original = "{\"b\":1,\"a\":2}";
    home.write(QStringLiteral(".openclaw/openclaw.json"), original);
    const Writer::Result result = Writer::updateJson(path(), Writer::WhenMissing::Refuse, [](QJsonObject &document) {
        // The edit changes its document and then returns `Keep`. The return value decides, and the
        // changed document is dropped.
        document.insert(QStringLiteral("c"), 3);
        return Writer::Change::Keep;
    });
    EXPECT_EQ(result.outcome, Writer::Outcome::Kept);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(readAll(path()), original);
}

TEST_F(ConfigWriter, AnUnreadableFileIsNeverTakenForAMissingOne)
{
    // A folder where the file should be, and a link to nowhere: both are somebody's data.
    QDir().mkpath(path());
    Writer::Result result = Writer::updateJson(path(), Writer::WhenMissing::StartEmpty, setGatewayMode);
    EXPECT_EQ(result.outcome, Writer::Outcome::Unreadable);
    EXPECT_EQ(result.failure(messages), StepResult::fail(messages.invalid));
    QDir().rmdir(path());

    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("nowhere.json")), path()));
    // The link exists although its target does not. Following it would report a missing file, and
    // `StartEmpty` would then create one.
    result = Writer::updateJson(path(), Writer::WhenMissing::StartEmpty, setGatewayMode);
    EXPECT_EQ(result.outcome, Writer::Outcome::Unreadable);
    EXPECT_TRUE(platform::FileSystem::linkStatus(path())->isSymbolicLink);
    // The update neither replaced the link nor wrote through it to create the target.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("nowhere.json"))));
    QFile::remove(path());

    // A FIFO in its place is refused at once instead of waiting for a writer that never comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    result = Writer::updateJson(path(), Writer::WhenMissing::StartEmpty, setGatewayMode);
    EXPECT_EQ(result.outcome, Writer::Outcome::Unreadable);
    EXPECT_EQ(result.error, QStringLiteral("Not a regular file"));
}

TEST_F(ConfigWriter, ALinkedConfigurationStaysLinked)
{
    // The real file lives outside `.openclaw`, and the configuration path is only a link to it.
    home.write(QStringLiteral("dotfiles/openclaw.json"), R"({"kept": true})");
    QDir().mkpath(QFileInfo(path()).path());
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("dotfiles/openclaw.json")), path()));
    ASSERT_EQ(Writer::updateJson(path(), Writer::WhenMissing::Refuse, setGatewayMode).outcome,
              Writer::Outcome::Written);
    // Replacing a file by renaming would normally put a plain file where the link was. The link
    // must survive and the change must land in its target.
    EXPECT_TRUE(platform::FileSystem::linkStatus(path())->isSymbolicLink);
    EXPECT_EQ(QJsonDocument::fromJson(readAll(home.filePath(QStringLiteral("dotfiles/openclaw.json")))).object(),
              QJsonDocument::fromJson(R"({"kept": true, "gateway": {"mode": "local"}})").object());
}

TEST_F(ConfigWriter, AFailedReplacementIsReportedWithItsReason)
{
    // The folder the file would go into is a file: nothing can be written, whoever runs the test.
    home.write(QStringLiteral("not-a-folder"), "x");
    // A parent that is a file fails for root too, whereas a folder without write permission would
    // not stop root.
    const QString inside = home.filePath(QStringLiteral("not-a-folder/openclaw.json"));
    const Writer::Result result = Writer::updateJson(inside, Writer::WhenMissing::StartEmpty, setGatewayMode);
    EXPECT_EQ(result.outcome, Writer::Outcome::WriteFailed);
    const auto failure = result.failure(messages);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->state, InstallState::Fail);
    EXPECT_TRUE(failure->message.startsWith(messages.writeFailurePrefix));
    // Longer than the prefix means that a reason follows it.
    EXPECT_GT(failure->message.size(), messages.writeFailurePrefix.size());
    EXPECT_EQ(readAll(home.filePath(QStringLiteral("not-a-folder"))), QByteArray("x"));
}

TEST_F(ConfigWriter, BytesEditsSeeTheCurrentContent)
{
    const QString env = home.filePath(QStringLiteral(".openclaw/.env"));
    // The edit receives no value when the file is missing, and returns the new content, or no
    // value to leave the file alone. The return type is spelled out so that the concatenated bytes
    // are converted to the optional.
    auto appendLine = [](const std::optional<QByteArray> &current) -> std::optional<QByteArray> {
        return current.value_or(QByteArray()) + "OPENAI_API_KEY=k\n";
    };
    ASSERT_EQ(Writer::updateBytes(env, Writer::WhenMissing::StartEmpty, appendLine).outcome, Writer::Outcome::Written);
    ASSERT_EQ(Writer::updateBytes(env, Writer::WhenMissing::StartEmpty, appendLine).outcome, Writer::Outcome::Written);
    // Two equal lines show that the second edit was given the result of the first. With a stale or
    // empty input there would be one line.
    EXPECT_EQ(readAll(env), QByteArray("OPENAI_API_KEY=k\nOPENAI_API_KEY=k\n"));
    EXPECT_EQ(modeOf(env), mode_t(0600));
}

// Two writers in one process, each changing its own key a few hundred times: without the shared
// lock one writer's read-modify-write overwrites the other's change.
TEST_F(ConfigWriter, ConcurrentWritersLoseNothing)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"unrelated": "kept"})");
    constexpr int rounds = 200;
    // Runs in both threads, each with its own copy of the key. A failed `ASSERT_EQ` leaves only
    // this lambda, so the other thread goes on and both can still be joined.
    auto increment = [this](const QString &key) {
        for (int i = 0; i < rounds; ++i) {
            const Writer::Result result =
                Writer::updateJson(path(), Writer::WhenMissing::Refuse, [&](QJsonObject &document) {
                    // A missing key reads as 0, so the first round stores 1 and 200 rounds without
                    // a loss end at 200. Each overwritten change would leave the other key's count
                    // short.
                    document.insert(key, document.value(key).toInt() + 1);
                    return Writer::Change::Write;
                });
            ASSERT_EQ(result.outcome, Writer::Outcome::Written) << result.error.toStdString();
        }
    };
    std::thread first(increment, QStringLiteral("first"));
    std::thread second(increment, QStringLiteral("second"));
    first.join();
    second.join();

    const QJsonObject document = QJsonDocument::fromJson(readAll(path())).object();
    EXPECT_EQ(document.value(QLatin1String("first")).toInt(), rounds);
    EXPECT_EQ(document.value(QLatin1String("second")).toInt(), rounds);
    EXPECT_EQ(document.value(QLatin1String("unrelated")).toString(), QStringLiteral("kept"));
}

// Somebody who does not take the tool's lock writes the file between our read and our write (the
// edit function runs exactly there): their change survives, and ours is made on top of it.
TEST_F(ConfigWriter, AChangeMadeBetweenReadAndReplaceIsReadAgainNotUndone)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"port": 18789}})");
    // Counts how often the edit runs. An edit may run more than once per update, so it must work
    // from the document it is given and not rely on running once.
    int calls = 0;
    const Writer::Result result = Writer::updateJson(path(), Writer::WhenMissing::Refuse, [&](QJsonObject &document) {
        if (++calls == 1)
            home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"port": 19999}, "meta": {"v": 1}})");
        return setGatewayMode(document);
    });
    EXPECT_EQ(result.outcome, Writer::Outcome::Written) << result.error.toStdString();
    // The first run saw port 18789 and its result was thrown away. The second saw 19999 together
    // with `meta`, and that one was written.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(QJsonDocument::fromJson(readAll(path())).object(),
              QJsonDocument::fromJson(R"({"gateway": {"port": 19999, "mode": "local"}, "meta": {"v": 1}})").object());

    // A file that changes under every attempt is left as its writer left it, and nothing is claimed.
    int round = 0;
    // The growing number makes the content differ at every attempt, so no attempt finds the file
    // as it was read. The update has to give up instead of looping forever.
    const Writer::Result restless = Writer::updateJson(path(), Writer::WhenMissing::Refuse, [&](QJsonObject &document) {
        home.write(QStringLiteral(".openclaw/openclaw.json"), "{\"round\": " + QByteArray::number(++round) + "}");
        return setGatewayMode(document);
    });
    EXPECT_EQ(restless.outcome, Writer::Outcome::WriteFailed);
    EXPECT_TRUE(restless.error.endsWith(QStringLiteral("Nothing was changed."))) << restless.error.toStdString();
    // The file holds the number of the last attempt, so the other writer's latest content was not
    // replaced.
    EXPECT_EQ(readAll(path()), "{\"round\": " + QByteArray::number(round) + "}");
}

// The tool holds its lock while it reads, changes and replaces the file; we wait for it and
// write on top of its change, instead of having it replace the file under ours.
TEST_F(ConfigWriter, WaitsForTheToolsLockAndKeepsTheToolsChange)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"port": 18789}})");
    // Takes the part of the tool by holding the lock for the same path, separately from the one
    // the update takes.
    OpenClawFileLock tool(path());
    ASSERT_TRUE(tool.acquire());
    // Read before the writer starts, as the tool would. Its later write is based on this old
    // content and would erase a change made in between.
    const QByteArray seenByTheTool = readAll(path());
    std::atomic<bool> released = false;
    std::atomic<bool> writtenBeforeRelease = false;
    std::thread writer([&] {
        const Writer::Result result = Writer::updateJson(path(), Writer::WhenMissing::Refuse, setGatewayMode);
        // Evaluated once the update has returned, so it is true only if the write finished while
        // the lock was still held.
        writtenBeforeRelease = !released;
        EXPECT_EQ(result.outcome, Writer::Outcome::Written) << result.error.toStdString();
    });
    // Gives the writer time to start and run into the lock. Without the pause it might begin after
    // the release, and the test would show nothing about waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    QJsonObject changed = QJsonDocument::fromJson(seenByTheTool).object();
    changed.insert(QStringLiteral("meta"), QJsonObject{{QStringLiteral("lastTouchedVersion"), QStringLiteral("2026.9.6")}});
    // Goes straight to the file system and not through the writer, because the tool changes the
    // file while holding the lock itself.
    ASSERT_TRUE(platform::FileSystem::writeFileAtomically(path(), QJsonDocument(changed).toJson()));
    // Set before the release. The other way round, the writer could finish in between and still
    // read `false`, and the test would fail without cause.
    released = true;
    tool.release();
    writer.join();

    EXPECT_FALSE(writtenBeforeRelease);
    // `mode` next to `meta` shows that the writer read the file after it got the lock, not before
    // it began to wait.
    EXPECT_EQ(QJsonDocument::fromJson(readAll(path())).object(),
              QJsonDocument::fromJson(R"({"gateway": {"port": 18789, "mode": "local"},
                                          "meta": {"lastTouchedVersion": "2026.9.6"}})").object());
    EXPECT_FALSE(QFile::exists(tool.lockPath())) << "our own lock is gone after the write";
}

TEST(ConfigWriterLock, MayBeHeldAcrossSeveralUpdates)
{
    TemporaryHome home;
    // The updates below take this same lock on the same thread, so it has to be recursive;
    // otherwise the first one would wait for itself.
    QMutexLocker locker(&Writer::lock());
    const QString path = home.filePath(QStringLiteral("store.json"));
    EXPECT_EQ(Writer::updateJson(path, Writer::WhenMissing::StartEmpty, setGatewayMode).outcome,
              Writer::Outcome::Written);
    // `Refuse` succeeds only because the first update has already put the file in place, not
    // merely queued it.
    EXPECT_EQ(Writer::updateJson(path, Writer::WhenMissing::Refuse, setGatewayMode).outcome, Writer::Outcome::Written);
    // A write of the same file from inside a write joins the lock it already holds.
    const Writer::Result outer = Writer::updateBytes(path, Writer::WhenMissing::Refuse, [&](const auto &) {
        EXPECT_EQ(Writer::updateJson(path, Writer::WhenMissing::Refuse, setGatewayMode).outcome,
                  Writer::Outcome::Written);
        // No value means that the outer update writes nothing, so the nested change stays as it
        // is.
        return std::optional<QByteArray>();
    });
    EXPECT_EQ(outer.outcome, Writer::Outcome::Kept);
    // The nested update shares the lock file with the outer one, and it has to be gone once the
    // outer update ends.
    EXPECT_FALSE(QFile::exists(OpenClawFileLock::lockPathFor(path)));
}

} // namespace
