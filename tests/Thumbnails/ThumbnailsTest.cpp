// Video and batch thumbnails: loading through the app model, what they draw in each look, and the
// badges of the QML views.

#include "../AppModel/ModelRig.h"
#include "AppModel/ModelValues.h"
#include "FeltViews/FeltScene.h"
#include "FeltViews/Thumbnails.h"
#include "ItemImage.h"
#include "Paint/Paths.h"
#include "QmlObject.h"

#include <QQuickItem>
#include <gtest/gtest.h>

#include <memory>

using namespace kbl;
using namespace kbl::testing;

namespace {

QImage solid(QColor color, QSize size = {160, 90})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

AppTheme look(ThemeKind kind, bool dark = false) { return AppTheme(kind, dark ? Appearance::Dark : Appearance::Light); }

std::unique_ptr<ThumbPictureItem> thumb(ThumbKind kind, const AppTheme &theme, qreal side, AppModel *model)
{
    auto item = std::make_unique<ThumbPictureItem>();
    item->setThumbnails(model->thumbnails());
    item->setKind(ThumbPictureItem::Kind(kind));
    item->setTheme(theme);
    item->setSize({side, side});
    return item;
}

int distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                     std::abs(a.alpha() - b.alpha())});
}

} // namespace

// The newest key wins: its image replaces the shown one only once its own lookup or load ends,
// and a load of an earlier key that ends later is dropped.
TEST(ThumbLoading, ShowsTheImageOfTheCurrentKeyOnly)
{
    ModelRig rig;
    rig.files.thumbnailsGated = true;
    const VideoItem a = video(QStringLiteral("a.mov")), b = video(QStringLiteral("b.mov")),
                    c = video(QStringLiteral("c.mov"));
    rig.files.images = {{a.ref.key(), solid(Qt::red)}, {b.ref.key(), solid(Qt::blue)}};
    auto item = thumb(ThumbKind::Video, look(ThemeKind::Minimal), 56, rig.model.get());

    item->setItem(QVariant::fromValue(VideoValue(a)));
    item->setItem(QVariant::fromValue(VideoValue(b)));
    EXPECT_FALSE(item->hasImage());
    ASSERT_TRUE(rig.files.finishThumbnail(b.ref.key()));
    EXPECT_EQ(item->image().pixelColor(0, 0), QColor(Qt::blue));
    ASSERT_TRUE(rig.files.finishThumbnail(a.ref.key())); // late: dropped, but cached for later
    EXPECT_EQ(item->image().pixelColor(0, 0), QColor(Qt::blue));

    // Back to A: straight from the cache, no new request.
    const auto requests = rig.files.thumbnailRequests.size();
    item->setItem(QVariant::fromValue(VideoValue(a)));
    EXPECT_EQ(item->image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(rig.files.thumbnailRequests.size(), requests);

    // To a video without a picture: A stays until the load ends with nothing, then the scene.
    item->setItem(QVariant::fromValue(VideoValue(c)));
    EXPECT_TRUE(item->hasImage());
    ASSERT_TRUE(rig.files.finishThumbnail(c.ref.key()));
    EXPECT_FALSE(item->hasImage());
}

TEST(ThumbLoading, QueueThumbAsksByItemIdForItsSource)
{
    ModelRig rig;
    const VideoItem v = video(QStringLiteral("q.mov"));
    QueueItem queued(v, ConversionSettings::defaults());
    queued.id = QStringLiteral("batch-1");
    rig.files.images = {{v.ref.key(), solid(Qt::green)}};
    auto item = thumb(ThumbKind::Queue, look(ThemeKind::Funky), 40, rig.model.get());
    item->setItem(QVariant::fromValue(QueueItemValue(queued)));
    EXPECT_EQ(item->key(), queued.id);
    ASSERT_EQ(rig.files.thumbnailRequests.size(), 1);
    EXPECT_EQ(rig.files.thumbnailRequests.first(), std::make_pair(v.ref.key(), qint64(160)));
    EXPECT_TRUE(item->hasImage());
    EXPECT_TRUE(rig.model->cachedThumbnail(queued.id)); // cached under the id
}

TEST(ThumbLoading, AnItemDestroyedWhileLoadingIsLeftAlone)
{
    ModelRig rig;
    rig.files.thumbnailsGated = true;
    const VideoItem a = video(QStringLiteral("a.mov"));
    rig.files.images = {{a.ref.key(), solid(Qt::red)}};
    auto item = thumb(ThumbKind::Video, look(ThemeKind::Funky), 56, rig.model.get());
    item->setItem(QVariant::fromValue(VideoValue(a)));
    item.reset();
    ASSERT_TRUE(rig.files.finishThumbnail(a.ref.key()));
    EXPECT_TRUE(rig.model->cachedThumbnail(a.ref.key()));
}

// The thumbnails are handed in: without them the picture shows its scene and asks nobody, even
// while an app model is the shared one; handed in later, the image comes.
TEST(ThumbLoading, WithoutThumbnailsHandedInOnlyTheSceneShows)
{
    ModelRig rig;
    const VideoItem a = video(QStringLiteral("a.mov"), 100'000'000, VideoOrigin::camera);
    rig.files.images = {{a.ref.key(), solid(Qt::red)}};
    AppModel::setShared(rig.model.get());
    ThumbPictureItem item;
    item.setKind(ThumbPictureItem::Video);
    item.setSize({56, 56});
    item.setItem(QVariant::fromValue(VideoValue(a)));
    AppModel::setShared(nullptr);
    EXPECT_FALSE(item.hasImage());
    EXPECT_EQ(item.sceneName(), FeltScene::forOrigin(VideoOrigin::camera, 0).rawValue());
    EXPECT_TRUE(rig.files.thumbnailRequests.isEmpty());

    item.setThumbnails(rig.model->thumbnails());
    EXPECT_TRUE(item.hasImage());
    item.setThumbnails(nullptr);
    EXPECT_FALSE(item.hasImage());
}

// Corner radius and shadow per kind and look, seen in the drawing: a point just inside the corner
// of one radius and outside the other, and a point under the square's lower edge.
TEST(ThumbDrawing, RadiusAndShadowFollowKindAndLook)
{
    struct Case {
        ThumbKind kind;
        ThemeKind look;
        qreal side;
        qreal radius;
        bool shadow;
    };
    for (const Case &c : {Case{ThumbKind::Video, ThemeKind::Minimal, 56, 14, false},
                          Case{ThumbKind::Video, ThemeKind::Funky, 64, 11, true},
                          Case{ThumbKind::Queue, ThemeKind::Minimal, 64, 11, false},
                          Case{ThumbKind::Queue, ThemeKind::Funky, 40, 40 * 11.0 / 64, true}}) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " " + std::to_string(int(c.look)) + " " + std::to_string(c.side));
        ModelRig rig;
        auto item = thumb(c.kind, look(c.look), c.side, rig.model.get());
        item->setItem(QVariant::fromValue(VideoValue(video(QStringLiteral("a.mov"), 1, VideoOrigin::downloads))));
        EXPECT_DOUBLE_EQ(item->radius(), c.radius);
        const QRectF square(0, 0, c.side, c.side);
        const QPainterPath mine = Paint::smoothRoundedRect(square, c.radius);
        const QPainterPath wider = Paint::smoothRoundedRect(square, c.radius * 1.3);
        const QPainterPath tighter = Paint::smoothRoundedRect(square, c.radius * 0.7);
        qreal in = -1, out = -1; // along the diagonal: inside mine but not wider, outside mine but in tighter
        for (qreal d = 0.5; d < c.radius; d += 0.25) {
            if (in < 0 && mine.contains({d, d}) && !wider.contains({d, d}))
                in = d;
            if (!mine.contains({d, d}) && tighter.contains({d, d}))
                out = d;
        }
        ASSERT_GT(in, 0);
        ASSERT_GT(out, 0);
        const ItemImage drawn(*item, 4);
        EXPECT_EQ(drawn.alpha(in + 0.6, in + 0.6), 255);
        EXPECT_LT(drawn.alpha(out - 0.6, out - 0.6), 128); // at most the shadow
        EXPECT_EQ(drawn.alpha(c.side / 2, c.side + 1.2) > 0, c.shadow);
    }
}

