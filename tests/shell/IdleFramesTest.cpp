// The window draws only what changes: a screen left alone draws no frame at all, a waiting row
// draws at its indicator's pace (a few steps a second, not the display's sixty), and an indicator in
// a screen not shown draws nothing. Frames are counted as the window swaps them, over quiet
// stretches whose length only bounds how long a test waits.
#include "chat/ChatController.h"
#include "core/ApplicationCore.h"
#include "shell/CursorBlinkTimeout.h"
#include "shell/MainWindowFixture.h"
#include "support/MainThreadWait.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

namespace {

using Screen = InstallerViewModel::Screen;

class IdleFrames : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_NE(window, nullptr);
        skipToDashboard();
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [this] { ++frames; });
        window->resize(1280, 820);
        window->show();
        ASSERT_TRUE(MainThreadWait::until([this] { return frames > 0; }, 30000)) << "the window drew no frame";
    }

    // Whether a stretch of `quietMilliseconds` without a frame comes within `limitMilliseconds`:
    // a screen that draws on its own, however slowly the machine runs, never gives one.
    bool becomesQuiet(int quietMilliseconds = 1500, int limitMilliseconds = 30000)
    {
        QElapsedTimer sinceFrame;
        sinceFrame.start();
        int seen = frames;
        return MainThreadWait::until(
            [&] {
                if (frames != seen) {
                    seen = frames;
                    sinceFrame.restart();
                }
                return sinceFrame.elapsed() >= quietMilliseconds;
            },
            limitMilliseconds);
    }

    // The frames drawn while the event loop runs for `milliseconds`.
    int framesOver(int milliseconds)
    {
        const int before = frames;
        QTest::qWait(milliseconds);
        return frames - before;
    }

    void show(Screen screen)
    {
        state->core()->setScreen(screen);
        ASSERT_TRUE(MainThreadWait::until([&] { return window->contentItem()->findChild<QQuickItem *>(); }));
    }

    int frames = 0;
};

} // namespace

TEST_F(IdleFrames, AScreenLeftAloneDrawsNothing)
{
    for (const Screen screen : {Screen::Home, Screen::Chat, Screen::Home}) {
        SCOPED_TRACE(static_cast<int>(screen));
        show(screen);
        // The composer keeps no focus here: its cursor's blink is a change the user sees.
        window->contentItem()->forceActiveFocus();
        EXPECT_TRUE(becomesQuiet());
        EXPECT_EQ(framesOver(1500), 0);
    }
    // The count sees a frame that is asked for.
    window->contentItem()->update();
    EXPECT_TRUE(MainThreadWait::until([&] { return frames > 0; }));
}

// While a turn runs the "thinking" row steps its indicator a few times a second, each step a small
// frame; a running animation would draw at the display's rate. On another screen it draws nothing.
TEST_F(IdleFrames, TheThinkingRowDrawsAtItsIndicatorsPaceAndOnlyWhenShown)
{
    show(Screen::Chat);
    window->contentItem()->forceActiveFocus();
    ASSERT_TRUE(becomesQuiet());
    state->chat()->setChatIsSending(true);
    const QQuickItem *row = viewtest::findItem(window->contentItem(), QStringLiteral("thinkingRow"));
    ASSERT_TRUE(row && row->isVisible());
    const int drawn = framesOver(2000);
    EXPECT_GT(drawn, 0);
    // Eight steps a second at most, and a frame or two for the row's arrival.
    EXPECT_LE(drawn, 2 * 8 + 3);

    show(Screen::Home);
    EXPECT_TRUE(becomesQuiet());
    EXPECT_EQ(framesOver(1500), 0);
    state->chat()->setChatIsSending(false);
}

// With the keyboard in the composer, its cursor's blink is the one change: a frame for each time
// the cursor shows or hides, never more.
TEST_F(IdleFrames, TheComposersCursorDrawsOnlyItsBlink)
{
    show(Screen::Chat);
    window->contentItem()->forceActiveFocus();
    ASSERT_TRUE(becomesQuiet());
    QQuickItem *area = viewtest::findShownItem(window->contentItem(), QStringLiteral("promptTextArea"));
    ASSERT_NE(area, nullptr);
    area->forceActiveFocus();
    ASSERT_TRUE(area->hasActiveFocus());
    // The cursor shows and hides once each in a flash time.
    const int flash = std::max(100, QGuiApplication::styleHints()->cursorFlashTime());
    EXPECT_LE(framesOver(3000), 2 * 3000 / flash + 2);
}

// Left alone with the keyboard in the composer, the cursor stops blinking, shown, and the window
// draws nothing more; a key brings the blink back, and the application's flash time is its own
// again once the timeout is gone.
TEST_F(IdleFrames, TheComposersCursorRestsWhenNothingIsTyped)
{
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    ASSERT_GT(flashTime, 0) << "this platform's cursor does not blink";
    show(Screen::Chat);
    QQuickItem *area = viewtest::findShownItem(window->contentItem(), QStringLiteral("promptTextArea"));
    ASSERT_NE(area, nullptr);
    {
        const CursorBlinkTimeout timeout(std::chrono::milliseconds(1000));
        area->forceActiveFocus();
        ASSERT_TRUE(area->hasActiveFocus());
        EXPECT_TRUE(becomesQuiet(3 * flashTime));
        EXPECT_FALSE(timeout.blinks());
        EXPECT_EQ(framesOver(2 * flashTime), 0);

        QTest::keyClick(window.get(), Qt::Key_Right);
        EXPECT_TRUE(timeout.blinks());
        EXPECT_GT(framesOver(2 * flashTime), 0);
    }
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), flashTime);
}
