/*
 * Hands C++ callers and the QML engine the same lazily created Haptics object, whose confirmations
 * amount to emitting performed() with a pattern.
 */
#include "Theme/Haptics.h"

#include <QCoreApplication>
#include <QJSEngine>

namespace kbl {

Haptics *Haptics::instance()
{
    static Haptics *haptics = new Haptics(QCoreApplication::instance());
    return haptics;
}

Haptics *Haptics::create(QQmlEngine *, QJSEngine *)
{
    Haptics *haptics = instance();
    // Without this the QML engine could take ownership of the shared object and delete it.
    QJSEngine::setObjectOwnership(haptics, QJSEngine::CppOwnership);
    return haptics;
}

void Haptics::selection()
{
    emit performed(Pattern::Alignment);
}

void Haptics::success()
{
    emit performed(Pattern::LevelChange);
}

void Haptics::light() {}

} // namespace kbl