// The image fills the square with its aspect ratio kept; the felt look sews a frame over it.
TEST(ThumbDrawing, ImageFillsTheSquareUnderAStitchedFrameInTheFeltLook)
{
    // Red with green outer quarters, which filling a square cuts off.
    QImage bands = solid(Qt::red, {160, 80});
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
            if (x < 40 || x >= 120)
                bands.setPixelColor(x, y, Qt::green);

    for (const ThemeKind kind : {ThemeKind::Minimal, ThemeKind::Funky}) {
        SCOPED_TRACE(int(kind));
        ModelRig rig;
        const VideoItem v = video(QStringLiteral("a.mov"));
        rig.files.images = {{v.ref.key(), bands}};
        auto item = thumb(ThumbKind::Video, look(kind), 64, rig.model.get());
        item->setItem(QVariant::fromValue(VideoValue(v)));
        ASSERT_TRUE(item->hasImage());
        const ItemImage drawn(*item);
        for (const QPointF p : {QPointF(5.5, 32.5), QPointF(58.5, 32.5), QPointF(32.5, 32.5)})
            EXPECT_LT(distance(drawn.at(p.x(), p.y()), QColor(Qt::red)), 8) << p.x();
        // The frame runs 2 in from the edges: cream thread on the top stitch line in the felt look.
        int thread = 0;
        for (int x = 14; x < 50; ++x)
            thread += distance(drawn.at(x + 0.5, 2.5), QColor(Qt::red)) > 60;
        EXPECT_EQ(thread > 0, kind == ThemeKind::Funky);
    }
}

