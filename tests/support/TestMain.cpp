// The main of every test executable: GoogleTest inside a QCoreApplication, so that Qt's event
// loop, settings and application paths behave as in the application.
#include "platform/LoopbackProbe.h"

#include <QtCore/QCoreApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    // A gateway another program runs on this machine must not answer for a test's fakes.
    platform::LoopbackProbe::setEnabled(false);
    return RUN_ALL_TESTS();
}
