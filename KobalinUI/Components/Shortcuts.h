#pragma once

// Shortcuts as the desktop writes them, for labels next to what they trigger:
//
//   Shortcuts.text(action.shortcut)   // "Ctrl+O"   (QML)

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class Shortcuts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // From what an Action's shortcut holds: a key sequence, its text ("Ctrl+,") or a standard key
    // (its first binding on this desktop). Empty for none.
    Q_INVOKABLE static QString text(const QVariant &shortcut);
};

} // namespace kbl
