/*
 * Builds small directory trees in temporary folders and checks which file a ResourceLocator picks,
 * what it returns when there is no bundle, and which images it accepts. The locator's first list
 * names directories that hold resources directly; the second names folders in which a
 * KobalinCore_KobalinUI.bundle directory may lie. The texture test uses the standard search
 * instead and measures the alpha channel of the real images.
 */
#include "Theme/Resources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kbl;

namespace {

// Creates missing parent folders first, since QFile does not. A failed ASSERT_TRUE leaves this
// helper but not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QImage tinyPng()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 40));
    return image;
}

} // namespace

TEST(Resources, SearchOrder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString app = root.filePath("app");
    const QString beside = root.filePath("app/KobalinCore_KobalinUI.bundle");
    const QString installed = root.filePath("share/KobalinCore_KobalinUI.bundle");
    // Figtree-Bold exists in two places and Rubik-Medium in two bundles, so the search order
    // decides. The contents just tell the files apart for a reader; the test compares paths.
    writeFile(app + "/Figtree-Bold.ttf", "own");
    writeFile(beside + "/Figtree-Bold.ttf", "bundle");
    writeFile(beside + "/Resources/Rubik-Medium.ttf", "bundle resources");
    writeFile(installed + "/JetBrainsMono-Medium.ttf", "installed");
    writeFile(installed + "/Rubik-Medium.ttf", "installed");

    // The folder app is in both lists, as a resource directory and as a parent of a bundle. The
    // folder "missing" is never created and must be skipped silently.
    const ResourceLocator locator({app}, {app, root.filePath("missing"), root.filePath("share")});
    EXPECT_EQ(locator.bundles(), (QStringList{beside, installed}));

    auto found = [&](const char *name) {
        const std::optional<QUrl> url = locator.url(QLatin1String(name), QStringLiteral("ttf"));
        // A failed search becomes an empty string, so that a miss can be compared like a path.
        return url ? url->toLocalFile() : QString();
    };
    EXPECT_EQ(found("Figtree-Bold"), app + "/Figtree-Bold.ttf");                  // own resources first
    EXPECT_EQ(found("Rubik-Medium"), beside + "/Resources/Rubik-Medium.ttf");      // earlier bundle wins
    EXPECT_EQ(found("JetBrainsMono-Medium"), installed + "/JetBrainsMono-Medium.ttf");
    EXPECT_EQ(found("Figtree-Regular"), QString());
    // The name exists with the extension ttf, so this shows that the extension takes part in the
    // search.
    EXPECT_FALSE(locator.url(QStringLiteral("Figtree-Bold"), QStringLiteral("otf")));
}

TEST(Resources, NoBundleAnywhereGivesNothing)
{
    QTemporaryDir root;
    // The folder exists but contains no bundle directory, and that directory is what counts.
    const ResourceLocator locator({root.path()}, {root.path()});
    EXPECT_TRUE(locator.bundles().isEmpty());
    EXPECT_FALSE(locator.url(QStringLiteral("Figtree-Bold"), QStringLiteral("ttf")));
    EXPECT_TRUE(locator.image(QStringLiteral("felt-grain")).isNull());
}

TEST(Resources, ImagesMustBeReadablePngs)
{
    QTemporaryDir root;
    const QString bundle = root.filePath("KobalinCore_KobalinUI.bundle");
    writeFile(bundle + "/felt-grain.png", "not a picture");
    QDir().mkpath(bundle);
    ASSERT_TRUE(tinyPng().save(bundle + "/felt-fibre.png", "PNG"));
    ASSERT_TRUE(tinyPng().save(bundle + "/felt-cloud.jpg", "JPG"));
    // The suffix now says PNG while the bytes are still JPEG. Qt can tell formats by content, so a
    // plain load could succeed; the locator has to insist on the PNG format.
    QFile::rename(bundle + "/felt-cloud.jpg", bundle + "/felt-cloud.png"); // a JPEG under a PNG name

    const ResourceLocator locator({}, {root.path()});
    EXPECT_TRUE(locator.image(QStringLiteral("felt-grain")).isNull());
    EXPECT_TRUE(locator.image(QStringLiteral("felt-cloud")).isNull());
    const QImage fibre = locator.image(QStringLiteral("felt-fibre"));
    ASSERT_FALSE(fibre.isNull());
    EXPECT_EQ(fibre.size(), QSize(2, 2));
    EXPECT_EQ(fibre.devicePixelRatio(), 1.0);
}

// The committed textures: found through the standard search, tiling, and faint.
TEST(Textures, BundleTexturesTileAndStayFaint)
{
    struct Row {
        const char *name;
        // A reference, so the table copies no image and relies on Textures to keep its images
        // alive.
        const QImage &image;
    };
    const Row rows[] = {{"grain", Textures::grain()}, {"fibre", Textures::fibre()}, {"cloud", Textures::cloud()}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_FALSE(r.image.isNull());
        // One known format, so that the pixel and qAlpha calls below work alike for each texture.
        const QImage image = r.image.convertToFormat(QImage::Format_ARGB32);
        int maxAlpha = 0;
        double seam = 0;
        double inner = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                maxAlpha = std::max(maxAlpha, qAlpha(image.pixel(x, y)));
            // When the image is tiled, its last column lies next to its first. seam sums the alpha
            // steps between those two over the rows, and inner does the same for two neighbouring
            // columns in the middle.
            seam += std::abs(qAlpha(image.pixel(0, y)) - qAlpha(image.pixel(image.width() - 1, y)));
            inner += std::abs(qAlpha(image.pixel(image.width() / 2, y)) - qAlpha(image.pixel(image.width() / 2 - 1, y)));
        }
        EXPECT_LE(maxAlpha, 128);
        // Across the wrap-around edge the image changes no more than between two inner columns.
        EXPECT_LE(seam, inner * 1.5 + image.height());
    }
    // Equal addresses show that both calls return the same object.
    EXPECT_EQ(&Textures::grain(), &Textures::grain()); // loaded once
    EXPECT_TRUE(Resources::url(QStringLiteral("FigtreeTabular-Bold"), QStringLiteral("ttf")).has_value());
}
