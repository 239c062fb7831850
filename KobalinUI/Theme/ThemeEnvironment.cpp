/*
 * Combines the chosen look with the desktop's appearance and hands the pair to views as one
 * AppTheme value. The theme is not cached: it is built from the stored kind and the watcher's
 * appearance at each read, and the signals only tell bindings to read again. A change to either
 * input must therefore emit currentChanged besides its own signal. The name and font calls forward
 * to free functions of the namespace.
 */
#include "Theme/ThemeEnvironment.h"

#include <QCoreApplication>
#include <QJSEngine>

namespace kbl {

ThemeEnvironment::ThemeEnvironment(AppearanceWatcher *appearance, QObject *parent)
    : QObject(parent), m_appearance(appearance)
{
    // The watcher's one signal feeds two properties, dark and current, and each needs its own
    // notification.
    connect(m_appearance, &AppearanceWatcher::appearanceChanged, this, [this] {
        emit darkChanged();
        emit currentChanged();
    });
    connect(m_appearance, &AppearanceWatcher::reduceMotionChanged, this, &ThemeEnvironment::reduceMotionChanged);
}

ThemeEnvironment *ThemeEnvironment::instance()
{
    static ThemeEnvironment *environment = [] {
        auto *watcher = new AppearanceWatcher(AppearanceOverrides::fromEnvironment(), QCoreApplication::instance());
        watcher->watchPortal();
        return new ThemeEnvironment(watcher, QCoreApplication::instance());
    }();
    return environment;
}

ThemeEnvironment *ThemeEnvironment::create(QQmlEngine *, QJSEngine *)
{
    ThemeEnvironment *environment = instance();
    // The static pointer in instance() must stay valid, so the QML engine may not delete the
    // object.
    QJSEngine::setObjectOwnership(environment, QJSEngine::CppOwnership);
    return environment;
}

void ThemeEnvironment::setKind(ThemeKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
    emit currentChanged();
}

QList<ThemeKind> ThemeEnvironment::kinds() const
{
    return {allThemeKinds.begin(), allThemeKinds.end()};
}

AppTheme ThemeEnvironment::make(ThemeKind kind) const
{
    return AppTheme(kind, m_appearance->appearance());
}

AppTheme ThemeEnvironment::make(ThemeKind kind, bool dark) const
{
    return AppTheme(kind, dark ? Appearance::Dark : Appearance::Light);
}

QString ThemeEnvironment::rawValue(ThemeKind kind) const
{
    // Without kbl:: the name would find this member and call itself without end.
    return kbl::rawValue(kind);
}

QString ThemeEnvironment::title(ThemeKind kind) const
{
    return kbl::title(kind);
}

QFont ThemeEnvironment::figtree(qreal size, FigtreeWeight weight, TextStyle style, bool monospacedDigits) const
{
    return kbl::figtree(size, weight, style).withTabularDigits(monospacedDigits).toQFont();
}

QFont ThemeEnvironment::figtreeFixed(qreal size, FigtreeWeight weight, bool monospacedDigits) const
{
    return kbl::figtreeFixed(size, weight).withTabularDigits(monospacedDigits).toQFont();
}

QFont ThemeEnvironment::textRole(TextRole role) const
{
    return kbl::textRole(role).toQFont();
}

} // namespace kbl
