#pragma once

// Where the application looks for videos, as the sources panel shows it: the saved folders, the
// photo-library switch and its access line. The application owns one and fills it; the panel
// reads it and hands the person's choices back as requests (the *Requested signals), which the
// owner answers by filling the model again. The gallery and the tests fill one of their own.
//
//   SourcesSection { sources: SourcesModel { folders: [{ path: "/home/ann/Movies", name: "Movies", shown: "~/Movies" }] } }

#include "AppModel/AppModelEnums.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class SourcesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{path, name, shown}] in the order added: shown is the path with the home folder as "~".
    Q_PROPERTY(QVariantList folders READ folders WRITE setFolders NOTIFY foldersChanged FINAL)
    // The desktop's standard folders by the panel's names ("movies": its path, …); a name the
    // desktop has no folder for is missing.
    Q_PROPERTY(QVariantMap standardFolders READ standardFolders WRITE setStandardFolders NOTIFY standardFoldersChanged FINAL)
    Q_PROPERTY(bool usePhotos READ usePhotos WRITE setUsePhotos NOTIFY usePhotosChanged FINAL)
    Q_PROPERTY(kbl::AppModelEnums::Access photosAccess READ photosAccess WRITE setPhotosAccess NOTIFY photosAccessChanged FINAL)
    // How many photo-library videos the application may see, shown under limited access.
    Q_PROPERTY(int visibleVideoCount READ visibleVideoCount WRITE setVisibleVideoCount NOTIFY visibleVideoCountChanged FINAL)
    Q_PROPERTY(bool demo READ demo WRITE setDemo NOTIFY demoChanged FINAL)

public:
    using QObject::QObject;

    QVariantList folders() const { return m_folders; }
    void setFolders(const QVariantList &folders) { assign(m_folders, folders, &SourcesModel::foldersChanged); }
    QVariantMap standardFolders() const { return m_standardFolders; }
    void setStandardFolders(const QVariantMap &folders)
    {
        assign(m_standardFolders, folders, &SourcesModel::standardFoldersChanged);
    }
    bool usePhotos() const { return m_usePhotos; }
    void setUsePhotos(bool use) { assign(m_usePhotos, use, &SourcesModel::usePhotosChanged); }
    AppModelEnums::Access photosAccess() const { return m_photosAccess; }
    void setPhotosAccess(AppModelEnums::Access access) { assign(m_photosAccess, access, &SourcesModel::photosAccessChanged); }
    int visibleVideoCount() const { return m_visibleVideoCount; }
    void setVisibleVideoCount(int count) { assign(m_visibleVideoCount, count, &SourcesModel::visibleVideoCountChanged); }
    bool demo() const { return m_demo; }
    void setDemo(bool demo) { assign(m_demo, demo, &SourcesModel::demoChanged); }

    // Whether that standard folder is among the folders; true when the desktop has no such folder.
    Q_INVOKABLE bool hasFolder(const QString &standardFolder) const;

    // The panel's requests.
    Q_INVOKABLE void addFolderWithPanel(const QString &startingAt = QString()) { Q_EMIT addFolderRequested(startingAt); }
    Q_INVOKABLE void removeFolder(const QString &path) { Q_EMIT removeFolderRequested(path); }
    Q_INVOKABLE void chooseUsePhotos(bool use) { Q_EMIT usePhotosRequested(use); }
    Q_INVOKABLE void requestPhotosAccess() { Q_EMIT photosAccessRequested(); }

Q_SIGNALS:
    void foldersChanged();
    void standardFoldersChanged();
    void usePhotosChanged();
    void photosAccessChanged();
    void visibleVideoCountChanged();
    void demoChanged();

    // The folder chooser, opened in that standard folder when one is named.
    void addFolderRequested(const QString &startingAt);
    void removeFolderRequested(const QString &path);
    void usePhotosRequested(bool use);
    void photosAccessRequested();

private:
    // Nothing when unchanged, else store and notify.
    template <typename T>
    void assign(T &field, const T &value, void (SourcesModel::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }

    QVariantList m_folders;
    QVariantMap m_standardFolders;
    bool m_usePhotos = true;
    AppModelEnums::Access m_photosAccess = AppModelEnums::Access::Full;
    int m_visibleVideoCount = 0;
    bool m_demo = false;
};

} // namespace kbl
