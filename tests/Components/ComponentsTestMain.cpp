/*
 * Runs the QML component tests with the app's fonts, its QML module and an accessibility probe in
 * place. Qt Quick Test calls the slots of the setup object: the first prepares the application,
 * the second prepares an engine before its test file is loaded. Test files then import the probe
 * and compare what it returns, either as nested maps or as a flat list of strings.
 */
#include "Theme/Fonts.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

namespace {

// What a screen reader is told about an item: its role, name and selected state, and the same for everything it
// announces below it. Exposed to the tests as the singleton A11y.
class A11y : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QVariantMap describe(QQuickItem *item) const
    {
        // A null item or one without an accessible interface gives an empty map. The interface
        // belongs to Qt's accessibility cache, so it must not be deleted here.
        QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        if (!iface)
            return {};
        return describe(iface);
    }

    // Everything the window announces, depth first, as "Role:name" strings.
    Q_INVOKABLE QStringList announced(QQuickItem *item) const
    {
        QStringList out;
        // The item itself is left out of the list, as the walk adds only what lies below it.
        if (QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr)
            collect(iface, out);
        return out;
    }

private:
    static QVariantMap describe(QAccessibleInterface *iface)
    {
        QVariantList children;
        for (int i = 0; i < iface->childCount(); ++i) {
            if (QAccessibleInterface *child = iface->child(i))
                children.append(describe(child));
        }
        // Role and selected are converted to a plain int and bool so that QML can compare them
        // directly.
        return {{QStringLiteral("role"), int(iface->role())},
                {QStringLiteral("name"), iface->text(QAccessible::Name)},
                {QStringLiteral("selected"), bool(iface->state().selected)},
                {QStringLiteral("children"), children}};
    }

    static void collect(QAccessibleInterface *iface, QStringList &out)
    {
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *child = iface->child(i);
            if (!child)
                continue;
            // A parent is added before its own children, so the list keeps the order of the tree.
            out.append(roleName(child->role()) + QLatin1Char(':') + child->text(QAccessible::Name));
            collect(child, out);
        }
    }

    static QString roleName(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::Button: return QStringLiteral("Button");
        case QAccessible::Heading: return QStringLiteral("Heading");
        case QAccessible::StaticText: return QStringLiteral("StaticText");
        case QAccessible::Graphic: return QStringLiteral("Graphic");
        // Other roles appear as their number, so an unexpected one still shows up in a failed
        // comparison.
        default: return QString::number(int(role));
        }
    }
};

} // namespace

// Qt Quick Test finds these slots by name through the meta-object, so renaming one would silently
// stop it from being called.
class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        kbl::Fonts::registerFonts();
        // Turns accessibility on even though no assistive tool is connected.
        QAccessible::setActive(true);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // The engine that asks for the singleton owns the object the factory returns, so each
        // engine needs a new one.
        qmlRegisterSingletonType<A11y>("Kobalin.Testing", 1, 0, "A11y",
                                       [](QQmlEngine *, QJSEngine *) -> QObject * { return new A11y; });
    }
};

QUICK_TEST_MAIN_WITH_SETUP(components_quick_test, Setup)

#include "ComponentsTestMain.moc"
