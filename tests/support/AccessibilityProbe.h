#pragma once

// What a screen reader is told about an item: its role, name, description and states, and the same
// for everything it announces below it. Exposed to Qt Quick Tests as the singleton A11y of the
// module Kobalin.Testing by registerAccessibilityProbe(); the test main turns accessibility on.

#include <QAccessible>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>

namespace kbl::testing {

class A11y : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QVariantMap describe(QQuickItem *item) const
    {
        QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        if (!iface)
            return {};
        return describe(iface);
    }

    // Asks the item's accessible element to press, as a screen reader does; false when it offers
    // no press.
    Q_INVOKABLE bool press(QQuickItem *item) const
    {
        QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            return false;
        actions->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }

    // Everything announced below an item, depth first, as "Role:name" strings; the item itself may
    // be one that is not announced.
    Q_INVOKABLE QStringList announced(QQuickItem *item) const
    {
        QStringList out;
        if (!item)
            return out;
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item)) {
            collect(iface, out);
            return out;
        }
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children) {
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(child)) {
                out.append(entry(iface));
                collect(iface, out);
            } else {
                out.append(announced(child));
            }
        }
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
        const QAccessible::State state = iface->state();
        return {{QStringLiteral("role"), int(iface->role())},
                {QStringLiteral("name"), iface->text(QAccessible::Name)},
                {QStringLiteral("description"), iface->text(QAccessible::Description)},
                {QStringLiteral("selected"), bool(state.selected)},
                {QStringLiteral("disabled"), bool(state.disabled)},
                {QStringLiteral("focusable"), bool(state.focusable)},
                {QStringLiteral("checkable"), bool(state.checkable)},
                {QStringLiteral("checked"), bool(state.checked)},
                {QStringLiteral("invisible"), bool(state.invisible)},
                {QStringLiteral("children"), children}};
    }

    static void collect(QAccessibleInterface *iface, QStringList &out)
    {
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *child = iface->child(i);
            if (!child)
                continue;
            out.append(entry(child));
            collect(child, out);
        }
    }

    static QString entry(QAccessibleInterface *iface)
    {
        return roleName(iface->role()) + QLatin1Char(':') + iface->text(QAccessible::Name);
    }

    static QString roleName(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::Button: return QStringLiteral("Button");
        case QAccessible::Heading: return QStringLiteral("Heading");
        case QAccessible::StaticText: return QStringLiteral("StaticText");
        case QAccessible::Graphic: return QStringLiteral("Graphic");
        default: return QString::number(int(role));
        }
    }
};

inline void registerAccessibilityProbe()
{
    qmlRegisterSingletonType<A11y>("Kobalin.Testing", 1, 0, "A11y",
                                   [](QQmlEngine *, QJSEngine *) -> QObject * { return new A11y; });
}

} // namespace kbl::testing