// Without an image the scene of the origin and row is drawn, flat in the minimal look.
TEST(ThumbDrawing, MissingPictureShowsTheSceneOfOriginAndRow)
{
    struct Case {
        VideoOrigin origin;
        int index;
        FeltScene scene;
    };
    for (const Case &c : {Case{VideoOrigin::camera, 0, FeltScene::beach}, Case{VideoOrigin::camera, 1, FeltScene::kids},
                          Case{VideoOrigin::whatsapp, 1, FeltScene::wedding},
                          Case{VideoOrigin::whatsapp, 2, FeltScene::wedding}}) {
        for (const ThemeKind kind : {ThemeKind::Minimal, ThemeKind::Funky}) {
            SCOPED_TRACE(c.origin.rawValue().toStdString() + " " + std::to_string(c.index) + " " +
                         std::to_string(int(kind)));
            ModelRig rig;
            auto item = thumb(ThumbKind::Video, look(kind), 64, rig.model.get());
            item->setIndex(c.index);
            item->setItem(QVariant::fromValue(VideoValue(video(QStringLiteral("a.mov"), 1, c.origin))));
            EXPECT_FALSE(item->hasImage());
            EXPECT_EQ(item->sceneName(), c.scene.rawValue());

            FeltSceneView reference;
            reference.setScene(c.scene);
            reference.setFlat(kind == ThemeKind::Minimal);
            reference.setTheme(look(kind));
            reference.setSize({64, 64});
            const ItemImage drawn(*item), expected(reference);
            int differing = 0;
            for (int y = 12; y < 52; y += 3)
                for (int x = 12; x < 52; x += 3)
                    differing += distance(drawn.at(x + 0.5, y + 0.5), expected.at(x + 0.5, y + 0.5)) > 2;
            EXPECT_EQ(differing, 0);
        }
    }
}

