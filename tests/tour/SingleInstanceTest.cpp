// One instance per user, with two real starts of the built program: the second raises the first
// one's window and leaves, and the first one's stored records are what they were; a lock left by an
// instance that died does not keep the next start out.
#include "tour/LaunchedApplication.h"

#include "platform/ChildProcess.h"
#include "platform/Preferences.h"
#include "shell/SingleInstance.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class SingleInstanceStart : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(home.filePath(QStringLiteral(".config/Quillmere")));
        QSettings settings(preferencesFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("quillmere.onboardingCompleted"), true);
        settings.setValue(QStringLiteral("quillmere.chat.sessions.v1"),
                          QByteArray(R"([{"id":"quillmere-ui-chat-5A1D6C0E-3C2B-4F7A-9E41-0D6B1C2A3F10","title":"Kept",)"
                                     R"("subtitle":"OpenClaw assistant","updatedAt":786000000,"messages":[)"
                                     R"({"id":"9B2F4C1E-7D3A-4E5B-8C6D-1A2B3C4D5E6F","role":"user","text":"Mine","createdAt":785999990}]}])"));
    }

    QString preferencesFile() const { return home.filePath(QStringLiteral(".config/Quillmere/Quillmere.conf")); }
    QByteArray preferencesDigest() const
    {
        QFile file(preferencesFile());
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }
    platform::Environment environment() const
    {
        return LaunchedApplication::environment(home.path(), {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                                              {QStringLiteral("QUILLMERE_BENCH_MARKS"), QStringLiteral("1")}});
    }

    TemporaryHome home;
};

TEST_F(SingleInstanceStart, SecondStartRaisesTheFirstWindowAndLeavesItsRecordsAlone)
{
    LaunchedApplication first;
    ASSERT_TRUE(first.start(environment(), home.filePath(QStringLiteral("first.out"))));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("start-up-finished home"), 120s)) << first.output().toStdString();
    const QByteArray before = preferencesDigest();

    const LaunchedApplication::Run second = LaunchedApplication::run(environment(), 60s);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitStatus, 0) << second.errors.toStdString();
    // It never opened a window of its own.
    EXPECT_FALSE(second.lines.contains(QStringLiteral("first-frame"))) << second.lines.join(u'\n').toStdString();

    EXPECT_TRUE(first.waitForLine(QStringLiteral("raised"), 30s)) << first.output().toStdString();
    EXPECT_TRUE(first.isRunning());
    EXPECT_EQ(preferencesDigest(), before);
    const auto preferences = platform::Preferences::makeFileBacked(
        preferencesFile(), home.filePath(QStringLiteral("Library/Application Support/Quillmere/Records")));
    EXPECT_TRUE(preferences->record(QStringLiteral("quillmere.chat.sessions.v1")).toByteArray().contains("\"Mine\""));
    first.stop();
}

TEST_F(SingleInstanceStart, LockOfAnInstanceThatDiedIsTakenOver)
{
    // The lock file as an instance leaves it when it is killed: the process it names has ended.
    platform::ChildProcess gone;
    platform::ChildProcess::Options options;
    options.program = QStringLiteral("/bin/true");
    ASSERT_TRUE(gone.start(options));
    const qint64 deadPid = gone.pid();
    gone.waitForExit();
    const QString support = home.filePath(QStringLiteral("Library/Application Support/Quillmere"));
    home.write(QStringLiteral("Library/Application Support/Quillmere/Quillmere.lock"),
               QByteArray::number(deadPid) + "\nQuillmere\n" + QSysInfo::machineHostName().toUtf8() + '\n');

    LaunchedApplication app;
    ASSERT_TRUE(app.start(environment(), home.filePath(QStringLiteral("app.out"))));
    EXPECT_TRUE(app.waitForLine(QStringLiteral("first-frame"), 120s)) << app.output().toStdString();
    EXPECT_TRUE(app.isRunning());
    app.stop();
}

TEST(SingleInstanceName, SameForOneFolderAndDifferentForAnother)
{
    EXPECT_EQ(SingleInstance::serverName(QStringLiteral("/home/a/Library/Application Support/Quillmere")),
              SingleInstance::serverName(QStringLiteral("/home/a/Library/Application Support/Quillmere")));
    EXPECT_NE(SingleInstance::serverName(QStringLiteral("/home/a/Library/Application Support/Quillmere")),
              SingleInstance::serverName(QStringLiteral("/home/b/Library/Application Support/Quillmere")));
}

} // namespace
