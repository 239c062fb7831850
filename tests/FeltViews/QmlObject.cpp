/*
 * Makes a QML item from source text in its own engine, and keeps the component's error text when
 * no item results.
 */
#include "QmlObject.h"

#include <QQmlComponent>
#include <QtQml/qqmlextensionplugin.h>

// Brings the statically linked plugin in, so that the import written below can be resolved.
Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

QmlObject::QmlObject(const QString &body, const QVariantMap &properties)
{
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&m_engine);
    component.setData((QStringLiteral("import QtQuick\nimport Kobalin.UI\n") + body).toUtf8(), QUrl());
    m_item.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
    if (!m_item)
        m_errors = component.errorString();
}
