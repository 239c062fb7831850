// The thumbnails on their own: an empty picture counts as none, and a load outlives its cache.

#include "AppModel/ThumbnailCache.h"
#include "ModelRig.h"

#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

TEST(ThumbnailCache, AnEmptyPictureIsNoneAndIsAskedForAgain)
{
    ScanLibrary library([](const SourceRef &) { return true; });
    LibraryRouter router({&library});
    ThumbnailCache cache(&router);
    const SourceRef ref = SourceRef::file(QStringLiteral("/videos/a.mov"));
    library.image = QImage();
    // The outer optional says whether the load has ended, the inner one whether it brought a
    // picture. An ended load without a picture is therefore a set got that holds an empty
    // optional.
    std::optional<std::optional<QImage>> got;
    finishInto(cache.thumbnail(ref, QStringLiteral("a")), got);
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
    EXPECT_FALSE(cache.cached(QStringLiteral("a")));

    QImage image(16, 9, QImage::Format_ARGB32);
    image.fill(Qt::green);
    library.image = image;
    got.reset();
    finishInto(cache.thumbnail(ref, QStringLiteral("a")), got);
    EXPECT_EQ(**got, image);
    // Both calls used the key "a". The empty answer was not kept under it, so the second call
    // reached the library as well.
    EXPECT_EQ(library.thumbnailRequests.size(), 2);
    EXPECT_EQ(cache.cached(QStringLiteral("a")), image);
}

TEST(ThumbnailCache, ALoadThatEndsAfterItsCacheIsGoneStillAnswers)
{
    ScanLibrary library([](const SourceRef &) { return true; });
    LibraryRouter router({&library});
    QImage image(16, 9, QImage::Format_ARGB32);
    image.fill(Qt::red);
    library.image = image;
    // The gate holds the load open until finishThumbnail, which leaves time to destroy the cache
    // in between.
    library.thumbnailsGated = true;
    const SourceRef ref = SourceRef::file(QStringLiteral("/videos/a.mov"));

    auto cache = std::make_unique<ThumbnailCache>(&router);
    std::optional<std::optional<QImage>> got;
    finishInto(cache->thumbnail(ref, QStringLiteral("a")), got);
    cache.reset();
    // The load ends with no cache to store into, yet the waiting caller must still get the
    // picture.
    ASSERT_TRUE(library.finishThumbnail(ref.key()));
    ASSERT_TRUE(got);
    EXPECT_EQ(**got, image);
}