// The views: the duration badge in the lower left corner, the cloud in the upper right, and the
// minimal badge kept light in the dark appearance.
TEST(ThumbViews, BadgesSitInTheirCorners)
{
    ModelRig rig;
    VideoItem v = video(QStringLiteral("a.mov"));
    v.facts.duration = 65;
    v.isCloudOnly = true;
    for (const bool funky : {false, true}) {
        SCOPED_TRACE(funky);
        QmlObject view(QStringLiteral("VideoThumb { size: 64; showDuration: true }"),
                       {{QStringLiteral("item"), QVariant::fromValue(VideoValue(v))},
                        {QStringLiteral("thumbnails"), QVariant::fromValue(rig.model->thumbnails())},
                        {QStringLiteral("theme"), QVariant::fromValue(look(funky ? ThemeKind::Funky : ThemeKind::Minimal, true))}});
        ASSERT_TRUE(view.item()) << view.errors().toStdString();
        auto *text = view.child<QQuickItem>(QStringLiteral("durationText"));
        auto *badge = view.child<QQuickItem>(QStringLiteral("duration"));
        auto *cloud = view.child<QQuickItem>(QStringLiteral("cloud"));
        ASSERT_TRUE(text && badge && cloud);
        EXPECT_EQ(text->property("text").toString(), QStringLiteral("1:05"));
        EXPECT_TRUE(badge->isVisible());
        EXPECT_DOUBLE_EQ(badge->x(), 0);
        EXPECT_DOUBLE_EQ(badge->y() + badge->height(), 64);
        EXPECT_DOUBLE_EQ(text->x(), 4);
        EXPECT_TRUE(cloud->isVisible());
        EXPECT_DOUBLE_EQ(cloud->x() + cloud->width(), 62);
        EXPECT_DOUBLE_EQ(cloud->y(), 2);
        if (!funky) {
            EXPECT_EQ(text->property("color").value<QColor>(), QColor(0x26231E));
            EXPECT_EQ(text->property("font").value<QFont>().family(), QStringLiteral("JetBrains Mono"));
        }
    }
}

// A list of 5,000 rows scrolled end to end and back asks the library once per shown video.
TEST(ThumbViews, ScrollingAListAsksEachThumbnailOnce)
{
    ModelRig rig;
    rig.files.image = solid(Qt::red, {8, 8});
    QVariantList rows;
    for (int i = 0; i < 5000; ++i)
        rows.append(QVariant::fromValue(VideoValue(video(QStringLiteral("v%1.mov").arg(i)))));
    QmlObject list(QStringLiteral("ListView {\n"
                                  "  id: list\n"
                                  "  property var source\n"
                                  "  width: 320; height: 560\n"
                                  "  delegate: VideoThumb {\n"
                                  "    required property var modelData; required property int index\n"
                                  "    item: modelData; size: 56; thumbnails: list.source }\n"
                                  "}"),
                   {{QStringLiteral("source"), QVariant::fromValue(rig.model->thumbnails())}});
    ASSERT_TRUE(list.item()) << list.errors().toStdString();
    list.item()->setProperty("model", rows);
    auto scrollTo = [&](qreal y) {
        list.item()->setProperty("contentY", y);
        QMetaObject::invokeMethod(list.item(), "forceLayout");
    };
    const qreal end = 5000 * 56 - 560;
    for (qreal y = 0; y <= end; y += 140)
        scrollTo(y);
    for (qreal y = end; y >= 0; y -= 280)
        scrollTo(y);

    QHash<QString, int> asked;
    for (const auto &request : rig.files.thumbnailRequests)
        ++asked[request.first];
    EXPECT_EQ(asked.size(), 5000);
    int repeated = 0;
    for (const int count : std::as_const(asked))
        repeated += count > 1;
    EXPECT_EQ(repeated, 0);
}
