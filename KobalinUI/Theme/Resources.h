#pragma once

// Finds the files of the resource bundle "KobalinCore_KobalinUI.bundle" (fonts, felt textures).
//
// Search order, first hit wins: the application's own resource folders (the executable's folder
// and its "Resources" subfolder), then each bundle folder that exists, in order: beside the
// executable, the installed data folder (../share/kobalin), and the source tree's resources/
// folder for builds that run uninstalled. In a bundle a file may sit in its top folder or in
// "Resources". Nothing is reported when a file is missing.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kbl {

inline constexpr char resourceBundleName[] = "KobalinCore_KobalinUI.bundle";

class ResourceLocator {
public:
    // ownFolders: searched directly; bundleParents: folders that may hold the bundle.
    ResourceLocator(QStringList ownFolders, const QStringList &bundleParents);

    // The process-wide locator for the running application.
    static ResourceLocator standard();

    std::optional<QUrl> url(const QString &name, const QString &ext) const;
    // The PNG file of that name; a null image when it is missing or unreadable.
    QImage image(const QString &name) const;

    const QStringList &bundles() const { return m_bundles; }

private:
    QStringList m_ownFolders;
    QStringList m_bundles; // the bundle folders that exist, in search order
};

namespace Resources {
// Lookups through ResourceLocator::standard(), whose folder list is built once per process.
std::optional<QUrl> url(const QString &name, const QString &ext);
QImage image(const QString &name);
} // namespace Resources

namespace Textures {
// Loaded once per process on first use; null when the file is missing or unreadable.
const QImage &grain();
const QImage &fibre();
const QImage &cloud();
} // namespace Textures

} // namespace kbl
