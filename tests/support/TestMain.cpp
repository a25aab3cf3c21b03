// The main of every test executable: GoogleTest inside a QCoreApplication, so that Qt's event
// loop, settings and application paths behave as in the application.
#include <QtCore/QCoreApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
