#include "support/FakeServices.h"

#include <QApplication>
#include <gmock/gmock.h>

// Every test executable runs with a QApplication so that queued calls, timers and
// widgets behave as in the app. Tests run headless (offscreen) unless told otherwise.
// Whatever asks for the system services (VelkLanguage, the argument-less VelkStore) gets
// fakes, never the user's own settings; a test may install its own before the first ask.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installSystemServices([] {
        static FakeServices fakes;
        return fakes.services();
    });
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
