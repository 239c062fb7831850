/*
 * Turns a type name into a QML component by compiling a tiny document that imports the module and
 * makes the type, then keeps the outcome under module and name, failures included, so repeated
 * requests skip the compiling.
 */
#include "Root/ScreenSlots.h"

#include <QQmlEngine>

namespace kbl {

ScreenSlots::ScreenSlots(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine) {}

ScreenSlots *ScreenSlots::create(QQmlEngine *engine, QJSEngine *)
{
    return new ScreenSlots(engine); // the engine owns it
}

QQmlComponent *ScreenSlots::component(const QString &typeName, const QString &module)
{
    const QString uri = module.isEmpty() ? QStringLiteral("Kobalin.UI") : module;
    const QString key = uri + QLatin1Char(' ') + typeName;
    const auto found = m_components.constFind(key);
    if (found != m_components.cend())
        return found->data();

    // Parented to this object, so the QML engine does not garbage-collect a component handed to
    // QML.
    auto *component = new QQmlComponent(m_engine, this);
    const QString source = QStringLiteral("import QtQuick\nimport %1\n%2 {}\n").arg(uri, typeName);
    component->setData(source.toUtf8(), QUrl(QStringLiteral("qrc:/kobalin-slot/%1.qml").arg(typeName)));
    if (component->isError()) {
        const QList<QQmlError> errors = component->errors();
        const bool missing = std::any_of(errors.cbegin(), errors.cend(), [](const QQmlError &e) {
            return e.description().contains(QLatin1String("is not a type"))
                || e.description().contains(QLatin1String("is not installed"));
        });
        // A type that is not there is an expected answer and stays quiet; other errors are logged.
        if (!missing)
            for (const QQmlError &error : errors)
                qWarning().noquote() << error.toString();
        delete component;
        component = nullptr;
    }
    // Null is stored too, so a failed name logs its errors only once.
    m_components.insert(key, component);
    return component;
}

bool ScreenSlots::has(const QString &typeName, const QString &module) { return component(typeName, module) != nullptr; }

} // namespace kbl
