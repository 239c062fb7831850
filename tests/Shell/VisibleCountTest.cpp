// The counts of the home screen's limited-access line and of the sources panel's access line: the
// composition root keeps both to what the photo library lets the application see.

#include "../fixtures/MediaFixtures.h"
#include "ShellRig.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

// Adds a video through the library's owner; answers its identifier.
QString addVideo(photos::PhotoStore &owner, const QString &clip)
{
    QString id;
    const auto error = QCoro::waitFor(owner.performChanges([&](photos::ChangeRequests &changes) {
        photos::AssetCreationRequest &request = changes.creationRequestForAsset();
        photos::ResourceOptions options;
        options.originalFilename = QStringLiteral("clip.mov");
        EXPECT_TRUE(request.addResource(photos::ResourceType::video, clip, options));
        id = request.placeholderForCreatedAsset().value_or(QString());
    }));
    EXPECT_FALSE(error);
    return id;
}

} // namespace

TEST(ShellVisibleCount, TheLimitedAccessLineCountsWhatTheLibraryLetsUsSee)
{
    ShellRig rig;
    const QString clip = rig.home.path(QStringLiteral("clip.mp4"));
    ASSERT_FALSE(fixtures::makeClip(clip, fixtures::ClipSpec()));
    photos::PhotoStore owner(rig.home.path(QStringLiteral("Photos.kblphotos")),
                             photos::PhotoStore::Options{photos::Client::owner, {}});
    const QString first = addVideo(owner, clip);
    const QString second = addVideo(owner, clip);
    addVideo(owner, clip);
    ASSERT_TRUE(owner.setAuthorization(photos::AuthorizationStatus::limited, {first}));

    rig.make({QStringLiteral("-KBLSkipIntro")});
    // The sources panel's access line shows from the start, counted as the setup is made.
    const SourcesModel &sources = *rig.setup->sources();
    EXPECT_EQ(sources.photosAccess(), AppModel::Access::Limited);
    EXPECT_EQ(sources.visibleVideoCount(), 1);
    rig.launch();
    EXPECT_EQ(rig.model().visibleVideoCount(), 0); // full access: the line does not show

    // The line comes up: counted as it does.
    rig.model().setAccess(LibraryAccess::limited);
    EXPECT_EQ(rig.model().visibleVideoCount(), 1);

    // The selection grew: the next scan counts again, for both lines.
    ASSERT_TRUE(owner.setAuthorization(photos::AuthorizationStatus::limited, {first, second}));
    rig.model().requestScan();
    ASSERT_TRUE(rig.runUntil([&] { return rig.model().scanState() == AppModel::ScanState::Done; }));
    EXPECT_EQ(rig.model().visibleVideoCount(), 2);
    EXPECT_EQ(sources.visibleVideoCount(), 2);
}
