#pragma once

// The root views place screens and parts by type name, so each one appears as soon as its type is
// part of a loaded module; until then its place stays empty. As the QML singleton Slots:
// Loader { sourceComponent: Slots.component("ConvertingScreen") }.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kbl {

class ScreenSlots final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Slots)
    QML_SINGLETON

public:
    explicit ScreenSlots(QQmlEngine *engine, QObject *parent = nullptr);
    static ScreenSlots *create(QQmlEngine *engine, QJSEngine *);

    // A component making the named type of `module` (Kobalin.UI when empty), or null when the
    // module has no such type. A type that exists but does not load reports its errors once.
    Q_INVOKABLE QQmlComponent *component(const QString &typeName, const QString &module = QString());
    Q_INVOKABLE bool has(const QString &typeName, const QString &module = QString());

private:
    QQmlEngine *m_engine;
    QHash<QString, QPointer<QQmlComponent>> m_components; // null entries: no such type
};

} // namespace kbl
