#include <QApplication>
#include <gmock/gmock.h>

// Every test executable runs with a QApplication so that queued calls, timers and
// widgets behave as in the app. Tests run headless (offscreen) unless told otherwise.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
