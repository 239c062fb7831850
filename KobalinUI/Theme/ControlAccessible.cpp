/*
 * Presents Qt Quick items that set accessibleControl to assistive technology. A factory wraps such
 * an item, and the wrapper answers from two sources: name, role and check state come from the
 * attached Accessible object, while geometry, visibility and enabling come from the item. Nothing
 * is stored, so each query reads current values. Actions go the other way, from the client through
 * the wrapper to the item or its attached object.
 */
#include "Theme/ControlAccessible.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace kbl {

namespace {

QAccessibleInterface *controlFactory(const QString &, QObject *object)
{
    // A null result passes the object on to the other installed factories; an item without the
    // property reads as false and takes that path too.
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !item->property("accessibleControl").toBool())
        return nullptr;
    return new ControlAccessible(item);
}

} // namespace

ControlAccessible::ControlAccessible(QQuickItem *item) : QAccessibleObject(item)
{
    // The lambda captures the item alone and has it as context, so the connection never touches
    // this wrapper and ends with the item.
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
        if (!QAccessible::isActive())
            return;
        // The bits name what changed, not the new values. Focusable is among them because state()
        // clears it on a disabled item.
        QAccessible::State changed;
        changed.disabled = true;
        changed.focusable = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
    });
}

QQuickItem *ControlAccessible::item() const { return static_cast<QQuickItem *>(object()); }

QObject *ControlAccessible::attached() const
{
    // The attached object is a child of the item; its class is private to Qt Quick, hence the
    // match by class name.
    const QObjectList &children = item()->children();
    for (QObject *child : children)
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    return nullptr;
}

QWindow *ControlAccessible::window() const { return item()->window(); }

QAccessibleInterface *ControlAccessible::parent() const
{
    // The nearest ancestor that is announced; the window above its content item.
    QQuickWindow *window = item()->window();
    for (QQuickItem *ancestor = item()->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (window && ancestor == window->contentItem())
            return QAccessible::queryAccessibleInterface(window);
        if (QAccessibleInterface *announced = QAccessible::queryAccessibleInterface(ancestor))
            return announced;
    }
    return nullptr;
}

QRect ControlAccessible::rect() const
{
    const QQuickItem *control = item();
    if (!control->window() || !control->isVisible() || qFuzzyIsNull(control->opacity()))
        return {};
    return QRect(control->mapToGlobal(QPointF(0, 0)).toPoint(), QSize(int(control->width()), int(control->height())));
}

QString ControlAccessible::text(QAccessible::Text t) const
{
    const QObject *properties = attached();
    if (!properties)
        return {};
    switch (t) {
    case QAccessible::Name:
        return properties->property("name").toString();
    case QAccessible::Description:
        return properties->property("description").toString();
    default:
        return {};
    }
}

QAccessible::Role ControlAccessible::role() const
{
    const QObject *properties = attached();
    // A missing attached object and an unset role both give NoRole, which becomes Client.
    const int role = properties ? properties->property("role").toInt() : QAccessible::NoRole;
    return role == QAccessible::NoRole ? QAccessible::Client : QAccessible::Role(role);
}

QAccessible::State ControlAccessible::state() const
{
    QAccessible::State state;
    if (const QObject *p = attached()) {
        state.checkable = p->property("checkable").toBool();
        state.checked = p->property("checked").toBool();
        state.selectable = p->property("selectable").toBool();
        state.selected = p->property("selected").toBool();
        state.pressed = p->property("pressed").toBool();
        state.focusable = p->property("focusable").toBool();
        state.focused = p->property("focused").toBool();
        state.defaultButton = p->property("defaultButton").toBool();
    }
    const QQuickItem *control = item();
    const QWindow *shownIn = control->window();
    if (!shownIn || !shownIn->isVisible() || !control->isVisible() || qFuzzyIsNull(control->opacity()))
        state.invisible = true;
    if (control->activeFocusOnTab())
        state.focusable = true;
    if (control->hasActiveFocus())
        state.focused = true;
    // Must stay last: an item with activeFocusOnTab has just been made focusable, and disabling
    // has to override that.
    if (!control->isEnabled()) {
        state.disabled = true;
        state.focusable = false;
    }
    return state;
}

void *ControlAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must come before the conversion to void *, since the action base may lie at another
    // address within the object.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return QAccessibleObject::interface_cast(type);
}

QStringList ControlAccessible::actionNames() const
{
    QStringList names;
    switch (role()) {
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
        names << toggleAction() << pressAction();
        break;
    default:
        names << pressAction();
        break;
    }
    // A disabled control is not focusable, so it offers no focus action.
    if (state().focusable)
        names << setFocusAction();
    return names;
}

void ControlAccessible::doAction(const QString &actionName)
{
    if (!item()->isEnabled())
        return;
    // Focus needs only the item, so it works without an attached object.
    if (actionName == setFocusAction()) {
        item()->forceActiveFocus();
        return;
    }
    QObject *properties = attached();
    if (!properties)
        return;
    // Invoking these by name emits the attached object's signals, which run the QML handlers.
    if (actionName == pressAction())
        QMetaObject::invokeMethod(properties, "pressAction");
    else if (actionName == toggleAction())
        QMetaObject::invokeMethod(properties, "toggleAction");
}

void installControlAccessibility()
{
    // The static initialiser runs once, so repeated calls install one factory.
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace kbl
