// The model as QML sees it: the singleton is the instance C++ built, its properties bind, QML
// engines never take it over, and its enumerations are named without it.

#include "ModelRig.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>

// Pulls the statically linked QML module into this program and registers it. Without this
// reference the linker may drop the plugin, and `import Kobalin.UI` would find no module.
Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

using namespace kbl;
using namespace kbl::testing;

namespace {

// The properties are bindings, so they follow the model through its notify signals without being
// read again by hand. The two functions are the way back: they write to the model from QML.
const QByteArray screen = R"(
import QtQml
import Kobalin.UI
QtObject {
    property var model: AppModel
    property bool converting: AppModel.route === AppModelEnums.Route.Converting
    property bool finished: AppModel.phase === AppModelEnums.Phase.Finished
    property bool funky: AppModel.theme === ThemeKind.Funky
    property int total: AppModel.total
    function explain(id) { AppModel.whyItem = id }
    function goHome() { AppModel.route = AppModelEnums.Route.Home }
}
)";

// The caller owns the object and must destroy it before the engine, which holds since each caller
// declares the engine first. EXPECT_TRUE does not stop the test, so a component that fails to load
// comes back as null and the callers assert on the result.
std::unique_ptr<QObject> make(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(screen, QUrl(QStringLiteral("qrc:/test/Screen.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

} // namespace

TEST(AppModelQml, TheSingletonIsTheSharedInstanceWithItsEnumerations)
{
    ModelRig rig;
    // Done before an engine exists, because the first binding on AppModel already asks for the
    // instance.
    AppModel::setShared(rig.model.get());
    {
        // This engine ends with the block while the rig still holds the model. The second engine
        // below then finds the same pointer, which it could not if the first had taken ownership.
        QQmlEngine engine;
        auto object = make(engine);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->property("model").value<QObject *>(), rig.model.get());
        EXPECT_FALSE(object->property("converting").toBool());
        EXPECT_FALSE(object->property("funky").toBool());

        rig.model->assignTheme(ThemeKind::Funky);
        // The route stays on Converting when the engine's phase reaches finished, so both flags
        // are true together.
        rig.runBatch({video(QStringLiteral("a.mov"), 300'000'000)});
        EXPECT_TRUE(object->property("converting").toBool());
        EXPECT_TRUE(object->property("finished").toBool());
        EXPECT_TRUE(object->property("funky").toBool());
        EXPECT_EQ(object->property("total").toInt(), 1);

        const QString id = rig.engine.items().first().id;
        // An untyped parameter of a QML function is a QVariant to the meta-object system, so the
        // id has to be passed as one for the call to match.
        QMetaObject::invokeMethod(object.get(), "explain", Q_ARG(QVariant, id));
        ASSERT_TRUE(rig.model->whyItem());
        EXPECT_EQ(rig.model->whyItem()->id, id);
        QMetaObject::invokeMethod(object.get(), "goHome");
        EXPECT_EQ(rig.model->route(), AppModel::Route::Home);
    }
    // Each engine answers with the same instance, and none deletes it.
    QQmlEngine second;
    auto again = make(second);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->property("model").value<QObject *>(), rig.model.get());
    // The rig deletes the model on leaving the test, so the shared pointer is cleared first. The
    // next test also relies on none being shared.
    AppModel::setShared(nullptr);
}

// Naming an enumeration needs no app model: with none shared, the keys still read as their values
// and nothing is printed.
TEST(AppModelQml, TheEnumerationsAreNamedWithoutAModel)
{
    // A message handler is a plain function pointer, so the lambda can't capture. A static list
    // can be reached without capturing, but it outlives the test and is therefore emptied at the
    // start of each run.
    static QStringList printed;
    printed.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { printed.append(message); });
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQml
import Kobalin.UI
QtObject {
    property int pick: AppModelEnums.Route.Pick
    property int scanned: AppModelEnums.ScanState.Done
    property int limited: AppModelEnums.Access.Limited
    property int finished: AppModelEnums.Phase.Finished
    property int resting: AppModelEnums.Pause.Resting
}
)",
                      QUrl(QStringLiteral("qrc:/test/Enums.qml")));
    std::unique_ptr<QObject> object(component.create());
    // Put back before the assertion, since a failing ASSERT returns at once and would leave the
    // handler installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("pick").toInt(), int(AppModel::Route::Pick));
    EXPECT_EQ(object->property("scanned").toInt(), int(AppModel::ScanState::Done));
    EXPECT_EQ(object->property("limited").toInt(), int(AppModel::Access::Limited));
    EXPECT_EQ(object->property("finished").toInt(), int(AppModel::Phase::Finished));
    EXPECT_EQ(object->property("resting").toInt(), int(AppModel::Pause::Resting));
    EXPECT_EQ(printed, QStringList());
}

// The test has its own main because the QML engines need an application object. It is created
// before the tests run and outlives them all. InitGoogleMock also sets up GoogleTest and takes its
// own flags out of argv before Qt sees the rest.
int main(int argc, char **argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
