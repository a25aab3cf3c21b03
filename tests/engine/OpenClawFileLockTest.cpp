// The OpenClaw tool's sidecar lock: what we write into it, and whose lock we wait for or reclaim.
#include "engine/OpenClawFileLock.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/ProcessIdentity.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <chrono>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

QByteArray readLock(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The number of a process that has certainly exited.
qint64 goneProcess()
{
    // The number is read before collect(), so it does not depend on what the child object reports
    // once the process has ended.
    platform::ChildProcess child;
    EXPECT_TRUE(child.start({QStringLiteral("/bin/true")}));
    const qint64 pid = child.pid();
    child.collect();
    return pid;
}

TEST(OpenClawFileLock, WritesTheToolsOwnerPayloadAndRemovesItOnRelease)
{
    TemporaryHome home;
    home.write(QStringLiteral("real/openclaw.json"), "{}");
    // The config path goes through a link while the expected lock path is built from the real
    // folder. So linked/openclaw.json and real/openclaw.json share one lock file,
    // real/openclaw.json.lock.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("real")), home.filePath(QStringLiteral("linked"))));
    const QString config = home.filePath(QStringLiteral("linked/openclaw.json"));
    // The folder's links are resolved, as the tool resolves them.
    const QString expected = platform::FileSystem::realPath(home.filePath(QStringLiteral("real"))).value()
        + QStringLiteral("/openclaw.json.lock");
    EXPECT_EQ(OpenClawFileLock::lockPathFor(config), expected);

    OpenClawFileLock lock(config);
    ASSERT_TRUE(lock.acquire());
    EXPECT_EQ(lock.lockPath(), expected);
    EXPECT_EQ(platform::FileSystem::linkStatus(expected)->mode, mode_t(0600));
    const QByteArray raw = readLock(expected);
    QJsonParseError error;
    // Malformed JSON would give an empty object here, so the parse error is asserted before a
    // field is looked at.
    const QJsonObject owner = QJsonDocument::fromJson(raw, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << raw.toStdString();
    EXPECT_EQ(owner.value(QLatin1String("pid")).toDouble(), double(::getpid()));
    EXPECT_TRUE(QDateTime::fromString(owner.value(QLatin1String("createdAt")).toString(), Qt::ISODateWithMs).isValid());
    EXPECT_EQ(owner.value(QLatin1String("starttime")).toDouble(),
              double(platform::ProcessIdentity::startTime(::getpid()).value()));
    // The layout is part of the check: pid comes first, indented by two blanks. QJsonDocument's
    // own writer would sort createdAt ahead of pid and indent by four.
    EXPECT_TRUE(raw.startsWith("{\n  \"pid\": ")) << raw.toStdString();

    // Held: a second holder waits, then gives up saying who holds it.
    OpenClawFileLock second(config);
    QString refusal;
    EXPECT_FALSE(second.acquire(200ms, &refusal));
    EXPECT_EQ(refusal, expected + QStringLiteral(" is held by process %1; OpenClaw is changing the file. Nothing "
                                                 "was changed.").arg(::getpid()));

    // After the release the same object that was refused gets the lock, so a refusal does not
    // spoil it for another try.
    lock.release();
    EXPECT_FALSE(QFile::exists(expected));
    EXPECT_TRUE(second.acquire(200ms));
}

TEST(OpenClawFileLock, ReclaimsOnlyALockWhoseOwnerHasCertainlyGone)
{
    // Our own number and start time describe an owner that is certainly alive. With started + 1
    // the number still matches a running process but the start time does not, which must count as
    // a different, departed owner.
    const qint64 self = ::getpid();
    const qint64 started = platform::ProcessIdentity::startTime(pid_t(self)).value();
    // Two refused rows of up to 300 ms each run before the fresh stamp is used, so the age limit
    // has to lie above roughly a second and at or below 60 seconds for both ownerless rows to
    // hold.
    const QByteArray old = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs).toLatin1();
    const QByteArray fresh = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1();
    // A time that cannot be read counts as old, but only inside a readable object. Text that is no
    // JSON, or an empty file, proves nothing about its owner and is waited for like a live lock.
    const struct
    {
        const char *name;
        QByteArray payload;
        bool reclaimed;
    } cases[] = {
        {"owner process gone", "{\"pid\": " + QByteArray::number(goneProcess()) + "}\n", true},
        {"number taken by a later process",
         "{\"pid\": " + QByteArray::number(self) + ", \"starttime\": " + QByteArray::number(started + 1) + "}", true},
        {"ownerless and old", "{\"createdAt\": \"" + old + "\"}", true},
        {"ownerless with an unreadable time", "{\"createdAt\": \"yesterday\"}", true},
        {"live owner", "{\"pid\": " + QByteArray::number(self) + ", \"starttime\": " + QByteArray::number(started) + "}",
         false},
        {"live owner without a start time", "{\"pid\": " + QByteArray::number(self) + "}", false},
        {"ownerless and fresh", "{\"createdAt\": \"" + fresh + "\"}", false},
        {"not an owner at all", "garbage", false},
        {"empty", "", false},
    };
    for (const auto &c : cases) {
        // Each row gets its own home, so no lock survives into the next one. The lock is declared
        // after the home and is therefore destroyed while the folder still exists.
        TemporaryHome home;
        const QString config = home.filePath(QStringLiteral("openclaw.json"));
        const QString lockPath = OpenClawFileLock::lockPathFor(config);
        home.write(QStringLiteral("openclaw.json.lock"), c.payload);
        OpenClawFileLock lock(config);
        EXPECT_EQ(lock.acquire(300ms), c.reclaimed) << c.name;
        if (!c.reclaimed) {
            EXPECT_EQ(readLock(lockPath), c.payload) << c.name << ": somebody else's lock is left as it was";
        }
        // The marker must be gone whether or not the lock was reclaimed: one left behind would
        // block later holders, as the last check of this test shows.
        EXPECT_FALSE(QFile::exists(lockPath + QStringLiteral(".reclaim"))) << c.name;
    }

    // While a reclaimer works, nobody takes the lock, not even a free one.
    TemporaryHome home;
    const QString config = home.filePath(QStringLiteral("openclaw.json"));
    // Only the marker folder is made and no lock file, so the marker alone causes the refusal.
    ASSERT_TRUE(QDir().mkpath(OpenClawFileLock::lockPathFor(config) + QStringLiteral(".reclaim")));
    OpenClawFileLock lock(config);
    EXPECT_FALSE(lock.acquire(200ms));
}

} // namespace
