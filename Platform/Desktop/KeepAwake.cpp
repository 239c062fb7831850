/*
 * Holds off sleep and idling through the portal, and turns to logind when the session bus is down
 * or the portal answers with an error. Pending calls carry the value m_request had when they
 * began; acquire and release both move it on, so a late answer is recognised and given back
 * instead of kept. settled reports that the current request has ended, whether or not anything is
 * held, and outdated requests end silently.
 */
#include "Desktop/KeepAwake.h"

#include "Desktop/Portal.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>
#include <QVariantMap>

#include <unistd.h>

namespace kbl::desktop {

namespace {

const QString inhibitInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindInterface = QStringLiteral("org.freedesktop.login1.Manager");

void closePortalRequest(QDBusConnection &bus, const QString &handle)
{
    // The reply is not waited for, so this does not block, even when called from the destructor.
    bus.asyncCall(QDBusMessage::createMethodCall(portal::service, handle, portal::requestInterface, QStringLiteral("Close")));
}

} // namespace

DesktopKeepAwake::DesktopKeepAwake(QDBusConnection session, QDBusConnection system, QObject *parent)
    : QObject(parent), m_session(std::move(session)), m_system(std::move(system))
{
}

DesktopKeepAwake::~DesktopKeepAwake() { release(); }

QString DesktopKeepAwake::holder() const
{
    if (!m_portalHandle.isEmpty())
        return QStringLiteral("portal");
    if (m_logindFd >= 0)
        return QStringLiteral("logind");
    return QString();
}

void DesktopKeepAwake::acquire(const QString &reason)
{
    // Acquires are not counted: after two of them, a single release lets go.
    if (m_wanted)
        return;
    m_wanted = true;
    askPortal(++m_request, reason);
}

void DesktopKeepAwake::release()
{
    if (!m_wanted)
        return;
    m_wanted = false;
    ++m_request; // an answer still on its way is let go when it arrives
    drop();
}

void DesktopKeepAwake::drop()
{
    // The exchange empties the member as the handle is passed on, so a second drop does not close
    // it again.
    if (!m_portalHandle.isEmpty())
        closePortalRequest(m_session, std::exchange(m_portalHandle, QString()));
    // logind ends the inhibition when the descriptor is closed; no call is needed.
    if (m_logindFd >= 0)
        ::close(std::exchange(m_logindFd, -1));
}

void DesktopKeepAwake::askPortal(quint64 request, const QString &reason)
{
    if (!m_session.isConnected())
        return askLogind(request, reason);
    QDBusMessage call = QDBusMessage::createMethodCall(portal::service, portal::path, inhibitInterface, QStringLiteral("Inhibit"));
    // The first argument is the parent window, left empty; the two flags are joined into one bit
    // mask.
    call << QString() << uint(portalSuspend | portalIdle) << QVariantMap{{QStringLiteral("reason"), reason}};
    auto *watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request, reason](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError())
            return askLogind(request, reason);
        const QString handle = reply.value().path();
        // If acquire starts request 1 and release follows before the reply, m_request is 2. The
        // handle for 1 must then be closed, or the desktop would be kept awake with no holder to
        // let go.
        if (request != m_request) {
            closePortalRequest(m_session, handle);
            return;
        }
        m_portalHandle = handle;
        Q_EMIT settled();
    });
}

void DesktopKeepAwake::askLogind(quint64 request, const QString &reason)
{
    // A release may have come while the portal was failing; asking logind now would take a lock
    // nobody wants.
    if (request != m_request)
        return;
    if (!m_system.isConnected()) {
        Q_EMIT settled();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(logindService, logindPath, logindInterface, QStringLiteral("Inhibit"));
    // In block mode the lock holds for as long as the descriptor stays open, rather than merely
    // delaying sleep.
    call << QStringLiteral("sleep:idle") << QStringLiteral("Kobalin") << reason << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError() || !reply.value().isValid()) {
            if (request == m_request)
                Q_EMIT settled();
            return;
        }
        // The descriptor in the reply closes with it: keep a copy of our own.
        const int fd = ::dup(reply.value().fileDescriptor());
        // Same check as for the portal, but here giving back means closing the copy.
        if (request != m_request) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        // A failed dup stores -1, which holder() and drop() read as no lock.
        m_logindFd = fd;
        Q_EMIT settled();
    });
}

} // namespace kbl::desktop
