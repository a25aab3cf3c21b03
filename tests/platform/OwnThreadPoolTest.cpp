#include "platform/OwnThreadPool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Runs in a child: work still running when the application object goes finishes before the process
// goes on to its exit, and work still queued is dropped.
[[noreturn]] void leaveWhileThePoolWorks()
{
    QThreadPool &pool = platform::newOwnThreadPool(1);
    pool.start([] {
        QThread::msleep(300);
        std::fputs("running work finished\n", stderr);
    });
    pool.start([] { std::fputs("queued work ran\n", stderr); });
    while (pool.activeThreadCount() == 0 || pool.waitForDone(0))
        QThread::msleep(1);
    // The test main's application lives on its stack, and std::exit does not unwind it: end it here.
    QCoreApplication::instance()->~QCoreApplication();
    std::fputs("application gone\n", stderr);
    std::exit(0);
}

} // namespace

TEST(OwnThreadPool, RunningWorkFinishesBeforeTheApplicationIsGoneAndQueuedWorkIsDropped)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(leaveWhileThePoolWorks(), testing::ExitedWithCode(0), "^running work finished\napplication gone\n$");
}
