// Qt Quick Test of the themed components, with accessibility on and the probe A11y.

#include "AccessibilityProbe.h"
#include "Theme/ControlAccessible.h"
#include "Theme/Fonts.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// The UI module's plugin is linked statically, so it must be imported here for QML to find its
// types.
Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    // Runs before the QML engine exists, so fonts and accessibility are in place when the first
    // control is created.
    void applicationAvailable()
    {
        kbl::Fonts::registerFonts();
        kbl::installControlAccessibility();
        QAccessible::setActive(true);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        kbl::testing::registerAccessibilityProbe();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(components_quick_test, Setup)

#include "ComponentsTestMain.moc"
