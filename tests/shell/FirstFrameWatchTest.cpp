// The watch that starts the start-up sequence after the window's first frame: it says so once, on
// the main thread, after a shown window's first frame, and a window that shows no frame still
// hears it after the fallback.
#include "shell/FirstFrameWatch.h"
#include "support/MainThreadWait.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

namespace {

TEST(FirstFrameWatch, SaysOnceThatAShownWindowHasDrawnItsFirstFrame)
{
    QQuickWindow window;
    window.resize(200, 100);
    FirstFrameWatch watch;
    watch.setFallbackMs(600000); // only the frame can end the wait
    int heard = 0;
    QObject::connect(&watch, &FirstFrameWatch::shownChanged, &watch, [&] {
        EXPECT_EQ(QThread::currentThread(), watch.thread());
        ++heard;
    });
    watch.setWindow(&window);
    EXPECT_FALSE(watch.isShown());
    window.show();
    ASSERT_TRUE(MainThreadWait::until([&] { return watch.isShown(); }));
    window.update();
    window.grabWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);
}

TEST(FirstFrameWatch, AWindowThatShowsNoFrameIsHeardAfterTheFallback)
{
    QQuickWindow hidden;
    FirstFrameWatch watch;
    watch.setFallbackMs(50);
    watch.setWindow(&hidden);
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(MainThreadWait::until([&] { return watch.isShown(); }));
    EXPECT_GE(waited.elapsed(), 40);
}

TEST(FirstFrameWatch, WithoutAWindowItWaitsForNothing)
{
    FirstFrameWatch watch;
    watch.setFallbackMs(10);
    EXPECT_FALSE(MainThreadWait::until([&] { return watch.isShown(); }, 300));
}

} // namespace
