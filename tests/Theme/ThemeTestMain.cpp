#include "Theme/Fonts.h"

#include <QGuiApplication>
#include <gmock/gmock.h>

// A GUI application (fonts, palettes, painted items) with the bundle's faces registered, so text
// metrics do not depend on the machine's fonts.
int main(int argc, char **argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    QGuiApplication app(argc, argv);
    kbl::Fonts::registerFonts();
    return RUN_ALL_TESTS();
}
