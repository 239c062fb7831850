#pragma once

// Follows the desktop's light/dark appearance and its reduce-motion wish.
//
// Appearance: KBL_APPEARANCE=dark|light wins; else the portal's org.freedesktop.appearance
// color-scheme (1 dark, 2 light; 0 means no preference); else the lightness of the application
// palette's window colour. Reduce motion: KBL_REDUCE_MOTION=1|0 wins; else the inverse of GNOME's
// org.gnome.desktop.interface enable-animations read through the portal; else off.

#include "Theme/Palette.h"

#include <QColor>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace kbl {

struct AppearanceOverrides {
    std::optional<Appearance> appearance;
    std::optional<bool> reduceMotion;

    // From KBL_APPEARANCE and KBL_REDUCE_MOTION; unknown values are ignored.
    static AppearanceOverrides fromEnvironment();
};

// portalScheme: the color-scheme value as read (absent when the portal gave none).
Appearance resolveAppearance(const AppearanceOverrides &overrides, std::optional<uint> portalScheme,
                             const QColor &paletteWindow);
bool resolveReduceMotion(const AppearanceOverrides &overrides, std::optional<bool> enableAnimations);
// The portal answers with a variant inside a variant; unwraps every level.
QVariant unwrapPortalValue(const QVariant &value);

class AppearanceWatcher : public QObject {
    Q_OBJECT
public:
    explicit AppearanceWatcher(AppearanceOverrides overrides, QObject *parent = nullptr);

    // Asks the portal on the session bus and listens for its changes; no bus, no portal: nothing.
    void watchPortal();

    Appearance appearance() const { return m_appearance; }
    bool reduceMotion() const { return m_reduceMotion; }

    // Replaces the overrides (a tool that renders both appearances switches them).
    void setOverrides(const AppearanceOverrides &overrides);

    // The portal's values as they arrive (also the seam for tests).
    void setPortalColorScheme(std::optional<uint> scheme);
    void setPortalEnableAnimations(std::optional<bool> enabled);

signals:
    void appearanceChanged();
    void reduceMotionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // SettingChanged(namespace, key, value); a message slot, since QtDBus cannot match a
    // QDBusVariant parameter before that type is first used.
    void onSettingChanged(const QDBusMessage &message);

private:
    void readPortal(const QString &ns, const QString &key);
    void apply(const QString &ns, const QString &key, const QVariant &value);
    void update();

    AppearanceOverrides m_overrides;
    std::optional<uint> m_portalScheme;
    std::optional<bool> m_enableAnimations;
    Appearance m_appearance = Appearance::Light;
    bool m_reduceMotion = false;
};

} // namespace kbl
