#include "platform/Preferences.h"

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using platform::Preferences;

// While the writer is held up (a long history written, a database another program locks), a
// record is read without waiting for it: one never read before, one too long to be kept in memory,
// and one whose coded write is still queued behind the long one.
TEST(RecordReads, ARecordIsReadWithoutWaitingForTheWriter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto open = [&folder] {
        return Preferences::makeFileBacked(folder.filePath(QStringLiteral("Quillmere.conf")), folder.filePath(QStringLiteral("data")));
    };
    const QByteArray longRecord = "[\"" + QByteArray(1 << 20, 'x') + "\"]";
    {
        auto preferences = open();
        preferences->setRecord(QStringLiteral("quillmere.test.small.v1"), QByteArray("[1]"));
        preferences->setRecord(QStringLiteral("quillmere.test.long.v1"), longRecord);
        preferences->sync();
    }
    auto preferences = open();
    preferences->setRecord(QStringLiteral("quillmere.test.warm.v1"), QByteArray("[0]"));
    preferences->sync();

    QSemaphore writing;
    QSemaphore release;
    std::atomic_bool releasedByWatchdog = false;
    preferences->setRecordCoded(QStringLiteral("quillmere.test.busy.v1"), [&writing, &release] {
        writing.release();
        release.acquire();
        return QByteArray("[]");
    });
    writing.acquire();
    preferences->setRecordCoded(QStringLiteral("quillmere.test.coded.v1"), [] { return QByteArray("{\"coded\":true}"); });
    // Should a read wait for the writer, the watchdog lets the write go on, and the check fails.
    QSemaphore readsDone;
    std::unique_ptr<QThread> watchdog(QThread::create([&] {
        if (!readsDone.tryAcquire(1, 60000)) {
            releasedByWatchdog = true;
            release.release();
        }
    }));
    watchdog->start();
    EXPECT_EQ(preferences->record(QStringLiteral("quillmere.test.small.v1")).toByteArray(), "[1]");
    EXPECT_EQ(preferences->record(QStringLiteral("quillmere.test.long.v1")).toByteArray(), longRecord);
    EXPECT_EQ(preferences->record(QStringLiteral("quillmere.test.coded.v1")).toByteArray(), "{\"coded\":true}");
    EXPECT_FALSE(preferences->record(QStringLiteral("quillmere.test.absent.v1")).isValid());
    EXPECT_FALSE(releasedByWatchdog);
    readsDone.release();
    watchdog->wait();
    if (!releasedByWatchdog)
        release.release();
    preferences->sync();
    EXPECT_EQ(preferences->record(QStringLiteral("quillmere.test.busy.v1")).toByteArray(), "[]");
    preferences.reset();
    EXPECT_EQ(open()->record(QStringLiteral("quillmere.test.coded.v1")).toByteArray(), "{\"coded\":true}");
}

} // namespace
