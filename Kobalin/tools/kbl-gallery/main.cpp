// kbl-gallery OUT_DIR [--look minimal|funky] [--dark] [--scale N]
// Renders every component's cases headless (offscreen platform, software renderer).

#include "Gallery.h"
#include "Theme/Fonts.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    const std::optional<kbl::gallery::Options> options = kbl::gallery::Options::parse(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "kbl-gallery: %s\n%s\n", qPrintable(error), kbl::gallery::usage);
        return 2;
    }
    // Headless and the same everywhere: the offscreen platform and the software renderer.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QSG_RENDER_LOOP", "basic");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(options->scale));
    QGuiApplication app(argc, argv);
    kbl::Fonts::registerFonts();
    return kbl::gallery::run(*options);
}
