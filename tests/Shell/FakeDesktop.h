#pragma once

// Small fakes of the desktop services on the test's private session bus: a notification server,
// the portal's Inhibit with its request objects, the portal's FileChooser, and logind's Inhibit.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

namespace kbl::testing {

// A connection of the fake's own, so the client under test talks to it over the bus.
inline QDBusConnection serverBus(const QString &name)
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notice {
        uint replaces;
        QString summary;
        QString body;
        QStringList actions;
        uint id; // what Notify answered
    };

    explicit FakeNotificationServer(QStringList capabilities) : m_bus(serverBus(QStringLiteral("notifications"))),
                                                                 m_capabilities(std::move(capabilities))
    {
        m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots);
        registered = m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~FakeNotificationServer() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
    }

    // Broadcast, as a real server does.
    void invoke(uint id, const QString &action) { broadcast(QStringLiteral("ActionInvoked"), id, action); }
    void close(uint id, uint reason) { broadcast(QStringLiteral("NotificationClosed"), id, reason); }

    bool registered = false;
    QList<Notice> notices;
    int capabilityCalls = 0;

public Q_SLOTS:
    QStringList GetCapabilities()
    {
        ++capabilityCalls;
        return m_capabilities;
    }
    uint Notify(const QString &, uint replaces, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int)
    {
        const uint id = replaces != 0 ? replaces : m_next++;
        notices.append({replaces, summary, body, actions, id});
        return id;
    }

private:
    void broadcast(const QString &name, uint id, const QVariant &detail)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"), name);
        signal << id << detail;
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
    QStringList m_capabilities;
    uint m_next = 41;
};

// A portal request object; Close ends the inhibition.
class FakePortalRequest final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    explicit FakePortalRequest(int *closes) : m_closes(closes) {}

public Q_SLOTS:
    void Close() { ++*m_closes; }

private:
    int *m_closes;
};

class FakeInhibitPortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    FakeInhibitPortal() : m_bus(serverBus(QStringLiteral("portal")))
    {
        m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this, QDBusConnection::ExportAllSlots);
        registered = m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~FakeInhibitPortal() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        qDeleteAll(m_requests);
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

    bool registered = false;
    QList<std::pair<uint, QString>> inhibits; // flags and reason
    int closes = 0;

public Q_SLOTS:
    QDBusObjectPath Inhibit(const QString &, uint flags, const QVariantMap &options)
    {
        inhibits.append({flags, options.value(QStringLiteral("reason")).toString()});
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/test/%1").arg(inhibits.size());
        auto *request = new FakePortalRequest(&closes);
        m_requests.append(request);
        m_bus.registerObject(path, request, QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
    QList<FakePortalRequest *> m_requests;
};

// The portal's FileChooser: records each OpenFile and answers it, when told, with the request's
// Response signal on the path the portal promises for the caller's handle token.
class FakeFileChooserPortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    struct Call {
        QString parentWindow;
        QString title;
        QVariantMap options;
        QString request; // the path of its request
    };

    FakeFileChooserPortal() : m_bus(serverBus(QStringLiteral("chooser")))
    {
        m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this, QDBusConnection::ExportAllSlots);
        registered = m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~FakeFileChooserPortal() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("chooser"));
    }

    // Answers the last call: 0 with these file URIs, anything else as the person cancelling.
    void answer(uint response, const QStringList &uris = {})
    {
        QDBusMessage signal = QDBusMessage::createSignal(calls.last().request, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
        signal << response << QVariantMap{{QStringLiteral("uris"), uris}};
        m_bus.send(signal);
    }

    bool registered = false;
    QList<Call> calls;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options,
                             const QDBusMessage &message)
    {
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        calls.append({parentWindow, title, options, request});
        return QDBusObjectPath(request);
    }

private:
    QDBusConnection m_bus;
};

// logind's Inhibit hands out one end of a pipe; the other end reads end-of-file once every copy
// of the handed-out end is closed.
class FakeLogind final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit FakeLogind(const QString &connection) : m_name(connection), m_bus(serverBus(connection))
    {
        m_bus.registerObject(QStringLiteral("/org/freedesktop/login1"), this, QDBusConnection::ExportAllSlots);
        registered = m_bus.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    ~FakeLogind() override
    {
        for (int fd : readEnds)
            ::close(fd);
        m_bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        QDBusConnection::disconnectFromBus(m_name);
    }

    // Whether the inhibitor handed out last is still held open somewhere.
    bool lastHeld() const
    {
        char byte;
        return ::read(readEnds.last(), &byte, 1) < 0; // no data ever comes: EOF (0) once released
    }

    bool registered = false;
    QList<QStringList> inhibits;
    QList<int> readEnds;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        inhibits.append({what, who, why, mode});
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
            return {};
        readEnds.append(ends[0]);
        QDBusUnixFileDescriptor out(ends[1]); // takes a copy
        ::close(ends[1]);
        return out;
    }

private:
    QString m_name;
    QDBusConnection m_bus;
};

} // namespace kbl::testing
