#pragma once

// Keeping the machine from sleeping while a batch runs: the desktop portal's Inhibit (suspend and
// idle), else logind's Inhibit("sleep:idle", …, "block"). Main thread only.

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace kbl::desktop {

// What the shell holds; tests count the calls.
class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    // Begins holding the machine awake; a second call while held does nothing.
    virtual void acquire(const QString &reason) = 0;
    // Lets it sleep again; nothing when not held.
    virtual void release() = 0;
    virtual bool isHeld() const = 0;
};

class DesktopKeepAwake final : public QObject, public KeepAwake {
    Q_OBJECT

public:
    static constexpr uint portalSuspend = 4;
    static constexpr uint portalIdle = 8;

    // The portal on `session`, logind on `system`.
    explicit DesktopKeepAwake(QDBusConnection session = QDBusConnection::sessionBus(),
                              QDBusConnection system = QDBusConnection::systemBus(), QObject *parent = nullptr);
    ~DesktopKeepAwake() override;

    void acquire(const QString &reason) override;
    void release() override;
    bool isHeld() const override { return m_wanted; }

    // What holds it now: "portal", "logind", or empty while nothing does (asked, refused, released).
    QString holder() const;

Q_SIGNALS:
    // An inhibition was granted, or none could be had.
    void settled();

private:
    void askPortal(quint64 request, const QString &reason);
    void askLogind(quint64 request, const QString &reason);
    void drop();

    QDBusConnection m_session;
    QDBusConnection m_system;
    bool m_wanted = false;
    quint64 m_request = 0; // each acquire; late answers of an older one are let go at once
    QString m_portalHandle; // the portal's request object, closed to release
    int m_logindFd = -1;    // logind's inhibitor, closed to release
};

} // namespace kbl::desktop
