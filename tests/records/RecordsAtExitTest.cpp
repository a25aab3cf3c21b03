#include "platform/Preferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <cstdlib>

// What the application's destructor runs first as a program returns from main.
void qt_call_post_routines();

namespace {

using platform::Preferences;

const char *const exitFolderVariable = "QUILLMERE_TEST_RECORDS_AT_EXIT";

std::unique_ptr<Preferences> storeIn(const QString &folder)
{
    return Preferences::makeFileBacked(folder + QStringLiteral("/Quillmere.conf"), folder + QStringLiteral("/data"));
}

// The process that ends: a record still being written as it exits, a store asked for after the
// application's own was closed (as a worker the application waits for at its end may ask).
TEST(RecordsAtExit, Child)
{
    const QString folder = qEnvironmentVariable(exitFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by WritesStillQueuedAsTheProcessExitsAreMade";
    Preferences::replaceStandardForTesting(storeIn(folder));
    Preferences::standard().setRecord(QStringLiteral("quillmere.test.first.v1"), QByteArray("[1]"));
    Preferences::closeStandard();
    Preferences::replaceStandardForTesting(storeIn(folder));
    QSemaphore coding;
    Preferences::standard().setRecordCoded(QStringLiteral("quillmere.test.late.v1"), [&coding] {
        coding.release();
        QThread::msleep(300);
        return QByteArray("[2]");
    });
    coding.acquire();
    std::exit(0);
}

TEST(RecordsAtExit, WritesStillQueuedAsTheProcessExitsAreMade)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (int run = 0; run < 3; ++run) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(exitFolderVariable), folder.path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RecordsAtExit.Child")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray said = child.readAllStandardError() + child.readAllStandardOutput();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
        EXPECT_FALSE(said.contains("not open")) << said.toStdString();
        EXPECT_FALSE(said.contains("still in use")) << said.toStdString();
    }
    const auto preferences = storeIn(folder.path());
    EXPECT_EQ(preferences->record(QStringLiteral("quillmere.test.first.v1")).toByteArray(), "[1]");
    EXPECT_EQ(preferences->record(QStringLiteral("quillmere.test.late.v1")).toByteArray(), "[2]");
}

const char *const returnFolderVariable = "QUILLMERE_TEST_RECORDS_AT_RETURN";

// A program of its own that keeps a store (not the application's) and returns from main with
// writes still queued: the application's exit routines run, Qt SQL's among them, and the process
// ends. The store's first write happens after it was made, as a tool's does: Qt SQL's own routine
// is registered by then.
TEST(RecordsAtExit, ReturningChild)
{
    const QString folder = qEnvironmentVariable(returnFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by AProgramReturningFromMainWithWritesQueuedLosesNone";
    static std::unique_ptr<Preferences> store = storeIn(folder);
    store->setRecord(QStringLiteral("quillmere.test.opened.v1"), QByteArray("[0]"));
    store->sync();
    for (int write = 1; write <= 20; ++write)
        store->setRecordCoded(QStringLiteral("quillmere.test.queued%1.v1").arg(write), [write] {
            QThread::msleep(20);
            return QByteArray::number(write);
        });
    qt_call_post_routines();
    std::exit(0);
}

TEST(RecordsAtExit, AProgramReturningFromMainWithWritesQueuedLosesNone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(returnFolderVariable), folder.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RecordsAtExit.ReturningChild")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray said = child.readAllStandardError() + child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
    EXPECT_FALSE(said.contains("still in use")) << said.toStdString();
    const auto preferences = storeIn(folder.path());
    for (int write = 1; write <= 20; ++write)
        EXPECT_EQ(preferences->record(QStringLiteral("quillmere.test.queued%1.v1").arg(write)).toByteArray(),
                  QByteArray::number(write))
            << write;
}

} // namespace
