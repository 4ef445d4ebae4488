#include "support/XSession.h"

#include <QApplication>
#include <cstdio>
#include <gmock/gmock.h>

// End-to-end tests run on a desktop of their own: the X session starts before the
// application object, which then talks to it through xcb. Listing the tests needs no
// desktop.
int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    XSession session;
    if (!session.isRunning()) {
        std::fprintf(stderr, "end-to-end: no X session: %s\n", qPrintable(session.error()));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    int code = 0;
    {
        QApplication app(argc, argv);
        XSession::current = &session;
        code = RUN_ALL_TESTS();
        XSession::current = nullptr;
    }
    return code;
}
