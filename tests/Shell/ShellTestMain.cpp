#include <QGuiApplication>
#include <gmock/gmock.h>

// A GUI application (the shell watches windows) on the offscreen platform.
int main(int argc, char **argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
