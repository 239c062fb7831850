/*
 * Builds the URLs of the interface's links and passes each through open(), which refuses an
 * invalid URL and then asks the opener that was set or, when that is empty, QDesktopServices. The
 * opener is one static for the whole process.
 */
#include "SystemLinks.h"

#include "Photos/PhotoStore.h"
#include "Trash/Trash.h"

#include <QDesktopServices>
#include <QJSEngine>

namespace kbl {

namespace {

SystemLinks::Opener &currentOpener()
{
    static SystemLinks::Opener opener;
    return opener;
}

bool open(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const SystemLinks::Opener &opener = currentOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

} // namespace

SystemLinks::Opener SystemLinks::setOpener(Opener opener)
{
    // Hands back the old opener, so a caller can restore it afterwards.
    return std::exchange(currentOpener(), std::move(opener));
}

QUrl SystemLinks::photoAccessUrl() { return QUrl(QStringLiteral("%1:access").arg(QLatin1String(photoAccessScheme))); }

QString SystemLinks::site()
{
    QString site = QStringLiteral(KBL_SITE);
    // Every final slash goes, because the paths in webPageUrl() begin with one.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

QUrl SystemLinks::webPageUrl(WebPage page)
{
    const char *path = "/apps/kobalin/";
    switch (page) {
    case Website: break;
    case PrivacyPolicy: path = "/apps/kobalin/privacy/"; break;
    case Support: path = "/contact-us/"; break;
    }
    return QUrl(site() + QLatin1String(path));
}

void SystemLinks::openSettings() { open(photoAccessUrl()); }

void SystemLinks::openTrash()
{
    if (!open(QUrl(QStringLiteral("trash:///"))))
        open(QUrl::fromLocalFile(trash::homeTrash() + QLatin1String("/files")));
}

void SystemLinks::openPhotos() { open(QUrl::fromLocalFile(photos::PhotoStore::defaultLocation())); }

void SystemLinks::openWebPage(WebPage page) { open(webPageUrl(page)); }

// Made without a parent; the QML engine takes ownership of what create() returns.
SystemLinks *SystemLinks::create(QQmlEngine *, QJSEngine *) { return new SystemLinks; }

} // namespace kbl
