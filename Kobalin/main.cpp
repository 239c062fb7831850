// The desktop application: one window over the composition root.

#include "App/DesktopApp.h"
#include "App/QuitSignals.h"
#include "App/SingleInstance.h"
#include "Automation/DebugControl.h"
#include "Automation/WindowHost.h"
#include "Setup/DesktopSetup.h"
#include "Setup/LaunchArguments.h"
#include "Setup/LaunchOptions.h"
#include "Theme/ControlAccessible.h"
#include "Theme/Fonts.h"
#include "Theme/ThemeEnvironment.h"

#include <QDir>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// A statically linked QML plugin has to be referenced explicitly, or the linker may drop it and
// the QML engine would not find its types.
Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

namespace {

// Without a display, and with no platform chosen, the window has nowhere to go.
bool hasDisplay()
{
    // An unset variable and one set to nothing count alike. QT_QPA_PLATFORM=offscreen passes
    // without any display.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char **argv)
{
    using namespace kbl::shell;

    // Read before QGuiApplication strips the options it knows.
    const QStringList raw = kbl::launch::rawArguments(argc, argv);
    // Has to come before QGuiApplication, whose constructor aborts the process when no platform
    // plugin can start; this way the user gets a plain message and exit code 1.
    if (!hasDisplay()) {
        std::fputs("kobalin: there is no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n",
                   stderr);
        return 1;
    }

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Kobalin"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kobalin"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KBL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("kobalin"));
    // Closing the window during a batch leaves the batch running.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    const LaunchArguments arguments = LaunchArguments::read(raw, QDir::currentPath());
    // The claim is tied to the state folder, so the arguments must be read first. It is settled
    // before the setup and the shell are built, so a process that is turned away never gets as far
    // as creating them.
    SingleInstance instance(DesktopSetup::stateFolder(arguments));
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        break;
    // The first instance has been asked instead, so this process ends as a success; the two cases
    // below are failures and exit with 1.
    case SingleInstance::Claim::AskedFirst:
        return 0;
    case SingleInstance::Claim::Unreachable:
        std::fputs("kobalin: another Kobalin holds this state folder but does not answer\n", stderr);
        return 1;
    case SingleInstance::Claim::Refused:
        std::fputs(qPrintable(QStringLiteral("kobalin: %1\n").arg(instance.refusal())), stderr);
        return 1;
    }

    kbl::Fonts::registerFonts();
    kbl::installControlAccessibility();
    QuitSignals quitSignals;
    DesktopSetup setup(arguments, {});
    // Holds a pointer to `setup`, so it is declared after it and destroyed before it. The
    // automation host below depends on both and follows the same order.
    DesktopApp shell(&setup);
    QObject::connect(&instance, &SingleInstance::showRequested, &shell, &DesktopApp::showWindow);
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &shell, &DesktopApp::quit);
    if (!shell.load())
        return 1;
    // The automation channel, when -KBLControl names its control file.
    kbl::automation::WindowHost automation(setup.model(), {
        .setDarkAppearance =
            [](bool dark) {
                // Starts again from the environment on each call, so only the appearance is
                // replaced and the other overrides keep their environment values.
                kbl::AppearanceOverrides overrides = kbl::AppearanceOverrides::fromEnvironment();
                overrides.appearance = dark ? kbl::Appearance::Dark : kbl::Appearance::Light;
                kbl::ThemeEnvironment::instance()->appearanceWatcher()->setOverrides(overrides);
            },
        .quit = [&shell] { shell.quit(); },
    });
    // Gets the raw list rather than QCoreApplication::arguments(), from which Qt has already
    // removed its own options.
    kbl::automation::DebugControl::shared().start(raw, &automation);
    setup.requestFirstLaunch();
    return app.exec();
}
