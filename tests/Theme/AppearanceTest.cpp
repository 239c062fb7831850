/*
 * Checks how the appearance and reduced motion are settled: an override wins, then the portal's
 * value, and for the appearance the window colour comes last. The tests climb from the plain
 * resolve functions and the environment parsing to a watcher fed by hand, and then to one that
 * reads a fake portal over D-Bus. There FakePortalSettings answers the first reads, and the test
 * itself sends the later change as a signal.
 */
#include "Theme/AppearanceWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kbl;

namespace {

// Stands in for the desktop portal's Settings interface on a private session bus.
class FakePortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Dark and no animations are the opposite of what the watcher starts with under a light
    // palette, so the first read has to change both values and emit both signals.
    uint colorScheme = 1;
    bool enableAnimations = false;

public slots:
    // The portal wraps the value in a second variant.
    QDBusVariant Read(const QString &ns, const QString &key)
    {
        QVariant value;
        if (ns == u"org.freedesktop.appearance" && key == u"color-scheme")
            value = QVariant::fromValue(colorScheme);
        else if (ns == u"org.gnome.desktop.interface" && key == u"enable-animations")
            value = QVariant::fromValue(enableAnimations);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }
};

// Puts both variables back on every way out of a test, a failed assertion included. One that was
// unset comes back as an empty string, which the table below expects to mean no override.
class EnvironmentGuard {
public:
    EnvironmentGuard() : m_appearance(qgetenv("KBL_APPEARANCE")), m_reduce(qgetenv("KBL_REDUCE_MOTION")) {}
    ~EnvironmentGuard()
    {
        qputenv("KBL_APPEARANCE", m_appearance);
        qputenv("KBL_REDUCE_MOTION", m_reduce);
    }

private:
    QByteArray m_appearance;
    QByteArray m_reduce;
};

} // namespace

TEST(Appearance, OverrideThenPortalThenPalette)
{
    const QColor lightWindow(0xEF, 0xEF, 0xEF);
    const QColor darkWindow(0x2A, 0x2A, 0x2A);
    struct Row {
        std::optional<Appearance> forced;
        std::optional<uint> portal;
        QColor window;
        Appearance expected;
    };
    // In the first four rows the deciding source contradicts all those below it: forced Light
    // beats portal 1 (dark) and a dark window, and portal 2 (light) beats a dark window. A wrong
    // order of precedence therefore can't pass by luck.
    const Row rows[] = {
        {Appearance::Light, 1u, darkWindow, Appearance::Light},
        {Appearance::Dark, 2u, lightWindow, Appearance::Dark},
        {{}, 1u, lightWindow, Appearance::Dark},
        {{}, 2u, darkWindow, Appearance::Light},
        {{}, 0u, darkWindow, Appearance::Dark},  // no preference: the palette decides
        {{}, 0u, lightWindow, Appearance::Light},
        {{}, 7u, darkWindow, Appearance::Dark},  // unknown value: as no preference
        {{}, {}, darkWindow, Appearance::Dark},  // no portal
        {{}, {}, lightWindow, Appearance::Light},
    };
    for (const Row &r : rows) {
        AppearanceOverrides overrides;
        overrides.appearance = r.forced;
        // 99 stands for "no portal value" in the failure message only.
        EXPECT_EQ(resolveAppearance(overrides, r.portal, r.window), r.expected)
            << "forced " << r.forced.has_value() << " portal " << r.portal.value_or(99);
    }

    AppearanceOverrides none;
    // The portal's value says whether animations are enabled, so the result is its inverse: false
    // gives reduced motion, true doesn't, and no value counts as not reduced.
    EXPECT_FALSE(resolveReduceMotion(none, std::nullopt));
    EXPECT_TRUE(resolveReduceMotion(none, false));
    EXPECT_FALSE(resolveReduceMotion(none, true));
    AppearanceOverrides calm;
    // The portal's false alone would give true, so a false result shows that an override of false
    // is told apart from no override.
    calm.reduceMotion = false;
    EXPECT_FALSE(resolveReduceMotion(calm, false));
}

