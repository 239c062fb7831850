/*
 * Posts desktop notifications over D-Bus and reports back through posted, activated and closed.
 * post() holds texts until the server's capabilities are known, send() makes the Notify call, and
 * answered() records the id that comes back. m_sending counts posts begun but not yet answered;
 * closed is held back while it is above zero.
 */
#include "Desktop/Notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace kbl::desktop {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject *parent) : Notifier(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

QString DesktopNotifier::bodyText(const QString &body, bool serverReadsMarkup)
{
    // For a server that reads markup, "a < b" is sent as "a &lt; b"; otherwise the tags would be
    // interpreted or the entities shown literally.
    return serverReadsMarkup ? body.toHtmlEscaped() : body;
}

void DesktopNotifier::post(const QString &title, const QString &body)
{
    if (!m_bus.isConnected()) {
        // Queued, so posted(0) reaches listeners after post() has returned, as it does with a live
        // bus.
        QMetaObject::invokeMethod(this, [this] { answered(0); }, Qt::QueuedConnection);
        return;
    }
    // Counted before any waiting, so texts held for the capabilities answer also keep closed back.
    ++m_sending;
    if (m_bodyMarkup)
        return send(title, body);
    // Ask once what the server does with bodies; posts wait for the answer.
    m_waiting.append({title, body});
    // Only the first waiting text starts the query; later ones join the list and go out in order
    // with it.
    if (m_waiting.size() > 1)
        return;
    const auto call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        // A server that cannot say is taken to read markup: escaped text reads right either way.
        m_bodyMarkup = reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
        for (const auto &[title, body] : std::exchange(m_waiting, {}))
            send(title, body);
    });
}

void DesktopNotifier::send(const QString &title, const QString &body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("category"), QStringLiteral("transfer.complete")},
        {QStringLiteral("sound-name"), QStringLiteral("complete")},
        {QStringLiteral("desktop-entry"), QStringLiteral("kobalin")},
    };
    // Passing m_lastID asks the server to replace that notification instead of stacking another;
    // -1 leaves the expiry to the server. The "default" key is the one onActionInvoked() looks
    // for.
    call << QStringLiteral("Kobalin") << m_lastID << QString() << title << bodyText(body, m_bodyMarkup.value_or(true))
         << QStringList{QStringLiteral("default"), QStringLiteral("Show")} << hints << -1;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // Lowered before answered() runs, so when the last pending post fails it sees zero and
        // emits closed.
        --m_sending;
        const QDBusPendingReply<uint> reply = *w;
        answered(reply.isError() ? 0 : reply.value());
    });
}

void DesktopNotifier::answered(uint id)
{
    // Servers don't hand out id 0, so it stands for a failed post here.
    if (id != 0) {
        m_lastID = id;
        m_ours.insert(id);
    }
    Q_EMIT posted(id);
    if (id == 0 && m_sending == 0)
        Q_EMIT closed();
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    // The server's signals also cover other programs' notifications, hence the check against our
    // own ids.
    if (action == u"default" && m_ours.contains(id))
        Q_EMIT activated();
}

void DesktopNotifier::onClosed(uint id, uint)
{
    // An id that is not the latest, such as a replaced one, is just forgotten; removing a foreign
    // id does nothing.
    if (id != m_lastID)
        m_ours.remove(id);
    else if (m_sending == 0) // else a post on its way takes its place
        Q_EMIT closed();
}

} // namespace kbl::desktop
