#include <QCoreApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    QCoreApplication app(argc, argv); // sets LC_ALL from the environment, as the application does
    return RUN_ALL_TESTS();
}
