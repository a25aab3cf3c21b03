// The main of the view suite: GoogleTest inside a QGuiApplication on the offscreen platform, so
// that QML views can be created, laid out and rendered without a display.
#include "shell/harness/ViewHarness.h"

#include <QtGui/QGuiApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    viewtest::prepareOffscreenApplication();
    QGuiApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
