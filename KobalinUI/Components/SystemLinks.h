#pragma once

// The places outside the application that the interface links to: where photo-library access is
// changed (the photo store's own access prompt, which the application shows when asked for
// photoAccessUrl()), the user's Trash, and the maker's web pages under site(). Every link is one
// URL handed to the opener; tests replace the opener to see the URLs instead of launching anything.
//
//   SystemLinks.openTrash()                          (QML)
//   SystemLinks::openWebPage(SystemLinks::Support)   (C++)

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace kbl {

class SystemLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum WebPage { Website, PrivacyPolicy, Support };
    Q_ENUM(WebPage)

    // Opens a URL and answers whether it could be handed over; by default QDesktopServices.
    using Opener = std::function<bool(const QUrl &)>;
    // Replaces the opener (an empty one restores the default); answers the one it replaced.
    static Opener setOpener(Opener opener);

    // The scheme of photoAccessUrl(); the application handles it by showing the access prompt.
    static constexpr char photoAccessScheme[] = "kobalin-photos";
    static QUrl photoAccessUrl();
    // The maker's web site, set when the project is configured (KBL_SITE), without a final "/".
    static QString site();
    static QUrl webPageUrl(WebPage page);

    // Where the person changes the photo library's access.
    Q_INVOKABLE static void openSettings();
    // The desktop's Trash ("trash:///"); when nothing opens that, the home Trash's folder itself.
    Q_INVOKABLE static void openTrash();
    // The photo library's own folder, where its recently deleted videos are kept.
    Q_INVOKABLE static void openPhotos();
    Q_INVOKABLE static void openWebPage(kbl::SystemLinks::WebPage page);

    static SystemLinks *create(QQmlEngine *, QJSEngine *);

private:
    using QObject::QObject;
};

} // namespace kbl
