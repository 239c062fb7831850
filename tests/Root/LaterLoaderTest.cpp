#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

namespace {

QStringList errors;
QtMessageHandler previous = nullptr;

void keepErrors(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg)
        errors << message;
    previous(type, context, message);
}

// A LaterLoader wanted from the start, loading `source`.
struct Loading {
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> loader;

    explicit Loading(const QUrl &source)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral("import QtQuick\nimport Kobalin.UI\nLaterLoader { wanted: true }"),
                          QUrl(QStringLiteral("qrc:/LaterLoaderTest.qml")));
        loader.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties({{QStringLiteral("source"), source}})));
        if (!loader)
            ADD_FAILURE() << component.errorString().toStdString();
    }

    QObject *item() const { return loader->property("item").value<QObject *>(); }
};

// Whether a QML type's object derives from the file's type `name`.
bool derives(const QObject *object, const char *name)
{
    const QByteArray prefix = QByteArray(name) + "_QMLTYPE_";
    for (const QMetaObject *type = object->metaObject(); type; type = type->superClass())
        if (QByteArray(type->className()).startsWith(prefix))
            return true;
    return false;
}

} // namespace

// The files the root views and chrome load later load as the type they are read as; a file that
// is gone, or names a type the module no longer has, is reported by its name.
TEST(LaterLoader, LoadsItsFileOrReportsIt)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("BrokenScreens.qml"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport Kobalin.UI\nLaterScreens { pick: NoSuchScreen {} }\n");
    file.close();

    struct Row {
        QUrl source;
        const char *type; // the base it loads as, or nullptr when it must fail
    };
    const Row rows[] = {
        {QUrl(QStringLiteral("qrc:/Kobalin/UI/DesktopLaterScreens.qml")), "LaterScreens"},
        {QUrl(QStringLiteral("qrc:/Kobalin/UI/DesktopPickScreen.qml")), "LaterScreens"},
        {QUrl(QStringLiteral("qrc:/Kobalin/UI/PhoneLaterScreens.qml")), "LaterScreens"},
        {QUrl(QStringLiteral("qrc:/Kobalin/UI/ChromeLaterSheets.qml")), "LaterSheets"},
        {QUrl(QStringLiteral("qrc:/Kobalin/UI/NoSuchScreens.qml")), nullptr},
        {QUrl::fromLocalFile(broken), nullptr},
    };
    previous = qInstallMessageHandler(keepErrors);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.source.toString().toStdString());
        errors.clear();
        Loading loading(row.source);
        if (row.type) {
            ASSERT_NE(loading.item(), nullptr);
            EXPECT_TRUE(derives(loading.item(), row.type));
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        } else {
            EXPECT_EQ(loading.item(), nullptr);
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.front().contains(row.source.fileName())) << errors.front().toStdString();
        }
    }
    qInstallMessageHandler(previous);
}
