// Qt Quick Test of the root views and chrome over a real app model on the demonstration library, with
// accessibility on and the probe A11y.

#include "AccessibilityProbe.h"
#include "AppModel/AppModel.h"
#include "Demo/DemoLibrary.h"
#include "Demo/DemoProcessor.h"
#include "Settings/SettingsStore.h"
#include "Theme/ControlAccessible.h"
#include "Theme/Fonts.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

// Refers to the statically linked plugin of the QML module, so the linker keeps it and the QML
// files can import Kobalin.UI.
Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

namespace {

// The members are built in this order and destroyed in reverse, and later ones hold pointers to
// earlier ones: the engine to router, store and processor, the model to router, engine and
// settings. Moving a member above one it uses would break that.
struct Wiring {
    QTemporaryDir dir;
    kbl::DemoLibrary library{false, nullptr, dir.filePath(QStringLiteral("work"))};
    kbl::LibraryRouter router{{&library}};
    kbl::QueueStore store{dir.filePath(QStringLiteral("state"))};
    kbl::DemoProcessor processor{0.05};
    kbl::ConversionEngine engine{&router, &store, &processor,
                                 [] { return kbl::DeviceConditions{kbl::DeviceConditions::Thermal::nominal, std::nullopt, true}; }};
    kbl::settings::MemorySettings defaults;
    kbl::AppModel model{kbl::PlatformCopy::desktop(), &router, &engine, kbl::LibraryAccess::full, &defaults,
                        [this] { return QList<kbl::MediaLibrary *>{&library}; },
                        [] { return kbl::StorageFigures{128'000'000'000, 24'000'000'000}; }};
};

} // namespace

class Setup : public QObject {
    Q_OBJECT
public slots:
    // Runs once the application object exists, which font registration needs.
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
        // The model is shared as soon as it is built, so the QML loaded later finds it.
        m_wiring = std::make_unique<Wiring>();
        kbl::AppModel::setShared(&m_wiring->model);
    }
    void cleanupTestCase()
    {
        // Stops the engine while everything it points to is alive, then withdraws the shared model
        // before m_wiring destroys it.
        m_wiring->engine.stopForQuit();
        kbl::AppModel::setShared(nullptr);
    }

private:
    std::unique_ptr<Wiring> m_wiring;
};

QUICK_TEST_MAIN_WITH_SETUP(root_quick_test, Setup)

#include "RootQuickTestMain.moc"