TEST(Appearance, EnvironmentOverrides)
{
    EnvironmentGuard guard;
    struct Row {
        const char *appearance;
        const char *reduce;
        std::optional<Appearance> expectedAppearance;
        std::optional<bool> expectedReduce;
    };
    // Case and surrounding white space don't matter, "1" and "true" both turn reduction on, and
    // empty or unknown words leave the value unset instead of picking a default.
    const Row rows[] = {
        {"dark", "1", Appearance::Dark, true},
        {"LIGHT", "0", Appearance::Light, false},
        {" dark\n", "true", Appearance::Dark, true},
        {"", "", {}, {}},
        {"sepia", "maybe", {}, {}},
    };
    for (const Row &r : rows) {
        qputenv("KBL_APPEARANCE", r.appearance);
        qputenv("KBL_REDUCE_MOTION", r.reduce);
        const AppearanceOverrides overrides = AppearanceOverrides::fromEnvironment();
        EXPECT_EQ(overrides.appearance, r.expectedAppearance) << r.appearance;
        EXPECT_EQ(overrides.reduceMotion, r.expectedReduce) << r.reduce;
    }
}

TEST(Appearance, WatcherNotifiesOnlyOnChange)
{
    AppearanceWatcher watcher(AppearanceOverrides{});
    QSignalSpy changed(&watcher, &AppearanceWatcher::appearanceChanged);
    ASSERT_EQ(watcher.appearance(), Appearance::Light); // the offscreen palette is light
    watcher.setPortalColorScheme(2u);
    // Scheme 2 resolves to light, which the watcher already had. The signal follows the resolved
    // appearance, not the raw portal value.
    EXPECT_EQ(changed.count(), 0);
    watcher.setPortalColorScheme(1u);
    watcher.setPortalColorScheme(1u);
    // Only the first of the two equal calls changes light to dark, so one signal is expected.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(watcher.appearance(), Appearance::Dark);

    // With a forced appearance, a portal value that would otherwise mean dark changes nothing and
    // emits nothing.
    AppearanceOverrides forced;
    forced.appearance = Appearance::Light;
    AppearanceWatcher pinned(forced);
    QSignalSpy pinnedChanged(&pinned, &AppearanceWatcher::appearanceChanged);
    pinned.setPortalColorScheme(1u);
    EXPECT_EQ(pinned.appearance(), Appearance::Light);
    EXPECT_EQ(pinnedChanged.count(), 0);
}

TEST(Appearance, ReadsAndFollowsThePortalOverDBus)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "no session bus";
    }
    // The portal on a connection of its own, as another process would be.
    QDBusConnection portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    FakePortalSettings portal;
    // The object is registered before the service name, so whoever finds the name can already call
    // Read. ExportAllSlots is what makes that slot callable over the bus.
    ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    AppearanceWatcher watcher(AppearanceOverrides{});
    QSignalSpy appearance(&watcher, &AppearanceWatcher::appearanceChanged);
    QSignalSpy motion(&watcher, &AppearanceWatcher::reduceMotionChanged);
    watcher.watchPortal();
    EXPECT_TRUE(appearance.wait(3000));
    // Both replies may arrive during the wait above. wait() looks only for a new emission, so a
    // motion signal that has already come must be checked for first, or this would time out.
    EXPECT_TRUE(!motion.isEmpty() || motion.wait(3000));
    EXPECT_EQ(watcher.appearance(), Appearance::Dark);
    EXPECT_TRUE(watcher.reduceMotion());

    // The portal announces a change with the value in a single variant.
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    // The value is sent as an unsigned 2, the same type that Read returns for this key.
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)));
    ASSERT_TRUE(portalBus.send(signal));
    // The signal is delivered through the event loop, so it can't have been handled before this
    // wait starts.
    EXPECT_TRUE(appearance.wait(3000));
    EXPECT_EQ(watcher.appearance(), Appearance::Light);

    // The fake is a local object, so it is taken off the bus before it goes out of scope.
    portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    portalBus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
}

// Read wraps a value twice and the change signal once, so unwrapping has to go to any depth: two
// layers around 1u give 1u, and a plain true comes back as it is.
TEST(Appearance, UnwrapsNestedVariants)
{
    const QVariant twice = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
    EXPECT_EQ(unwrapPortalValue(twice), QVariant(1u));
    EXPECT_EQ(unwrapPortalValue(QVariant(true)), QVariant(true));
}

#include "AppearanceTest.moc"
