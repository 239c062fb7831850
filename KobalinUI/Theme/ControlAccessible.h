#pragma once

// What Qt Quick 6.4 does not tell assistive technology: that an item is disabled. Its accessible
// items take their states from the Accessible properties alone, so a greyed, inert button is
// announced as enabled.
//
// A control whose QML type declares
//
//   readonly property bool accessibleControl: true
//
// is announced by ControlAccessible instead: one element without children, with the role, name,
// description and states of its Accessible properties, visible and focused as Qt Quick says, and
// disabled (not focusable) while the item is disabled; a change of `enabled` is announced as a
// state change. Its press and toggle actions emit the Accessible signals of the same name, unless
// the item is disabled.
//
// installControlAccessibility() once the application exists, before the first window shows.

#include <QAccessibleObject>

class QQuickItem;

namespace kbl {

class ControlAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit ControlAccessible(QQuickItem *item);

    QQuickItem *item() const;

    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QRect rect() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The item's Accessible attached object, when QML made one.
    QObject *attached() const;
};

void installControlAccessibility();

} // namespace kbl
