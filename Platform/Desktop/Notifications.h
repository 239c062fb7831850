#pragma once

// The batch notification through org.freedesktop.Notifications: each one replaces the one before,
// carries a "default" action; a click on one of ours is reported, and so is the last one's end
// without a click. Main thread only.

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kbl::desktop {

// What the shell posts through; tests count the calls.
class Notifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Shows a notification in place of the previous one.
    virtual void post(const QString &title, const QString &body) = 0;

Q_SIGNALS:
    // The person clicked one of our notifications.
    void activated();
    // The notification posted last is gone unclicked: the server closed it, or it was never shown.
    void closed();
};

class DesktopNotifier final : public Notifier {
    Q_OBJECT

public:
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    void post(const QString &title, const QString &body) override;

    // The server's id of the last notification, 0 before the first answer.
    uint lastID() const { return m_lastID; }

    // The body as sent to a server that does or does not read markup in bodies.
    static QString bodyText(const QString &body, bool serverReadsMarkup);

Q_SIGNALS:
    // The server answered a post (with the id, or 0 when it failed).
    void posted(uint id);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    void send(const QString &title, const QString &body);
    void answered(uint id);

    QDBusConnection m_bus;
    std::optional<bool> m_bodyMarkup; // known once the capabilities came back
    QList<QPair<QString, QString>> m_waiting;
    int m_sending = 0; // posts the server has not answered yet
    uint m_lastID = 0;
    QSet<uint> m_ours; // ActionInvoked is broadcast to every client
};

} // namespace kbl::desktop
