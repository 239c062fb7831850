/*
 * Turns a file name and extension into a path by testing folders on disk in a fixed order. A
 * locator settles its bundle folders when it is built, while files are looked up on each call. The
 * free functions share one process-wide locator, and the textures keep their first result.
 */
#include "Theme/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace kbl {

namespace {

std::optional<QString> fileIn(const QString &folder, const QString &fileName)
{
    // The folder's top level wins over its Resources subfolder.
    for (const QString &candidate : {folder + QLatin1Char('/') + fileName,
                                     folder + QStringLiteral("/Resources/") + fileName}) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return std::nullopt;
}

} // namespace

ResourceLocator::ResourceLocator(QStringList ownFolders, const QStringList &bundleParents)
    : m_ownFolders(std::move(ownFolders))
{
    for (const QString &parent : bundleParents) {
        const QString bundle = parent + QLatin1Char('/') + QLatin1String(resourceBundleName);
        // Tested only here, so a bundle that appears later is not found.
        if (QFileInfo(bundle).isDir())
            m_bundles << QDir::cleanPath(QFileInfo(bundle).absoluteFilePath());
    }
}

ResourceLocator ResourceLocator::standard()
{
    // Built on the first call. Without a QCoreApplication at that moment, the executable's folder
    // and the bundles near it stay out for the whole process.
    static const ResourceLocator locator = [] {
        QStringList own;
        QStringList parents;
        if (QCoreApplication::instance()) {
            const QString appDir = QCoreApplication::applicationDirPath();
            own << appDir;
            parents << appDir << appDir + QStringLiteral("/../share/kobalin");
        }
#ifdef KBL_SOURCE_RESOURCES_DIR
        parents << QStringLiteral(KBL_SOURCE_RESOURCES_DIR);
#endif
        return ResourceLocator(own, parents);
    }();
    return locator;
}

std::optional<QUrl> ResourceLocator::url(const QString &name, const QString &ext) const
{
    const QString fileName = name + QLatin1Char('.') + ext;
    // Every own folder is tried before the first bundle.
    for (const QStringList *folders : {&m_ownFolders, &m_bundles}) {
        for (const QString &folder : *folders) {
            if (const std::optional<QString> path = fileIn(folder, fileName))
                return QUrl::fromLocalFile(*path);
        }
    }
    return std::nullopt;
}

QImage ResourceLocator::image(const QString &name) const
{
    const std::optional<QUrl> found = url(name, QStringLiteral("png"));
    if (!found)
        return {};
    QImage image;
    if (!image.load(found->toLocalFile(), "PNG"))
        return {};
    // Qt's reader sets a ratio of 2 for names ending in "@2x"; 1.0 keeps the size in image pixels.
    image.setDevicePixelRatio(1.0);
    return image;
}

namespace Resources {

std::optional<QUrl> url(const QString &name, const QString &ext)
{
    return ResourceLocator::standard().url(name, ext);
}

QImage image(const QString &name)
{
    return ResourceLocator::standard().image(name);
}

} // namespace Resources

namespace Textures {

const QImage &grain()
{
    // A failed load is kept as well: the null image stays and the file is not tried again.
    static const QImage image = Resources::image(QStringLiteral("felt-grain"));
    return image;
}

const QImage &fibre()
{
    static const QImage image = Resources::image(QStringLiteral("felt-fibre"));
    return image;
}

const QImage &cloud()
{
    static const QImage image = Resources::image(QStringLiteral("felt-cloud"));
    return image;
}

} // namespace Textures
} // namespace kbl
