/*
 * Asks the desktop portal for folders over D-Bus and reports the outcome later through signals.
 * choose() works out the request's path, subscribes to its Response and then sends OpenFile;
 * onResponse() ends the request with chosen or cancelled, while an error reply to the call itself
 * ends it with unavailable. m_requestPath ties these together: it is set from choose() until
 * either ending, and further calls to choose() are ignored meanwhile.
 */
#include "Desktop/FolderChooser.h"

#include "Desktop/Portal.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace kbl::desktop {

namespace {

const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");

// The path the portal gives the request of a handle token (so the answer cannot be missed).
QString requestPath(const QDBusConnection &bus, const QString &token)
{
    // A unique bus name such as ":1.42" becomes "1_42", so token kobalin1 gives a path ending in
    // /request/1_42/kobalin1.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portal::path + QStringLiteral("/request/%1/%2").arg(sender, token);
}

} // namespace

PortalFolderChooser::PortalFolderChooser(QDBusConnection bus, QObject *parent)
    : FolderChooser(parent), m_bus(std::move(bus))
{
}

void PortalFolderChooser::choose(const QString &title, const QString &acceptLabel, const QString &start,
                                 const QString &parentWindow)
{
    if (!m_bus.isConnected())
        return Q_EMIT unavailable(title, acceptLabel, start);
    if (!m_requestPath.isEmpty())
        return; // one chooser at a time

    // A fresh token gives each request its own path, so a late answer to an earlier one cannot
    // match.
    const QString token = QStringLiteral("kobalin%1").arg(++m_count);
    m_requestPath = requestPath(m_bus, token);
    m_bus.connect(portal::service, m_requestPath, portal::requestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));

    QVariantMap options{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("accept_label"), acceptLabel},
        {QStringLiteral("directory"), true},
        {QStringLiteral("multiple"), true},
        {QStringLiteral("modal"), true},
    };
    // The portal expects this path as bytes with a closing null, so "/home/a" goes out as 8 bytes.
    if (!start.isEmpty())
        options.insert(QStringLiteral("current_folder"), QByteArray(start.toUtf8() + '\0'));
    QDBusMessage call = QDBusMessage::createMethodCall(portal::service, portal::path, chooserInterface, QStringLiteral("OpenFile"));
    call << parentWindow << title << options;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [=, this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (!reply.isError())
            return; // the answer comes as the request's Response
        m_bus.disconnect(portal::service, m_requestPath, portal::requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
        m_requestPath.clear();
        Q_EMIT unavailable(title, acceptLabel, start);
    });
}

void PortalFolderChooser::onResponse(uint response, const QVariantMap &results)
{
    // Disconnecting needs the same path that was connected, so it comes before the clear.
    m_bus.disconnect(portal::service, m_requestPath, portal::requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    m_requestPath.clear();
    // Zero means the user confirmed; any other code, not just the user's own cancel, ends as
    // cancelled.
    if (response != 0)
        return Q_EMIT cancelled();
    QList<QUrl> folders;
    // URIs that aren't local files are dropped, so chosen can carry an empty list.
    for (const QString &uri : results.value(QStringLiteral("uris")).toStringList()) {
        const QUrl url(uri);
        if (url.isLocalFile())
            folders.append(url);
    }
    Q_EMIT chosen(folders);
}

} // namespace kbl::desktop
