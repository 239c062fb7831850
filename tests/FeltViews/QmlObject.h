#pragma once

// A QML item made from source text that imports Kobalin.UI, with its own engine.
//
//   QmlObject mark("PickMark { size: 30 }", {{"picked", true}});
//   auto *button = mark.child<SewnButtonItem>("button");

#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

#include <memory>

class QmlObject {
public:
    explicit QmlObject(const QString &body, const QVariantMap &properties = {});

    QQuickItem *item() const { return m_item.get(); }
    // An object below the item by objectName, or null.
    template <typename T>
    T *child(const QString &name) const
    {
        return m_item ? m_item->findChild<T *>(name) : nullptr;
    }
    const QString &errors() const { return m_errors; }

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickItem> m_item;
    QString m_errors;
};
