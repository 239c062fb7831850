#pragma once

// Choosing folders through the desktop portal's FileChooser (directories, several at once). When
// no portal answers, `unavailable` asks the caller to show its own folder dialog. Main thread only.
//
// The chooser is tied to the window named by `parentWindow`, in the portal's form of a window
// handle ("x11:" and the X window id in hexadecimal); empty for none.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace kbl::desktop {

class FolderChooser : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // `start` is the folder to open in, empty for the chooser's own choice.
    virtual void choose(const QString &title, const QString &acceptLabel, const QString &start,
                        const QString &parentWindow) = 0;

Q_SIGNALS:
    void chosen(const QList<QUrl> &folders);
    void cancelled();
    // No chooser could be shown; the caller shows its own, with the same arguments.
    void unavailable(const QString &title, const QString &acceptLabel, const QString &start);
};

class PortalFolderChooser final : public FolderChooser {
    Q_OBJECT

public:
    explicit PortalFolderChooser(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    void choose(const QString &title, const QString &acceptLabel, const QString &start,
                const QString &parentWindow) override;

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);

private:
    QDBusConnection m_bus;
    QString m_requestPath; // the portal request being answered, empty when none
    quint64 m_count = 0;
};

} // namespace kbl::desktop
