#pragma once

// The three tactile confirmations. The desktop has no haptic engine, so each one only announces
// itself through performed(); light() does nothing at all.
//   selection(): a discrete choice (a toggle flipped, a look chosen, a video picked)
//   success():   a finished batch
// Callers on the main thread: Haptics::instance()->selection(), or Haptics.selection() in QML.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kbl {

class Haptics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum class Pattern { Alignment = 1, LevelChange = 2 };
    Q_ENUM(Pattern)

    // Not default-constructible, so that QML takes the process-wide one from create().
    explicit Haptics(QObject *parent) : QObject(parent) {}

    static Haptics *instance();
    static Haptics *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void selection();
    Q_INVOKABLE void success();
    Q_INVOKABLE void light();

signals:
    void performed(kbl::Haptics::Pattern pattern);
};

} // namespace kbl
