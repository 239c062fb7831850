// The model as QML sees it: the singleton is the instance C++ built, its enumerations can be named,
// its properties bind, and QML engines never take it over.

#include "ModelRig.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>

// A statically linked QML plugin has to be referenced explicitly, or the linker may drop it and
// the import of Kobalin.UI fails.
Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

using namespace kbl;
using namespace kbl::testing;

namespace {

// The bindings read properties and enumerations, the functions write them, so one object covers
// both directions.
const QByteArray screen = R"(
import QtQml
import Kobalin.UI
QtObject {
    property var model: AppModel
    property bool converting: AppModel.route === AppModel.Route.Converting
    property bool finished: AppModel.phase === AppModel.Phase.Finished
    property bool funky: AppModel.theme === ThemeKind.Funky
    property int total: AppModel.total
    function explain(id) { AppModel.whyItem = id }
    function goHome() { AppModel.route = AppModel.Route.Home }
}
)";

// Returns null and records a failure when the QML does not compile, so callers assert the result.
// The object must not outlive `engine`.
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
    // Set before an engine exists, because creating the QML object already resolves the singleton.
    AppModel::setShared(rig.model.get());
    {
        QQmlEngine engine;
        auto object = make(engine);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->property("model").value<QObject *>(), rig.model.get());
        EXPECT_FALSE(object->property("converting").toBool());
        EXPECT_FALSE(object->property("funky").toBool());

        rig.model->assignTheme(ThemeKind::Funky);
        rig.runBatch({video(QStringLiteral("a.mov"), 300'000'000)});
        // The route stays on Converting after the batch ends, so both flags hold together.
        EXPECT_TRUE(object->property("converting").toBool());
        EXPECT_TRUE(object->property("finished").toBool());
        EXPECT_TRUE(object->property("funky").toBool());
        EXPECT_EQ(object->property("total").toInt(), 1);

        const QString id = rig.engine.items().first().id;
        // Untyped parameters of a QML function are passed as QVariant, so the argument has to be
        // wrapped.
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
    // The model dies with the rig, so the shared pointer is cleared first.
    AppModel::setShared(nullptr);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    // QML engines need an application object, hence a main() of its own here.
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
