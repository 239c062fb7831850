/*
 * Derives the appearance and the reduce-motion state from layered inputs: overrides, portal values
 * and the application palette. Each input that changes, whether through a setter or the event
 * filter, ends in update(), which recomputes both results from scratch and signals only those that
 * differ. watchPortal() supplies the portal values without blocking: the replies to its two reads
 * and the later change signals meet in apply(), which unwraps them and calls the matching setter.
 */
#include "Theme/AppearanceWatcher.h"

#include "Desktop/Portal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace kbl {

namespace {

const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString gnomeInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString enableAnimationsKey = QStringLiteral("enable-animations");

QColor paletteWindowColor()
{
    // Only a QGuiApplication has a palette to ask; under a plain QCoreApplication, or none, white
    // stands in and resolves to light.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Window);
    return QColor(Qt::white);
}

} // namespace

AppearanceOverrides AppearanceOverrides::fromEnvironment()
{
    AppearanceOverrides overrides;
    // An unset variable reads as empty, matches neither word and leaves the optional absent, so
    // the next source decides.
    const QByteArray appearance = qgetenv("KBL_APPEARANCE").trimmed().toLower();
    if (appearance == "dark")
        overrides.appearance = Appearance::Dark;
    else if (appearance == "light")
        overrides.appearance = Appearance::Light;
    const QByteArray reduce = qgetenv("KBL_REDUCE_MOTION").trimmed().toLower();
    if (reduce == "1" || reduce == "true")
        overrides.reduceMotion = true;
    else if (reduce == "0" || reduce == "false")
        overrides.reduceMotion = false;
    return overrides;
}

Appearance resolveAppearance(const AppearanceOverrides &overrides, std::optional<uint> portalScheme,
                             const QColor &paletteWindow)
{
    if (overrides.appearance)
        return *overrides.appearance;
    // An absent scheme equals neither number, so it falls through to the palette, as do 0 and an
    // unknown value such as 3.
    if (portalScheme == 1u)
        return Appearance::Dark;
    if (portalScheme == 2u)
        return Appearance::Light;
    // A lightness of exactly 0.5 counts as light.
    return paletteWindow.lightnessF() < 0.5 ? Appearance::Dark : Appearance::Light;
}

bool resolveReduceMotion(const AppearanceOverrides &overrides, std::optional<bool> enableAnimations)
{
    if (overrides.reduceMotion)
        return *overrides.reduceMotion;
    // Motion is reduced only on an explicit false; an absent setting keeps animations on.
    return enableAnimations.has_value() && !*enableAnimations;
}

QVariant unwrapPortalValue(const QVariant &value)
{
    QVariant current = value;
    // Checking the type before each step returns a plain value untouched. The limit of 8 bounds
    // the loop; a value nested deeper comes back still wrapped.
    for (int depth = 0; depth < 8 && current.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        current = current.value<QDBusVariant>().variant();
    return current;
}

AppearanceWatcher::AppearanceWatcher(AppearanceOverrides overrides, QObject *parent)
    : QObject(parent), m_overrides(overrides)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    // Both fields are set directly, not through update(), so construction emits no signals and the
    // getters are right at once.
    m_appearance = resolveAppearance(m_overrides, m_portalScheme, paletteWindowColor());
    m_reduceMotion = resolveReduceMotion(m_overrides, m_enableAnimations);
}

void AppearanceWatcher::watchPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribing before the reads means a change made while they are under way is still
    // delivered.
    bus.connect(desktop::portal::service, desktop::portal::path, settingsInterface, QStringLiteral("SettingChanged"), QStringLiteral("ssv"),
                this, SLOT(onSettingChanged(QDBusMessage)));
    readPortal(appearanceNamespace, colorSchemeKey);
    readPortal(gnomeInterfaceNamespace, enableAnimationsKey);
}

void AppearanceWatcher::readPortal(const QString &ns, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(desktop::portal::service, desktop::portal::path, settingsInterface,
                                                       QStringLiteral("Read"));
    call << ns << key;
    // The call gives up after 3000 ms. The watcher is a child of this object, so destroying this
    // object first also drops the pending reply.
    auto *pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 3000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, ns, key](QDBusPendingCallWatcher *w) {
        // Deletion is deferred because the watcher is still emitting finished, and its reply is
        // read just below.
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // An error, a timeout or an empty reply leaves the stored value as it was.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            apply(ns, key, reply.arguments().constFirst());
    });
}

void AppearanceWatcher::onSettingChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    // The size check guards the three index accesses; a signal of another shape is ignored.
    if (arguments.size() == 3)
        apply(arguments[0].toString(), arguments[1].toString(), arguments[2]);
}

void AppearanceWatcher::apply(const QString &ns, const QString &key, const QVariant &value)
{
    const QVariant plain = unwrapPortalValue(value);
    if (ns == appearanceNamespace && key == colorSchemeKey) {
        bool ok = false;
        const uint scheme = plain.toUInt(&ok);
        // A value that is no number clears the stored scheme, which hands the decision back to the
        // palette.
        setPortalColorScheme(ok ? std::optional<uint>(scheme) : std::nullopt);
    } else if (ns == gnomeInterfaceNamespace && key == enableAnimationsKey && plain.metaType() == QMetaType::fromType<bool>()) {
        // Unlike the colour scheme, a value of the wrong type is ignored here and the last known
        // one stays.
        setPortalEnableAnimations(plain.toBool());
    }
}

void AppearanceWatcher::setPortalColorScheme(std::optional<uint> scheme)
{
    m_portalScheme = scheme;
    update();
}

void AppearanceWatcher::setPortalEnableAnimations(std::optional<bool> enabled)
{
    m_enableAnimations = enabled;
    update();
}

bool AppearanceWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object also sees the events of other objects, hence the check on
    // watched.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void AppearanceWatcher::setOverrides(const AppearanceOverrides &overrides)
{
    m_overrides = overrides;
    update();
}

void AppearanceWatcher::update()
{
    const Appearance appearance = resolveAppearance(m_overrides, m_portalScheme, paletteWindowColor());
    if (appearance != m_appearance) {
        // Stored before the signal, so a slot that calls appearance() reads the new value.
        m_appearance = appearance;
        emit appearanceChanged();
    }
    // Computed after appearanceChanged has been emitted, so a slot of that signal can still read
    // the previous reduceMotion().
    const bool reduce = resolveReduceMotion(m_overrides, m_enableAnimations);
    if (reduce != m_reduceMotion) {
        m_reduceMotion = reduce;
        emit reduceMotionChanged();
    }
}

} // namespace kbl
