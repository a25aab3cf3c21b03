// The main of the view suite: GoogleTest inside a QGuiApplication on the offscreen platform, so
// that QML views can be created, laid out and rendered without a display.
#include "platform/LoopbackProbe.h"
#include "shell/harness/ViewHarness.h"

#include <QtGui/QGuiApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    viewtest::prepareOffscreenApplication();
    QGuiApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    // A gateway another program runs on this machine must not answer for a test's fakes.
    platform::LoopbackProbe::setEnabled(false);
    return RUN_ALL_TESTS();
}
