// The main of the real-window suite: an X server of its own first, then GoogleTest inside a
// QGuiApplication on that server's display.
#include "window/WindowTestMain.h"

#include "platform/LoopbackProbe.h"
#include "shell/harness/ViewHarness.h"
#include "tour/VirtualDisplay.h"

#include <QtGui/QGuiApplication>

#include <gmock/gmock.h>

#include <cstring>

namespace {

QString windowTestDisplayError;

} // namespace

QString WindowTestMain::displayError()
{
    return windowTestDisplayError;
}

int main(int argc, char **argv)
{
    // Listing the tests (as their discovery does) needs no server.
    bool listing = false;
    for (int index = 1; index < argc; ++index)
        listing = listing || std::strcmp(argv[index], "--gtest_list_tests") == 0;
    VirtualDisplay display;
    if (listing) {
        windowTestDisplayError = QStringLiteral("no X server while listing");
    } else if (display.start(&windowTestDisplayError)) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display.name().toLocal8Bit());
    } else if (windowTestDisplayError.isEmpty()) {
        windowTestDisplayError = QStringLiteral("the X server did not start");
    }
    viewtest::prepareOffscreenApplication();
    QGuiApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    // A gateway another program runs on this machine must not answer for a test's fakes.
    platform::LoopbackProbe::setEnabled(false);
    return RUN_ALL_TESTS();
}
