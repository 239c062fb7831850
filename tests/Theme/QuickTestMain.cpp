/*
 * Runs the Qt Quick tests with the UI plugin imported, registering fonts once the application
 * exists and giving each engine its import path.
 */
#include "Theme/Fonts.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { kbl::Fonts::registerFonts(); }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(theme_quick_test, Setup)

#include "QuickTestMain.moc"
